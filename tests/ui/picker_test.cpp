#include <QCursor>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <QtTest/QTest>

#include <chrono>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "app/command_channel.h"
#include "app/picker_commands.h"
#include "core/command_line.h"
#include "core/ui_queue.h"
#include "ui/app_rig.h"
#include "ui/modal.h"

namespace varnok {
namespace {

ModalAnswer box_then(std::string* seen, std::function<void()> after = {}) {
    return [seen, after](QWidget* d) {
        auto* mb = qobject_cast<QMessageBox*>(d);
        ASSERT_NE(mb, nullptr);
        *seen = mb->windowTitle().toStdString() + "|" + mb->text().toStdString();
        mb->accept();
        if (after)
            after();
    };
}

QColor swatch(AppRig& r) {
    return r.app->pages.color_preview->palette().color(QPalette::Window);
}

TEST(pick_location, first_press_of_any_button_after_the_box) {
    AppRig r;
    std::string box;
    ModalAnswers dialogs = answer_modals({box_then(&box)});
    // Presses come once the listener runs: a release first, then a right press, then more.
    QTimer presses;
    QObject::connect(&presses, &QTimer::timeout, [&] {
        if (r.mice.running() == 0)
            return;
        presses.stop();
        r.mice.event({1, 1, 1, false});
        r.mice.press(640, 360, 3);
        r.mice.press(5, 5, 1);
    });
    presses.start(10);
    r.app->window.tab1->findChild<QPushButton*>("Pick (F2)")->click();
    EXPECT_EQ(box, "Pick location|Click on the desired point after closing this message.");
    EXPECT_EQ(r.app->form.pos_x_var.get(), "640");
    EXPECT_EQ(r.app->form.pos_y_var.get(), "360");
    EXPECT_TRUE(r.app->form.pos_pick_var.get());
    EXPECT_EQ(r.mice.running(), 0); // the listener ended
    EXPECT_FALSE(r.app->form.color_cond_var.get());
}

// A start asked for during the pick (F6 on the listener's thread, or the scheduler) is
// held until the pick has ended: the run's clicks cannot become the picked point.
TEST(pick_location, starts_asked_for_meanwhile_come_after_the_pick) {
    struct Source {
        const char* name;
        std::function<void(AppRig&)> ask; // on a thread of its own
    };
    const Source sources[] = {
        {"F6", [](AppRig& r) { r.listeners.press(platform::kKeyF6); }},
        {"scheduler", [](AppRig& r) { r.app->scheduler.post_start_clicking(); }},
    };
    for (const Source& source : sources) {
        AppRig r;
        std::string box;
        ModalAnswers dialogs = answer_modals({box_then(&box)});
        std::thread asker;
        std::chrono::steady_clock::time_point asked;
        bool clicking_during_pick = true;
        QTimer steps;
        QObject::connect(&steps, &QTimer::timeout, [&] {
            if (r.mice.running() == 0)
                return;
            if (!asker.joinable()) {
                asker = std::thread(source.ask, std::ref(r));
                asked = std::chrono::steady_clock::now();
                return;
            }
            run_posted_ui_work(); // as the program's queue does within the pick's wait
            if (r.app->held_starts.empty() &&
                std::chrono::steady_clock::now() - asked < std::chrono::seconds(10))
                return; // not posted yet (or already run: then the checks below fail)
            steps.stop();
            clicking_during_pick = r.app->run.clicking;
            r.mice.press(640, 360);
        });
        steps.start(10);
        r.app->window.tab1->findChild<QPushButton*>("Pick (F2)")->click();
        asker.join(); // F6's thread waits for the start to run
        EXPECT_FALSE(clicking_during_pick) << source.name;
        EXPECT_TRUE(r.app->run.clicking) << source.name; // started after the pick
        EXPECT_TRUE(r.app->held_starts.empty()) << source.name;
        EXPECT_EQ(r.app->form.pos_x_var.get(), "640") << source.name;
        EXPECT_EQ(r.app->form.pos_y_var.get(), "360") << source.name;
        r.app->run.clicking = false;
    }
}

// Run controls asked for during a pick take effect after it, in the order they came: a
// stop after a held start is not lost (on sway, F6 then F7 are exactly these commands),
// and a start while a start is held adds nothing.
TEST(pick_location, run_controls_asked_for_meanwhile_keep_their_order) {
    struct Case {
        const char* name;
        std::vector<Command> asked; // through the command channel, in this order
        int scheduler_starts;       // then this many starts from the scheduler
        std::size_t held;           // what is held when the pick ends
        bool clicking_after;
    };
    const Case cases[] = {
        {"--toggle then --stop", {Command::toggle, Command::stop}, 0, 2, false},
        {"--toggle twice", {Command::toggle, Command::toggle}, 0, 2, false},
        {"--start then --stop", {Command::start, Command::stop}, 0, 2, false},
        {"--stop then --start", {Command::stop, Command::start}, 0, 1, true},
        {"--toggle alone", {Command::toggle}, 0, 1, true},
        {"--start twice", {Command::start, Command::start}, 0, 1, true},
        {"the scheduler every second", {}, 5, 1, true},
        {"the scheduler, then --stop", {Command::stop}, 3, 2, false},
    };
    for (const Case& c : cases) {
        AppRig r;
        std::string box;
        ModalAnswers dialogs = answer_modals({box_then(&box)});
        int step = 0;
        std::size_t held = 0;
        bool clicking_during_pick = true;
        QTimer steps;
        QObject::connect(&steps, &QTimer::timeout, [&] {
            if (r.mice.running() == 0)
                return;
            if (step++ == 0) {
                for (int i = 0; i < c.scheduler_starts; ++i)
                    r.app->scheduler.post_start_clicking();
                run_posted_ui_work();
                for (Command command : c.asked)
                    EXPECT_EQ(carry_out(*r.app, Request{.command = command}), "ok") << c.name;
                return;
            }
            if (step < 5) // the commands' own work runs from the event loop
                return;
            steps.stop();
            held = r.app->held_starts.size();
            clicking_during_pick = r.app->run.clicking;
            r.mice.press(640, 360);
        });
        steps.start(10);
        r.app->window.tab1->findChild<QPushButton*>("Pick (F2)")->click();
        EXPECT_FALSE(clicking_during_pick) << c.name;
        EXPECT_EQ(held, c.held) << c.name;
        EXPECT_EQ(r.app->run.clicking.load(), c.clicking_after) << c.name;
        EXPECT_TRUE(r.app->held_starts.empty()) << c.name;
        EXPECT_EQ(r.app->form.pos_x_var.get(), "640") << c.name;
        r.app->run.clicking = false;
    }
}

TEST(pick_location, a_listener_that_cannot_start_changes_nothing) {
    AppRig r;
    r.mice.fail = true;
    std::string box;
    ModalAnswers dialogs = answer_modals({box_then(&box)});
    testing::internal::CaptureStderr();
    r.app->window.tab1->findChild<QPushButton*>("Pick (F2)")->click();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("cannot pick a location"), std::string::npos);
    EXPECT_EQ(r.app->form.pos_x_var.get(), "0");
    EXPECT_FALSE(r.app->form.pos_pick_var.get());
}

TEST(pick_color, cursor_position_and_colour_text) {
    struct Case {
        std::optional<platform::Rgb> pixel;
        const char* hex;    // what the field shows after
        const char* swatch; // the swatch's colour after
        bool reported;      // a line on the error output
    };
    const Case cases[] = {
        {platform::Rgb{255, 208, 208}, "#ffd0d0", "#ffd0d0", false},
        {platform::Rgb{0, 0, 0}, "#000000", "#000000", false},
        {platform::Rgb{1, 10, 15}, "#010a0f", "#010a0f", false},
        {std::nullopt, "#abcdef", "#000000", true}, // a failed read keeps hex and swatch
    };
    for (const auto& c : cases) {
        AppRig r;
        r.app->form.color_hex_var.set("#abcdef");
        r.rec.cursor = {123, 45};
        r.screen.pixel = c.pixel;
        std::string box;
        ModalAnswers dialogs = answer_modals({box_then(&box)});
        testing::internal::CaptureStderr();
        r.app->window.tab3->findChild<QPushButton*>("Pick (F3)")->click();
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(box, "Pick color|You have 3 seconds after closing to position the cursor.");
        EXPECT_EQ(r.waits, (std::vector<std::string>{"3000"}));
        EXPECT_EQ(r.app->form.color_x_var.get(), "123");
        EXPECT_EQ(r.app->form.color_y_var.get(), "45");
        EXPECT_EQ(r.app->form.color_hex_var.get(), c.hex);
        EXPECT_EQ(swatch(r), QColor(c.swatch)) << c.hex;
        EXPECT_EQ(err.find("cannot read the colour") != std::string::npos, c.reported);
        EXPECT_FALSE(r.app->form.color_cond_var.get());
    }
}

// A mouse that cannot tell where the pointer is: said in one line, no stale point taken.
TEST(pick_color, a_pointer_position_that_cannot_be_known_changes_nothing) {
    Form form;
    form.color_x_var.set("7");
    form.color_hex_var.set("#abcdef");
    QWidget parent;
    QLabel swatch;
    std::string box;
    ModalAnswers dialogs = answer_modals({box_then(&box)});
    const platform::Mouse mouse{.position = [] { return std::optional<platform::Point>(); },
                                .set_position = {},
                                .move_by = {},
                                .click = {},
                                .double_click = {}};
    fake::FakeScreen fake_screen{.pixel = platform::Rgb{1, 2, 3}};
    const platform::ScreenCapture screen = fake_screen.capture();
    testing::internal::CaptureStderr();
    pick_color(&parent, form, &swatch, mouse, screen, [](int) {});
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("where the pointer is cannot be known"), std::string::npos) << said;
    EXPECT_EQ(form.color_x_var.get(), "7");
    EXPECT_EQ(form.color_hex_var.get(), "#abcdef");
}

TEST(pick_image_template, a_choice_sets_field_and_setting_and_cancel_changes_nothing) {
    AppRig r;
    const std::string path = (r.dir / "t.png").string();
    {
        std::ofstream(path) << "x";
        ModalAnswers dialogs = answer_modals({[&path](QWidget* d) {
            auto* fd = qobject_cast<QFileDialog*>(d);
            ASSERT_NE(fd, nullptr);
            EXPECT_EQ(fd->nameFilters(), QStringList{"Image files (*.png *.jpg *.jpeg *.bmp)"});
            EXPECT_TRUE(fd->windowTitle().isEmpty() || fd->windowTitle() == "Open");
            fd->selectFile(QString::fromStdString(path));
            static_cast<QDialog*>(fd)->accept();
        }});
        r.app->window.tab3->findChild<QPushButton*>("Browse...")->click();
    }
    EXPECT_EQ(r.app->form.template_path_var.get(), path);
    EXPECT_EQ(r.app->settings.template_path(), path);
    EXPECT_FALSE(r.app->form.image_cond_var.get());
    {
        ModalAnswers dialogs =
            answer_modals({[](QWidget* d) { static_cast<QDialog*>(d)->reject(); }});
        r.app->window.tab3->findChild<QPushButton*>("Browse...")->click();
    }
    EXPECT_EQ(r.app->form.template_path_var.get(), path);
}

// Where the desktop's presses and the pointer cannot be observed, the point is taken on a
// full-screen still image of the screen.
fake::FakeScreen still_screen_with_red_at(int x, int y) {
    return {.width = 200, .height = 100, .paint = [x, y](platform::ScreenImage& into) {
                std::fill(into.bgrx.begin(), into.bgrx.end(), 0x80);
                std::uint8_t* p = into.bgrx.data() + y * into.stride + x * 4;
                p[0] = 0, p[1] = 0, p[2] = 255;
            }};
}

// Runs `act` on the overlay once it is shown over the whole screen (until then a press
// mapped by its old place would land elsewhere).
void on_overlay(QTimer& poll, std::function<void(QWidget*)> act) {
    QObject::connect(&poll, &QTimer::timeout, [&poll, act] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "pick_overlay" && w->isVisible() && w->windowHandle() &&
                w->windowHandle()->isExposed() && w->screen() &&
                w->geometry() == w->screen()->geometry()) {
                poll.stop();
                act(w);
                return;
            }
    });
    poll.start(10);
}

TEST(pick_on_overlay, a_press_gives_the_location_and_escape_changes_nothing) {
    Form form;
    QWidget parent;
    std::string box;
    {
        ModalAnswers dialogs = answer_modals({box_then(&box)});
        QTimer poll;
        on_overlay(poll,
                   [](QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(123, 45)); });
        pick_location_on_overlay(&parent, form, still_screen_with_red_at(0, 0).capture());
    }
    EXPECT_EQ(box, "Pick location|Click on the desired point after closing this message.");
    EXPECT_EQ(form.pos_x_var.get(), "123");
    EXPECT_EQ(form.pos_y_var.get(), "45");
    EXPECT_TRUE(form.pos_pick_var.get());

    form.pos_pick_var.set(false);
    {
        ModalAnswers dialogs = answer_modals({box_then(&box)});
        QTimer poll;
        on_overlay(poll, [](QWidget* w) {
            QTest::mouseMove(w, QPoint(10, 10));
            QTest::keyClick(w, Qt::Key_Escape);
        });
        pick_location_on_overlay(&parent, form, still_screen_with_red_at(0, 0).capture());
    }
    EXPECT_EQ(form.pos_x_var.get(), "123");
    EXPECT_EQ(form.pos_y_var.get(), "45");
    EXPECT_FALSE(form.pos_pick_var.get());
}

TEST(pick_on_overlay, the_colour_is_the_still_screens_where_the_pointer_ends) {
    Form form;
    QWidget parent;
    QLabel swatch;
    std::string box;
    {
        ModalAnswers dialogs = answer_modals({box_then(&box)});
        QTimer poll;
        std::function<void()> end_wait;
        on_overlay(poll, [&end_wait](QWidget* w) {
            QTest::mouseMove(w, QPoint(50, 50));
            QTest::mouseMove(w, QPoint(17, 9));
            end_wait(); // the wait's time is up
        });
        pick_color_on_overlay(&parent, form, &swatch, still_screen_with_red_at(17, 9).capture(),
                              [&end_wait](std::function<void()> end) { end_wait = end; });
    }
    EXPECT_EQ(box, "Pick color|You have 3 seconds after closing to position the cursor.");
    EXPECT_EQ(form.color_x_var.get(), "17");
    EXPECT_EQ(form.color_y_var.get(), "9");
    EXPECT_EQ(form.color_hex_var.get(), "#ff0000");
    EXPECT_EQ(swatch.palette().color(QPalette::Window), QColor("#ff0000"));

    // Escape during the wait: the form keeps what it had.
    {
        ModalAnswers dialogs = answer_modals({box_then(&box)});
        QTimer poll;
        on_overlay(poll, [](QWidget* w) {
            QTest::mouseMove(w, QPoint(50, 50));
            QTest::keyClick(w, Qt::Key_Escape);
        });
        pick_color_on_overlay(&parent, form, &swatch, still_screen_with_red_at(17, 9).capture(),
                              [](std::function<void()>) {}); // only Escape ends it
    }
    EXPECT_EQ(form.color_x_var.get(), "17");
    EXPECT_EQ(form.color_hex_var.get(), "#ff0000");

    // The pointer never over the still screen: said in one line, the form as it was.
    {
        ModalAnswers dialogs = answer_modals({box_then(&box)});
        QCursor::setPos(-1000, -1000); // nowhere over the overlay when it shows
        testing::internal::CaptureStderr();
        pick_color_on_overlay(&parent, form, &swatch, still_screen_with_red_at(17, 9).capture(),
                              overlay_wait_ms(300));
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("cannot pick a colour: the pointer did not come over the screen"),
                  std::string::npos)
            << said;
    }
    EXPECT_EQ(form.color_x_var.get(), "17");
    EXPECT_EQ(form.color_hex_var.get(), "#ff0000");
}

} // namespace
} // namespace varnok
