#include "storage/restore_token.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/files.h"
#include "core/paths.h"

namespace varnok {

namespace {

constexpr std::size_t most_token_bytes = 4096;

// A token is one word of visible characters.
bool one_word(const std::string& token) {
    for (unsigned char c : token)
        if (c <= ' ' || c == 0x7f)
            return false;
    return true;
}

std::string folder_of(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

std::string restore_token_path(const char* xdg_config_home, const char* home) {
    const std::string dir = settings_dir("", false, xdg_config_home, home);
    return dir.empty() ? std::string() : join_path(dir, "remote-desktop-token");
}

std::string load_restore_token(const std::string& path, std::string& warning) {
    warning.clear();
    if (path.empty())
        return {};
    // Opened without following a link, and checked on what was opened.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno != ENOENT)
            warning = "ignoring " + path + ": " + std::strerror(errno);
        return {};
    }
    struct stat st {};
    std::string why;
    if (fstat(fd, &st) != 0)
        why = std::strerror(errno);
    else if (!S_ISREG(st.st_mode))
        why = "not a plain file";
    else if (st.st_uid != geteuid())
        why = "it belongs to another user";
    else if ((st.st_mode & 077) != 0)
        why = "others may read or change it (it must be readable by its owner alone)";
    else if (st.st_size > static_cast<off_t>(most_token_bytes))
        why = "too large";
    std::string token;
    if (why.empty()) {
        token.resize(static_cast<std::size_t>(st.st_size));
        std::size_t got = 0;
        while (got < token.size()) {
            const ssize_t n = read(fd, token.data() + got, token.size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        token.resize(got);
        if (!token.empty() && token.back() == '\n')
            token.pop_back();
        if (!one_word(token))
            why = "not a token";
    }
    close(fd);
    if (!why.empty()) {
        warning = "ignoring " + path + ": " + why;
        return {};
    }
    return token;
}

bool save_restore_token(const std::string& path, const std::string& token, std::string& error) {
    if (path.empty()) {
        error = "no configuration folder";
        return false;
    }
    if (token.empty()) {
        if (unlink(path.c_str()) != 0 && errno != ENOENT) {
            error = "cannot remove " + path + ": " + std::strerror(errno);
            return false;
        }
        return true;
    }
    if (!one_word(token)) {
        error = "the desktop's token is not one word";
        return false;
    }
    if (!make_private_folder(folder_of(path), error))
        return false;
    return write_file_atomically(path, token + "\n", error, FileAccess::owner_only);
}

} // namespace varnok
