// Template matching with OpenCV for the condition gate.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/gate.h"

namespace varnok {

struct ImageSize {
    std::int64_t width = 0;
    std::int64_t height = 0;
    bool operator==(const ImageSize&) const = default;
};

// The size a PNG, JPEG or BMP file declares in its header; nothing for other files.
std::optional<ImageSize> declared_image_size(std::string_view bytes);

// The file at `path` as a three-channel 8-bit BGR image (OpenCV's default colour mode);
// null when it is not a readable image, or when it (or what its header declares) is
// larger than the screen either way: such a file is not decoded at all.
std::shared_ptr<const Template> load_template_file(const std::string& path, int screen_width,
                                                   int screen_height);

// The best TM_CCOEFF_NORMED score of the template on the screen; throws on failure.
// Buffers are kept per thread.
double match_score(const Template& t, const platform::ScreenImage& screen);

// The same decision faster. The scores by tiles: the template's transforms are kept between
// calls, the three channels' products summed before one inverse transform, the tiles
// shared between two threads. Their score decides alone only when it is clear of the
// threshold by `kBandMargin` (far more than tiles and the whole call ever differ);
// otherwise the whole call's score is returned.
inline constexpr double kBandMargin = 0.01;
double tiled_match_score(const Template& t, const platform::ScreenImage& screen);
double fast_match_score(const Template& t, const platform::ScreenImage& screen);

// The same decision, found sooner when this thread's last score was taken with a template
// of the same pixels on a screen of the same size: when the screen is the same, the same
// score; when it changed in a few places, only the template positions whose window meets a
// changed tile are matched again (the same margin rule lets the whole call decide near
// the threshold); anything else is scored as fast_match_score does. The last screen and
// score map are kept per thread.
double remembered_score(const Template& t, const platform::ScreenImage& screen);

// How many template positions this thread has scored so far: what a score matched again
// and what it took from memory.
std::uint64_t positions_scored();

// Gate seams on the X11 capture and OpenCV.
GateSeams opencv_gate_seams(platform::ScreenCapture capture);

} // namespace varnok
