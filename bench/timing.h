// What the benchmarks share: timing one call, and a line with the median and p90 of many.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace varnok::bench {

inline void report(const char* what, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    std::printf("%-44s median %8.2f ms   p90 %8.2f ms\n", what, ms[ms.size() / 2],
                ms[ms.size() * 9 / 10]);
}

inline double time_ms(const std::function<void()>& f) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

} // namespace varnok::bench
