// Dark mode and the tutorial.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "ui/main_window.h"

namespace varnok {

// Flips `dark_mode` and recolours the window, the button row and the status bar.
void toggle_dark_mode(Window& w, bool& dark_mode);

// The tutorial's eight steps: title and text.
const std::vector<std::pair<std::string, std::string>>& tutorial_steps();

// Shows the eight steps as modal information boxes, one after another.
void tutorial_wizard(QWidget* parent);

} // namespace varnok
