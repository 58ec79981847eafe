// The condition gate's costs on a GNOME or KDE Plasma screen read through the desktop's
// portal (run it in tests/e2e/portalsession.sh and answer the desktop's dialog): a colour
// check, and a full image check with an absent 64x64 template, each from the newest frame
// the desktop sent; the same as bench_gate_cost measures on X11.
// Usage: bench_portal_gate_cost [ROUNDS]
#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/memory.h"
#include "engine/gate.h"
#include "engine/matcher.h"
#include "engine/matcher_module.h"
#include "engine/matcher_probe.h"
#include "gate_checks.h"
#include "platform/portal/portal.h"
#include "platform/portal/portal_screen.h"

using namespace varnok;

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 10;
    keep_large_allocations(); // as the program does
    QCoreApplication app(argc, argv);
    std::string error = "no answer";
    platform::portal_open_session(
        [&](const std::string& e) {
            error = e;
            app.quit();
        },
        [](const std::string& why) { std::fprintf(stderr, "session ended: %s\n", why.c_str()); },
        {.load = [] { return std::string(); }, .save = [](const std::string&) {}});
    QTimer::singleShot(120'000, &app, &QCoreApplication::quit);
    app.exec();
    if (!error.empty()) {
        std::fprintf(stderr, "bench_portal_gate_cost: %s\n", error.c_str());
        return 1;
    }
    const platform::ScreenCapture screen = platform::portal_screen_capture();
    platform::ScreenImage probe;
    for (int i = 0; i < 100 && !screen.capture(probe); ++i)
        usleep(100'000);
    if (probe.width == 0) {
        std::fprintf(stderr, "bench_portal_gate_cost: no picture of the screen\n");
        return 1;
    }
    std::printf("screen %dx%d\n", probe.width, probe.height);

    RunState run;
    SettingsStore settings;
    Gate g = bench::timed_gate(run, settings, screen);
    g.seams.score = [](const Template& t, const platform::ScreenImage& shot, double) {
        return fresh_score(t, shot); // the whole map, as an absent template costs
    };
    char dir[] = "/tmp/varnok-bench-XXXXXX";
    if (!mkdtemp(dir))
        return 1;
    bench::time_image_check(g, settings, dir, 64, 64, rounds);
    rmdir(dir);
    bench::time_colour_check(g, settings, rounds * 20);
    return 0;
}
