#include <gtest/gtest.h>

#include <sys/stat.h>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <stdexcept>

#include "engine/image_header.h"
#include "engine/matcher.h"
#include "engine/matcher_module.h"
#include "engine/matcher_probe.h"
#include "engine/template.h"
#include "temp_dir.h"

namespace varnok {
namespace {

using test::TempDir;

constexpr double kMatchThreshold = 0.8; // the image check's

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

Template as_template(const cv::Mat& bgr) {
    return Template{bgr.clone()};
}

// The best score by the formula itself, position by position, in whole numbers: for each
// channel the sums of t, i, t*t, i*i and t*i over the window; covariance and spreads
// multiplied by the pixel count n; a single-colour template scores 1, a flat window 0.
double exact_best(const cv::Mat& screen, const cv::Mat& templ) {
    const int tw = templ.cols, th = templ.rows;
    const long long n = static_cast<long long>(tw) * th;
    long long st[3] = {}, qt[3] = {};
    for (int y = 0; y < th; ++y)
        for (int x = 0; x < tw; ++x)
            for (int k = 0; k < 3; ++k) {
                const long long v = templ.at<cv::Vec3b>(y, x)[k];
                st[k] += v, qt[k] += v * v;
            }
    long double dt = 0;
    for (int k = 0; k < 3; ++k)
        dt += static_cast<long double>(n * qt[k] - st[k] * st[k]);
    if (dt == 0)
        return 1;
    long double best = -2;
    for (int py = 0; py + th <= screen.rows; ++py)
        for (int px = 0; px + tw <= screen.cols; ++px) {
            long long si[3] = {}, qi[3] = {}, ti[3] = {};
            for (int y = 0; y < th; ++y) {
                const std::uint8_t* row = screen.ptr<std::uint8_t>(py + y) + 3 * px;
                const std::uint8_t* trow = templ.ptr<std::uint8_t>(y);
                for (int x = 0; x < 3 * tw; x += 3)
                    for (int k = 0; k < 3; ++k) {
                        const int v = row[x + k];
                        si[k] += v, qi[k] += v * v, ti[k] += v * trow[x + k];
                    }
            }
            long double cov = 0, di = 0;
            for (int k = 0; k < 3; ++k) {
                cov += static_cast<long double>(n * ti[k] - st[k] * si[k]);
                di += static_cast<long double>(n * qi[k] - si[k] * si[k]);
            }
            const long double score = di == 0 ? 0 : cov / std::sqrt(dt * di);
            best = std::max(best, score);
        }
    return static_cast<double>(best);
}

// Screens of the kinds that fooled sums taken in floats: flat with sparse +-1 pixels at
// several brightnesses, gradients, noise, and a UI-like screen of flat panels with lines
// of "text".
cv::Mat flat_speckled(cv::Size size, int level, cv::RNG& rng) {
    cv::Mat s(size, CV_8UC3, cv::Scalar::all(level));
    for (int i = 0; i < size.area() / 200; ++i) {
        cv::Vec3b& p = s.at<cv::Vec3b>(rng.uniform(0, size.height), rng.uniform(0, size.width));
        const int d = rng.uniform(0, 2) ? 1 : -1;
        for (int k = 0; k < 3; ++k)
            p[k] = cv::saturate_cast<std::uint8_t>(level + d);
    }
    return s;
}

cv::Mat gradient(cv::Size size) {
    cv::Mat s(size, CV_8UC3);
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x)
            s.at<cv::Vec3b>(y, x) = cv::Vec3b(x % 256, (x + y) % 256, (3 * y) % 256);
    return s;
}

cv::Mat noise(cv::Size size, cv::RNG& rng) {
    cv::Mat s(size, CV_8UC3);
    rng.fill(s, cv::RNG::UNIFORM, 0, 256);
    return s;
}

cv::Mat ui_like(cv::Size size, cv::RNG& rng) {
    cv::Mat s(size, CV_8UC3, cv::Scalar(240, 240, 240));
    for (int i = 0; i < 6; ++i) {
        cv::Rect panel(rng.uniform(0, size.width - 40), rng.uniform(0, size.height - 30),
                       rng.uniform(20, 120), rng.uniform(15, 80));
        s(panel & cv::Rect({0, 0}, size)).setTo(cv::Scalar(rng.uniform(180, 256), 200, 210));
    }
    for (int line = 10; line + 7 < size.height; line += 14)
        for (int x = 8; x < size.width - 8; x += rng.uniform(3, 9))
            s(cv::Rect(x, line, 2, 7)).setTo(cv::Scalar::all(rng.uniform(20, 60)));
    return s;
}

// Templates: random, icon-like, nearly flat (a flat one with a small dark square, as in
// the screens above), and cut from the screen.
cv::Mat icon(cv::Size size, cv::RNG& rng) {
    cv::Mat t(size, CV_8UC3, cv::Scalar(240, 240, 240));
    cv::circle(t, {size.width / 2, size.height / 2}, std::min(size.width, size.height) / 3,
               cv::Scalar(rng.uniform(0, 256), 80, 30), -1);
    cv::line(t, {0, 0}, {size.width - 1, size.height - 1}, cv::Scalar(10, 10, 10));
    return t;
}

cv::Mat nearly_flat(cv::Size size, int level) {
    cv::Mat t(size, CV_8UC3, cv::Scalar::all(level));
    t(cv::Rect(size.width / 2 - 1, size.height / 2 - 1, 3, 3)).setTo(cv::Scalar::all(level - 10));
    return t;
}

struct Case {
    std::string name;
    cv::Mat screen, templ;
};

std::vector<Case> differential_cases() {
    cv::RNG rng(2026);
    std::vector<Case> cases;
    const std::vector<cv::Size> sizes = {{8, 8},   {11, 9},  {16, 16}, {24, 17},
                                         {37, 41}, {48, 48}, {64, 64}};
    const int levels[] = {30, 128, 200, 250};
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const cv::Size t = sizes[i];
        // Small templates get a screen of four tiles; large ones fewer positions (the
        // reference is slow). Each size takes two brightnesses and four of the other
        // families in turn.
        const cv::Size screen = t.width <= 16 ? cv::Size(272, 264) : cv::Size(150, 120);
        for (int level : {levels[i % 4], levels[(i + 2) % 4]}) {
            cv::Mat s = flat_speckled(screen, level, rng);
            cases.push_back({"speckled " + std::to_string(level), s, nearly_flat(t, level)});
            cases.push_back(
                {"speckled, cut " + std::to_string(level), s, s(cv::Rect({7, 5}, t)).clone()});
        }
        cv::Mat g = gradient(screen), r = noise(screen, rng), u = ui_like(screen, rng);
        std::vector<Case> others = {
            {"gradient, random", g, noise(t, rng)},
            {"gradient, cut", g, g(cv::Rect({31, 12}, t)).clone()},
            {"noise, random", r, noise(t, rng)},
            {"noise, cut", r, r(cv::Rect(screen.width - t.width, 3, t.width, t.height)).clone()},
            {"ui, icon", u, icon(t, rng)},
            {"ui, cut", u, u(cv::Rect({40, 20}, t)).clone()},
            {"ui, nearly flat", u, nearly_flat(t, 240)},
        };
        for (std::size_t k = 0; k < 4; ++k)
            cases.push_back(others[(i * 4 + k) % others.size()]);
    }
    return cases;
}

// A few small changes of the kinds a wait sees: a pixel, a caret, a patch of noise, the
// template drawn somewhere, part of it covered.
void small_change(cv::Mat& s, const cv::Mat& templ, cv::RNG& rng) {
    const int x = rng.uniform(0, s.cols - templ.cols), y = rng.uniform(0, s.rows - templ.rows);
    switch (rng.uniform(0, 5)) {
    case 0: {
        cv::Vec3b& p = s.at<cv::Vec3b>(y, x);
        p[0] = static_cast<std::uint8_t>(p[0] ^ 1);
        break;
    }
    case 1:
        s(cv::Rect(x, y, 1, std::min(14, s.rows - y))).setTo(cv::Scalar::all(rng.uniform(0, 256)));
        break;
    case 2:
        rng.fill(s(cv::Rect(x, y, 6, 6)), cv::RNG::UNIFORM, 0, 256);
        break;
    case 3:
        templ.copyTo(s(cv::Rect({x, y}, templ.size())));
        break;
    default:
        s(cv::Rect(x, y, templ.cols / 2 + 1, templ.rows)).setTo(cv::Scalar::all(0));
    }
}

// Every score, fresh or after a run of small changes, is the formula's exact value (to
// 1e-6) and decides as it does: nothing depends on what was scored before.
TEST(exact_score, equals_the_formula_fresh_and_through_changes) {
    cv::RNG rng(77);
    int found = 0, checked = 0;
    for (const Case& c : differential_cases()) {
        const Template t = as_template(c.templ);
        cv::Mat screen = c.screen.clone();
        for (int step = 0; step < 3; ++step) {
            const double exact = exact_best(screen, c.templ);
            const platform::ScreenImage shot = from_bgr(screen);
            const double score = step == 0 ? fresh_score(t, shot) : remembered_score(t, shot);
            EXPECT_NEAR(score, exact, 1e-6) << c.name << " " << c.templ.size() << " step " << step;
            EXPECT_EQ(score >= kMatchThreshold, exact >= kMatchThreshold)
                << c.name << " " << c.templ.size() << " step " << step;
            // Stopping at the first position that reaches the threshold decides the same.
            const double early = remembered_score(t, shot, kMatchThreshold);
            EXPECT_EQ(early >= kMatchThreshold, exact >= kMatchThreshold)
                << c.name << " " << c.templ.size() << " step " << step << " (early exit)";
            if (exact < kMatchThreshold) {
                EXPECT_NEAR(early, exact, 1e-6) << c.name << " (early exit, not found)";
            }
            // One position checked again from its window alone (where the template was
            // found, and a random one) scores as the whole screen does there.
            std::vector<cv::Rect> windows = {cv::Rect(
                rng.uniform(0, screen.cols - c.templ.cols + 1),
                rng.uniform(0, screen.rows - c.templ.rows + 1), c.templ.cols, c.templ.rows)};
            if (const auto area = found_area())
                windows.emplace_back(static_cast<int>(area->x), static_cast<int>(area->y),
                                     area->width, area->height);
            EXPECT_EQ(found_area().has_value(), exact >= kMatchThreshold) << c.name;
            for (const cv::Rect& w : windows) {
                const cv::Mat window = screen(w).clone();
                EXPECT_NEAR(area_score(t, from_bgr(window)), exact_best(window, c.templ), 1e-6)
                    << c.name << " " << c.templ.size() << " at " << w.tl();
            }
            if (windows.size() == 2) {
                EXPECT_GE(area_score(t, from_bgr(screen(windows[1]).clone())), kMatchThreshold)
                    << c.name << " " << c.templ.size() << ": not found where it was found";
            }
            found += exact >= kMatchThreshold;
            ++checked;
            small_change(screen, c.templ, rng);
        }
    }
    EXPECT_GT(found, checked / 5); // templates found and not found both seen
    EXPECT_LT(found, checked * 4 / 5);
}

// The fault that showed it: a flat screen with sparse +-1 pixels and a nearly flat
// template nowhere on it. Its score must not change when a pixel changes far away, nor
// when the same screen comes after another.
TEST(exact_score, does_not_depend_on_the_screen_before) {
    cv::RNG rng(5);
    const cv::Mat screen = flat_speckled({320, 240}, 200, rng);
    const Template t = as_template(nearly_flat({64, 64}, 200));
    const double exact = exact_best(screen, t.bgr);
    ASSERT_LT(exact, kMatchThreshold);
    EXPECT_NEAR(fresh_score(t, from_bgr(screen)), exact, 1e-9);
    cv::Mat moved = screen.clone();
    moved.at<cv::Vec3b>(230, 310) = cv::Vec3b(201, 201, 201);
    const double after = remembered_score(t, from_bgr(moved));
    EXPECT_NEAR(after, exact_best(moved, t.bgr), 1e-9);
    EXPECT_NEAR(remembered_score(t, from_bgr(screen)), exact, 1e-9);
    // Cut from the screen: exactly 1 on every path.
    const Template cut = as_template(screen(cv::Rect(100, 100, 48, 48)));
    EXPECT_NEAR(fresh_score(cut, from_bgr(screen)), 1.0, 1e-12);
    EXPECT_NEAR(remembered_score(cut, from_bgr(moved)), 1.0, 1e-12);
}

// Templates and screens at the edges of what a score is: the same answer fresh and
// remembered.
TEST(exact_score, edge_templates) {
    cv::RNG rng(9);
    const cv::Mat screen = ui_like({320, 200}, rng);
    cv::Mat with_flat = screen.clone();
    with_flat(cv::Rect(0, 0, 320, 60)).setTo(cv::Scalar(240, 240, 240));
    struct Row {
        const char* name;
        cv::Mat screen, templ;
        double score; // NaN: larger than the screen, refused
    };
    const std::vector<Row> rows = {
        {"single colour", screen, cv::Mat(20, 20, CV_8UC3, cv::Scalar(1, 2, 3)), 1.0},
        {"a textured template on a flat screen", cv::Mat(100, 100, CV_8UC3, cv::Scalar::all(9)),
         noise({20, 20}, rng), 0.0},
        {"the whole screen", screen, screen.clone(), 1.0},
        {"the screen less a column", screen, screen(cv::Rect(1, 0, 319, 200)).clone(), 1.0},
        {"wider than the screen", screen, noise({321, 10}, rng), NAN},
        {"taller than the screen", screen, noise({10, 201}, rng), NAN},
    };
    for (const Row& row : rows) {
        const Template t = as_template(row.templ);
        const platform::ScreenImage shot = from_bgr(row.screen);
        if (std::isnan(row.score)) {
            EXPECT_THROW(fresh_score(t, shot), std::runtime_error) << row.name;
            EXPECT_THROW(remembered_score(t, shot), std::runtime_error) << row.name;
            continue;
        }
        EXPECT_NEAR(fresh_score(t, shot), row.score, 1e-12) << row.name;
        EXPECT_NEAR(remembered_score(t, shot), row.score, 1e-12) << row.name;
    }
    // A flat window scores 0, wherever it lies: a template found only in a flat area.
    const Template icon_t = as_template(icon({24, 24}, rng));
    cv::Mat flat(100, 100, CV_8UC3, cv::Scalar(240, 240, 240));
    EXPECT_EQ(fresh_score(icon_t, from_bgr(flat)), 0.0);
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
    std::filesystem::create_directory(d.path / "folder.png");

    testing::internal::CaptureStderr();
    for (const char* name : {"grey.png", "alpha.png", "deep.png"})
        EXPECT_NE(load_template_file(d.file(name), 100, 50), nullptr) << name;
    for (const char* name : {"wide.bmp", "text.png", "folder.png", "absent.png"})
        EXPECT_EQ(load_template_file(d.file(name), 100, 50), nullptr) << name;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), ""); // OpenCV kept quiet
}

// The file is read at each check, but decoded again only when its bytes or the screen's
// size changed; a FIFO or a device is refused at once (it would hold or fill the worker).
TEST(template_file, decoded_again_only_when_the_file_or_the_screen_changed) {
    TempDir d;
    cv::imwrite(d.file("t.png"), cv::Mat(8, 8, CV_8UC3, cv::Scalar(1, 2, 3)));
    const auto first = load_template_file(d.file("t.png"), 100, 50);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(load_template_file(d.file("t.png"), 100, 50), first);
    const auto other_screen = load_template_file(d.file("t.png"), 120, 50);
    ASSERT_NE(other_screen, nullptr);
    EXPECT_NE(other_screen, first);
    cv::imwrite(d.file("t.png"), cv::Mat(8, 8, CV_8UC3, cv::Scalar(9, 9, 9)));
    const auto changed = load_template_file(d.file("t.png"), 120, 50);
    ASSERT_NE(changed, nullptr);
    EXPECT_NE(changed, other_screen);
    EXPECT_EQ(changed->bgr.at<cv::Vec3b>(0, 0), cv::Vec3b(9, 9, 9));
    ASSERT_EQ(mkfifo(d.file("fifo.png").c_str(), 0600), 0);
    EXPECT_EQ(load_template_file(d.file("fifo.png"), 100, 50), nullptr);
    EXPECT_EQ(load_template_file("/dev/zero", 100, 50), nullptr);
}

// A file whose header declares a size larger than the screen is refused without being
// decoded (a small PNG can declare 20000 x 20000 and take seconds and gigabytes).
TEST(template_file, a_declared_giant_is_not_decoded) {
    std::string bomb = std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16) +
                       std::string("\0\0\x4e\x20\0\0\x4e\x20", 8) + std::string(1000, '\0');
    std::vector<cv::Mat> small(1, cv::Mat(8, 8, CV_8UC3, cv::Scalar(1, 2, 3)));
    std::vector<std::uint8_t> png;
    cv::imencode(".png", small[0], png);
    const std::string good(png.begin(), png.end());
    int decoders_asked = 0;
    auto counting = [&] {
        ++decoders_asked;
        return module_decoder();
    };
    EXPECT_EQ(template_from_bytes(bomb, 1920, 1080, counting), nullptr);
    EXPECT_EQ(decoders_asked, 0);
    EXPECT_NE(template_from_bytes(good, 1920, 1080, counting), nullptr);
    EXPECT_EQ(decoders_asked, 1);
}

// What a wait's poll scores again: nothing on an unchanged screen, only the positions
// around a small change, everything for a new template.
TEST(rematch, scores_again_only_what_changed) {
    cv::RNG rng(3);
    const cv::Mat screen = ui_like({640, 360}, rng);
    const cv::Mat absent = noise({64, 48}, rng);
    const Template t = as_template(absent);
    const std::uint64_t positions = static_cast<std::uint64_t>(640 - 64 + 1) * (360 - 48 + 1);
    std::uint64_t before = positions_scored();
    const double score = remembered_score(t, from_bgr(screen));
    EXPECT_EQ(positions_scored() - before, positions);

    before = positions_scored();
    EXPECT_EQ(remembered_score(t, from_bgr(screen.clone())), score);
    EXPECT_EQ(positions_scored() - before, 0u);

    cv::Mat changed = screen.clone();
    changed(cv::Rect(100, 100, 10, 10)).setTo(cv::Scalar(0, 0, 255));
    before = positions_scored();
    remembered_score(t, from_bgr(changed));
    EXPECT_GT(positions_scored() - before, 0u);
    EXPECT_LT(positions_scored() - before, positions / 4);

    const Template cut = as_template(changed(cv::Rect(90, 90, 64, 48)));
    before = positions_scored();
    EXPECT_NEAR(remembered_score(cut, from_bgr(changed)), 1.0, 1e-12);
    EXPECT_EQ(positions_scored() - before, positions);
}

// Stopping early: a template found in the first, a middle or the last block is found
// (the decision the whole map gives); the next score on a changed screen starts where it
// was found and scores that one block alone; an absent template still costs every
// position, and a template gone from its place is looked for everywhere.
TEST(early_exit, starts_where_the_template_was_and_stops_there) {
    cv::RNG rng(11);
    const cv::Size size(1024, 600);
    const cv::Mat screen = noise(size, rng);
    const std::uint64_t positions = static_cast<std::uint64_t>(1024 - 32 + 1) * (600 - 32 + 1);
    for (const cv::Point at : {cv::Point(3, 2), cv::Point(500, 300), cv::Point(990, 566)}) {
        const Template t = as_template(screen(cv::Rect(at, cv::Size(32, 32))).clone());
        ASSERT_GE(fresh_score(t, from_bgr(screen), kMatchThreshold), kMatchThreshold) << at;
        // The rest of the screen repainted (more than a quarter: scored afresh).
        cv::Mat repainted = noise(size, rng);
        screen(cv::Rect(at, cv::Size(32, 32))).copyTo(repainted(cv::Rect(at, cv::Size(32, 32))));
        std::uint64_t before = positions_scored();
        EXPECT_GE(remembered_score(t, from_bgr(repainted), kMatchThreshold), kMatchThreshold) << at;
        const std::uint64_t one_block = positions_scored() - before;
        EXPECT_GT(one_block, 0u);
        EXPECT_LE(one_block * 8, positions) << at << ": more than its block was scored";
        // Gone: everywhere again, and the best score, below the threshold.
        const cv::Mat gone = noise(size, rng);
        before = positions_scored();
        const double score = remembered_score(t, from_bgr(gone), kMatchThreshold);
        EXPECT_LT(score, kMatchThreshold) << at;
        EXPECT_NEAR(score, fresh_score(t, from_bgr(gone)), 1e-12) << at;
        EXPECT_EQ(positions_scored() - before, 2 * positions) << at; // and the check's own
    }
}

// The area where the template was found is its window: a capture of it alone finds the
// template while it stays, scores as the whole screen does there, and finds nothing once
// it has gone; after a score that did not find the template there is no such area.
TEST(early_exit, the_area_it_was_found_in_answers_alone) {
    cv::RNG rng(12);
    const cv::Size size(1024, 600);
    const cv::Mat screen = noise(size, rng);
    for (const cv::Point at : {cv::Point(3, 2), cv::Point(500, 300), cv::Point(990, 566)}) {
        const cv::Rect window(at, cv::Size(32, 32));
        const Template t = as_template(screen(window).clone());
        ASSERT_GE(fresh_score(t, from_bgr(screen), kMatchThreshold), kMatchThreshold) << at;
        const auto area = found_area();
        ASSERT_TRUE(area.has_value()) << at;
        const cv::Rect a(static_cast<int>(area->x), static_cast<int>(area->y), area->width,
                         area->height);
        EXPECT_EQ(a, window) << at << ": not the template's window"; // noise: found once

        cv::Mat repainted = noise(size, rng);
        screen(window).copyTo(repainted(window));
        EXPECT_GE(area_score(t, from_bgr(repainted(a).clone())), kMatchThreshold) << at;
        const cv::Mat gone = noise(size, rng);
        const double there = area_score(t, from_bgr(gone(a).clone()));
        EXPECT_LT(there, kMatchThreshold) << at;
        EXPECT_NEAR(there, fresh_score(t, from_bgr(gone(a).clone())), 1e-12) << at;
        EXPECT_EQ(area_score(as_template(noise({32, 32}, rng)), from_bgr(repainted(a).clone())), 0)
            << at << ": another template";

        EXPECT_LT(fresh_score(t, from_bgr(gone), kMatchThreshold), kMatchThreshold) << at;
        EXPECT_FALSE(found_area().has_value()) << at;
    }
}

// The program's image checks reach the matcher through its module: loaded at the first
// template read, it reads and scores as the matcher does; a module that cannot be loaded
// is said once, and no template is read (the check passes).
TEST(matcher_module, loads_at_the_first_template_read_or_says_once_why_not) {
    cv::RNG rng(4);
    const cv::Mat screen = noise({320, 200}, rng);
    const std::string png = ::testing::TempDir() + "varnok-module-template.png";
    ASSERT_TRUE(cv::imwrite(png, screen(cv::Rect(50, 60, 24, 16))));
    const GateSeams loaded = module_gate_seams({}, matcher_module_paths());
    const auto t = loaded.load_template(png, 320, 200);
    ASSERT_NE(t, nullptr);
    EXPECT_NEAR(loaded.score(*t, from_bgr(screen), 2), 1.0, 1e-12);
    EXPECT_GE(loaded.score(*t, from_bgr(screen), kMatchThreshold), kMatchThreshold);

    const GateSeams missing = module_gate_seams({}, {"/nonexistent/libvarnok_matcher.so"});
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(missing.load_template(png, 320, 200), nullptr);
    EXPECT_EQ(missing.load_template(png, 320, 200), nullptr);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("cannot load the image matcher"), std::string::npos) << said;
    std::remove(png.c_str());
}

} // namespace
} // namespace varnok
