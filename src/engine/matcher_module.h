// The matcher as a module of its own: OpenCV's libraries load with it when the first image
// check runs, not at every start of the program.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/gate.h"

namespace varnok {

// What the module hands out (its one exported symbol, `varnok_matcher_calls`, returns it).
struct MatcherCalls {
    std::shared_ptr<const Template> (*load_template)(const std::string& path, int screen_width,
                                                     int screen_height);
    double (*score)(const Template& t, const platform::ScreenImage& screen, double enough);
    std::optional<platform::ScreenArea> (*found_area)();
    double (*area_score)(const Template& t, const platform::ScreenImage& area);
};

// The places the module is looked for: beside the program (as installed), then where the
// build put it.
std::vector<std::string> matcher_module_paths();

// Gate seams on a screen capture whose template reading and scoring load the module from
// the first of `module_paths` that loads, at the first template read. When none loads,
// one line says so and no template is ever read: every image check passes.
GateSeams module_gate_seams(platform::ScreenCapture capture, std::vector<std::string> module_paths);

} // namespace varnok
