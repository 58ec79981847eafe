#include "core/local_socket.h"

#include <cerrno>
#include <chrono>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>

namespace varnok {

std::int64_t now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool local_address(sockaddr_un& into, const std::string& path) {
    std::memset(&into, 0, sizeof into);
    into.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof into.sun_path)
        return false;
    std::memcpy(into.sun_path, path.c_str(), path.size() + 1);
    return true;
}

namespace {

int wait_for(int fd, short events, std::int64_t end_ms) {
    for (;;) {
        pollfd p{.fd = fd, .events = events, .revents = 0};
        const std::int64_t left = end_ms - now_ms();
        const int ready = poll(&p, 1, static_cast<int>(left > 0 ? left : 0));
        if (ready < 0 && errno == EINTR)
            continue;
        return ready < 0 ? -1 : ready > 0 ? 1 : 0;
    }
}

} // namespace

bool send_all(int fd, std::string_view data, std::int64_t end_ms) {
    std::size_t sent = 0;
    while (sent < data.size()) {
        const ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (wait_for(fd, POLLOUT, end_ms) <= 0)
                return false;
            continue;
        }
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

int wait_readable(int fd, std::int64_t end_ms) {
    return wait_for(fd, POLLIN, end_ms);
}

} // namespace varnok
