// For tests of screen capture: whether an area's capture holds the same colours as that
// part of a whole capture (the padding byte of each pixel is no colour).
#pragma once

#include <cstddef>
#include <cstring>

#include "platform/platform.h"

namespace varnok::test {

inline bool same_as_part(const platform::ScreenImage& whole, const platform::ScreenImage& part,
                         platform::ScreenArea a) {
    if (part.width != a.width || part.height != a.height)
        return false;
    for (int y = 0; y < a.height; ++y) {
        const std::uint8_t* w = whole.bgrx.data() +
                                static_cast<std::size_t>(a.y + y) * whole.stride +
                                static_cast<std::size_t>(a.x) * 4;
        const std::uint8_t* p = part.bgrx.data() + static_cast<std::size_t>(y) * part.stride;
        for (int x = 0; x < a.width; ++x)
            if (std::memcmp(w + x * 4, p + x * 4, 3) != 0)
                return false;
    }
    return true;
}

} // namespace varnok::test
