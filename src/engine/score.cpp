#include "engine/score.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <exception>
#include <thread>
#include <vector>

namespace varnok {
namespace {

// n * (sum of squares) stays below 3 * 65025 * n^2, and n * correlation below
// 3 * 128^2 * n^2: doubles hold both exactly up to this n (a template of 256 x 256 and
// more), 64-bit integers up to the next.
constexpr std::int64_t kExactInDouble = 150'000, kFits64 = 4'000'000;

// A transform size about four template sizes wide and high, at least 256 (larger tiles
// waste less on their overlap, smaller ones transform faster), and no more than the
// screen needs; then as small as the same number of tiles allows, so that the last
// tile is not mostly empty.
int transform_length(int template_length, int screen_length) {
    const int most =
        cv::getOptimalDFTSize(std::min(std::max(256, 4 * template_length), screen_length));
    const int positions = screen_length - template_length + 1;
    const int per_tile = std::max(1, most - template_length + 1);
    const int tiles = (positions + per_tile - 1) / per_tile;
    return cv::getOptimalDFTSize((positions + tiles - 1) / tiles + template_length - 1);
}

// Channel k of an interleaved 8-bit image, less 128, into the top left of a zeroed plane
// of doubles: the same correlation with smaller numbers.
void centred_channel(const cv::Mat& image, int k, cv::Mat& plane) {
    for (int r = 0; r < image.rows; ++r) {
        const std::uint8_t* in = image.ptr<std::uint8_t>(r) + k;
        double* out = plane.ptr<double>(r);
        for (int c = 0; c < image.cols; ++c)
            out[c] = static_cast<double>(in[3 * c]) - 128.0;
        std::fill(out + image.cols, out + plane.cols, 0.0);
    }
    for (int r = image.rows; r < plane.rows; ++r)
        std::fill(plane.ptr<double>(r), plane.ptr<double>(r) + plane.cols, 0.0);
}

// The scores of the template positions in `block` (at most a tile's worth). Each screen
// channel's correlation with the template's is a product of transforms; the three are
// summed before one inverse transform. In doubles, the transforms of 8-bit values round
// to the exact integer correlation (their error is far below one half at these sizes),
// so every sum the score is made of is exact.
double tile_score(const cv::Mat& bgrx, const TemplateTransform& s, cv::Rect block, cv::Mat& result,
                  TileScratch& w) {
    const int tw = s.templ.cols, th = s.templ.rows;
    const cv::Rect area(block.x, block.y, block.width + tw - 1, block.height + th - 1);
    w.region.create(s.tile, CV_8UC3);
    cv::Mat region = w.region(cv::Rect(0, 0, area.width, area.height));
    cv::cvtColor(bgrx(area), region, cv::COLOR_BGRA2BGR); // in place: the size is right
    w.plane.create(s.tile, CV_64F);
    for (int k = 0; k < 3; ++k) {
        centred_channel(region, k, w.plane);
        cv::dft(w.plane, w.transformed[k], 0, region.rows);
    }
    cv::mulSpectrums(w.transformed[0], s.channel[0], w.sum, 0, true);
    for (int k = 1; k < 3; ++k) {
        cv::mulSpectrums(w.transformed[k], s.channel[k], w.product, 0, true);
        w.sum += w.product;
    }
    cv::dft(w.sum, w.correlation, cv::DFT_INVERSE | cv::DFT_SCALE | cv::DFT_REAL_OUTPUT,
            block.height);
    // Window sums from integrals: whole numbers, exact in doubles.
    w.sums.create(s.tile.height + 1, s.tile.width + 1, CV_64FC3);
    w.squares.create(s.tile.height + 1, s.tile.width + 1, CV_64FC3);
    const cv::Rect corner(0, 0, region.cols + 1, region.rows + 1);
    cv::Mat sums = w.sums(corner), squares = w.squares(corner);
    cv::integral(region, sums, squares, CV_64F, CV_64F);
    const std::int64_t n = static_cast<std::int64_t>(tw) * th;
    double top = -1;
    auto scores = [&](auto zero) {
        using Int = decltype(zero);
        for (int r = 0; r < block.height; ++r) {
            const double* corr = w.correlation.ptr<double>(r);
            const double* p0 = sums.ptr<double>(r);
            const double* p2 = sums.ptr<double>(r + th);
            const double* q0 = squares.ptr<double>(r);
            const double* q2 = squares.ptr<double>(r + th);
            double* out = result.ptr<double>(block.y + r) + block.x;
            for (int c = 0; c < block.width; ++c) {
                const int a = 3 * c, b = 3 * (c + tw);
                const double correlation = std::nearbyint(corr[c]);
                Int covariance = Int(n) * Int(correlation), spread2 = 0;
                for (int k = 0; k < 3; ++k) {
                    const Int sum = Int(p0[a + k] - p0[b + k] - p2[a + k] + p2[b + k]);
                    const Int squares_sum = Int(q0[a + k] - q0[b + k] - q2[a + k] + q2[b + k]);
                    covariance -= Int(s.sum[k]) * (sum - Int(128 * n));
                    spread2 += Int(n) * squares_sum - sum * sum;
                }
                out[c] = normalised_score(covariance, s.deviation, spread2);
                top = std::max(top, out[c]);
            }
        }
    };
    if (n <= kExactInDouble)
        scores(0.0);
    else if (n <= kFits64)
        scores(std::int64_t{0});
    else
        scores(Int128{0});
    return top;
}

} // namespace

bool same_pixels(const cv::Mat& a, const cv::Mat& b) {
    if (a.size() != b.size() || a.type() != b.type())
        return false;
    for (int r = 0; r < a.rows; ++r)
        if (std::memcmp(a.ptr(r), b.ptr(r), a.cols * a.elemSize()) != 0)
            return false;
    return true;
}

void prepare_transform(TemplateTransform& s, const cv::Mat& templ, cv::Size screen) {
    const cv::Size tile(transform_length(templ.cols, screen.width),
                        transform_length(templ.rows, screen.height));
    if (s.tile == tile && same_pixels(s.templ, templ))
        return;
    s.templ = templ.clone();
    s.tile = tile;
    const std::int64_t n = static_cast<std::int64_t>(templ.cols) * templ.rows;
    Int128 spread2 = 0;
    for (int k = 0; k < 3; ++k) {
        std::int64_t sum = 0, squares = 0;
        for (int r = 0; r < templ.rows; ++r) {
            const std::uint8_t* p = templ.ptr<std::uint8_t>(r) + k;
            for (int c = 0; c < templ.cols; ++c) {
                const std::int64_t v = p[3 * c];
                sum += v;
                squares += v * v;
            }
        }
        spread2 += Int128{n} * squares - Int128{sum} * sum;
        s.sum[k] = sum - 128 * n;
    }
    s.flat = spread2 == 0;
    s.deviation = std::sqrt(static_cast<double>(spread2));
    cv::Mat plane(tile, CV_64F);
    for (int k = 0; k < 3; ++k) {
        centred_channel(templ, k, plane);
        cv::dft(plane, s.channel[k], 0, templ.rows);
    }
}

double window_score(const cv::Mat& window, const TemplateTransform& s) {
    CV_Assert(window.type() == CV_8UC4 && window.size() == s.templ.size());
    if (s.flat)
        return 1;
    const std::int64_t n = static_cast<std::int64_t>(s.templ.cols) * s.templ.rows;
    Int128 covariance = 0, spread2 = 0;
    for (int k = 0; k < 3; ++k) {
        // The sums of the centred values, as the tiles take them; the products' shift
        // cancels in n * sum(t * i) - sum(t) * sum(i).
        std::int64_t sum = 0, squares = 0, cross = 0;
        for (int r = 0; r < window.rows; ++r) {
            const std::uint8_t* in = window.ptr<std::uint8_t>(r) + k;
            const std::uint8_t* t = s.templ.ptr<std::uint8_t>(r) + k;
            for (int c = 0; c < window.cols; ++c) {
                const std::int64_t v = in[4 * c];
                sum += v;
                squares += v * v;
                cross += (static_cast<std::int64_t>(t[3 * c]) - 128) * (v - 128);
            }
        }
        covariance += Int128{n} * cross - Int128{s.sum[k]} * (sum - 128 * n);
        spread2 += Int128{n} * squares - Int128{sum} * sum;
    }
    if (n <= kExactInDouble)
        return normalised_score(static_cast<double>(covariance), s.deviation,
                                static_cast<double>(spread2));
    if (n <= kFits64)
        return normalised_score(static_cast<std::int64_t>(covariance), s.deviation,
                                static_cast<std::int64_t>(spread2));
    return normalised_score(covariance, s.deviation, spread2);
}

double score_positions(const cv::Mat& bgrx, const TemplateTransform& s, cv::Rect positions,
                       cv::Mat& result, TileScratch (&scratch)[2], EarlyExit early) {
    if (early.found)
        *early.found = {};
    if (positions.empty())
        return -1;
    const int bw = s.tile.width - s.templ.cols + 1, bh = s.tile.height - s.templ.rows + 1;
    std::vector<cv::Rect> blocks;
    for (int y = positions.y; y < positions.br().y; y += bh)
        for (int x = positions.x; x < positions.br().x; x += bw)
            blocks.emplace_back(x, y, std::min(bw, positions.br().x - x),
                                std::min(bh, positions.br().y - y));
    if (s.flat) {
        result(positions).setTo(1.0);
        if (early.scored)
            *early.scored += static_cast<std::uint64_t>(positions.area());
        if (early.found && 1.0 >= early.enough)
            *early.found = blocks.front();
        return 1;
    }
    std::atomic<std::size_t> next{0};
    std::atomic<bool> enough{false};
    double tops[2] = {-1, -1};
    std::size_t found_at[2] = {blocks.size(), blocks.size()};
    std::uint64_t done[2] = {0, 0};
    // The block where the template was found last is scored first, alone: where it stays,
    // that one block decides.
    if (const auto at = std::find(blocks.begin(), blocks.end(), early.first); at != blocks.end()) {
        std::rotate(blocks.begin(), at, at + 1);
        tops[0] = tile_score(bgrx, s, blocks[0], result, scratch[0]);
        done[0] = static_cast<std::uint64_t>(blocks[0].area());
        next = 1;
        if (tops[0] >= early.enough) {
            found_at[0] = 0;
            enough = true;
        }
    }
    std::exception_ptr failed[2];
    auto work = [&](int id) {
        try {
            for (std::size_t i; !enough.load() && (i = next.fetch_add(1)) < blocks.size();) {
                const double top = tile_score(bgrx, s, blocks[i], result, scratch[id]);
                tops[id] = std::max(tops[id], top);
                done[id] += static_cast<std::uint64_t>(blocks[i].area());
                if (top >= early.enough && found_at[id] == blocks.size()) {
                    found_at[id] = i;
                    enough.store(true);
                }
            }
        } catch (...) {
            failed[id] = std::current_exception();
        }
    };
    if (!enough && blocks.size() - next > 1) {
        std::thread other(work, 1);
        work(0);
        other.join();
    } else if (!enough) {
        work(0);
    }
    for (const auto& f : failed)
        if (f)
            std::rethrow_exception(f);
    if (early.scored)
        *early.scored += done[0] + done[1];
    if (early.found && std::min(found_at[0], found_at[1]) < blocks.size())
        *early.found = blocks[std::min(found_at[0], found_at[1])];
    return std::max(tops[0], tops[1]);
}

} // namespace varnok
