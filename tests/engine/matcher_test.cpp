#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <chrono>
#include <fstream>
#include <functional>

#include "engine/matcher.h"
#include "temp_dir.h"

namespace varnok {
namespace {

using test::TempDir;

// A screen image of w x h with a noise patch of 40 x 30 at (x, y) on a grey ground.
platform::ScreenImage screen_with_patch(int w, int h, int x, int y, cv::Mat* patch_out) {
    cv::Mat bgr(h, w, CV_8UC3, cv::Scalar(90, 90, 90));
    cv::Mat patch(30, 40, CV_8UC3);
    cv::randu(patch, 0, 256);
    patch.copyTo(bgr(cv::Rect(x, y, 40, 30)));
    if (patch_out)
        *patch_out = patch;
    platform::ScreenImage s;
    s.width = w;
    s.height = h;
    s.stride = static_cast<std::size_t>(w) * 4;
    s.bgrx.resize(s.stride * static_cast<std::size_t>(h));
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            auto px = bgr.at<cv::Vec3b>(r, c);
            std::uint8_t* p = s.bgrx.data() + r * s.stride + c * 4;
            p[0] = px[0], p[1] = px[1], p[2] = px[2], p[3] = 0;
        }
    return s;
}

TEST(declared_image_size, headers) {
    std::string png = std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16) +
                      std::string("\0\0\x4e\x20\0\0\x4e\x20", 8);
    EXPECT_EQ(declared_image_size(png), (ImageSize{20000, 20000}));
    std::string bmp(26, '\0');
    bmp[0] = 'B', bmp[1] = 'M', bmp[18] = 10, bmp[22] = static_cast<char>(0xfb), bmp[23] = -1,
    bmp[24] = -1, bmp[25] = -1; // height -5: stored top-down
    EXPECT_EQ(declared_image_size(bmp), (ImageSize{10, 5}));
    EXPECT_EQ(declared_image_size("hello, not an image"), std::nullopt);
}

TEST(template_file, what_loads_and_what_passes) {
    TempDir d;
    cv::Mat grey(20, 30, CV_8UC1, cv::Scalar(7));
    cv::imwrite(d.file("grey.png"), grey);
    cv::Mat alpha(20, 30, CV_8UC4, cv::Scalar(1, 2, 3, 4));
    cv::imwrite(d.file("alpha.png"), alpha);
    cv::Mat deep(20, 30, CV_16UC3, cv::Scalar(1000, 2000, 3000));
    cv::imwrite(d.file("deep.png"), deep);
    cv::imwrite(d.file("wide.bmp"), cv::Mat(10, 101, CV_8UC3, cv::Scalar(1, 1, 1)));
    d.write("text.png", "this is text");
    std::string bomb = std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16) +
                       std::string("\0\0\x4e\x20\0\0\x4e\x20", 8) + std::string(1000, '\0');
    d.write("bomb.png", bomb);
    std::filesystem::create_directory(d.path / "folder.png");

    testing::internal::CaptureStderr();
    for (const char* name : {"grey.png", "alpha.png", "deep.png"})
        EXPECT_NE(load_template_file(d.file(name), 100, 50), nullptr) << name;
    auto start = std::chrono::steady_clock::now();
    for (const char* name : {"wide.bmp", "text.png", "bomb.png", "folder.png", "absent.png"})
        EXPECT_EQ(load_template_file(d.file(name), 100, 50), nullptr) << name;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)); // not decoded
    EXPECT_EQ(testing::internal::GetCapturedStderr(), ""); // OpenCV kept quiet
}

TEST(match_score, present_absent_and_flat) {
    TempDir d;
    cv::Mat patch;
    platform::ScreenImage screen = screen_with_patch(200, 120, 50, 40, &patch);
    cv::imwrite(d.file("present.png"), patch);
    cv::Mat other(30, 40, CV_8UC3);
    cv::randu(other, 0, 256);
    cv::imwrite(d.file("absent.png"), other);
    auto present = load_template_file(d.file("present.png"), 200, 120);
    auto absent = load_template_file(d.file("absent.png"), 200, 120);
    ASSERT_TRUE(present && absent);
    EXPECT_GE(match_score(*present, screen), 0.999);
    EXPECT_LT(match_score(*absent, screen), 0.8);
}

// A template on disk, loaded as the gate loads it.
std::shared_ptr<const Template> as_template(const TempDir& d, const cv::Mat& m, int w, int h) {
    static int n = 0;
    std::string path = d.file("t" + std::to_string(++n) + ".png");
    cv::imwrite(path, m);
    return load_template_file(path, w, h);
}

platform::ScreenImage from_bgr(const cv::Mat& bgr) {
    platform::ScreenImage s;
    s.width = bgr.cols;
    s.height = bgr.rows;
    s.stride = static_cast<std::size_t>(bgr.cols) * 4;
    s.bgrx.resize(s.stride * static_cast<std::size_t>(bgr.rows));
    cv::Mat bgrx(bgr.rows, bgr.cols, CV_8UC4, s.bgrx.data(), s.stride);
    cv::cvtColor(bgr, bgrx, cv::COLOR_BGR2BGRA);
    return s;
}

// A screen of flat areas, a gradient and a noise patch at (300, 170), with templates of
// every kind for it: present, absent, single colour, a flat area, half covered, and blends
// of the patch with noise whose best score lies near 0.8 on both sides.
struct MatchCases {
    cv::Mat screen, patch, noise;
    std::vector<std::pair<std::string, cv::Mat>> templates;
};

MatchCases match_cases(const TempDir& d) {
    MatchCases c;
    cv::RNG rng(12345);
    const int W = 640, H = 360;
    c.screen = cv::Mat(H, W, CV_8UC3, cv::Scalar(200, 200, 200));
    for (int x = 0; x < W / 2; ++x)
        c.screen.col(x).setTo(cv::Scalar(x % 256, 100, 255 - x % 256));
    c.patch = cv::Mat(48, 64, CV_8UC3);
    rng.fill(c.patch, cv::RNG::UNIFORM, 0, 256);
    c.patch.copyTo(c.screen(cv::Rect(300, 170, 64, 48)));
    c.noise = cv::Mat(48, 64, CV_8UC3);
    rng.fill(c.noise, cv::RNG::UNIFORM, 0, 256);

    c.templates = {
        {"present", c.patch.clone()},
        {"absent", c.noise.clone()},
        {"single colour", cv::Mat(20, 20, CV_8UC3, cv::Scalar(200, 200, 200))},
        {"flat area", c.screen(cv::Rect(500, 20, 30, 30)).clone()},
        {"small present", c.patch(cv::Rect(10, 10, 24, 24)).clone()},
    };
    cv::Mat half = c.patch.clone();
    half(cv::Rect(0, 0, 32, 48)).setTo(cv::Scalar(0, 0, 0));
    c.templates.emplace_back("half covered", half);
    // The blend is found on a small crop around the patch, where its best score is.
    const platform::ScreenImage around = from_bgr(c.screen(cv::Rect(290, 160, 84, 68)).clone());
    for (double target : {0.798, 0.799, 0.7995, 0.8005, 0.801, 0.802, 0.785, 0.815}) {
        double lo = 0, hi = 1;
        cv::Mat blend;
        for (int i = 0; i < 30; ++i) {
            double a = (lo + hi) / 2;
            cv::addWeighted(c.patch, a, c.noise, 1 - a, 0, blend);
            double s = match_score(*as_template(d, blend, W, H), around);
            (s < target ? lo : hi) = a;
        }
        c.templates.emplace_back("blend near " + std::to_string(target), blend.clone());
    }
    return c;
}

TEST(fast_match, decides_as_the_whole_call) {
    TempDir d;
    const MatchCases c = match_cases(d);
    const int W = c.screen.cols, H = c.screen.rows;
    const platform::ScreenImage shot = from_bgr(c.screen);
    auto templates = c.templates;
    // Templates as large as the screen, or nearly: one tile, or one position.
    cv::Mat large(300, 600, CV_8UC3);
    cv::RNG(99).fill(large, cv::RNG::UNIFORM, 0, 256);
    templates.emplace_back("large, absent", large);
    templates.emplace_back("the whole screen", c.screen.clone());
    templates.emplace_back("the screen less a column", c.screen(cv::Rect(1, 0, W - 1, H)).clone());
    double worst_above_half = 0;
    for (const auto& [name, m] : templates) {
        auto t = as_template(d, m, W, H);
        ASSERT_TRUE(t) << name;
        double whole = match_score(*t, shot);
        double tiles = tiled_match_score(*t, shot);
        double fast = fast_match_score(*t, shot);
        EXPECT_EQ(fast >= kMatchThreshold, whole >= kMatchThreshold)
            << name << ": whole " << whole << ", tiles " << tiles;
        if (whole > 0.5)
            worst_above_half = std::max(worst_above_half, std::abs(tiles - whole));
    }
    // What tiles and the whole call differ by is far below the margin that lets tiles
    // decide alone.
    EXPECT_LT(worst_above_half, kBandMargin / 10);
    std::printf("largest tile difference above 0.5: %.2e\n", worst_above_half);
}

// A wait's polls: each screen differs from the one before by a small change (noise, a
// caret-sized line, the patch drawn again elsewhere, the patch erased, part of it
// covered, a blend painted in) or by a large one; re-matching only around the change
// decides every poll as the whole call does.
TEST(rematch, decides_as_the_whole_call_through_a_wait) {
    TempDir d;
    const MatchCases c = match_cases(d);
    const int W = c.screen.cols, H = c.screen.rows;
    std::vector<cv::Mat> screens = {c.screen.clone()};
    auto next = [&screens](const std::function<void(cv::Mat&)>& change) {
        cv::Mat s = screens.back().clone();
        change(s);
        screens.push_back(s);
    };
    cv::RNG rng(7);
    next([&](cv::Mat& s) { rng.fill(s(cv::Rect(40, 40, 10, 10)), cv::RNG::UNIFORM, 0, 256); });
    next([](cv::Mat& s) { s(cv::Rect(600, 300, 1, 14)).setTo(cv::Scalar(0, 0, 0)); });
    next([&](cv::Mat& s) { c.patch.copyTo(s(cv::Rect(100, 250, 64, 48))); });
    next([](cv::Mat& s) { s(cv::Rect(300, 170, 64, 48)).setTo(cv::Scalar(200, 200, 200)); });
    // Covered on its right, then (drawn again) on its bottom: the best position lies up
    // or left of the changed tiles, in tiles that did not change.
    next([](cv::Mat& s) { s(cv::Rect(132, 250, 32, 48)).setTo(cv::Scalar(0, 0, 0)); });
    next([&](cv::Mat& s) { c.patch.copyTo(s(cv::Rect(200, 120, 64, 48))); });
    next([](cv::Mat& s) { s(cv::Rect(200, 144, 64, 24)).setTo(cv::Scalar(0, 0, 0)); });
    next([](cv::Mat& s) { s(cv::Rect(600, 300, 1, 14)).setTo(cv::Scalar(200, 200, 200)); });
    for (std::size_t i = 6; i < c.templates.size(); ++i) { // each blend painted in turn
        const cv::Mat& blend = c.templates[i].second;
        next([&](cv::Mat& s) { blend.copyTo(s(cv::Rect(450, 60, blend.cols, blend.rows))); });
    }
    next([&](cv::Mat& s) { rng.fill(s(cv::Rect(0, 0, W / 2, H)), cv::RNG::UNIFORM, 0, 256); });
    next([&](cv::Mat& s) { c.patch.copyTo(s(cv::Rect(500, 300, 64, 48))); });
    std::vector<platform::ScreenImage> shots;
    for (const cv::Mat& s : screens)
        shots.push_back(from_bgr(s));

    double worst_above_half = 0;
    int present_polls = 0;
    for (const auto& [name, m] : c.templates) {
        auto t = as_template(d, m, W, H);
        ASSERT_TRUE(t) << name;
        std::vector<double> whole;
        for (const auto& shot : shots)
            whole.push_back(match_score(*t, shot));    // the plain call, before any memory
        double score = remembered_score(*t, shots[0]); // a new template: all of it
        EXPECT_EQ(score >= kMatchThreshold, whole[0] >= kMatchThreshold) << name;
        for (std::size_t i = 1; i < shots.size(); ++i) {
            score = remembered_score(*t, shots[i]);
            EXPECT_EQ(score >= kMatchThreshold, whole[i] >= kMatchThreshold)
                << name << ", poll " << i << ": whole " << whole[i] << ", re-matched " << score;
            present_polls += whole[i] >= kMatchThreshold;
            if (whole[i] > 0.5)
                worst_above_half = std::max(worst_above_half, std::abs(score - whole[i]));
        }
    }
    EXPECT_GT(present_polls, 10); // the sequence shows templates both found and not
    EXPECT_LT(worst_above_half, kBandMargin / 10);
    std::printf("largest re-match difference above 0.5: %.2e\n", worst_above_half);
}

// What a wait's poll matches again: nothing on an unchanged screen, only the positions
// around a small change, everything for a new template.
TEST(rematch, matches_again_only_what_changed) {
    TempDir d;
    const MatchCases c = match_cases(d);
    const int W = c.screen.cols, H = c.screen.rows;
    auto t = as_template(d, c.noise, W, H); // absent
    ASSERT_TRUE(t);
    const std::uint64_t positions = static_cast<std::uint64_t>(W - c.noise.cols + 1) *
                                    static_cast<std::uint64_t>(H - c.noise.rows + 1);
    const platform::ScreenImage first = from_bgr(c.screen);
    std::uint64_t before = positions_scored();
    const double score = remembered_score(*t, first);
    EXPECT_GE(positions_scored() - before, positions);

    before = positions_scored();
    EXPECT_EQ(remembered_score(*t, from_bgr(c.screen.clone())), score);
    EXPECT_EQ(positions_scored() - before, 0u);

    cv::Mat changed = c.screen.clone();
    changed(cv::Rect(100, 100, 10, 10)).setTo(cv::Scalar(0, 0, 255));
    before = positions_scored();
    remembered_score(*t, from_bgr(changed));
    EXPECT_GT(positions_scored() - before, 0u);
    EXPECT_LT(positions_scored() - before, positions / 4);

    auto other = as_template(d, c.patch, W, H); // a new template: all of it
    before = positions_scored();
    EXPECT_GE(remembered_score(*other, from_bgr(changed)), kMatchThreshold);
    EXPECT_GE(positions_scored() - before, positions);
}

} // namespace
} // namespace varnok
