#include "platform/server_lost.h"

#include <atomic>
#include <cstring>

#include <unistd.h>

namespace varnok::platform {
namespace {

std::function<void(bool)>& last_wish() {
    static std::function<void(bool)> wish;
    return wish;
}

} // namespace

void before_ending_for_lost_server(std::function<void(bool)> wish) {
    last_wish() = std::move(wish);
}

void end_for_lost_server(const char* line) {
    static std::atomic<bool> said{false};
    if (said.exchange(true)) {
        if (last_wish())
            last_wish()(false);
        for (;;)
            pause();
    }
    [[maybe_unused]] auto n = write(STDERR_FILENO, line, std::strlen(line));
    if (last_wish())
        last_wish()(true);
    _exit(1);
}

} // namespace varnok::platform
