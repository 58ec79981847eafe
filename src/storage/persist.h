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

// Reads CONFIG_FILE into the form; a missing file is silent, an unreadable or malformed
// one leaves the form alone with one line on the error output.
void load_settings(Form& form, const std::string& config_file);
// Writes CONFIG_FILE; false (with one line on the error output) when it cannot.
bool save_settings(const Form& form, const std::string& config_file);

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
// "Default", then each profile in the directory's listing order.
std::vector<std::string> profile_list(const std::string& base_dir);

} // namespace varnok
