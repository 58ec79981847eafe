#include "core/sway_ipc.h"

#include "core/local_socket.h"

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
constexpr std::uint32_t kGetConfig = 9;
constexpr std::size_t kHeader = 6 + 4 + 4;
constexpr std::uint32_t kMaxReply = 1 << 20;

// Reads exactly `n` bytes before `end`; false on an error, the peer's end or the deadline.
bool read_exactly(int fd, char* into, std::size_t n, std::int64_t end) {
    std::size_t got = 0;
    while (got < n) {
        if (wait_readable(fd, end) <= 0)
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

namespace {

// Connects without blocking (a socket whose listener never accepts would hold the caller
// for good), waiting for room until `end`; -1 with `error` when it cannot.
int connect_until(const std::string& socket_path, std::int64_t end, std::string& error) {
    sockaddr_un a{};
    if (!local_address(a, socket_path)) {
        error = "no usable sway socket path";
        return -1;
    }
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        error = std::string("cannot make a socket: ") + std::strerror(errno);
        return -1;
    }
    for (;;) {
        if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0)
            return fd;
        if (errno == EINTR)
            continue;
        // A full backlog: a listener that does not accept, or one slow to.
        if ((errno == EAGAIN || errno == EINPROGRESS) && now_ms() < end) {
            poll(nullptr, 0, 10);
            continue;
        }
        error = "cannot reach sway at " + socket_path + ": " +
                (errno == EAGAIN || errno == EINPROGRESS ? std::string("it does not answer")
                                                         : std::string(std::strerror(errno)));
        close(fd);
        return -1;
    }
}

// One message of `type` and its reply's payload; nothing (with `error`) when sway cannot
// be reached, or does not answer in `wait_ms`.
std::optional<std::string> sway_ask(const std::string& socket_path, std::uint32_t type,
                                    std::string_view payload, int wait_ms, std::string& error) {
    const std::int64_t end = now_ms() + wait_ms;
    const int fd = connect_until(socket_path, end, error);
    if (fd < 0)
        return std::nullopt;
    if (!send_all(fd, sway_message(type, payload), end)) {
        error = std::string("cannot send to sway: ") + std::strerror(errno);
        close(fd);
        return std::nullopt;
    }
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
        return std::nullopt;
    }
    return reply;
}

} // namespace

bool sway_run(const std::string& socket_path, const std::string& commands, int wait_ms,
              std::string& error) {
    const std::optional<std::string> reply =
        sway_ask(socket_path, kRunCommand, commands, wait_ms, error);
    if (!reply)
        return false;
    if (const auto failure = sway_reply_failure(*reply)) {
        error = "sway refused \"" + commands + "\": " + *failure;
        return false;
    }
    return true;
}

std::optional<std::string> sway_config(const std::string& socket_path, int wait_ms,
                                       std::string& error) {
    const std::optional<std::string> reply = sway_ask(socket_path, kGetConfig, {}, wait_ms, error);
    if (!reply)
        return std::nullopt;
    const nlohmann::json doc = nlohmann::json::parse(*reply, nullptr, false);
    if (!doc.is_object() || !doc.contains("config") || !doc["config"].is_string()) {
        error = "sway's configuration came in a form not understood";
        return std::nullopt;
    }
    return doc["config"].get<std::string>();
}

} // namespace varnok
