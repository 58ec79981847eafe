// The UI queue's wake-up on the Qt event loop.
#pragma once

namespace varnok {

// Connects the queue to the running Qt event loop (an eventfd watched on the UI thread).
// Returns false when the wake-up channel cannot be created.
bool install_qt_ui_queue();

} // namespace varnok
