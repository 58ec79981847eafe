// The screen of a portal session, read from its screen-cast streams over PipeWire: one
// stream per monitor, kept for the life of the session, and the newest frame of each kept,
// so that a read never waits for the desktop (mutter sends a frame only when something on
// the screen changed). Coordinates are the layout's, as the streams place the monitors.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/portal/portal_streams.h"

namespace varnok::platform {

// Starts reading `streams` over the PipeWire connection `fd` (taken over, closed on
// failure); false with the reason.
bool portal_screen_start(int fd, const std::vector<PortalStream>& streams, std::string& error);

// Stops reading; reads fail afterwards.
void portal_screen_stop();

// Reads of the newest frames; each fails while a monitor has sent no frame yet, after a
// stop, and for frames in a pixel format it does not know.
ScreenCapture portal_screen_capture();

} // namespace varnok::platform
