// What a template image is inside the matcher: its pixels as OpenCV holds them.
#pragma once

#include <opencv2/core.hpp>

namespace varnok {

struct Template {
    cv::Mat bgr; // three 8-bit channels, blue-green-red
};

} // namespace varnok
