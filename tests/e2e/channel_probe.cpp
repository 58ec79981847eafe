// A client of the program's command socket that misbehaves on purpose:
//   channel_probe SOCKET send TEXT   sends TEXT, its escapes \n and \xHH made bytes, prints
//                                    the reply's line
//   channel_probe SOCKET idle        connects, sends nothing, prints the reply's line
//   channel_probe SOCKET flood N     holds N connections open, sending nothing, until the
//                                    program has closed them all; prints how many it closed
// Every wait is at most 20 s. Exit status 0 when a reply (or the closes) came.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

int connect_to(const char* path) {
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::snprintf(a.sun_path, sizeof a.sun_path, "%s", path);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        std::perror("channel_probe: connect");
        std::exit(2);
    }
    return fd;
}

// The reply's line, or what came before the connection closed; "" after 20 s.
std::string reply_of(int fd) {
    std::string got;
    pollfd p{.fd = fd, .events = POLLIN, .revents = 0};
    while (got.find('\n') == std::string::npos && poll(&p, 1, 20000) > 0) {
        char buf[256];
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            break;
        got.append(buf, static_cast<std::size_t>(n));
    }
    return got.substr(0, got.find('\n'));
}

std::string unescaped(const char* text) {
    std::string out;
    for (const char* p = text; *p; ++p) {
        if (p[0] == '\\' && p[1] == 'n') {
            out += '\n';
            ++p;
        } else if (p[0] == '\\' && p[1] == 'x' && p[2] && p[3]) {
            out += static_cast<char>(std::strtol(std::string(p + 2, 2).c_str(), nullptr, 16));
            p += 3;
        } else {
            out += *p;
        }
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3)
        return 2;
    const std::string mode = argv[2];
    if (mode == "send" && argc == 4) {
        const int fd = connect_to(argv[1]);
        const std::string text = unescaped(argv[3]);
        // A refusal may come, and the connection close, before the text is sent.
        [[maybe_unused]] const ssize_t sent = send(fd, text.data(), text.size(), MSG_NOSIGNAL);
        const std::string r = reply_of(fd);
        std::printf("%s\n", r.c_str());
        return r.empty() ? 1 : 0;
    }
    if (mode == "idle") {
        const std::string r = reply_of(connect_to(argv[1]));
        std::printf("%s\n", r.c_str());
        return r.empty() ? 1 : 0;
    }
    if (mode == "flood" && argc == 4) {
        std::vector<pollfd> open;
        for (int i = 0; i < std::atoi(argv[3]); ++i)
            open.push_back({.fd = connect_to(argv[1]), .events = POLLIN, .revents = 0});
        int closed = 0;
        while (closed < static_cast<int>(open.size()) &&
               poll(open.data(), open.size(), 20000) > 0) {
            for (pollfd& p : open) {
                if (p.fd < 0 || !p.revents)
                    continue;
                char buf[256];
                if (recv(p.fd, buf, sizeof buf, 0) <= 0) {
                    close(p.fd);
                    p.fd = -1;
                    ++closed;
                }
            }
        }
        std::printf("closed %d\n", closed);
        return closed == static_cast<int>(open.size()) ? 0 : 1;
    }
    return 2;
}
