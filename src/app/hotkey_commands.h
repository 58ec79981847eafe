// The global hotkeys wired to the window: their source, the dispatch and "Hotkey Settings".
#pragma once

#include "app/app.h"

namespace varnok {

// Binds the current keys through the backend's hotkey source (replacing what it bound
// before); each thing that went wrong is one line on the error output.
void bind_hotkeys(App& app);
// Releases them (at "Exit").
void unbind_hotkeys(App& app);
// "Hotkey Settings": asks for the two keys and binds them again; where the desktop owns
// the keys, says where they are set instead.
void change_hotkeys(App& app);
// The dispatch of the hotkeys, wired to this App's run control.
HotkeyActions hotkey_actions(App& app);

} // namespace varnok
