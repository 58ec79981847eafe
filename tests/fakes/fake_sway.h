// A stand-in for sway's control socket: a thread that takes connections, reads one
// message from each and answers it with the next of the replies given ({"success": true}
// once they run out), keeping every payload it received.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/sway_ipc.h"

namespace varnok::test {

class FakeSway {
  public:
    explicit FakeSway(std::string path, std::deque<std::string> replies = {})
        : path_(std::move(path)), replies_(std::move(replies)) {
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::strncpy(a.sun_path, path_.c_str(), sizeof a.sun_path - 1);
        listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        bound_ = bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                 listen(listener_, 8) == 0;
        thread_ = std::thread([this] { serve(); });
    }
    ~FakeSway() {
        stopping_ = true;
        shutdown(listener_, SHUT_RDWR);
        thread_.join();
        close(listener_);
        unlink(path_.c_str());
    }
    FakeSway(const FakeSway&) = delete;
    FakeSway& operator=(const FakeSway&) = delete;

    bool bound() const { return bound_; }
    std::vector<std::string> received() {
        std::lock_guard lock(mutex_);
        return received_;
    }

  private:
    static bool read_all(int fd, char* into, std::size_t n) {
        std::size_t got = 0;
        while (got < n) {
            const ssize_t r = read(fd, into + got, n - got);
            if (r <= 0)
                return false;
            got += static_cast<std::size_t>(r);
        }
        return true;
    }

    void serve() {
        while (!stopping_) {
            const int c = accept(listener_, nullptr, nullptr);
            if (c < 0)
                return;
            char header[14];
            std::uint32_t length = 0;
            std::string payload;
            if (read_all(c, header, sizeof header)) {
                std::memcpy(&length, header + 6, 4);
                payload.resize(length);
                if (read_all(c, payload.data(), length)) {
                    std::string reply = R"([{"success": true}])";
                    {
                        std::lock_guard lock(mutex_);
                        received_.push_back(payload);
                        if (!replies_.empty()) {
                            reply = replies_.front();
                            replies_.pop_front();
                        }
                    }
                    const std::string answer = sway_message(0, reply);
                    [[maybe_unused]] const ssize_t w = write(c, answer.data(), answer.size());
                }
            }
            close(c);
        }
    }

    std::string path_;
    std::deque<std::string> replies_;
    int listener_ = -1;
    bool bound_ = false;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::vector<std::string> received_;
    std::thread thread_;
};

} // namespace varnok::test
