#include <QApplication>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/app.h"
#include "core/ui_queue.h"
#include "ui/app_rig.h"
#include "ui/canvas.h"

namespace varnok {
namespace {

TEST(main_window, frame_at_start) {
    AppRig r;
    Window& w = r.app->window;
    w.app->show();
    QApplication::processEvents();
    EXPECT_EQ(w.app->windowTitle().toStdString(), "Varnok v1.2");
    EXPECT_EQ(w.app->size(), QSize(600, 550));
    EXPECT_EQ(w.app->palette().color(QPalette::Window), QColor("#F8F9FA"));
    ASSERT_EQ(w.notebook->count(), 3);
    EXPECT_EQ(w.notebook->tabText(0).toStdString(), "AutoClicker");
    EXPECT_EQ(w.notebook->tabText(1).toStdString(), "Macros");
    EXPECT_EQ(w.notebook->tabText(2).toStdString(), "Advanced Settings");
    EXPECT_EQ(w.cps_frame->title().toStdString(), "Live CPS");
    EXPECT_EQ(w.cps_canvas->height(), 100);
    EXPECT_EQ(w.cps_canvas->palette().color(QPalette::Window), QColor("white"));
    EXPECT_EQ(w.status_bar->height(), 25);
    EXPECT_EQ(w.status_bar->palette().color(QPalette::Window), QColor("#E0E0E0"));
    EXPECT_EQ(r.text(w.lbl_status), "Status: Stopped");
    EXPECT_EQ(r.text(w.lbl_clicks), "Clicks: 0");
    EXPECT_EQ(r.text(w.lbl_timer), "Time: 00:00:00");

    const std::pair<QPushButton*, const char*> buttons[] = {
        {w.btn_start, "Start (F6)"},        {w.btn_pause, "Pause (F8)"},
        {w.btn_hotkeys, "Hotkey Settings"}, {w.btn_stealth, "Stealth (F8)"},
        {w.btn_tutorial, "Tutorial"},       {w.btn_dark, "Dark Mode"},
    };
    int last_x = -1;
    for (const auto& [b, caption] : buttons) {
        EXPECT_EQ(b->text().toStdString(), caption);
        EXPECT_EQ(b->font().families().value(0).toStdString(), "Segoe UI");
        EXPECT_EQ(b->font().pointSize(), 10);
        EXPECT_GT(b->x(), last_x);
        last_x = b->x();
    }
    EXPECT_TRUE(w.btn_start->font().bold());
    EXPECT_TRUE(w.btn_pause->font().bold());
    EXPECT_FALSE(w.btn_hotkeys->font().bold());
    EXPECT_GT(w.btn_hotkeys->width(), w.btn_stealth->width()); // 14 characters against 12
}

TEST(main_window, blocks_stack_and_only_the_tabs_grow) {
    AppRig r;
    Window& w = r.app->window;
    w.app->show();
    QApplication::processEvents();
    auto top = [&](QWidget* x) { return x->mapTo(w.app, QPoint(0, 0)).y(); };
    EXPECT_LT(top(w.notebook), top(w.cps_frame));
    EXPECT_LT(top(w.cps_frame), top(w.status_bar));
    EXPECT_LT(top(w.status_bar), top(w.bottom_frame));
    EXPECT_EQ(w.status_bar->width(), w.app->width());
    EXPECT_EQ(w.notebook->mapTo(w.app, QPoint(0, 0)).x(), 10);
    const int tabs = w.notebook->height(), cps = w.cps_frame->height();
    const int bar = w.status_bar->height(), row = w.bottom_frame->height();
    w.app->resize(600, 750);
    QApplication::processEvents();
    EXPECT_EQ(w.notebook->height(), tabs + 200);
    EXPECT_EQ(w.cps_frame->height(), cps);
    EXPECT_EQ(w.status_bar->height(), bar);
    EXPECT_EQ(w.bottom_frame->height(), row);
    EXPECT_EQ(top(w.bottom_frame) + row + 5, 750);
}

TEST(main_window, fonts_fall_back_to_liberation_sans_when_installed) {
    QFont f = ui_font(10, false);
    QStringList families = f.families();
    ASSERT_GE(families.size(), 2);
    EXPECT_EQ(families[1].toStdString(), "Liberation Sans");
}

TEST(main_window, start_pause_and_stop_captions) {
    AppRig r;
    Window& w = r.app->window;
    QTest::mouseClick(w.btn_start, Qt::LeftButton);
    r.settle();
    EXPECT_TRUE(r.app->run.clicking);
    EXPECT_EQ(w.btn_start->text().toStdString(), "Running...");
    EXPECT_EQ(r.text(w.lbl_status), "Status: Running");
    QTest::mouseClick(w.btn_pause, Qt::LeftButton);
    r.settle();
    EXPECT_EQ(r.text(w.lbl_status), "Status: Paused");
    QTest::mouseClick(w.btn_pause, Qt::LeftButton);
    r.settle();
    EXPECT_EQ(r.text(w.lbl_status), "Status: Running");
    r.app->run.clicks_made = 12;
    stop_clicking(*r.app->engine);
    r.settle();
    EXPECT_FALSE(r.app->run.clicking);
    EXPECT_EQ(w.btn_start->text().toStdString(), "Start (f6)");
    EXPECT_EQ(r.text(w.lbl_status), "Status: Stopped");
    EXPECT_EQ(r.text(w.lbl_clicks), "Clicks: 12");
    EXPECT_EQ(r.text(w.lbl_timer), "Time: 00:00:00");
}

TEST(run_timer, stop_and_start_within_a_second_leave_one_refresh_pending) {
    AppRig r;
    Window& w = r.app->window;
    auto pending = [&] {
        int n = 0;
        for (QTimer* t : w.app->findChildren<QTimer*>())
            n += t->isActive() && t->interval() == 1000;
        return n;
    };
    EXPECT_EQ(pending(), 0);
    w.btn_start->click();
    r.settle();
    EXPECT_EQ(pending(), 1);
    stop_clicking(*r.app->engine);
    w.btn_start->click();
    r.settle();
    update_timer(r.app->views);
    EXPECT_EQ(pending(), 1);
    // The refresh counts from the new start, on the monotonic clock.
    r.time.mono_ns += 65'000'000'000;
    update_timer(r.app->views);
    EXPECT_EQ(r.text(w.lbl_timer), "Time: 00:01:05");
    stop_clicking(*r.app->engine);
    r.settle();
    EXPECT_EQ(r.text(w.lbl_timer), "Time: 00:00:00");
    // A refresh that was still pending finds no run and ends the chain.
    update_timer(r.app->views);
    EXPECT_EQ(r.text(w.lbl_timer), "Time: 00:00:00");
}

TEST(main_window, close_request_does_not_close) {
    AppRig r;
    r.app->window.app->show();
    EXPECT_FALSE(r.app->window.app->close());
    EXPECT_FALSE(r.app->window.app->isHidden());
}

} // namespace
} // namespace varnok
