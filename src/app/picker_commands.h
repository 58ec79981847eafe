// The pickers: the click location, the probe pixel with its colour, the template image.
// All three run on the UI thread; the first two return when done, and the window takes
// no input meanwhile.
#pragma once

#include <functional>

#include "core/form.h"
#include "core/state.h"
#include "platform/platform.h"
#include "ui/pick_overlay.h"

class QWidget;
class QLabel;

namespace varnok {

// How the colour picker waits its 3 s (tests replace it).
using UiWait = std::function<void(int ms)>;

void pick_location(QWidget* parent, Form& form, const platform::StartMouseListener& start);
void pick_color(QWidget* parent, Form& form, QLabel* swatch, const platform::Mouse& mouse,
                const platform::ScreenCapture& screen, const UiWait& wait);
// The same where the desktop's presses and the pointer cannot be observed: the point is
// taken on a full-screen still image of the screen (a press on it; for the colour, where
// the pointer is over it when the wait ends). Escape leaves the form as it was.
void pick_location_on_overlay(QWidget* parent, Form& form, const platform::ScreenCapture& screen);
void pick_color_on_overlay(QWidget* parent, Form& form, QLabel* swatch,
                           const platform::ScreenCapture& screen, const OverlayWait& wait);
void pick_image_template(QWidget* parent, Form& form, SettingsStore& settings);

} // namespace varnok
