// The image condition's template matching: reading a template file and scoring it on a
// screen.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/gate.h"

namespace varnok {

// The file at `path` as a three-channel 8-bit BGR image (OpenCV's default colour mode);
// null when it is not a readable image, or when it (or what its header declares) is
// larger than the screen either way: such a file is not decoded at all.
std::shared_ptr<const Template> load_template_file(const std::string& path, int screen_width,
                                                   int screen_height);

// The best match score of the template anywhere on the screen: the correlation
// coefficient with each channel's mean subtracted, summed over the three channels, exact
// (a single-colour template scores 1, a flat window 0). Throws when the template is
// larger than the screen either way. The score depends on the screen and the template
// alone; when this thread's last score was taken with the same template on a screen of
// the same size, only the positions whose window meets a changed part of the screen are
// scored again (the last screen and its scores are kept per thread).
// With `enough`, the score may stop once a position reaches it (the template's last place
// scored first): then it returns a score of at least `enough`, though maybe not the best;
// otherwise the best. Whether it reaches `enough` is the same as for the best score.
double remembered_score(const Template& t, const platform::ScreenImage& screen, double enough = 2);

// Where this thread's last score found the template: the template's window at a position
// whose score reached `enough` (kept while it still does); nothing when the last score did
// not reach `enough`.
std::optional<platform::ScreenArea> found_area();

// The template's score at the one position of `area`, a capture of a window of the
// template's size (as the whole screen scores that position); 0 when the area is another
// size or the template is not the one last scored on this thread. Leaves the remembered
// screen as it is.
double area_score(const Template& t, const platform::ScreenImage& area);

} // namespace varnok
