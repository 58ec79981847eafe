// The match score of a template at every position on a screen, exact: the correlation
// coefficient with each channel's mean subtracted (what TM_CCOEFF_NORMED stands for),
// from exact integer sums, so that one screen and one template always give one score.
#pragma once

#include <opencv2/core.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace varnok {

__extension__ typedef __int128 Int128;

// The template's side of the tiled correlation: each channel less 128 transformed once
// at the tile's transform size, and its exact sums.
struct TemplateTransform {
    cv::Mat templ; // the pixels (BGR) these were made from
    cv::Size tile; // the transform size
    cv::Mat channel[3];
    std::int64_t sum[3] = {}; // each channel's sum of (value - 128)
    double deviation = 0;     // sqrt of n * (sum of squares) - sum^2, over the channels
    bool flat = false;        // a single-colour template: 1 at every position
};

// The same size, type and pixels (row padding aside).
bool same_pixels(const cv::Mat& a, const cv::Mat& b);

// Remakes `s` for this template and screen size unless it was made for the same pixels
// and tile size.
void prepare_transform(TemplateTransform& s, const cv::Mat& templ, cv::Size screen);

// One thread's buffers for its tiles.
struct TileScratch {
    cv::Mat plane, transformed[3], sum, product, correlation;
    cv::Mat region, sums, squares; // allocated for a whole tile; smaller tiles use a corner
};

// Scores the template positions in `positions` (a rectangle of the map of positions of
// the template on `bgrx`, a 4-channel screen) into `result` (CV_64F, one score per
// position, already of the map's size), block by block (a block: the positions one
// transform tile scores), two threads sharing the blocks, each with its own scratch.
// Returns the best score written. With `enough`, scoring stops once a block holds a score
// of at least `enough` (the blocks under way are finished; the rest of the rectangle is
// left unscored), the block at `first` (when it is one of the rectangle's blocks) is
// scored first, and `found` is set to the block where a score reached `enough`, else to
// an empty rectangle. Whether the result reaches `enough` is the same either way.
struct EarlyExit {
    double enough = 2; // more than any score: never
    cv::Rect first = {};
    cv::Rect* found = nullptr;
    std::uint64_t* scored = nullptr; // the positions scored are added to it
};
double score_positions(const cv::Mat& bgrx, const TemplateTransform& s, cv::Rect positions,
                       cv::Mat& result, TileScratch (&scratch)[2], EarlyExit early = {});

// The score of the template at one position, from the window there (a 4-channel image of
// the template's size), summed directly: the same exact sums, the same value, as the
// tiles give that position. For checking one position again.
double window_score(const cv::Mat& window_bgrx, const TemplateTransform& s);

// The score from exact sums over n pixels of the template's window: `covariance` is
// n * sum(t * i) - sum(t) * sum(i) added over the channels, `template_spread` the square
// root of n * sum(t^2) - sum(t)^2 added over the channels, `window_spread2` the same
// (not rooted) for the screen's window. A flat window scores 0.
template <class Int>
double normalised_score(Int covariance, double template_spread, Int window_spread2) {
    if (window_spread2 <= 0)
        return 0; // a flat window: nothing to correlate with
    const double score = static_cast<double>(covariance) /
                         (template_spread * std::sqrt(static_cast<double>(window_spread2)));
    return std::clamp(score, -1.0, 1.0);
}

} // namespace varnok
