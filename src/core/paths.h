// The base directory: where the program lives and keeps its files.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace varnok {

// Lexically normalised absolute form of `path` against `cwd` (no symbolic link is
// followed): "." and empty parts dropped, ".." removes the part before it.
std::string normalise_path(const std::string& path, const std::string& cwd);

// The directory of the program from the first word of its command line. With no slash
// in it the program was found through PATH: search PATH as the shell does.
std::string base_dir_from(const std::string& argv0, const std::string& cwd,
                          const std::string& path_env,
                          const std::function<bool(const std::string&)>& is_executable);

// The same for this process.
std::string base_dir_of_process(const char* argv0);

std::string join_path(const std::string& dir, const std::string& name);

// Where the settings file and the profiles live: the program's folder when it can be
// written (`base_writable`), else "varnok" in the user's configuration folder:
// $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config. With neither, the
// program's folder all the same (saves will say why they fail).
std::string settings_dir(const std::string& base_dir, bool base_writable,
                         const char* xdg_config_home, const char* home);
// Whether this process may create files in `dir`.
bool folder_writable(const std::string& dir);

// The running program's absolute path as the kernel knows it (links resolved); empty when
// it cannot be read.
std::string executable_path();
// Its folder, with a trailing slash; empty when it cannot be read. Modules are looked for
// there.
std::string executable_dir();

// Where a module of ours (`name`) is looked for: beside the running program
// (`program_dir`, from executable_dir()); and where the build put it (`built`) only for a
// program that runs from the build tree itself (tests and benchmarks live in other
// folders of it). An installed copy never loads a file at the build machine's path.
std::vector<std::string> module_paths(const std::string& program_dir, const std::string& name,
                                      const std::string& built, const std::string& build_tree);

// The first of `paths` that loads and exports `symbol`: the symbol's address; null, with
// every path's reason in `tried` ("; " between them), when none does.
void* module_symbol(const std::vector<std::string>& paths, const char* symbol, std::string& tried);

} // namespace varnok
