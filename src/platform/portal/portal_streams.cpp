#include "platform/portal/portal_streams.h"

#include <algorithm>
#include <limits>

namespace varnok::platform {

std::string streams_problem(const std::vector<PortalStream>& streams) {
    if (streams.empty())
        return "the desktop shared no screen";
    for (const PortalStream& s : streams)
        if (s.width <= 0 || s.height <= 0)
            return "the desktop shared a screen of no size";
    return {};
}

Size streams_layout(const std::vector<PortalStream>& streams) {
    Size size;
    for (const PortalStream& s : streams) {
        size.width = std::max(size.width, s.x + s.width);
        size.height = std::max(size.height, s.y + s.height);
    }
    return size;
}

std::optional<StreamPoint> stream_point(const std::vector<PortalStream>& streams, Point p) {
    if (!streams_problem(streams).empty())
        return std::nullopt;
    // Far beyond any screen, and small enough that the distances below cannot overflow.
    constexpr std::int64_t far = std::int64_t{1} << 30;
    p = {std::clamp(p.x, -far, far), std::clamp(p.y, -far, far)};
    const PortalStream* best = nullptr;
    std::int64_t best_distance = std::numeric_limits<std::int64_t>::max();
    Point best_point;
    for (const PortalStream& s : streams) {
        const Point inside{std::clamp(p.x, s.x, s.x + s.width - 1),
                           std::clamp(p.y, s.y, s.y + s.height - 1)};
        const std::int64_t dx = inside.x - p.x, dy = inside.y - p.y;
        const std::int64_t distance = dx * dx + dy * dy;
        if (distance < best_distance) {
            best = &s;
            best_distance = distance;
            best_point = inside;
        }
    }
    return StreamPoint{best->node, static_cast<double>(best_point.x - best->x),
                       static_cast<double>(best_point.y - best->y)};
}

std::string portal_request_path(const std::string& unique_name, const std::string& token) {
    std::string sender = unique_name.rfind(':', 0) == 0 ? unique_name.substr(1) : unique_name;
    std::replace(sender.begin(), sender.end(), '.', '_');
    return "/org/freedesktop/portal/desktop/request/" + sender + "/" + token;
}

} // namespace varnok::platform
