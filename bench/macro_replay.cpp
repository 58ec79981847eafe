// Replays a macro of `count` actions `delay` ms apart on the counter's middle with the
// real player and X11 mouse; the error per action is read from the counter's timestamps
// by bench/macro_replay.sh.
// Usage: bench_macro_replay X Y DELAY_MS COUNT
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "macro/player.h"
#include "platform/x11/x11_input.h"

using namespace varnok;

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: bench_macro_replay X Y DELAY_MS COUNT\n");
        return 2;
    }
    std::string error;
    if (!platform::x11_init(error)) {
        std::fprintf(stderr, "bench_macro_replay: %s\n", error.c_str());
        return 1;
    }
    const double delay = std::atof(argv[3]);
    const int count = std::atoi(argv[4]);
    auto list = std::make_shared<MacroList>();
    for (int i = 0; i < count; ++i)
        list->push_back(
            action_of({{"x", JsonValue::of_whole(std::atoll(argv[1]))},
                       {"y", JsonValue::of_whole(std::atoll(argv[2]))},
                       {"button", JsonValue::of_text("left")},
                       {"delay", i == 0 ? JsonValue::of_whole(0)
                                 : delay == static_cast<long long>(delay)
                                     ? JsonValue::of_whole(static_cast<long long>(delay))
                                     : JsonValue::of_real(delay)}}));
    RunState run;
    MacroStore macros;
    macros.replace(list);
    RunView view;
    Player p{.run = run,
             .macros = macros,
             .mouse = platform::x11_mouse(),
             .clock = system_clock(),
             .post = [](std::function<void()>) {},
             .view = view,
             .start_key_name = [] { return std::string("f6"); },
             .spawn = [](std::function<void()> body) { std::thread(std::move(body)).join(); }};
    return rec_play(p) ? 0 : 1;
}
