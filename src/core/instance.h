// One running program per user and display: a lock that the system lets go of when the
// process ends however it ends, and a local socket beside it that takes commands.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace varnok {

// The folder of the lock and the socket: `runtime_dir` ($XDG_RUNTIME_DIR) when set, else
// the first of `fallbacks` that can be used, made with mode 0700 when missing (a refusal
// of one before it is said in one line). A folder is refused (nullopt, `error` set) when
// it is not a folder (a link to one included), another user owns it, or others may write
// in it.
std::optional<std::string> channel_folder(const char* runtime_dir,
                                          const std::vector<std::string>& fallbacks,
                                          std::string& error);
// The same with this process's fallbacks.
std::optional<std::string> channel_folder(const char* runtime_dir, std::string& error);
// Where the channel goes without $XDG_RUNTIME_DIR, in order: the runtime folder the system
// makes for the user (/run/user/UID, when it is there: a start with and one without the
// variable meet there), /tmp/varnok-UID, then (another user may have taken that name
// first) a folder under the user's home, `home`/.cache/varnok.
std::vector<std::string> fallback_channel_folders(const char* home);

// "varnok-" and the display (screen number left out; other characters than letters and
// digits as '_'), the same for every start on that display: ":0" and ":0.0" give "varnok-_0".
std::string instance_name(const char* x_display, const char* wayland_display);

enum class LockResult { held, taken, failed };
// Takes the lock file `path` for the life of the process (its descriptor is kept open).
LockResult take_instance_lock(const std::string& path, std::string& error);

// A listening socket at `path` (an old one left by a killed process is removed first),
// mode 0600, non-blocking; -1 with `error` on failure.
int listen_channel(const std::string& path, std::string& error);

// Whether the process at the other end of the connected socket `fd` runs as this user.
bool peer_is_this_user(int fd);

// Connects to `path` (trying again while the program that holds the lock is still
// starting, up to `wait_ms`), sends `line` and returns the reply's line (without its
// newline); nullopt with `error` when there is no answer in time. Between tries,
// `holder_gone` (when given) is asked whether the lock's holder has let go (it was only
// another command, not a program starting): then nullopt at once.
std::optional<std::string> ask_running(const std::string& path, const std::string& line,
                                       int wait_ms, std::string& error,
                                       const std::function<bool()>& holder_gone = {});

} // namespace varnok
