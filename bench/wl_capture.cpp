// Screen capture time on a Wayland compositor: the whole screen and one 64×64 area,
// each taken `n` times through the Wayland backend; prints the median and the 90th
// percentile. Usage (inside tests/e2e/swaysession.sh): bench_wl_capture [N]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/wayland/wl_capture.h"
#include "platform/wayland/wl_common.h"

using namespace varnok::platform;

namespace {

template <typename F> void measure(const char* name, int n, F take) {
    std::vector<double> ms;
    for (int i = 0; i < n; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        if (!take()) {
            std::printf("%s: the capture failed\n", name);
            std::exit(1);
        }
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count());
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%-28s median %6.2f ms  p90 %6.2f ms  (%d captures)\n", name, ms[ms.size() / 2],
                ms[ms.size() * 9 / 10], n);
}

} // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 50;
    std::string error;
    if (!wayland_init(error)) {
        std::printf("bench_wl_capture: %s\n", error.c_str());
        return 1;
    }
    ScreenCapture screen = wayland_screen_capture();
    ScreenImage image;
    screen.capture(image); // the connection and the buffers made once
    std::printf("screen %dx%d\n", image.width, image.height);
    measure("whole screen", n, [&] { return screen.capture(image); });
    measure("64x64 area", n, [&] {
        return screen.capture_area(image, {.x = 900, .y = 500, .width = 64, .height = 64});
    });
    measure("one pixel", n, [&] { return screen.pixel(10, 10).has_value(); });
    return 0;
}
