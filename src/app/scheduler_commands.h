// The time-window scheduler wired to the window.
#pragma once

#include <functional>

#include "app/app.h"

class QWidget;

namespace varnok {

// The scheduler's run control and clock, wired to this App.
void wire_scheduler(App& app, std::function<double()> local_seconds,
                    std::function<void()> sleep_one_second);
// "Set Times": asks for the two times and activates the scheduler.
void start_scheduler(QWidget* parent, Scheduler& scheduler);

} // namespace varnok
