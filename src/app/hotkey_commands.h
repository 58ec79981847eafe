// The global hotkeys wired to the window: the listener, the dispatch and "Hotkey Settings".
#pragma once

#include "app/app.h"

namespace varnok {

// (Re)starts the keyboard listener; a listener that cannot start is reported in one line.
void start_keyboard_listener(App& app);
// "Hotkey Settings": asks for the two keys and replaces the listener.
void change_hotkeys(App& app);
// The dispatch of the hotkeys, wired to this App's run control.
HotkeyActions hotkey_actions(App& app);

} // namespace varnok
