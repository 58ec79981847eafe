// The profile commands of the "AutoClicker" page (UI thread).
#pragma once

#include <string>
#include <vector>

#include "core/form.h"

class QWidget;
class QListWidget;

namespace varnok {

// Profiles are saved in the first of `dirs` and read from the first that holds them.

// "Default", then every profile file of `dirs` (a name found twice is listed once).
void refresh_profile_list(QListWidget* list, const std::vector<std::string>& dirs);
// Asks for a name, writes the form as that profile and refreshes the list.
void save_profile(QWidget* parent, const Form& form, QListWidget* list,
                  const std::vector<std::string>& dirs);
// Fills the form from the profile selected in the list.
void load_profile(QWidget* parent, Form& form, QListWidget* list,
                  const std::vector<std::string>& dirs);
// Fills the form from the profile `name` with no box ("Default" changes nothing); false,
// with the reason in `error` (also said on the error output), when it cannot.
bool load_named_profile(Form& form, const std::vector<std::string>& dirs, const std::string& name,
                        std::string& error);
// The box that says the profile was loaded.
void say_profile_loaded(QWidget* parent, const std::string& name);

} // namespace varnok
