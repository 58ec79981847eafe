// Hotkeys on GNOME before version 48, which offers programs no global shortcuts: custom
// keyboard shortcuts in the desktop's settings (gsettings), each running this program's
// command line by its absolute path. Added at start-up and when the hotkeys are
// reassigned, removed at "Exit"; the user's own custom shortcuts are left as they were.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace varnok {

// Runs gsettings with these arguments; its exit status, its output in `out`.
using RunGsettings = std::function<int(const std::vector<std::string>& args, std::string& out)>;

// gsettings' printing of a string array ("['/a/', '/b/']", "@as []"); nothing when the
// text is not one.
std::optional<std::vector<std::string>> parse_string_array(const std::string& text);
// A string, and an array of them, as gsettings takes them.
std::string quoted_string(const std::string& s);
std::string string_array(const std::vector<std::string>& items);
// The command line a shortcut runs: the program's path quoted as GNOME reads it.
std::string shortcut_command(const std::string& program, const char* option);

// The settings paths of this program's shortcuts.
extern const char* const kGnomeShortcutPrefix;

platform::HotkeySource gnome_shortcut_source(std::string program, RunGsettings gsettings);

// The real gsettings.
RunGsettings system_gsettings();

} // namespace varnok
