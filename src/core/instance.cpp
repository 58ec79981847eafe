#include "core/instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "core/files.h"
#include "core/local_socket.h"
#include "core/paths.h"
#include "core/report.h"

namespace varnok {
namespace {

std::string why() {
    return std::strerror(errno);
}

bool fill_address(sockaddr_un& a, const std::string& path, std::string& error) {
    if (local_address(a, path))
        return true;
    error = "the socket's path is too long: " + path;
    return false;
}

} // namespace

namespace {

// A folder of this user's own that nobody else may write to; false with `error` else.
bool usable_folder(const std::string& folder, std::string& error) {
    struct stat st {};
    if (lstat(folder.c_str(), &st) != 0) {
        error = "cannot use " + folder + ": " + why();
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        error = "cannot use " + folder + ": not a folder";
        return false;
    }
    if (st.st_uid != getuid()) {
        error = "cannot use " + folder + ": another user owns it";
        return false;
    }
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        error = "cannot use " + folder + ": other users may write in it";
        return false;
    }
    return true;
}

} // namespace

std::vector<std::string> fallback_channel_folders(const char* home) {
    std::vector<std::string> out;
    const std::string run = "/run/user/" + std::to_string(getuid());
    struct stat st {};
    if (lstat(run.c_str(), &st) == 0)
        out.push_back(run);
    out.push_back("/tmp/varnok-" + std::to_string(getuid()));
    if (home && home[0] == '/')
        out.push_back(join_path(join_path(home, ".cache"), "varnok"));
    return out;
}

std::optional<std::string> channel_folder(const char* runtime_dir,
                                          const std::vector<std::string>& fallbacks,
                                          std::string& error) {
    if (runtime_dir && *runtime_dir) {
        if (usable_folder(runtime_dir, error))
            return std::string(runtime_dir);
        return std::nullopt;
    }
    std::string refused;
    for (const std::string& folder : fallbacks) {
        std::string why_not;
        if (!make_private_folder(folder, why_not)) {
            refused += (refused.empty() ? "" : "; ") + why_not;
            continue;
        }
        if (usable_folder(folder, why_not)) {
            if (!refused.empty())
                report_error(refused + "; commands from the command line go through " + folder);
            return folder;
        }
        refused += (refused.empty() ? "" : "; ") + why_not;
    }
    error = refused.empty() ? std::string("no folder for the command channel") : refused;
    return std::nullopt;
}

std::optional<std::string> channel_folder(const char* runtime_dir, std::string& error) {
    return channel_folder(runtime_dir, fallback_channel_folders(std::getenv("HOME")), error);
}

std::string instance_name(const char* x_display, const char* wayland_display) {
    std::string display = x_display && *x_display               ? x_display
                          : wayland_display && *wayland_display ? wayland_display
                                                                : "none";
    if (x_display && *x_display) {
        const std::size_t colon = display.rfind(':');
        const std::size_t dot = display.rfind('.');
        if (colon != std::string::npos && dot != std::string::npos && dot > colon)
            display.erase(dot);
    }
    std::string name = "varnok-";
    for (char c : display) {
        const bool plain =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        name += plain ? c : '_';
    }
    return name;
}

LockResult take_instance_lock(const std::string& path, std::string& error) {
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        error = "cannot open " + path + ": " + why();
        return LockResult::failed;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) == 0)
        return LockResult::held; // kept open: the lock ends with the process
    const int e = errno;
    close(fd);
    if (e == EWOULDBLOCK)
        return LockResult::taken;
    error = "cannot lock " + path + ": " + std::strerror(e);
    return LockResult::failed;
}

int listen_channel(const std::string& path, std::string& error) {
    sockaddr_un a{};
    if (!fill_address(a, path, error))
        return -1;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = "cannot make a socket: " + why();
        return -1;
    }
    unlink(path.c_str()); // the lock is ours: a socket there is a dead program's
    const mode_t old = umask(0177);
    const int bound = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    umask(old);
    if (bound != 0 || listen(fd, 16) != 0) {
        error = "cannot listen on " + path + ": " + why();
        close(fd);
        return -1;
    }
    return fd;
}

bool peer_is_this_user(int fd) {
    ucred cred{};
    socklen_t length = sizeof cred;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) == 0 && length == sizeof cred &&
           cred.uid == getuid();
}

std::optional<std::string> ask_running(const std::string& path, const std::string& line,
                                       int wait_ms, std::string& error,
                                       const std::function<bool()>& holder_gone) {
    sockaddr_un a{};
    if (!fill_address(a, path, error))
        return std::nullopt;
    const std::int64_t end = now_ms() + wait_ms;
    int fd = -1;
    for (;;) {
        fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            error = "cannot make a socket: " + why();
            return std::nullopt;
        }
        if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0)
            break;
        const int e = errno;
        close(fd);
        if ((e != ENOENT && e != ECONNREFUSED && e != EAGAIN) || now_ms() >= end) {
            error = "no answer on " + path + ": " + std::strerror(e);
            return std::nullopt;
        }
        if (holder_gone && holder_gone()) {
            error = "the lock's holder ended without answering";
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!send_all(fd, line, end)) {
        error = "cannot send the command: " + why();
        close(fd);
        return std::nullopt;
    }
    std::string reply;
    for (;;) {
        if (wait_readable(fd, end) <= 0) {
            error = "no answer in time";
            break;
        }
        char buf[512];
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = "the running program closed the connection without an answer";
            break;
        }
        reply.append(buf, static_cast<std::size_t>(n));
        if (const std::size_t nl = reply.find('\n'); nl != std::string::npos) {
            close(fd);
            reply.erase(nl);
            return reply;
        }
        if (reply.size() > 4096) {
            error = "the answer is too long";
            break;
        }
    }
    close(fd);
    return std::nullopt;
}

} // namespace varnok
