#include "engine/matcher.h"

#include <opencv2/core.hpp>
#include <opencv2/core/utils/logger.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <thread>
#include <vector>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/files.h"
#include "core/report.h"

namespace varnok {

struct Template {
    cv::Mat bgr;
};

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

void quiet_opencv() {
    static const bool once = [] {
        cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_SILENT);
        return true;
    }();
    (void)once;
}

using DecodeBgr = bool (*)(const unsigned char* bytes, std::size_t size, cv::Mat* out);

std::string program_dir() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return {};
    std::string path(buf, static_cast<std::size_t>(n));
    return path.substr(0, path.rfind('/') + 1);
}

// The decoder module, loaded once: beside the program, else where the build put it. When
// neither loads, one line says so and no template is ever read (image checks pass).
DecodeBgr decoder() {
    static const DecodeBgr fn = []() -> DecodeBgr {
        std::string tried;
        for (const std::string& path :
             {program_dir() + VARNOK_CODECS_NAME, std::string(VARNOK_CODECS_BUILT)}) {
            if (void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))
                if (void* f = dlsym(module, "varnok_decode_bgr"))
                    return reinterpret_cast<DecodeBgr>(f);
            const char* why = dlerror();
            tried += (tried.empty() ? "" : "; ") + std::string(why ? why : path);
        }
        report_error("cannot load the image decoder, image conditions cannot see templates: " +
                     tried);
        return nullptr;
    }();
    return fn;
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

std::shared_ptr<const Template> load_template_file(const std::string& path, int screen_width,
                                                   int screen_height) {
    quiet_opencv();
    std::string error;
    auto bytes = read_file(path, error); // a folder or an unreadable file: not an image
    if (!bytes)
        return nullptr;
    if (auto size = declared_image_size(*bytes);
        size && (size->width > screen_width || size->height > screen_height))
        return nullptr;
    auto t = std::make_shared<Template>();
    DecodeBgr decode = decoder();
    if (!decode ||
        !decode(reinterpret_cast<const unsigned char*>(bytes->data()), bytes->size(), &t->bgr))
        return nullptr;
    if (t->bgr.empty() || t->bgr.cols > screen_width || t->bgr.rows > screen_height)
        return nullptr;
    return t;
}

namespace {

// The template's side of a tiled correlation: each channel, less its mean, transformed
// once at the tile's transform size, and the norms the scores are divided by.
struct TemplateTransform {
    cv::Mat templ; // the pixels these were made from
    cv::Size tile; // the transform size
    cv::Mat channel[3];
    double norm = 0;   // the template's deviation, scaled as the whole call scales it
    bool flat = false; // a single-colour template scores 1 everywhere
};

// One worker's buffers for a tile.
struct TileScratch {
    cv::Mat plane, transformed[3], sum, product, correlation;
    // Allocated for a whole tile; smaller tiles use a corner.
    cv::Mat region, sums, squares;
};

// What the last score on this thread was taken on: the template (its pixels are kept
// with its transform), the screen as captured and the whole map of scores, so that the
// next score on a screen that changed in a few places re-matches only around those
// places.
struct Memo {
    std::vector<std::uint8_t> raw; // the screen as captured
    int width = 0, height = 0;
    std::size_t stride = 0;
    cv::Mat result; // CV_32F, one score per template position
    double best = 0;
    bool valid = false;
    TemplateTransform transform;
    TileScratch scratch; // each thread that scores tiles uses its own
};
thread_local Memo memo;
thread_local std::uint64_t scored = 0; // template positions scored on this thread

// A capture as OpenCV sees it: four channels, the fourth unused; no copy.
cv::Mat bgrx_view(const platform::ScreenImage& screen) {
    return cv::Mat(screen.height, screen.width, CV_8UC4,
                   const_cast<std::uint8_t*>(screen.bgrx.data()), screen.stride);
}

cv::Mat remembered_view() {
    return cv::Mat(memo.height, memo.width, CV_8UC4, memo.raw.data(), memo.stride);
}

// Three channels, as matching takes them (a copy: screens are kept as captured).
cv::Mat bgr_of(const cv::Mat& bgrx) {
    cv::Mat bgr;
    cv::cvtColor(bgrx, bgr, cv::COLOR_BGRA2BGR);
    return bgr;
}

// Scores into `result`, which may be a view into a larger map (OpenCV then writes in
// place, its size and type being right).
double best(const cv::Mat& image, const cv::Mat& templ, cv::Mat& result) {
    cv::matchTemplate(image, templ, result, cv::TM_CCOEFF_NORMED);
    scored += result.total();
    double max = 0;
    cv::minMaxLoc(result, nullptr, &max);
    return max;
}

void check_sizes(const Template& t, const platform::ScreenImage& screen) {
    if (t.bgr.cols > screen.width || t.bgr.rows > screen.height)
        throw std::runtime_error("the template is larger than the screen");
}

cv::Size map_size(const cv::Mat& bgr, const Template& t) {
    return {bgr.cols - t.bgr.cols + 1, bgr.rows - t.bgr.rows + 1};
}

// The plain whole call on a converted screen.
double whole_score(const cv::Mat& bgr, const Template& t, cv::Mat& result) {
    return best(bgr, t.bgr, result);
}

// A transform size about four template sizes wide and high, at least 256 (larger tiles
// waste less on their overlap, smaller ones transform faster), and no more than the
// screen needs.
int transform_length(int template_length, int screen_length) {
    return cv::getOptimalDFTSize(std::min(std::max(256, 4 * template_length), screen_length));
}

bool same_pixels(const cv::Mat& a, const cv::Mat& b) {
    if (a.size() != b.size() || a.type() != b.type())
        return false;
    for (int r = 0; r < a.rows; ++r)
        if (std::memcmp(a.ptr(r), b.ptr(r), a.cols * a.elemSize()) != 0)
            return false;
    return true;
}

const TemplateTransform& transform_of(const Template& t, cv::Size screen) {
    TemplateTransform& s = memo.transform;
    const cv::Size tile(transform_length(t.bgr.cols, screen.width),
                        transform_length(t.bgr.rows, screen.height));
    if (s.tile == tile && same_pixels(s.templ, t.bgr))
        return s;
    s.templ = t.bgr.clone();
    s.tile = tile;
    // The deviation and norm as the whole call takes them, so that flat windows and
    // single-colour templates come out the same.
    cv::Scalar mean, deviation;
    cv::meanStdDev(t.bgr, mean, deviation);
    const double variance =
        deviation[0] * deviation[0] + deviation[1] * deviation[1] + deviation[2] * deviation[2];
    s.flat = variance < DBL_EPSILON;
    const double inv_area = 1.0 / (static_cast<double>(t.bgr.rows) * t.bgr.cols);
    s.norm = std::sqrt(variance) / std::sqrt(inv_area);
    cv::Mat planes[3];
    cv::split(t.bgr, planes);
    for (int k = 0; k < 3; ++k) {
        cv::Mat padded = cv::Mat::zeros(tile, CV_32F);
        planes[k].convertTo(padded(cv::Rect(0, 0, t.bgr.cols, t.bgr.rows)), CV_32F, 1.0, -mean[k]);
        cv::dft(padded, s.channel[k], 0, t.bgr.rows);
    }
    return s;
}

// The scores of the template positions in `block` (a rectangle of the map), written
// into `result`; returns their best. The correlation of each screen channel with the
// template's channel less its mean is one product of transforms; the three products are
// summed before one inverse transform. Window sums come from exact integrals, and the
// score is normalised as the whole call normalises it.
double tile_score(const cv::Mat& bgrx, const TemplateTransform& s, cv::Rect block, cv::Mat& result,
                  TileScratch& w) {
    const int tw = s.templ.cols, th = s.templ.rows;
    const cv::Rect area(block.x, block.y, block.width + tw - 1, block.height + th - 1);
    w.region.create(s.tile, CV_8UC3);
    cv::Mat region = w.region(cv::Rect(0, 0, area.width, area.height));
    cv::cvtColor(bgrx(area), region, cv::COLOR_BGRA2BGR); // in place: the size is right
    w.plane.create(s.tile, CV_32F);
    for (int k = 0; k < 3; ++k) {
        // The channel less 128: the same correlation with a mean-free template, in
        // smaller numbers. Columns and rows past the region never reach a kept score.
        for (int r = 0; r < region.rows; ++r) {
            const std::uint8_t* in = region.ptr<std::uint8_t>(r) + k;
            float* out = w.plane.ptr<float>(r);
            for (int c = 0; c < region.cols; ++c)
                out[c] = static_cast<float>(in[3 * c]) - 128.0f;
            std::fill(out + region.cols, out + w.plane.cols, 0.0f);
        }
        cv::dft(w.plane, w.transformed[k], 0, region.rows);
    }
    cv::mulSpectrums(w.transformed[0], s.channel[0], w.sum, 0, true);
    for (int k = 1; k < 3; ++k) {
        cv::mulSpectrums(w.transformed[k], s.channel[k], w.product, 0, true);
        w.sum += w.product;
    }
    cv::dft(w.sum, w.correlation, cv::DFT_INVERSE | cv::DFT_SCALE | cv::DFT_REAL_OUTPUT,
            block.height);
    // Window sums from exact integrals, written into the kept buffers.
    w.sums.create(s.tile.height + 1, s.tile.width + 1, CV_64FC3);
    w.squares.create(s.tile.height + 1, s.tile.width + 1, CV_64FC3);
    const cv::Rect corner(0, 0, region.cols + 1, region.rows + 1);
    cv::Mat sums = w.sums(corner), squares = w.squares(corner);
    cv::integral(region, sums, squares, CV_64F, CV_64F);
    const double inv_area = 1.0 / (static_cast<double>(tw) * th);
    float top = -1;
    for (int r = 0; r < block.height; ++r) {
        const float* corr = w.correlation.ptr<float>(r);
        const double* p0 = sums.ptr<double>(r);
        const double* p2 = sums.ptr<double>(r + th);
        const double* q0 = squares.ptr<double>(r);
        const double* q2 = squares.ptr<double>(r + th);
        float* out = result.ptr<float>(block.y + r) + block.x;
        for (int c = 0; c < block.width; ++c) {
            const int a = 3 * c, b = 3 * (c + tw);
            double num = corr[c], mean2 = 0, sum2 = 0;
            for (int k = 0; k < 3; ++k) {
                const double sum = p0[a + k] - p0[b + k] - p2[a + k] + p2[b + k];
                mean2 += sum * sum;
                sum2 += q0[a + k] - q0[b + k] - q2[a + k] + q2[b + k];
            }
            mean2 *= inv_area;
            const double den = std::sqrt(std::max(sum2 - mean2, 0.0)) * s.norm;
            if (std::fabs(num) < den)
                num /= den;
            else if (std::fabs(num) < den * 1.125)
                num = num > 0 ? 1 : -1;
            else
                num = 0;
            out[c] = static_cast<float>(num);
            top = std::max(top, out[c]);
        }
    }
    return top;
}

// The whole map by tiles, shared between this thread and one other.
double tiled_score(const cv::Mat& bgrx, const Template& t, cv::Mat& result) {
    const TemplateTransform& s = transform_of(t, bgrx.size());
    const cv::Size positions = map_size(bgrx, t);
    result.create(positions, CV_32F);
    scored += static_cast<std::uint64_t>(positions.area());
    if (s.flat) {
        result.setTo(1.0f);
        return 1.0;
    }
    const int bw = s.tile.width - t.bgr.cols + 1, bh = s.tile.height - t.bgr.rows + 1;
    std::vector<cv::Rect> blocks;
    for (int y = 0; y < positions.height; y += bh)
        for (int x = 0; x < positions.width; x += bw)
            blocks.emplace_back(x, y, std::min(bw, positions.width - x),
                                std::min(bh, positions.height - y));
    double tops[2] = {-1, -1};
    std::exception_ptr failed[2];
    auto work = [&](int id) {
        try {
            for (std::size_t i = static_cast<std::size_t>(id); i < blocks.size(); i += 2)
                tops[id] = std::max(tops[id], tile_score(bgrx, s, blocks[i], result, memo.scratch));
        } catch (...) {
            failed[id] = std::current_exception();
        }
    };
    if (blocks.size() > 1) {
        std::thread other(work, 1);
        work(0);
        other.join();
    } else {
        work(0);
    }
    for (const auto& f : failed)
        if (f)
            std::rethrow_exception(f);
    return std::max(tops[0], tops[1]);
}

bool clear_of_threshold(double m) {
    return m >= kMatchThreshold + kBandMargin || m < kMatchThreshold - kBandMargin;
}

// Tiles and regions are computed with other sums than the whole call: near the threshold
// only the whole call decides.
double decided(const Template& t, double m) {
    if (!clear_of_threshold(m))
        m = whole_score(bgr_of(remembered_view()), t, memo.result);
    memo.best = m;
    memo.valid = true;
    return m;
}

void remember_screen(const platform::ScreenImage& screen) {
    memo.raw = screen.bgrx;
    memo.width = screen.width;
    memo.height = screen.height;
    memo.stride = screen.stride;
}

// A run of changed tiles joins the one just above it when both span the same columns:
// one match over the two costs less than two (each match transforms the template anew).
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

double match_score(const Template& t, const platform::ScreenImage& screen) {
    check_sizes(t, screen);
    memo.valid = false;
    return whole_score(bgr_of(bgrx_view(screen)), t, memo.result);
}

double tiled_match_score(const Template& t, const platform::ScreenImage& screen) {
    check_sizes(t, screen);
    memo.valid = false;
    return tiled_score(bgrx_view(screen), t, memo.result);
}

double fast_match_score(const Template& t, const platform::ScreenImage& screen) {
    check_sizes(t, screen);
    memo.valid = false;
    const double m = tiled_score(bgrx_view(screen), t, memo.result);
    remember_screen(screen);
    return decided(t, m);
}

double remembered_score(const Template& t, const platform::ScreenImage& screen) {
    check_sizes(t, screen);
    if (!memo.valid || memo.width != screen.width || memo.height != screen.height ||
        memo.stride != screen.stride || memo.raw.size() != screen.bgrx.size() ||
        !same_pixels(memo.transform.templ, t.bgr))
        return fast_match_score(t, screen);
    const std::vector<cv::Rect> runs = changed_runs(screen, memo.raw.data());
    std::int64_t changed = 0;
    for (const cv::Rect& r : runs)
        changed += r.area();
    if (changed == 0)
        return memo.best; // the same screen and the same template: the same score
    if (changed * 4 > static_cast<std::int64_t>(screen.width) * screen.height)
        return fast_match_score(t, screen); // much has changed: all of it again
    memo.valid = false;
    for (const cv::Rect& r : runs) {
        for (int y = r.y; y < r.y + r.height; ++y) {
            std::size_t at =
                static_cast<std::size_t>(y) * screen.stride + static_cast<std::size_t>(r.x) * 4;
            std::memcpy(memo.raw.data() + at, screen.bgrx.data() + at,
                        static_cast<std::size_t>(r.width) * 4);
        }
    }
    const cv::Mat bgrx = remembered_view();
    const cv::Size positions = map_size(bgrx, t);
    for (const cv::Rect& r : runs) {
        // The template positions whose window meets the run, and the pixels they cover.
        const int px0 = std::max(0, r.x - t.bgr.cols + 1),
                  px1 = std::min(positions.width, r.x + r.width);
        const int py0 = std::max(0, r.y - t.bgr.rows + 1),
                  py1 = std::min(positions.height, r.y + r.height);
        if (px0 >= px1 || py0 >= py1)
            continue;
        const cv::Mat image = bgr_of(
            bgrx(cv::Rect(px0, py0, px1 - px0 + t.bgr.cols - 1, py1 - py0 + t.bgr.rows - 1)));
        cv::Mat into = memo.result(cv::Rect(px0, py0, px1 - px0, py1 - py0));
        best(image, t.bgr, into);
    }
    double m = 0;
    cv::minMaxLoc(memo.result, nullptr, &m);
    return decided(t, m);
}

std::uint64_t positions_scored() {
    return scored;
}

GateSeams opencv_gate_seams(platform::ScreenCapture capture) {
    return {
        .exists =
            [](const std::string& path) {
                struct stat st {};
                return stat(path.c_str(), &st) == 0;
            },
        .capture = capture.capture,
        .pixel = capture.pixel,
        .load_template = load_template_file,
        .score = remembered_score,
    };
}

} // namespace varnok
