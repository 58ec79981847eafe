#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "app/app.h"
#include "core/ui_queue.h"
#include "ui/app_rig.h"
#include "ui/modal.h"

namespace varnok {
namespace {

namespace fs = std::filesystem;

struct TrayRig {
    AppRig rig;
    App* app = rig.app;
    std::vector<int> ended; // exit statuses handed to end_process

    explicit TrayRig(bool tray, bool with_icon = true) : rig({.tray = tray, .icon = with_icon}) {
        app->end_process = [this](int status) { ended.push_back(status); };
        app->window.app->show();
        QApplication::processEvents();
    }
    int icons() {
        int n = 0;
        if (app->window.app)
            for (QSystemTrayIcon* i : app->window.app->findChildren<QSystemTrayIcon*>())
                n += i->isVisible();
        return n;
    }
    bool hidden() { return app->window.app->isHidden(); }
    bool minimized() { return app->window.app->isMinimized(); }
    bool stealth() { return app->modes.stealth_mode; }
};

TEST(tray, stealth_on_and_off) {
    TrayRig r(true);
    r.app->window.btn_stealth->click();
    EXPECT_TRUE(r.hidden());
    EXPECT_EQ(r.icons(), 1);
    EXPECT_TRUE(r.stealth());
    ASSERT_NE(r.app->tray_icon, nullptr);
    EXPECT_EQ(r.app->tray_icon->toolTip(), "Varnok");
    QList<QAction*> items = r.app->tray_icon->contextMenu()->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->text(), "Show");
    EXPECT_EQ(items[1]->text(), "Exit");
    EXPECT_EQ(r.app->tray_icon->contextMenu()->defaultAction(), nullptr);
    toggle_stealth(*r.app);
    EXPECT_FALSE(r.hidden());
    EXPECT_EQ(r.icons(), 0);
    EXPECT_FALSE(r.stealth());
}

TEST(tray, close_request_then_f8_twice) {
    TrayRig r(true);
    EXPECT_FALSE(r.app->window.app->close());
    EXPECT_TRUE(r.hidden());
    EXPECT_EQ(r.icons(), 1);
    EXPECT_FALSE(r.stealth());
    toggle_stealth(*r.app); // turns stealth on: nothing visible changes, no second icon
    EXPECT_TRUE(r.hidden());
    EXPECT_EQ(r.icons(), 1);
    EXPECT_TRUE(r.stealth());
    toggle_stealth(*r.app);
    EXPECT_FALSE(r.hidden());
    EXPECT_EQ(r.icons(), 0);
}

TEST(tray, show_keeps_stealth_and_the_next_f8s) {
    TrayRig r(true);
    toggle_stealth(*r.app);
    r.app->tray_icon->contextMenu()->actions()[0]->trigger(); // "Show", posted
    run_posted_ui_work();
    EXPECT_FALSE(r.hidden());
    EXPECT_EQ(r.icons(), 0);
    EXPECT_TRUE(r.stealth());
    toggle_stealth(*r.app); // off: the window is already shown
    EXPECT_FALSE(r.hidden());
    EXPECT_EQ(r.icons(), 0);
    toggle_stealth(*r.app); // on again: hidden with one icon
    EXPECT_TRUE(r.hidden());
    EXPECT_EQ(r.icons(), 1);
}

TEST(tray, quick_hide_requests_add_one_icon) {
    TrayRig r(true);
    minimize_to_tray(*r.app);
    minimize_to_tray(*r.app);
    toggle_stealth(*r.app);
    EXPECT_EQ(r.icons(), 1);
    EXPECT_EQ(r.app->window.app->findChildren<QSystemTrayIcon*>().size(), 1);
}

TEST(tray, without_a_tray_the_window_is_minimised) {
    TrayRig r(false);
    std::string box;
    ModalAnswers dialogs = answer_modals({[&box](QWidget* d) {
        auto* mb = qobject_cast<QMessageBox*>(d);
        ASSERT_NE(mb, nullptr);
        box = mb->windowTitle().toStdString() + "|" + mb->text().toStdString();
        mb->accept();
    }});
    toggle_stealth(*r.app);
    EXPECT_EQ(box.substr(0, 8), "Stealth|");
    EXPECT_EQ(box.substr(box.size() - 18), " Window minimized.");
    EXPECT_TRUE(r.minimized());
    EXPECT_EQ(r.icons(), 0);
    toggle_stealth(*r.app);
    EXPECT_FALSE(r.minimized());
    EXPECT_FALSE(r.hidden());
    EXPECT_FALSE(r.app->window.app->close());
    EXPECT_TRUE(r.minimized());
}

TEST(tray, missing_icon_hides_silently_and_f8_brings_it_back) {
    TrayRig r(true, false);
    testing::internal::CaptureStderr();
    toggle_stealth(*r.app);
    EXPECT_TRUE(r.hidden());
    EXPECT_EQ(r.icons(), 0);
    EXPECT_FALSE(r.app->tray_shown);
    toggle_stealth(*r.app);
    EXPECT_FALSE(r.hidden());
    // Nothing of ours on the error output (the offscreen platform may add its own notes).
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("varnok"), std::string::npos);
}

TEST(tray, exit_saves_settings_destroys_the_window_and_ends) {
    TrayRig r(true);
    r.app->form.ms_var.set("250");
    toggle_stealth(*r.app);
    r.app->tray_icon->contextMenu()->actions()[1]->trigger(); // "Exit", posted
    run_posted_ui_work();
    EXPECT_EQ(r.ended, (std::vector<int>{0}));
    EXPECT_EQ(r.app->window.app, nullptr);
    std::string error;
    std::ifstream in(r.rig.dir / "Varnok.ini");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "[Interval]\nhours = 0\nminutes = 0\nseconds = 0\nmilliseconds = 250\n\n"
                    "[Repeat]\ninfinite = 1\ncount = 1\n\n");
}

// "Exit" from the command line while a box waits (the stealth box where there is no
// tray): the box, which lives on the stack of its own loop, is not deleted with the window.
TEST(tray, exit_while_a_box_waits_leaves_the_box_to_its_loop) {
    TrayRig r(false);
    QMessageBox* box = nullptr;
    QTimer::singleShot(0, [&] {
        box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        quit_app(*r.app);
        box->done(0);
    });
    QMessageBox::information(r.app->window.app, "Stealth", "waiting");
    EXPECT_EQ(r.ended, (std::vector<int>{0}));
    EXPECT_EQ(r.app->window.app, nullptr);
    EXPECT_NE(box, nullptr);
}

TEST(tray, exit_goes_on_when_settings_cannot_be_written) {
    TrayRig r(true);
    fs::create_directory(r.rig.dir / "Varnok.ini"); // a folder in the way
    testing::internal::CaptureStderr();
    quit_app(*r.app);
    std::string err = testing::internal::GetCapturedStderr();
    auto at = err.find("varnok: cannot save");
    ASSERT_NE(at, std::string::npos);
    EXPECT_NE(err.find("Varnok.ini", at), std::string::npos);
    EXPECT_EQ(err.find("varnok:", at + 1), std::string::npos); // one line of ours
    EXPECT_EQ(r.ended, (std::vector<int>{0}));
}

} // namespace
} // namespace varnok
