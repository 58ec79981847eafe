// Drives the click engine with the real X11 mouse at a 10 ms interval for a while, so
// the click counter can measure the click rate and the gaps. Usage: click_rate SECONDS
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "core/ui_queue.h"
#include "engine/engine.h"
#include "platform/x11/x11_input.h"

int main(int argc, char** argv) {
    using namespace varnok;
    double seconds = argc > 1 ? std::atof(argv[1]) : 12.0;
    std::string error;
    if (!platform::x11_init(error)) {
        std::fprintf(stderr, "click_rate: %s\n", error.c_str());
        return 1;
    }
    static RunState run;
    static SettingsStore settings;
    static Engine e{.run = run,
                    .settings = settings,
                    .mouse = platform::x11_mouse(),
                    .keyboard = platform::x11_keyboard(),
                    .clock = system_clock(),
                    .rng = system_random(),
                    .post = [](std::function<void()>) {},
                    .gate = [] { return true; }};
    Form form;
    form.ms_var.set("10");
    form.jitter_var.set(false);
    if (!start_clicking(e, form))
        return 1;
    std::thread([] { clicker_loop(e); }).detach();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    stop_clicking(e);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::printf("%lld\n", static_cast<long long>(run.clicks_made.load()));
    std::fflush(stdout);
    std::_Exit(0);
}
