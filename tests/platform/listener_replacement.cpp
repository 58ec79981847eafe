// Replaces the global keyboard listener many times in a row, as reassigning hotkeys does,
// and starts and stops the mouse listener: each start must succeed, the process must
// live, and afterwards a key pressed once reaches the newest listener once and no
// stopped one. Runs on a private X server:
//   listener_replacement [KEYBOARD_ROUNDS [MOUSE_ROUNDS]]
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "platform/x11/x11_input.h"
#include "platform/x11/x11_listener.h"
#include "platform/x11/x11_mouse_listener.h"

using namespace varnok::platform;

namespace {

// Listener threads are detached and may still be closing their connections: the
// process ends at once, as the program does, without running Xlib's exit-time cleanup
// under them.
[[noreturn]] void end(int status) {
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(status);
}

int fail(const std::string& why) {
    std::fprintf(stderr, "FAIL: %s\n", why.c_str());
    end(1);
}

template <class Done> bool wait_until(Done done, std::chrono::seconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const int keyboard_rounds = argc > 1 ? std::atoi(argv[1]) : 500;
    const int mouse_rounds = argc > 2 ? std::atoi(argv[2]) : 100;
    std::string error;
    if (!x11_init(error))
        return fail(error);

    // Busy threads keep the cores taken, so that a stopped listener's thread is still
    // ending while the next listener starts.
    std::atomic<bool> busy{true};
    std::vector<std::thread> burners;
    for (unsigned i = 0; i < std::max(2u, std::thread::hardware_concurrency()); ++i)
        burners.emplace_back([&busy] {
            while (busy.load(std::memory_order_relaxed)) {
            }
        });

    // One counter per listener: presses it handed over.
    std::vector<std::shared_ptr<std::atomic<int>>> seen;
    std::optional<KeyboardListener> current;
    for (int i = 0; i < keyboard_rounds; ++i) {
        if (current)
            current->stop();
        auto count = std::make_shared<std::atomic<int>>(0);
        seen.push_back(count);
        current =
            x11_start_keyboard_listener([count](const PressedKey&) { count->fetch_add(1); }, error);
        if (!current)
            return fail("keyboard listener " + std::to_string(i) + " did not start: " + error);
    }
    for (int i = 0; i < mouse_rounds; ++i) {
        auto l = x11_start_mouse_listener([](const MouseEvent&) {}, error);
        if (!l)
            return fail("mouse listener " + std::to_string(i) + " did not start: " + error);
        l->stop();
    }
    busy.store(false);
    for (auto& t : burners)
        t.join();

    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return fail("cannot open the display");
    KeyCode key = XKeysymToKeycode(d, XK_F12);
    XTestFakeKeyEvent(d, key, True, 0);
    XTestFakeKeyEvent(d, key, False, 0);
    XSync(d, False);
    XCloseDisplay(d);
    if (!wait_until([&] { return seen.back()->load() > 0; }, std::chrono::seconds(10)))
        return fail("the newest listener did not see the key");
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // a second press would come
    if (seen.back()->load() != 1)
        return fail("the newest listener saw " + std::to_string(seen.back()->load()) + " presses");
    for (std::size_t i = 0; i + 1 < seen.size(); ++i)
        if (seen[i]->load() != 0)
            return fail("stopped listener " + std::to_string(i) + " saw the key");
    std::printf("ok: %d keyboard listeners replaced, %d mouse listeners started and stopped\n",
                keyboard_rounds, mouse_rounds);
    current->stop();
    end(0);
}
