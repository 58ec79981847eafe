#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "app/app.h"
#include "app/command_channel.h"
#include "app/hotkey_commands.h"
#include "app/tray_commands.h"
#include "core/command_line.h"
#include "core/ui_queue.h"
#include "fakes/fake_sway.h"
#include "input/sway_hotkeys.h"
#include "temp_dir.h"
#include "ui/app_rig.h"
#include "ui/modal.h"

namespace varnok {
namespace {

constexpr platform::KeyId kF9 = 0xffc6;

std::function<void(QWidget*)> type_answer(const char* text, std::vector<std::string>* seen) {
    return [text, seen](QWidget* d) {
        auto* in = qobject_cast<QInputDialog*>(d);
        ASSERT_NE(in, nullptr);
        seen->push_back(in->windowTitle().toStdString() + "|" + in->labelText().toStdString() +
                        "|" + in->textValue().toStdString());
        if (text) {
            in->setTextValue(text);
            in->accept();
        } else {
            in->reject();
        }
    };
}

TEST(change_hotkeys, dialogs_assign_and_replace_the_listener) {
    AppRig r;
    ASSERT_EQ(r.listeners.listeners.size(), 1u); // started at start-up
    std::vector<std::string> seen;
    ModalAnswers dialogs = answer_modals({type_answer("F9", &seen), type_answer(nullptr, &seen)});
    r.app->window.btn_hotkeys->click();
    EXPECT_EQ(seen, (std::vector<std::string>{"Hotkey|Start hotkey (F6, etc.):|F6",
                                              "Hotkey|Stop hotkey:|F7"}));
    EXPECT_EQ(r.app->hotkeys.HOTKEY_START, kF9);
    EXPECT_EQ(r.app->hotkeys.HOTKEY_STOP, platform::kKeyF7);
    EXPECT_EQ(r.listeners.listeners.size(), 2u);
    EXPECT_EQ(r.listeners.running(), 1);

    // The first dialog always offers "F6"; a name that is no key gives the role's default.
    seen.clear();
    dialogs = answer_modals({type_answer(nullptr, &seen), type_answer("x", &seen)});
    change_hotkeys(*r.app);
    EXPECT_EQ(seen.front(), "Hotkey|Start hotkey (F6, etc.):|F6");
    EXPECT_EQ(r.app->hotkeys.HOTKEY_START, kF9);
    EXPECT_EQ(r.app->hotkeys.HOTKEY_STOP, platform::kKeyF7);
    EXPECT_EQ(r.listeners.running(), 1); // replaced even when nothing changed
}

// Where the compositor binds the hotkeys: bound at start-up, moved when they are
// reassigned (the old keys unbound first), removed at "Exit"; a refusal is one line and
// leaves nothing recorded as bound.
TEST(change_hotkeys, sway_bindings_follow_the_keys) {
    test::TempDir sockets;
    const std::string socket = (sockets.path / "sway.sock").string();
    const std::string config = R"({"config": "bindsym F7 exec foot\nbindsym F9 exec mine\n"})";
    const std::string ok = R"([{"success": true}])";
    test::FakeSway sway(socket, {config, ok, ok, ok, config, ok, ok, ok, config,
                                 R"([{"success": false, "error": "no"}])"});
    ASSERT_TRUE(sway.bound());
    AppRig r({.hotkeys = [socket](auto) { return sway_hotkey_source(socket); }});
    std::vector<int> ended;
    r.app->end_process = [&ended](int status) { ended.push_back(status); };
    std::vector<std::string> seen;
    {
        ModalAnswers dialogs =
            answer_modals({type_answer("F9", &seen), type_answer(nullptr, &seen)});
        change_hotkeys(*r.app);
    }
    quit_app(*r.app);
    EXPECT_EQ(ended, (std::vector<int>{0}));
    const std::vector<std::string> got = sway.received();
    ASSERT_EQ(got.size(), 8u);
    const std::string me = std::filesystem::canonical("/proc/self/exe").string();
    EXPECT_EQ(got[0], ""); // the configuration asked for
    EXPECT_EQ(got[1], "bindsym --no-repeat F6 exec " + me +
                          " --toggle; bindsym --no-repeat F7 exec " + me +
                          " --stop; bindsym --no-repeat F8 exec " + me + " --stealth");
    EXPECT_EQ(got[2],
              "unbindsym --no-repeat F6; unbindsym --no-repeat F7; unbindsym --no-repeat F8");
    EXPECT_EQ(got[3], "bindsym F7 exec foot"); // the user's own binding of F7, back
    EXPECT_EQ(got[4], "");
    EXPECT_EQ(got[5].rfind("bindsym --no-repeat F9 exec " + me + " --toggle; ", 0), 0u) << got[5];
    EXPECT_EQ(got[6],
              "unbindsym --no-repeat F9; unbindsym --no-repeat F7; unbindsym --no-repeat F8");
    EXPECT_EQ(got[7], "bindsym F7 exec foot; bindsym F9 exec mine");
    unbind_hotkeys(*r.app); // nothing bound any more: nothing sent
    EXPECT_EQ(sway.received().size(), 8u);

    // Refused: said, and nothing is taken as bound (nothing to remove at "Exit").
    testing::internal::CaptureStderr();
    bind_hotkeys(*r.app);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("varnok: hotkeys are not bound in sway: sway refused"), std::string::npos)
        << err;
    EXPECT_EQ(sway.received().size(), 10u);
    unbind_hotkeys(*r.app);
    EXPECT_EQ(sway.received().size(), 10u);
}

// Where the desktop owns the keys, "Hotkey Settings" says where they are set and asks
// nothing; the source is not bound again.
TEST(change_hotkeys, keys_set_elsewhere_are_only_pointed_to) {
    int binds = 0;
    AppRig r({.hotkeys = [&binds](auto) {
        platform::HotkeySource s;
        s.bind = [&binds](const platform::HotkeyKeys&, std::string&) { return ++binds > 0; };
        s.unbind = [](std::string&) {};
        s.keys_set_elsewhere = "Set the keys in System Settings.";
        return s;
    }});
    EXPECT_EQ(binds, 1); // at start-up
    std::vector<std::string> seen;
    ModalAnswers dialogs = answer_modals({[&seen](QWidget* d) {
        auto* box = qobject_cast<QMessageBox*>(d);
        ASSERT_NE(box, nullptr);
        seen.push_back(box->windowTitle().toStdString() + "|" + box->text().toStdString());
        box->accept();
    }});
    r.app->window.btn_hotkeys->click();
    EXPECT_EQ(seen, (std::vector<std::string>{"Hotkey|Set the keys in System Settings."}));
    EXPECT_EQ(binds, 1);
    EXPECT_EQ(r.app->hotkeys.HOTKEY_START, platform::kKeyF6);
}

// F6 from a listener thread, which waits until the UI thread has run the posted start:
// the UI thread runs posted work meanwhile.
void press_start_key_on_a_listener_thread(AppRig& r) {
    std::thread listener([&r] { r.listeners.press(platform::kKeyF6); });
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!r.app->run.clicking && std::chrono::steady_clock::now() < deadline) {
        run_posted_ui_work();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    listener.join();
}

TEST(change_hotkeys, a_press_after_the_replacement_acts_once) {
    AppRig r;
    std::vector<std::string> seen;
    {
        ModalAnswers dialogs =
            answer_modals({type_answer(nullptr, &seen), type_answer(nullptr, &seen)});
        change_hotkeys(*r.app);
    }
    ASSERT_EQ(r.listeners.listeners.size(), 2u);
    // Acting twice would start the run and stop it again.
    press_start_key_on_a_listener_thread(r);
    r.settle();
    EXPECT_TRUE(r.app->run.clicking);
}

TEST(hotkeys, start_waits_for_the_ui_thread_and_stop_acts_at_once) {
    AppRig r;
    press_start_key_on_a_listener_thread(r);
    ASSERT_TRUE(r.app->run.clicking);
    run_posted_ui_work();
    EXPECT_EQ(r.app->window.btn_start->text(), "Running...");

    r.app->hotkeys.HOTKEY_START = kF9;
    r.listeners.press(platform::kKeyF7); // stop on the listener's thread, no UI needed
    EXPECT_FALSE(r.app->run.clicking);
    run_posted_ui_work();
    EXPECT_EQ(r.app->window.btn_start->text(), "Start (f9)");
}

TEST(hotkeys, listener_that_cannot_start_leaves_the_window_working) {
    testing::internal::CaptureStderr();
    AppRig r({.listener_fails = true});
    std::string err = testing::internal::GetCapturedStderr();
    auto at = err.find("global hotkeys are off");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(err.find("hotkeys", at + 10), std::string::npos); // said once, on one line
    r.app->window.btn_start->click();
    EXPECT_TRUE(r.app->run.clicking);
}

TEST(start_scheduler, dialogs_and_boxes) {
    AppRig r;
    r.app->scheduler.spawn = [](std::function<void()>) {}; // no real checker here
    std::vector<std::string> seen;
    std::string box;
    auto read_box = [&box](QWidget* d) {
        auto* mb = qobject_cast<QMessageBox*>(d);
        ASSERT_NE(mb, nullptr);
        box = mb->windowTitle().toStdString() + "|" + mb->text().toStdString();
        mb->accept();
    };
    // A cancelled first answer still shows the second dialog, then nothing happens.
    ModalAnswers dialogs =
        answer_modals({type_answer(nullptr, &seen), type_answer("17:00", &seen)});
    start_scheduler(r.app->window.app, r.app->scheduler);
    EXPECT_EQ(seen, (std::vector<std::string>{"Scheduler|Start time (HH:MM):|",
                                              "Scheduler|Stop time (HH:MM):|"}));
    EXPECT_FALSE(r.app->scheduler.scheduler_active);

    dialogs = answer_modals({type_answer("9:00", &seen), type_answer("24:00", &seen), read_box});
    start_scheduler(r.app->window.app, r.app->scheduler);
    EXPECT_EQ(box, "Error|Invalid time format.");
    EXPECT_FALSE(r.app->scheduler.scheduler_active);

    dialogs = answer_modals({type_answer("9:00", &seen), type_answer("17:00", &seen), read_box});
    start_scheduler(r.app->window.app, r.app->scheduler);
    EXPECT_EQ(box, "Scheduler|Scheduler activated.");
    EXPECT_TRUE(r.app->scheduler.scheduler_active);
    ASSERT_TRUE(r.app->scheduler.window);
    EXPECT_EQ(r.app->scheduler.window->stop, (TimeOfDay{17, 0}));

    r.app->window.tab3->findChild<QPushButton*>("Stop Scheduler")->click();
    EXPECT_FALSE(r.app->scheduler.scheduler_active);
}

} // namespace
} // namespace varnok

namespace varnok {
namespace {

// Starts held during a pick: one start is held however many are asked for, and what was
// to follow each (F6's thread waits for it) runs with that one start.
TEST(held_starts, one_start_is_held_and_what_follows_each_runs_with_it) {
    AppRig r;
    int after = 0;
    holding_starts(*r.app, [&] {
        start_when_free(*r.app);
        start_when_free(*r.app, [&] { ++after; });
        start_when_free(*r.app, [&] { ++after; });
        start_when_free(*r.app);
        EXPECT_EQ(r.app->held_starts.size(), 1u);
        EXPECT_EQ(after, 0);
        EXPECT_FALSE(r.app->run.clicking);
    });
    EXPECT_EQ(after, 2);
    EXPECT_TRUE(r.app->run.clicking);
    EXPECT_TRUE(r.app->held_starts.empty());
    r.app->run.clicking = false;
}

// "--profile NAME" answers after the load, with its outcome; the box that says it was
// loaded comes after the answer, and not over a box already open.
TEST(profile_command, the_answer_is_the_loads_outcome) {
    AppRig r;
    std::ofstream(r.dir / "profile_fast.ini") << "[Profile]\nms = 7\n";
    std::ofstream(r.dir / "profile_.ini") << "[Profile]\nms = 9\n";
    std::ofstream(r.dir / "profile_broken.ini") << "[Profile]\nms = 1\nms = 2\n";
    std::ofstream(r.dir / "profile_nosection.ini") << "[Other]\nms = 1\n";
    struct Case {
        const char* name;
        const char* answer_starts; // of the channel's answer
        const char* ms;            // the field after
        bool box;
    };
    const Case cases[] = {
        {"fast", "ok", "7", true},
        {"", "ok", "9", true}, // the profile saved without a name
        {"broken", "error ignoring ", "100", false},
        {"nosection", "error cannot load ", "100", false},
        {"missing", "error no profile named 'missing'", "100", false},
        {"Default", "ok", "100", false},
    };
    for (const Case& c : cases) {
        r.app->form.ms_var.set("100");
        std::string box;
        ModalAnswers dialogs = answer_modals(c.box ? std::vector<ModalAnswer>{[&box](QWidget* d) {
            box = qobject_cast<QMessageBox*>(d)->text().toStdString();
            qobject_cast<QMessageBox*>(d)->accept();
        }}
                                                   : std::vector<ModalAnswer>{});
        testing::internal::CaptureStderr();
        const std::string answer =
            carry_out(*r.app, Request{.command = Command::profile, .profile = c.name});
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(answer.rfind(c.answer_starts, 0), 0u) << c.name << ": " << answer;
        EXPECT_EQ(r.app->form.ms_var.get(), c.ms) << c.name; // loaded before the answer
        r.settle();
        dialogs.reset();
        if (c.box) {
            EXPECT_EQ(box, "Profile '" + std::string(c.name) + "' loaded.") << c.name;
        }
    }
}

// Commands that open a box, sent while a box is open, do not stack boxes (each would wait
// inside the loop of the last: thousands of them overflowed the stack).
TEST(profile_command, no_box_over_an_open_box) {
    AppRig r;
    std::ofstream(r.dir / "profile_fast.ini") << "[Profile]\nms = 7\n";
    int boxes = 0;
    int answers = 0;
    ModalAnswers dialogs = answer_modals({[&](QWidget* d) {
        ++boxes;
        // While this box waits, many more commands come.
        for (int i = 0; i < 50; ++i) {
            if (carry_out(*r.app, Request{.command = Command::profile, .profile = "fast"}) == "ok")
                ++answers;
            carry_out(*r.app, Request{.command = Command::stealth}); // no tray: its box
            carry_out(*r.app, Request{.command = Command::stealth});
        }
        QTimer::singleShot(50, d, [d] { qobject_cast<QMessageBox*>(d)->accept(); });
    }});
    EXPECT_EQ(carry_out(*r.app, Request{.command = Command::profile, .profile = "fast"}), "ok");
    r.settle();
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    dialogs.reset();
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(answers, 50);
    EXPECT_EQ(r.app->form.ms_var.get(), "7");
}

} // namespace
} // namespace varnok

namespace varnok {
namespace {

// Each request from the command line, in turn on one window: the reply, then (once the
// event loop has run what comes after the reply) whether a run goes on, whether the
// window shows and whether stealth is on.
TEST(command_channel, each_request_replies_then_acts_as_its_control) {
    AppRig r({.tray = true});
    r.app->window.app->show();
    std::vector<int> ended;
    r.app->end_process = [&ended](int status) { ended.push_back(status); };
    struct Step {
        Request request;
        std::string reply;
        bool clicking;
        bool shown;
        bool stealth;
    };
    const Step steps[] = {
        {{.command = Command::toggle}, "ok", true, true, false},
        {{.command = Command::toggle}, "ok", false, true, false},
        {{.command = Command::start}, "ok", true, true, false},
        {{.command = Command::status}, "ok Status: Running 0", true, true, false},
        {{.command = Command::start}, "ok", true, true, false}, // a second start: nothing
        {{.command = Command::stop}, "ok", false, true, false},
        {{.command = Command::stop}, "ok", false, true, false},
        {{.command = Command::status}, "ok Status: Stopped 0", false, true, false},
        {{.command = Command::stealth}, "ok", false, false, true},
        {{.command = Command::show}, "ok", false, true, true}, // shown, stealth kept
        {{.command = Command::stealth}, "ok", false, true, false},
        {{.command = Command::profile, .profile = "nothing"},
         "error no profile named 'nothing'",
         false,
         true,
         false},
        {{.command = Command::help}, "error not a command", false, true, false},
        {{.command = Command::version}, "error not a command", false, true, false},
        {{.command = Command::none}, "error not a command", false, true, false},
    };
    for (const Step& s : steps) {
        const std::string label = request_line(s.request) + " -> " + s.reply;
        EXPECT_EQ(carry_out(*r.app, s.request), s.reply) << label;
        r.settle(); // what comes after the reply
        r.settle(); // the captions it posts
        EXPECT_EQ(r.app->run.clicking.load(), s.clicking) << label;
        EXPECT_EQ(!r.app->window.app->isHidden(), s.shown) << label;
        EXPECT_EQ(r.app->modes.stealth_mode, s.stealth) << label;
    }
    EXPECT_TRUE(ended.empty());
    EXPECT_EQ(carry_out(*r.app, Request{.command = Command::quit}), "ok");
    EXPECT_TRUE(ended.empty()); // after the reply is sent
    r.settle();
    EXPECT_EQ(ended, (std::vector<int>{0}));
}

} // namespace
} // namespace varnok
