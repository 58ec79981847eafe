#include "platform/server_lost.h"

#include <atomic>
#include <cstring>

#include <unistd.h>

namespace varnok::platform {
namespace {

std::function<void()>& last_wish() {
    static std::function<void()> wish;
    return wish;
}

} // namespace

void before_ending_for_lost_server(std::function<void()> wish) {
    last_wish() = std::move(wish);
}

void end_for_lost_server(const char* line) {
    static std::atomic<bool> said{false};
    if (said.exchange(true))
        for (;;)
            pause();
    [[maybe_unused]] auto n = write(STDERR_FILENO, line, std::strlen(line));
    if (last_wish())
        last_wish()();
    _exit(1);
}

} // namespace varnok::platform
