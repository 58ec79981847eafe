#include "core/paths.h"

#include <dlfcn.h>

#include <cstdlib>
#include <vector>

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

namespace varnok {

std::string normalise_path(const std::string& path, const std::string& cwd) {
    std::string full;
    if (path.empty() || path[0] != '/') {
        full.append(cwd);
        full.push_back('/');
    }
    full.append(path);
    std::vector<std::string> parts;
    std::size_t i = 0;
    while (i <= full.size()) {
        std::size_t j = full.find('/', i);
        if (j == std::string::npos)
            j = full.size();
        std::string part = full.substr(i, j - i);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = j + 1;
    }
    std::string out;
    for (const auto& p : parts) {
        out.push_back('/');
        out.append(p);
    }
    return out.empty() ? "/" : out;
}

std::string join_path(const std::string& dir, const std::string& name) {
    std::string out = dir;
    if (out.empty() || out.back() != '/')
        out.push_back('/');
    out.append(name);
    return out;
}

std::string base_dir_from(const std::string& argv0, const std::string& cwd,
                          const std::string& path_env,
                          const std::function<bool(const std::string&)>& is_executable) {
    // With no program path at all there is no file part to drop: the working directory.
    if (argv0.empty())
        return normalise_path(".", cwd);
    std::string program = argv0;
    if (argv0.find('/') == std::string::npos && !argv0.empty()) {
        std::size_t i = 0;
        while (i <= path_env.size()) {
            std::size_t j = path_env.find(':', i);
            if (j == std::string::npos)
                j = path_env.size();
            // An empty PATH entry means the working directory.
            std::string dir = j > i ? path_env.substr(i, j - i) : std::string(1, '.');
            std::string candidate = join_path(dir, argv0);
            if (is_executable(candidate)) {
                program = candidate;
                break;
            }
            i = j + 1;
        }
    }
    std::string full = normalise_path(program, cwd);
    std::size_t slash = full.rfind('/');
    return slash == 0 ? "/" : full.substr(0, slash);
}

std::string base_dir_of_process(const char* argv0) {
    char buf[PATH_MAX];
    std::string cwd = getcwd(buf, sizeof buf) ? buf : "/";
    const char* path = std::getenv("PATH");
    return base_dir_from(argv0 ? argv0 : "", cwd, path ? path : "", [](const std::string& p) {
        struct stat st {};
        return stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(p.c_str(), X_OK) == 0;
    });
}

std::string settings_dir(const std::string& base_dir, bool base_writable,
                         const char* xdg_config_home, const char* home) {
    if (base_writable)
        return base_dir;
    if (xdg_config_home && xdg_config_home[0] == '/')
        return join_path(xdg_config_home, "varnok");
    if (home && home[0] == '/')
        return join_path(join_path(home, ".config"), "varnok");
    return base_dir;
}

bool folder_writable(const std::string& dir) {
    return access(dir.c_str(), W_OK | X_OK) == 0;
}

std::vector<std::string> module_paths(const std::string& program_dir, const std::string& name,
                                      const std::string& built, const std::string& build_tree) {
    std::vector<std::string> out{program_dir + name};
    if (!build_tree.empty() && program_dir.rfind(build_tree, 0) == 0 && built != out.front())
        out.push_back(built);
    return out;
}

std::string executable_path() {
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

std::string executable_dir() {
    const std::string path = executable_path();
    return path.substr(0, path.rfind('/') + 1);
}

void* module_symbol(const std::vector<std::string>& paths, const char* symbol, std::string& tried) {
    for (const std::string& path : paths) {
        if (void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))
            if (void* f = dlsym(module, symbol))
                return f;
        const char* why = dlerror();
        tried += (tried.empty() ? "" : "; ") + std::string(why ? why : path);
    }
    return nullptr;
}

} // namespace varnok
