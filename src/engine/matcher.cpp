// The remembered screen: the last screen, template and score map of each thread, so that
// a wait's polls score again only around what changed.
#include "engine/matcher.h"

#include <opencv2/core.hpp>

#include <cstring>
#include <stdexcept>
#include <vector>

#include "engine/matcher_probe.h"
#include "engine/score.h"
#include "engine/template.h"

namespace varnok {
namespace {

struct Memo {
    std::vector<std::uint8_t> raw; // the screen as captured
    int width = 0, height = 0;
    std::size_t stride = 0;
    cv::Mat result; // CV_64F, one score per template position
    double best = 0;
    bool valid = false;            // every position of `result` scored on `raw`
    cv::Rect last_found = {};      // the block where the last early exit found the template
    cv::Point found_at = {-1, -1}; // a position that reached `enough` in the last score
    TemplateTransform transform;   // holds the template's pixels too
    TileScratch scratch[2];        // this thread's and its helper's
};
thread_local Memo memo;
thread_local std::uint64_t scored = 0; // template positions scored on this thread

cv::Mat remembered_view() {
    return cv::Mat(memo.height, memo.width, CV_8UC4, memo.raw.data(), memo.stride);
}

void check_sizes(const Template& t, const platform::ScreenImage& screen) {
    if (t.bgr.cols > screen.width || t.bgr.rows > screen.height)
        throw std::runtime_error("the template is larger than the screen");
}

cv::Size map_size(const platform::ScreenImage& screen, const Template& t) {
    return {screen.width - t.bgr.cols + 1, screen.height - t.bgr.rows + 1};
}

// The first position (row by row) of `scores` that reaches `enough`; (-1, -1) if none.
cv::Point first_reaching(const cv::Mat& scores, double enough) {
    for (int r = 0; r < scores.rows; ++r) {
        const double* row = scores.ptr<double>(r);
        for (int c = 0; c < scores.cols; ++c)
            if (row[c] >= enough)
                return {c, r};
    }
    return {-1, -1};
}

// With the whole map scored: where the template reaches `enough`, if it does (the place
// kept while it still does), for `found_area`; returns the best score.
double note_found(double enough) {
    if (memo.best < enough) {
        memo.last_found = {};
        memo.found_at = {-1, -1};
    } else if (memo.found_at.x < 0 || memo.found_at.x >= memo.result.cols ||
               memo.found_at.y >= memo.result.rows ||
               memo.result.at<double>(memo.found_at) < enough) {
        memo.found_at = first_reaching(memo.result, enough);
    }
    return memo.best;
}

double score_into_memo(const cv::Rect& positions) {
    return score_positions(remembered_view(), memo.transform, positions, memo.result, memo.scratch,
                           {.scored = &scored});
}

// A run of changed tiles joins the one just above it when both span the same columns:
// one pass over the two costs less than two.
void add_run(std::vector<cv::Rect>& runs, cv::Rect run) {
    for (cv::Rect& above : runs)
        if (above.x == run.x && above.width == run.width && above.y + above.height == run.y) {
            above.height += run.height;
            return;
        }
    runs.push_back(run);
}

// The tiles of `kTile` pixels in which a screen differs from one of the same size kept
// before, as rectangles of neighbouring tiles.
constexpr int kTile = 64;
std::vector<cv::Rect> changed_runs(const platform::ScreenImage& a, const std::uint8_t* before) {
    std::vector<cv::Rect> runs;
    for (int y0 = 0; y0 < a.height; y0 += kTile) {
        const int y1 = std::min(a.height, y0 + kTile);
        cv::Rect run;
        for (int x0 = 0; x0 < a.width; x0 += kTile) {
            const int x1 = std::min(a.width, x0 + kTile);
            bool differs = false;
            for (int y = y0; y < y1 && !differs; ++y) {
                std::size_t at =
                    static_cast<std::size_t>(y) * a.stride + static_cast<std::size_t>(x0) * 4;
                differs = std::memcmp(a.bgrx.data() + at, before + at,
                                      static_cast<std::size_t>(x1 - x0) * 4) != 0;
            }
            if (differs) {
                run = run.empty() ? cv::Rect(x0, y0, x1 - x0, y1 - y0)
                                  : cv::Rect(run.x, y0, x1 - run.x, y1 - y0);
            } else if (!run.empty()) {
                add_run(runs, run);
                run = {};
            }
        }
        if (!run.empty())
            add_run(runs, run);
    }
    return runs;
}

} // namespace

double fresh_score(const Template& t, const platform::ScreenImage& screen, double enough) {
    check_sizes(t, screen);
    memo.valid = false;
    prepare_transform(memo.transform, t.bgr, {screen.width, screen.height});
    const cv::Size positions = map_size(screen, t);
    memo.result.create(positions, CV_64F);
    // Scored on the capture itself: it is kept only when the whole map was scored.
    const cv::Mat view(screen.height, screen.width, CV_8UC4,
                       const_cast<std::uint8_t*>(screen.bgrx.data()), screen.stride);
    cv::Rect found;
    memo.best = score_positions(
        view, memo.transform, cv::Rect({0, 0}, positions), memo.result, memo.scratch,
        {.enough = enough, .first = memo.last_found, .found = &found, .scored = &scored});
    if (!found.empty()) {
        // Stopped early, the map is partly scored: the next score starts afresh, at the
        // block where the template was found.
        memo.last_found = found;
        const cv::Point at = first_reaching(memo.result(found), enough);
        memo.found_at = at.x < 0 ? at : at + found.tl();
        return memo.best;
    }
    memo.raw = screen.bgrx;
    memo.width = screen.width;
    memo.height = screen.height;
    memo.stride = screen.stride;
    memo.valid = true;
    return note_found(enough);
}

double remembered_score(const Template& t, const platform::ScreenImage& screen, double enough) {
    check_sizes(t, screen);
    if (!memo.valid || memo.width != screen.width || memo.height != screen.height ||
        memo.stride != screen.stride || memo.raw.size() != screen.bgrx.size() ||
        !same_pixels(memo.transform.templ, t.bgr))
        return fresh_score(t, screen, enough);
    const std::vector<cv::Rect> runs = changed_runs(screen, memo.raw.data());
    std::int64_t changed = 0;
    for (const cv::Rect& r : runs)
        changed += r.area();
    if (changed == 0)
        return note_found(enough); // the same screen and the same template: the same score
    if (changed * 4 > static_cast<std::int64_t>(screen.width) * screen.height)
        return fresh_score(t, screen, enough); // much has changed: all of it again
    memo.valid = false;
    for (const cv::Rect& r : runs) {
        for (int y = r.y; y < r.y + r.height; ++y) {
            std::size_t at =
                static_cast<std::size_t>(y) * screen.stride + static_cast<std::size_t>(r.x) * 4;
            std::memcpy(memo.raw.data() + at, screen.bgrx.data() + at,
                        static_cast<std::size_t>(r.width) * 4);
        }
    }
    const cv::Size positions = map_size(screen, t);
    for (const cv::Rect& r : runs) {
        // The template positions whose window meets the run.
        const int px0 = std::max(0, r.x - t.bgr.cols + 1),
                  px1 = std::min(positions.width, r.x + r.width);
        const int py0 = std::max(0, r.y - t.bgr.rows + 1),
                  py1 = std::min(positions.height, r.y + r.height);
        if (px0 < px1 && py0 < py1)
            score_into_memo(cv::Rect(px0, py0, px1 - px0, py1 - py0));
    }
    cv::minMaxLoc(memo.result, nullptr, &memo.best);
    memo.valid = true;
    return note_found(enough);
}

std::optional<platform::ScreenArea> found_area() {
    if (memo.found_at.x < 0 || memo.transform.templ.empty())
        return std::nullopt;
    return platform::ScreenArea{.x = memo.found_at.x,
                                .y = memo.found_at.y,
                                .width = memo.transform.templ.cols,
                                .height = memo.transform.templ.rows};
}

double area_score(const Template& t, const platform::ScreenImage& area) {
    if (area.width != t.bgr.cols || area.height != t.bgr.rows || memo.transform.templ.empty() ||
        !same_pixels(memo.transform.templ, t.bgr))
        return 0;
    const cv::Mat window(area.height, area.width, CV_8UC4,
                         const_cast<std::uint8_t*>(area.bgrx.data()), area.stride);
    return window_score(window, memo.transform);
}

std::uint64_t positions_scored() {
    return scored;
}

} // namespace varnok
