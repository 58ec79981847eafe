// Start-up: the process-wide values, the shared state, the window and the threads.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/picker_commands.h"
#include "core/form.h"
#include "core/state.h"
#include "engine/engine.h"
#include "engine/gate.h"
#include "input/hotkeys.h"
#include "macro/macro.h"
#include "macro/player.h"
#include "macro/recorder.h"
#include "scheduler/scheduler.h"
#include "ui/main_window.h"
#include "ui/pages.h"
#include "ui/views.h"

class QSystemTrayIcon;

namespace varnok {

enum class RunControl { start, stop, toggle };

struct App {
    bool TRAY_AVAILABLE = false;
    std::string BASE_DIR;
    // Where Varnok.ini and the profiles are saved: BASE_DIR when this user can write it
    // and nobody else can, else the user's configuration folder.
    std::string SETTINGS_DIR;
    // Where they are read from, in order: SETTINGS_DIR, then BASE_DIR when it is another
    // folder (defaults beside a program the user cannot change).
    std::vector<std::string> SETTINGS_DIRS;
    std::string CONFIG_FILE; // the settings file saved at "Exit" (in SETTINGS_DIR)
    // The settings file found at start-up could not be read: kept aside at the next save.
    bool CONFIG_UNREADABLE = false;
    std::string ICON_FILE;

    RunState run;
    SettingsStore settings;
    ModeFlags modes;
    Form form;
    std::unique_ptr<Engine> engine;
    Window window;
    Pages pages;
    Views views;

    Hotkeys hotkeys;
    platform::HotkeySource hotkey_source; // the backend's (UI thread only)
    Scheduler scheduler;

    std::unique_ptr<Gate> gate;
    platform::ScreenCapture screen;
    platform::StartMouseListener start_mouse_listener; // for the location picker
    UiWait ui_wait;                                    // the colour picker's 3 s

    MacroStore macros; // macro_actions
    std::unique_ptr<Recorder> recorder;
    std::unique_ptr<Player> player;

    // The tray icon (UI thread only). `tray_shown` counts from the moment an icon is asked
    // for until it is stopped, so a second one is never added.
    QSystemTrayIcon* tray_icon = nullptr;
    bool tray_shown = false;
    // How the process ends after "Exit" (tests replace it).
    std::function<void(int)> end_process;

    // Starts asked for (hotkeys, the command line, the scheduler) while a pick or an
    // import waits in a nested event loop: held until the wait ends, then carried out in
    // order, so that a run never clicks into a pick. Stops and toggles asked for after a
    // held start are held behind it, so that each takes effect in the order asked
    // (UI thread only).
    int waits_holding_starts = 0;
    std::vector<std::pair<RunControl, std::function<void()>>> held_starts;
};

// What start-up takes from the backend; tests pass fakes.
struct Platform {
    platform::Mouse mouse = {};
    platform::Keyboard keyboard = {};
    platform::MakeHotkeySource hotkeys = {}; // none: no global hotkeys
    // None where presses on the desktop cannot be observed: the pickers then show a still
    // screen to press on, and recording is refused.
    platform::StartMouseListener start_mouse_listener = {};
    platform::ScreenCapture screen = {};
    GateSeams gate_seams = {}; // the conditions' files and matcher (their screen: `screen`)
};

// What start-up takes from the process around it; tests pass fakes.
struct ProcessSeams {
    Clock clock = {};
    Random rng = {};
    UiWait ui_wait = {}; // how the colour picker waits; the event loop when empty
};

// Steps 1 to 14 and 18 of start-up on the UI thread (a QApplication must exist), the
// hotkeys bound. The returned App lives for the rest of the process.
App& build_app(const std::string& base_dir, bool tray_available, Platform platform,
               ProcessSeams process);

// Saves the settings file as "Exit" does (an unreadable one is kept aside first).
bool save_app_settings(App& app);

// Starts the click worker on a background thread for the life of the process.
void start_click_worker(App& app);

// On the UI thread: starts a run now, or after the wait that holds starts has ended, then
// runs `after` (when given). A start asked for while a start is held adds no start of its
// own: its `after` runs with the held one.
void start_when_free(App& app, std::function<void()> after = {});
// On the UI thread: stops now, or after the starts held before it.
void stop_when_free(App& app);
// On the UI thread: starts or stops, as the run stands when it is carried out; in order
// with what is held.
void toggle_when_free(App& app);
// Runs `body` (a command that waits in a nested event loop) with starts held.
void holding_starts(App& app, const std::function<void()>& body);

// The program: start-up, then the main loop. Returns the process's exit status.
int run_program(int argc, char** argv);

} // namespace varnok
