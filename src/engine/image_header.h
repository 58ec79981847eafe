// The size an image file declares in its header, read without decoding it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace varnok {

struct ImageSize {
    std::int64_t width = 0;
    std::int64_t height = 0;
    bool operator==(const ImageSize&) const = default;
};

// The size a PNG, JPEG or BMP file declares in its header; nothing for other files.
std::optional<ImageSize> declared_image_size(std::string_view bytes);

} // namespace varnok
