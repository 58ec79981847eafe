// The backends for clicks, keys and the screen, each one value: how it is chosen, how it
// starts, the parts it gives start-up (its hotkey source and its pickers' style among
// them) and what ends the process when its server is gone. A new backend is one more
// entry in `backends()` and a folder of its own under platform/.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/app.h"

namespace varnok {

struct Backend {
    const char* name = "";
    // Whether it can serve this session, with the reason when not; asked only when the
    // answer matters (it may connect to find out).
    std::function<bool(std::string& why)> serves;
    // Before the window exists: opens what it needs and sets up Qt's platform; false with
    // the reason (said as "cannot start: <reason>").
    std::function<bool(std::string& error)> start;
    // Its parts, once started.
    std::function<Platform()> make;
    // Qt's warning when its connection to the display server broke; the process then
    // ends through `lost`, with our one line, instead of Qt's exit() under running threads.
    const char* qt_lost_warning = nullptr;
    void (*lost)() = nullptr;
    // After the window is up: a start that needs the event loop (a desktop's consent,
    // say). Calls `ready` once, maybe later, with nothing or the reason it cannot click,
    // and again with the reason if clicking ends later (the desktop ended it).
    std::function<void(std::function<void(const std::string& error)> ready)> connect;
};

// Every backend, in the order they are tried when none is forced; the last serves
// wherever nothing before it does.
const std::vector<Backend>& backends();

} // namespace varnok
