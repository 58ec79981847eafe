#include "engine/matcher.h"

#include <opencv2/core.hpp>
#include <opencv2/core/utils/logger.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <thread>

#include <sys/stat.h>

#include "core/files.h"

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
    cv::Mat raw(1, static_cast<int>(bytes->size()), CV_8UC1, bytes->data());
    auto t = std::make_shared<Template>();
    try {
        t->bgr = cv::imdecode(raw, cv::IMREAD_COLOR);
    } catch (const cv::Exception&) {
        return nullptr;
    }
    if (t->bgr.empty() || t->bgr.cols > screen_width || t->bgr.rows > screen_height)
        return nullptr;
    return t;
}

namespace {

const cv::Mat& screen_bgr(const platform::ScreenImage& screen) {
    static thread_local cv::Mat bgr;
    cv::Mat bgrx(screen.height, screen.width, CV_8UC4,
                 const_cast<std::uint8_t*>(screen.bgrx.data()), screen.stride);
    cv::cvtColor(bgrx, bgr, cv::COLOR_BGRA2BGR);
    return bgr;
}

double best(const cv::Mat& image, const cv::Mat& templ, cv::Mat& result) {
    cv::matchTemplate(image, templ, result, cv::TM_CCOEFF_NORMED);
    double max = 0;
    cv::minMaxLoc(result, nullptr, &max);
    return max;
}

void check_sizes(const Template& t, const platform::ScreenImage& screen) {
    if (t.bgr.cols > screen.width || t.bgr.rows > screen.height)
        throw std::runtime_error("the template is larger than the screen");
}

// The plain whole call on a converted screen.
double whole_score(const cv::Mat& bgr, const Template& t) {
    static thread_local cv::Mat result;
    return best(bgr, t.bgr, result);
}

double band_score(const cv::Mat& bgr, const Template& t) {
    const int positions = bgr.rows - t.bgr.rows + 1; // rows of the result map
    if (positions < 2) {
        cv::Mat result;
        return best(bgr, t.bgr, result);
    }
    // Two bands of result rows, each on its own core; a band's image rows reach one
    // template height below its last result row.
    const int split = positions / 2;
    cv::Mat top = bgr.rowRange(0, split + t.bgr.rows - 1);
    cv::Mat bottom = bgr.rowRange(split, bgr.rows);
    static thread_local cv::Mat top_result;
    cv::Mat bottom_result;
    double bottom_best = -1;
    std::exception_ptr failed;
    std::thread other([&] {
        try {
            bottom_best = best(bottom, t.bgr, bottom_result);
        } catch (...) {
            failed = std::current_exception();
        }
    });
    double top_best = best(top, t.bgr, top_result);
    other.join();
    if (failed)
        std::rethrow_exception(failed);
    return std::max(top_best, bottom_best);
}

} // namespace

double match_score(const Template& t, const platform::ScreenImage& screen) {
    check_sizes(t, screen);
    return whole_score(screen_bgr(screen), t);
}

double band_match_score(const Template& t, const platform::ScreenImage& screen) {
    check_sizes(t, screen);
    return band_score(screen_bgr(screen), t);
}

double fast_match_score(const Template& t, const platform::ScreenImage& screen) {
    check_sizes(t, screen);
    const cv::Mat& bgr = screen_bgr(screen); // converted once for both
    const double m = band_score(bgr, t);
    // Bands are computed with other sums than the whole call: near the threshold only the
    // whole call decides.
    if (m >= kMatchThreshold + kBandMargin || m < kMatchThreshold - kBandMargin)
        return m;
    return whole_score(bgr, t);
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
        .score = fast_match_score,
    };
}

} // namespace varnok
