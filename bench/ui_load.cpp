// The UI thread under the load of a 10 ms run: 100 clicks-label updates and 100 graph
// redraws posted each second from another thread for 10 s, into the real window. Reports
// the delay from posting to running (p50, p99, max), the longest queue seen and the UI
// thread's CPU time. Usage: bench_ui_load [SECONDS]
#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include <sys/resource.h>

#include "app/app.h"
#include "core/ui_queue.h"
#include "ui/ui_queue_qt.h"

using namespace varnok;
using Steady = std::chrono::steady_clock;

namespace {

double thread_cpu_seconds() {
    rusage ru{};
    getrusage(RUSAGE_THREAD, &ru);
    return static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
           static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    QApplication qapp(argc, argv);
    install_qt_ui_queue();
    platform::Mouse mouse;
    mouse.position = [] { return platform::Point{}; };
    Platform p{.mouse = mouse};
    App& app = build_app("/tmp", false, std::move(p),
                         {.clock = system_clock(), .rng = system_random(), .ui_wait = {}});
    app.window.app->show();
    // A full graph: 60 samples.
    {
        std::lock_guard lock(app.run.cps_mutex);
        for (int i = 0; i < 60; ++i)
            app.run.cps.history.push_back(i % 11);
        app.run.cps.current = 7;
        app.run.cps.avg = 5;
    }
    std::vector<double> delays_ms; // UI thread only
    std::atomic<std::size_t> longest{0};
    std::atomic<bool> done{false};
    double cpu0 = 0;
    QTimer::singleShot(500, [&] {
        cpu0 = thread_cpu_seconds();
        std::thread([&] {
            auto next = Steady::now();
            auto end = next + std::chrono::duration<double>(seconds);
            for (int i = 0; next < end; ++i) {
                next += std::chrono::milliseconds(5); // 200 posts a second
                std::this_thread::sleep_until(next);
                auto posted = Steady::now();
                bool label = i % 2 == 0;
                post_to_ui([&app, &delays_ms, posted, label] {
                    delays_ms.push_back(
                        std::chrono::duration<double, std::milli>(Steady::now() - posted).count());
                    app.run.clicks_made.fetch_add(1);
                    if (label)
                        update_status(app.views);
                    else
                        update_cps_graph(app.views);
                });
                longest = std::max<std::size_t>(longest, posted_ui_work_pending());
            }
            post_to_ui([&done] { done = true; });
        }).detach();
    });
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [&] {
        if (!done)
            return;
        double cpu = thread_cpu_seconds() - cpu0;
        std::sort(delays_ms.begin(), delays_ms.end());
        auto at = [&](double q) {
            return delays_ms[static_cast<std::size_t>(q * (delays_ms.size() - 1))];
        };
        std::printf("posted %zu tasks in %.0f s: delay p50 %.3f ms, p99 %.3f ms, max %.3f ms; "
                    "longest queue %zu; UI thread CPU %.1f %% of a core\n",
                    delays_ms.size(), seconds, at(0.5), at(0.99), delays_ms.back(), longest.load(),
                    100.0 * cpu / seconds);
        std::fflush(stdout);
        std::_Exit(0);
    });
    poll->start(50);
    return QApplication::exec();
}
