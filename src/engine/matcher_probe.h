// The matcher's insides that tests and benchmarks reach: a score that forgets what it
// saw, the count of positions scored, and the decoder seam.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "engine/gate.h"

namespace cv {
class Mat;
}

namespace varnok {

// The whole map scored afresh; what this thread remembered is forgotten.
double fresh_score(const Template& t, const platform::ScreenImage& screen, double enough = 2);

// How many template positions this thread has scored so far.
std::uint64_t positions_scored();

// Decodes an image file's bytes into an 8-bit BGR image; false when they are not one.
using DecodeBgr = bool (*)(const unsigned char* bytes, std::size_t size, cv::Mat* out);

// The codecs module's decoder (loaded at the first call; null when it cannot be loaded).
DecodeBgr module_decoder();

// A template from a file's bytes: refused unread when its header declares a size larger
// than the screen; otherwise decoded by what `decoder_of` gives.
std::shared_ptr<const Template> template_from_bytes(std::string_view bytes, int screen_width,
                                                    int screen_height,
                                                    const std::function<DecodeBgr()>& decoder_of);

} // namespace varnok
