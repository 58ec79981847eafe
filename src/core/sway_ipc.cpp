#include "core/sway_ipc.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <chrono>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace varnok {
namespace {

constexpr std::string_view kMagic = "i3-ipc";
constexpr std::uint32_t kRunCommand = 0;
constexpr std::size_t kHeader = 6 + 4 + 4;
constexpr std::uint32_t kMaxReply = 1 << 20;

std::int64_t now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Reads exactly `n` bytes before `end`; false on an error, the peer's end or the deadline.
bool read_exactly(int fd, char* into, std::size_t n, std::int64_t end) {
    std::size_t got = 0;
    while (got < n) {
        pollfd p{.fd = fd, .events = POLLIN, .revents = 0};
        const std::int64_t left = end - now_ms();
        const int ready = poll(&p, 1, static_cast<int>(left > 0 ? left : 0));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        const ssize_t r = read(fd, into + got, n - got);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        got += static_cast<std::size_t>(r);
    }
    return true;
}

} // namespace

std::string sway_message(std::uint32_t type, std::string_view payload) {
    std::string m(kMagic);
    const auto length = static_cast<std::uint32_t>(payload.size());
    m.append(reinterpret_cast<const char*>(&length), 4);
    m.append(reinterpret_cast<const char*>(&type), 4);
    m.append(payload);
    return m;
}

std::optional<std::string> sway_reply_failure(std::string_view reply) {
    const nlohmann::json results = nlohmann::json::parse(reply, nullptr, false);
    if (!results.is_array() || results.empty())
        return "an answer not understood";
    for (const nlohmann::json& r : results) {
        if (!r.is_object())
            return "an answer not understood";
        const auto success = r.find("success");
        if (success == r.end() || !success->is_boolean())
            return "an answer not understood";
        if (!success->get<bool>()) {
            const auto error = r.find("error");
            return error != r.end() && error->is_string() ? error->get<std::string>()
                                                          : std::string("refused");
        }
    }
    return std::nullopt;
}

bool sway_run(const std::string& socket_path, const std::string& commands, int wait_ms,
              std::string& error) {
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    if (socket_path.empty() || socket_path.size() >= sizeof a.sun_path) {
        error = "no usable sway socket path";
        return false;
    }
    std::memcpy(a.sun_path, socket_path.c_str(), socket_path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        error = "cannot reach sway at " + socket_path + ": " + std::strerror(errno);
        if (fd >= 0)
            close(fd);
        return false;
    }
    const std::string message = sway_message(kRunCommand, commands);
    std::size_t sent = 0;
    while (sent < message.size()) {
        const ssize_t n = send(fd, message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = std::string("cannot send to sway: ") + std::strerror(errno);
            close(fd);
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    const std::int64_t end = now_ms() + wait_ms;
    char header[kHeader];
    std::string reply;
    bool ok =
        read_exactly(fd, header, kHeader, end) && std::string_view(header, kMagic.size()) == kMagic;
    if (ok) {
        std::uint32_t length = 0;
        std::memcpy(&length, header + kMagic.size(), 4);
        ok = length <= kMaxReply;
        if (ok) {
            reply.resize(length);
            ok = read_exactly(fd, reply.data(), length, end);
        }
    }
    close(fd);
    if (!ok) {
        error = "no answer from sway";
        return false;
    }
    if (const auto failure = sway_reply_failure(reply)) {
        error = "sway refused \"" + commands + "\": " + *failure;
        return false;
    }
    return true;
}

} // namespace varnok
