// The settings file (interval and repeat mode) and named profiles of the whole form.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/form.h"
#include "storage/ini.h"

namespace varnok {

// The settings file's two sections for the form as it is now.
IniDoc settings_doc(const Form& form);
// Fills the interval and repeat fields from a parsed settings file.
void apply_settings(Form& form, const IniDoc& doc);

enum class SettingsRead { missing, read, unreadable };
// Reads CONFIG_FILE into the form; a missing file is silent, an unreadable or malformed
// one (or anything but a regular file) leaves the form alone with one line on the error
// output.
SettingsRead load_settings(Form& form, const std::string& config_file);
// Writes CONFIG_FILE; false (with one line on the error output) when it cannot. A folder
// another user owns or may write to is refused.
bool save_settings(const Form& form, const std::string& config_file);
// Before a save replaces a settings file that could not be read: it is kept beside as
// CONFIG_FILE.bad (one line says so), so that what the user had is not lost.
void keep_unreadable_settings(const std::string& config_file);

// The first of `dirs` that holds `name` (a file, a link or anything else in its place);
// the first of them when none does.
std::string first_holding(const std::vector<std::string>& dirs, const std::string& name);

// The "Profile" section; nothing (with the reason) when the burst does not convert.
std::optional<IniSection> profile_section(const Form& form, std::string& error);
void apply_profile(Form& form, const IniSection& section);

// Whether a name can be used for a profile file ("/", ".", ".." are refused).
bool profile_name_allowed(const std::string& name);
std::string profile_path(const std::string& base_dir, const std::string& name);
// Writes the profile; false with one line on the error output when it cannot.
bool write_profile(const Form& form, const std::string& base_dir, const std::string& name);
// Fills the form from the profile; false with one line on the error output when it cannot.
bool read_profile(Form& form, const std::string& base_dir, const std::string& name);
// The same, the reason in `error` instead of on the error output.
bool read_profile(Form& form, const std::string& base_dir, const std::string& name,
                  std::string& error);
// From the first of `dirs` that holds it.
bool read_profile(Form& form, const std::vector<std::string>& dirs, const std::string& name,
                  std::string& error);
// "Default", then each profile in the directory's listing order.
std::vector<std::string> profile_list(const std::string& base_dir);
// The same over several folders: a name in more than one is listed once.
std::vector<std::string> profile_list(const std::vector<std::string>& dirs);

} // namespace varnok
