#include "engine/image_header.h"

namespace varnok {
namespace {

std::uint32_t be32(std::string_view b, std::size_t at) {
    return (std::uint32_t{static_cast<unsigned char>(b[at])} << 24) |
           (std::uint32_t{static_cast<unsigned char>(b[at + 1])} << 16) |
           (std::uint32_t{static_cast<unsigned char>(b[at + 2])} << 8) |
           std::uint32_t{static_cast<unsigned char>(b[at + 3])};
}

std::uint32_t be16(std::string_view b, std::size_t at) {
    return (std::uint32_t{static_cast<unsigned char>(b[at])} << 8) |
           std::uint32_t{static_cast<unsigned char>(b[at + 1])};
}

std::int32_t le32(std::string_view b, std::size_t at) {
    std::uint32_t v = std::uint32_t{static_cast<unsigned char>(b[at])} |
                      (std::uint32_t{static_cast<unsigned char>(b[at + 1])} << 8) |
                      (std::uint32_t{static_cast<unsigned char>(b[at + 2])} << 16) |
                      (std::uint32_t{static_cast<unsigned char>(b[at + 3])} << 24);
    return static_cast<std::int32_t>(v);
}

} // namespace

std::optional<ImageSize> declared_image_size(std::string_view b) {
    if (b.size() >= 24 && b.substr(0, 8) == "\x89PNG\r\n\x1a\n" && b.substr(12, 4) == "IHDR")
        return ImageSize{be32(b, 16), be32(b, 20)};
    if (b.size() >= 26 && b.substr(0, 2) == "BM") {
        std::int64_t h = le32(b, 22);
        return ImageSize{le32(b, 18), h < 0 ? -h : h};
    }
    if (b.size() >= 4 && static_cast<unsigned char>(b[0]) == 0xFF &&
        static_cast<unsigned char>(b[1]) == 0xD8) {
        std::size_t i = 2;
        while (i + 9 <= b.size()) {
            if (static_cast<unsigned char>(b[i]) != 0xFF) {
                ++i;
                continue;
            }
            auto marker = static_cast<unsigned char>(b[i + 1]);
            if (marker == 0xFF || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
                i += marker == 0xFF ? 1 : 2;
                continue;
            }
            bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
                       marker != 0xCC;
            if (sof)
                return ImageSize{be16(b, i + 7), be16(b, i + 5)};
            i += 2 + be16(b, i + 2);
        }
    }
    return std::nullopt;
}

} // namespace varnok
