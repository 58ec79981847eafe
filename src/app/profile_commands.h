// The profile commands of the "AutoClicker" page (UI thread).
#pragma once

#include <string>

#include "core/form.h"

class QWidget;
class QListWidget;

namespace varnok {

// "Default", then every profile file of `base_dir`.
void refresh_profile_list(QListWidget* list, const std::string& base_dir);
// Asks for a name, writes the form as that profile and refreshes the list.
void save_profile(QWidget* parent, const Form& form, QListWidget* list,
                  const std::string& base_dir);
// Fills the form from the profile selected in the list.
void load_profile(QWidget* parent, Form& form, QListWidget* list, const std::string& base_dir);

} // namespace varnok
