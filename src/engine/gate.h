// The condition gate: just before a click, the image check and then the colour check
// decide whether this pass clicks. Everything a failed check sleeps is slept here.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/clock.h"
#include "core/state.h"
#include "platform/platform.h"

namespace varnok {

// A template image ready for matching (what it holds is the matcher's business).
struct Template;

struct GateSeams {
    std::function<bool(const std::string& path)> exists;
    platform::ScreenCapture screen; // the backend's
    // The template file as an image to match on a screen of that size; null when it is
    // not a readable image or is larger than the screen either way (the check passes).
    std::function<std::shared_ptr<const Template>(const std::string& path, int screen_width,
                                                  int screen_height)>
        load_template;
    // The best match score of the template anywhere on the screen (the correlation
    // coefficient, as TM_CCOEFF_NORMED defines it), or any score of at least `enough`
    // once one is found; throws when it cannot be computed. A wait asks again after each
    // capture: what did not change need not be matched again.
    std::function<double(const Template& t, const platform::ScreenImage& screen, double enough)>
        score;
    // Where the last score on this thread found the template: the template's window at a
    // position that reached `enough`; nothing when it did not find it. A capture of that
    // area alone, scored by `area_score`, may answer the next check.
    std::function<std::optional<platform::ScreenArea>()> found_area;
    // The template's score at the one position of a capture of its window there (as the
    // whole screen scores that position).
    std::function<double(const Template& t, const platform::ScreenImage& area)> area_score;
};

inline constexpr std::int64_t kPollSleepMs = 100;

struct Gate {
    RunState& run;
    SettingsStore& settings;
    Clock clock = {};
    GateSeams seams = {};
    // The worker's kept capture buffers: the whole screen, and one area of it.
    platform::ScreenImage screen = {};
    platform::ScreenImage area = {};
};

// True: click. Runs on the click worker's thread only; reports nothing.
bool condition_gate(Gate& g);

} // namespace varnok
