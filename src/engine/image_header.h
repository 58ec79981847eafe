// The size an image file declares in its header, read without decoding it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace varnok {

struct ImageSize {
    std::int64_t width = 0;
    std::int64_t height = 0;
    bool operator==(const ImageSize&) const = default;
};

// The size a PNG, JPEG or BMP file declares in its header; nothing for other files.
std::optional<ImageSize> declared_image_size(std::string_view bytes);

// The largest template file read, and the most pixels an image may declare to be decoded
// at all (a little more than an 8K screen's; a template is never larger than the screen).
inline constexpr std::size_t kMostTemplateBytes = std::size_t{64} << 20;
inline constexpr std::int64_t kMostTemplatePixels = std::int64_t{1} << 25;

// Sets the image codecs' own pixel limit, which they read once as their library loads, so
// that every format they decode is refused by its declared size before any decoding.
// Called at start-up, before other threads run (the environment is not thread-safe); a
// value already set is kept.
inline void limit_decoded_pixels() {
    setenv("OPENCV_IO_MAX_IMAGE_PIXELS", std::to_string(kMostTemplatePixels).c_str(), 0);
}

} // namespace varnok
