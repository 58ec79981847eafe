// The condition gate's costs on the real screen (run it in a private X session of
// 1920x1080): a full image check with an absent template of each size, a poll of an
// unchanged screen in a wait, and a colour check. Prints the median and p90 of each, and
// the process's peak memory after the image checks.
// Usage: bench_gate_cost [ROUNDS] [plain]   (plain: OpenCV's whole matchTemplate call)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <sys/resource.h>
#include <unistd.h>

#include "core/memory.h"
#include "engine/gate.h"
#include "engine/matcher.h"
#include "engine/matcher_module.h"
#include "engine/matcher_probe.h"
#include "engine/template.h"
#include "gate_checks.h"
#include "platform/x11/x11_capture.h"
#include "platform/x11/x11_input.h"
#include "timing.h"

using namespace varnok;
using bench::report;
using bench::time_ms;

namespace {

long peak_rss_kb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

} // namespace

int main(int argc, char** argv) {
    int rounds = argc > 1 ? std::atoi(argv[1]) : 10;
    keep_large_allocations(); // as the program does

    std::string error;
    if (!platform::x11_init(error)) {
        std::fprintf(stderr, "bench_gate_cost: %s\n", error.c_str());
        return 1;
    }
    RunState run;
    SettingsStore settings;
    Gate g = bench::timed_gate(run, settings, platform::x11_screen_capture());
    // Every image check below scores the whole screen afresh (or with "plain", OpenCV's
    // whole call for comparison), not the remembered screen.
    g.seams.score = [](const Template& t, const platform::ScreenImage& screen, double) {
        return fresh_score(t, screen); // the whole map, as an absent template costs
    };
    if (argc > 2 && std::string(argv[2]) == "plain")
        g.seams.score = [](const Template& t, const platform::ScreenImage& screen, double) {
            cv::Mat bgrx(screen.height, screen.width, CV_8UC4,
                         const_cast<std::uint8_t*>(screen.bgrx.data()), screen.stride);
            cv::Mat bgr, result;
            cv::cvtColor(bgrx, bgr, cv::COLOR_BGRA2BGR);
            cv::matchTemplate(bgr, t.bgr, result, cv::TM_CCOEFF_NORMED);
            double max = 0;
            cv::minMaxLoc(result, nullptr, &max);
            return max;
        };
    char dir[] = "/tmp/varnok-bench-XXXXXX";
    if (!mkdtemp(dir))
        return 1;
    long rss_before = peak_rss_kb();
    platform::ScreenImage probe;
    g.seams.screen.capture(probe);
    std::printf("screen %dx%d\n", probe.width, probe.height);
    for (auto [w, h] : {std::pair{24, 24}, std::pair{64, 64}, std::pair{200, 150}})
        bench::time_image_check(g, settings, dir, w, h, rounds);
    std::printf("peak memory added by the image checks: %ld MB\n",
                (peak_rss_kb() - rss_before) / 1024);
    // A poll of a wait on an unchanged screen (the template absent): the capture, and the
    // score, remembered.
    {
        cv::Mat noise(64, 64, CV_8UC3);
        cv::randu(noise, 0, 256);
        std::string path = std::string(dir) + "/u.png";
        cv::imwrite(path, noise);
        auto t = load_template_file(path, probe.width, probe.height);
        unlink(path.c_str());
        g.seams.screen.capture(g.screen);
        remembered_score(*t, g.screen);
        std::vector<double> ms;
        for (int i = 0; i < rounds * 5; ++i)
            ms.push_back(time_ms([&] {
                g.seams.screen.capture(g.screen);
                remembered_score(*t, g.screen);
            }));
        report("wait poll, unchanged screen (no match)", ms);
    }
    // A poll of a wait after a 100x100 change (the template absent): a capture, and the
    // re-match around the change, the screen switching between two images.
    for (auto [w, h] : {std::pair{24, 24}, std::pair{64, 64}, std::pair{200, 150}}) {
        cv::Mat noise(h, w, CV_8UC3);
        cv::randu(noise, 0, 256);
        std::string path = std::string(dir) + "/c" + std::to_string(w) + ".png";
        cv::imwrite(path, noise);
        auto t = load_template_file(path, probe.width, probe.height);
        unlink(path.c_str());
        platform::ScreenImage a, b, scratch;
        g.seams.screen.capture(a);
        b = a;
        for (int y = 400; y < 500; ++y)
            for (int x = 500; x < 600; ++x)
                for (int k = 0; k < 3; ++k) {
                    std::uint8_t& p = b.bgrx[static_cast<std::size_t>(y) * b.stride + x * 4 + k];
                    p = static_cast<std::uint8_t>(255 - p);
                }
        fresh_score(*t, a);
        bool at_b = false;
        std::vector<double> ms;
        for (int i = 0; i < rounds * 5; ++i)
            ms.push_back(time_ms([&] {
                g.seams.screen.capture(scratch);
                remembered_score(*t, at_b ? a : b);
                at_b = !at_b;
            }));
        std::string what =
            "wait poll, 100x100 change, absent " + std::to_string(w) + "x" + std::to_string(h);
        report(what.c_str(), ms);
    }
    bench::time_colour_check(g, settings, rounds * 20);
    rmdir(dir);
    return 0;
}
