// Hotkeys as sway's own key bindings, added over its control socket: bound at start-up,
// moved when the hotkeys are reassigned, removed at "Exit", and the user's own bindings of
// those keys put back then. They live in sway's session only; no configuration file is
// written. A binding runs this program's command line, so the source never calls the
// dispatch itself.
#pragma once

#include <string>

#include "platform/platform.h"

namespace varnok {

platform::HotkeySource sway_hotkey_source(std::string socket_path);

} // namespace varnok
