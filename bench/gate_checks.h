// The gate's checks as the gate benchmarks time them, whatever screen the gate reads.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <unistd.h>

#include "engine/gate.h"
#include "engine/matcher_module.h"
#include "timing.h"

namespace varnok::bench {

// A gate on `screen` as the benchmarks time it: clicking, no wait after a failed check.
inline Gate timed_gate(RunState& run, SettingsStore& settings, platform::ScreenCapture screen) {
    Gate g{.run = run,
           .settings = settings,
           .clock = system_clock(),
           .seams = module_gate_seams(std::move(screen), matcher_module_paths())};
    run.clicking = true;
    g.clock.sleep_ms = [](std::int64_t) {}; // the failed check's interval is not the cost
    return g;
}

// A full image check with an absent template of noise, w×h, written into `dir`.
inline void time_image_check(Gate& g, SettingsStore& settings, const std::string& dir, int w, int h,
                             int rounds) {
    cv::Mat noise(h, w, CV_8UC3);
    cv::randu(noise, 0, 256);
    const std::string path = dir + "/t" + std::to_string(w) + ".png";
    cv::imwrite(path, noise);
    ClickerSettings s;
    s.image_condition_enabled = true;
    s.template_path = path;
    settings.replace(s);
    std::vector<double> ms;
    for (int i = 0; i < rounds; ++i)
        ms.push_back(time_ms([&] { condition_gate(g); }));
    const std::string what =
        "image check, full re-match, absent " + std::to_string(w) + "x" + std::to_string(h);
    report(what.c_str(), ms);
    unlink(path.c_str());
}

// A colour check at (100, 100) for a colour that is not there.
inline void time_colour_check(Gate& g, SettingsStore& settings, int rounds) {
    ClickerSettings s;
    s.color_condition_enabled = true;
    s.color_x = 100;
    s.color_y = 100;
    s.expected_color = {1, 2, 3};
    settings.replace(s);
    std::vector<double> ms;
    for (int i = 0; i < rounds; ++i)
        ms.push_back(time_ms([&] { condition_gate(g); }));
    report("colour check", ms);
}

} // namespace varnok::bench
