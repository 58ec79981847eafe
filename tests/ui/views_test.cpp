#include <gtest/gtest.h>

#include <QImage>

#include "ui/canvas.h"
#include "ui/views.h"

namespace varnok {
namespace {

TEST(timer_text, formats) {
    const std::pair<std::int64_t, const char*> cases[] = {{0, "Time: 00:00:00"},
                                                          {59, "Time: 00:00:59"},
                                                          {3725, "Time: 01:02:05"},
                                                          {360000, "Time: 100:00:00"},
                                                          {-5, "Time: 00:00:00"}};
    for (const auto& [secs, want] : cases)
        EXPECT_EQ(timer_text(secs), want) << secs;
}

CpsValues values(std::deque<std::int64_t> h, std::int64_t current, double avg) {
    return {std::move(h), current, avg};
}

TEST(cps_graph, three_samples_on_210_by_110) {
    auto items = cps_graph_items(values({0, 5, 10}, 10, 5.0), 210, 110);
    ASSERT_EQ(items.size(), 6u);
    using K = CanvasItem::Kind;
    EXPECT_EQ(items[0], (CanvasItem{K::line, 5, 105, 105, 55, "#2563eb", 2, {}}));
    EXPECT_EQ(items[1], (CanvasItem{K::line, 105, 55, 205, 5, "#2563eb", 2, {}}));
    EXPECT_EQ(items[2], (CanvasItem{K::line, 5, 105, 205, 105, "#ccc", 1, {}}));
    EXPECT_EQ(items[3], (CanvasItem{K::line, 5, 5, 5, 105, "#ccc", 1, {}}));
    EXPECT_EQ(items[4], (CanvasItem{K::text_ne, 180, 15, 0, 0, "#2563eb", 1, "CPS: 10.0"}));
    EXPECT_EQ(items[5], (CanvasItem{K::text_ne, 180, 30, 0, 0, "#888", 1, "Avg: 5.0"}));
}

TEST(cps_graph, edge_cases) {
    EXPECT_TRUE(cps_graph_items(values({}, 0, 0), 300, 100).empty());
    EXPECT_TRUE(cps_graph_items(values({3}, 3, 3), 49, 100).empty());
    EXPECT_TRUE(cps_graph_items(values({3}, 3, 3), 300, 49).empty());
    auto single = cps_graph_items(values({3}, 3, 3), 300, 100);
    ASSERT_EQ(single.size(), 4u); // two axes and two texts, no data line
    EXPECT_EQ(single[0].color, "#ccc");
    auto zeros = cps_graph_items(values({0, 0, 0}, 0, 0), 300, 100);
    ASSERT_EQ(zeros.size(), 6u);
    EXPECT_DOUBLE_EQ(zeros[0].y1, 95);
    EXPECT_EQ(zeros[4].text, "CPS: 0.0");
    EXPECT_EQ(zeros[5].text, "Avg: 0.0");
    std::deque<std::int64_t> sixty(60, 5);
    sixty.front() = 5;
    sixty.back() = 10;
    auto full = cps_graph_items(values(sixty, 10, 5.1), 590, 104);
    EXPECT_DOUBLE_EQ(full[58].x2, 585);
    EXPECT_DOUBLE_EQ(full[58].y2, 5);
    EXPECT_DOUBLE_EQ(full[0].x1, 5);
    EXPECT_DOUBLE_EQ(full[0].y1, 52);
}

TEST(one_decimal, rounds_to_tenths) {
    EXPECT_EQ(one_decimal(7), "7.0");
    EXPECT_EQ(one_decimal(7.25), "7.2");
    EXPECT_EQ(one_decimal(0.06), "0.1");
}

TEST(cps_graph, axes_are_crisp_over_a_zero_data_line) {
    Canvas c;
    c.resize(210, 110);
    c.set_items(cps_graph_items(values({0, 0, 0}, 0, 0.0), 210, 110));
    QImage img = c.grab().toImage();
    const QColor axis("#cccccc"), data("#2563eb"), white("white");
    // The x axis is one grey row at y 105 over the zero line; the row above is the data
    // line's own colour, not a blend; the row below is the background.
    for (int x : {20, 100, 180}) {
        EXPECT_EQ(img.pixelColor(x, 105), axis) << x;
        EXPECT_EQ(img.pixelColor(x, 104), data) << x;
        EXPECT_EQ(img.pixelColor(x, 106), white) << x;
    }
    // The y axis is one grey column at x 5.
    for (int y : {20, 60}) {
        EXPECT_EQ(img.pixelColor(5, y), axis) << y;
        EXPECT_EQ(img.pixelColor(4, y), white) << y;
        EXPECT_EQ(img.pixelColor(6, y), white) << y;
    }
}

} // namespace
} // namespace varnok
