// Hotkeys as the compositor's own key bindings (sway, over its control socket): added at
// start-up, moved when the hotkeys are reassigned, removed at "Exit". They live in the
// compositor's session only; no configuration file is written.
#pragma once

#include "app/app.h"

namespace varnok {

// Binds the current hotkeys to this program's command line, replacing the bindings made
// before; one line on the error output when the compositor refuses.
void bind_compositor_hotkeys(App& a);
// Removes the bindings made, if any.
void unbind_compositor_hotkeys(App& a);

} // namespace varnok
