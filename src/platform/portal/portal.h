// Clicks and key taps through the desktop's remote desktop portal (GNOME and KDE Plasma
// Wayland sessions): one session, opened on the UI thread with the desktop's consent and
// used from any thread afterwards on the same D-Bus connection (the portal accepts calls
// only from the connection that made the session). Absolute moves go through the
// session's screen-cast streams, one per monitor.
#pragma once

#include <functional>
#include <string>

#include "platform/platform.h"

namespace varnok::platform {

// Whether the session bus has a portal that offers remote desktop input; why not when it
// has none. Usable before the application object exists.
bool portal_available(std::string& why);

// Where a desktop's token for restoring the session is kept between runs: `load` gives
// the last one (empty for none), `save` replaces it (empty: forget it).
struct RestoreTokens {
    std::function<std::string()> load;
    std::function<void(const std::string&)> save;
};

// Opens the session, asking the desktop's consent (a dialog on GNOME). On the UI thread
// with its event loop running; `done` is called there once, with nothing or the reason
// nothing can click ("Clicking needs the desktop's permission." when the user declined).
// A session the desktop ends later calls `closed` on the UI thread with the reason. Where
// the portal can restore sessions (its remote desktop version 2 or later) the session is
// asked to persist, the last token is offered, and the new one is kept in `tokens`, so
// that the desktop asks once.
void portal_open_session(std::function<void(const std::string& error)> done,
                         std::function<void(const std::string& why)> closed, RestoreTokens tokens);

// Whether a session is open now.
bool portal_session_open();

// The message for a declined consent.
extern const char* const portal_permission_needed;

// Both act only while a session is open; each call waits for the portal's reply (a
// desktop may drop events sent faster than it answers).
Mouse portal_mouse();
Keyboard portal_keyboard();

// Whether the desktop offers global shortcuts to programs (KDE Plasma; GNOME from 48).
bool portal_offers_global_shortcuts();

// Hotkeys through the desktop's global shortcuts: the keys chosen are proposed as the
// start, stop and stealth shortcuts of one session with a fixed name, so that a key the
// user reassigns in the desktop's settings stays theirs; each activation hands the chosen
// key of that role to `on_key` (on a thread of its own). `not_here` is said when the
// desktop refuses the session.
HotkeySource portal_hotkey_source(std::function<void(KeyId)> on_key, std::string not_here);

} // namespace varnok::platform
