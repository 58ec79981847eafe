// The macro player: plays the current macro once on a thread of its own. A playback
// counts as a run: it raises `macro_playback` and `clicking`, and the one stop command
// ends it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/clock.h"
#include "core/run_view.h"
#include "core/state.h"
#include "macro/macro.h"
#include "platform/platform.h"

namespace varnok {

struct Player {
    RunState& run;
    MacroStore& macros;
    platform::Mouse mouse = {};
    Clock clock = {};
    PostToUi post = {};
    RunView& view;
    std::function<std::string()> start_key_name = {};
    std::function<void(std::function<void()>)> spawn = {}; // starts a background thread
};

// UI thread ("Play"): starts a playback unless a run or a playback is under way or the
// macro is empty. Returns whether it started one.
bool rec_play(Player& p);

// The player thread's body: plays `played` and ends the playback, whatever happens.
void play_macro(Player& p, std::shared_ptr<MacroList> played);

} // namespace varnok
