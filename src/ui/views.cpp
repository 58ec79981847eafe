#include "ui/views.h"

#include <QLabel>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace varnok {

std::string timer_text(std::int64_t elapsed) {
    if (elapsed < 0)
        elapsed = 0;
    char buf[64];
    std::snprintf(
        buf, sizeof buf, "Time: %02lld:%02lld:%02lld", static_cast<long long>(elapsed / 3600),
        static_cast<long long>((elapsed / 60) % 60), static_cast<long long>(elapsed % 60));
    return buf;
}

std::string one_decimal(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

std::vector<CanvasItem> cps_graph_items(const CpsValues& cps, double w, double h) {
    std::vector<CanvasItem> items;
    if (cps.history.empty() || w < 50 || h < 50)
        return items;
    std::int64_t max = *std::max_element(cps.history.begin(), cps.history.end());
    if (max == 0)
        max = 1;
    const std::size_t n = cps.history.size();
    const double m = std::max<double>(1.0, static_cast<double>(n) - 1.0);
    auto point_x = [&](std::size_t i) { return 5.0 + static_cast<double>(i) * (w - 10.0) / m; };
    auto point_y = [&](std::size_t i) {
        return h - 5.0 -
               (static_cast<double>(cps.history[i]) / static_cast<double>(max)) * (h - 10.0);
    };
    for (std::size_t i = 0; i + 1 < n; ++i)
        items.push_back({CanvasItem::Kind::line,
                         point_x(i),
                         point_y(i),
                         point_x(i + 1),
                         point_y(i + 1),
                         "#2563eb",
                         2,
                         {}});
    items.push_back({CanvasItem::Kind::line, 5, h - 5, w - 5, h - 5, "#ccc", 1, {}});
    items.push_back({CanvasItem::Kind::line, 5, 5, 5, h - 5, "#ccc", 1, {}});
    items.push_back({CanvasItem::Kind::text_ne, w - 30, 15, 0, 0, "#2563eb", 1,
                     "CPS: " + one_decimal(static_cast<double>(cps.current))});
    items.push_back(
        {CanvasItem::Kind::text_ne, w - 30, 30, 0, 0, "#888", 1, "Avg: " + one_decimal(cps.avg)});
    return items;
}

void init_views(Views& v) {
    v.timer_refresh = new QTimer(v.window->app);
    v.timer_refresh->setSingleShot(true);
    v.timer_refresh->setInterval(1000);
    Views* views = &v;
    QObject::connect(v.timer_refresh, &QTimer::timeout, v.window->app,
                     [views] { update_timer(*views); });
}

void update_status(Views& v) {
    v.window->lbl_clicks->setText(
        QStringLiteral("Clicks: %1").arg(static_cast<qlonglong>(v.run->clicks_made.load())));
}

void update_timer(Views& v) {
    double start = v.run->start_time.load();
    if (v.run->clicking.load() && !std::isnan(start)) {
        std::int64_t elapsed = (v.mono_ns() - v.run->start_mono_ns.load()) / 1'000'000'000;
        v.window->lbl_timer->setText(QString::fromStdString(timer_text(elapsed)));
        v.timer_refresh->start(); // restarting drops a refresh still pending
    } else {
        v.window->lbl_timer->setText("Time: 00:00:00");
    }
}

void update_cps_graph(Views& v) {
    Canvas* c = v.window ? v.window->cps_canvas : nullptr;
    if (!c)
        return;
    CpsValues copy = v.run->cps_copy();
    c->set_items(cps_graph_items(copy, c->width(), c->height()));
}

} // namespace varnok
