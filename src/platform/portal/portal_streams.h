// What the remote desktop portal's screen-cast streams mean for the mouse: each stream is
// a monitor at a place in the desktop's layout, and an absolute move is made relative to
// the stream whose monitor holds the point. No D-Bus here: the portal's calls are in
// portal.cpp.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace varnok::platform {

struct PortalStream {
    std::uint32_t node = 0; // the PipeWire node, which names the stream in the portal's calls
    std::int64_t x = 0, y = 0;
    std::int64_t width = 0, height = 0;
    bool operator==(const PortalStream&) const = default;
};

// An absolute move: the stream and the point relative to its corner.
struct StreamPoint {
    std::uint32_t node = 0;
    double x = 0, y = 0;
    bool operator==(const StreamPoint&) const = default;
};

// Empty when the streams can carry absolute moves; else why not (none, or one of no size).
std::string streams_problem(const std::vector<PortalStream>& streams);

// The size of the layout: from (0, 0) to the right and bottom edges of the furthest
// monitors.
Size streams_layout(const std::vector<PortalStream>& streams);

// Where an absolute move to `p` goes: the monitor that holds it, or, for a point between
// or outside the monitors, the nearest point on the nearest monitor. Nothing without a
// usable stream.
std::optional<StreamPoint> stream_point(const std::vector<PortalStream>& streams, Point p);

// The object path of a portal request made with `token` by the connection named
// `unique_name` (":1.42" gives "/org/freedesktop/portal/desktop/request/1_42/TOKEN").
std::string portal_request_path(const std::string& unique_name, const std::string& token);

} // namespace varnok::platform
