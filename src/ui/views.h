// The status bar's clicks counter and run timer, and the Live CPS graph.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/state.h"
#include "ui/canvas.h"
#include "ui/main_window.h"

class QTimer;

namespace varnok {

// "Time: HH:MM:SS" for an elapsed time; hours past 99 keep all their digits.
std::string timer_text(std::int64_t elapsed_seconds);

// "12.3": a value to the nearest tenth with exactly one decimal.
std::string one_decimal(double v);

// The graph's items for a canvas of w x h pixels: the data line, the two axes, the two
// texts. Nothing when there is no sample or the canvas is below 50 px either way.
std::vector<CanvasItem> cps_graph_items(const CpsValues& cps, double w, double h);

struct Views {
    Window* window = nullptr;
    RunState* run = nullptr;
    std::function<std::int64_t()> mono_ns;
    QTimer* timer_refresh = nullptr; // the one pending timer refresh
};

// Creates the pending-refresh timer; call once the window exists.
void init_views(Views& v);

void update_status(Views& v);
void update_timer(Views& v);
void update_cps_graph(Views& v);

} // namespace varnok
