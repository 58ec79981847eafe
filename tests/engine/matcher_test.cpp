#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <chrono>
#include <fstream>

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

} // namespace
} // namespace varnok
