// Hotkey sources that need no particular backend: a global keyboard listener whose every
// press goes to the dispatch, and none at all (the user binds keys to the command line).
#pragma once

#include <functional>
#include <string>

#include "platform/platform.h"

namespace varnok {

// Binding (re)starts the listener, so the dispatch reads the keys as they are then; a
// listener that cannot start is "global hotkeys are off: <why>".
platform::HotkeySource listener_hotkey_source(platform::StartKeyboardListener start,
                                              std::function<void(platform::KeyId)> on_key);

// Nothing to bind: every bind answers "global hotkeys are off: <why>".
platform::HotkeySource unbound_hotkey_source(std::string why);

} // namespace varnok
