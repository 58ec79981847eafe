// Stealth mode, the tray icon and the program's exit (UI thread).
#pragma once

#include "app/app.h"

namespace varnok {

// Whether the tray can be used: a system tray is there and images load.
bool tray_facility_available();

void toggle_stealth(App& app);
void minimize_to_tray(App& app);
void create_tray_icon(App& app);
void stop_tray_icon(App& app);
void show_app(App& app);
// "Exit": saves the settings file, destroys the window and ends the process.
void quit_app(App& app);

} // namespace varnok
