#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QElapsedTimer>

#include <functional>
#include <optional>

#include "platform/portal/fake_portal.h"
#include "platform/portal/portal.h"

namespace varnok::platform {
namespace {

using test::FakeAnswers;
using test::FakeCall;

bool spin_until(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Tokens kept in memory as the program keeps them in a file.
struct Kept {
    std::string token;
    std::vector<std::string> saved;
    RestoreTokens tokens() {
        return {.load = [this] { return token; },
                .save =
                    [this](const std::string& t) {
                        token = t;
                        saved.push_back(t);
                    }};
    }
};

struct Opened {
    std::optional<std::string> error;
    std::optional<std::string> closed;
};

// Opens a session with the fake answering as told; the calls it made.
std::vector<FakeCall> open(const FakeAnswers& answers, Opened& o, Kept& kept, int ms = 20'000) {
    test::fake_answer(answers);
    test::fake_calls();
    portal_open_session([&o](const std::string& e) { o.error = e; },
                        [&o](const std::string& why) { o.closed = why; }, kept.tokens());
    EXPECT_TRUE(spin_until([&] { return o.error.has_value(); }, ms)) << "no answer in time";
    return test::fake_calls();
}

const FakeCall* find(const std::vector<FakeCall>& calls, const char* method) {
    for (const FakeCall& c : calls)
        if (c.method == QLatin1String(method))
            return &c;
    return nullptr;
}

// Whether the program closes the session (a call it does not wait for).
bool closes(std::vector<FakeCall>& calls) {
    return spin_until(
        [&] {
            for (FakeCall& c : test::fake_calls())
                calls.push_back(std::move(c));
            return find(calls, "Close") != nullptr;
        },
        10'000);
}

QVariantMap options_of(const FakeCall* c) {
    return c ? qdbus_cast<QVariantMap>(c->args.last()) : QVariantMap{};
}

// The session the desktop ends: what the test ends with, so that the next one starts fresh.
void end_session(Opened& o) {
    if (!portal_session_open())
        return;
    test::fake_close_session();
    EXPECT_TRUE(spin_until([&] { return o.closed.has_value(); }, 10'000));
}

// What a click sends: (method, first number, second number) for each input call.
std::vector<std::string> input_calls(const std::vector<FakeCall>& calls) {
    std::vector<std::string> out;
    for (const FakeCall& c : calls) {
        if (!c.method.startsWith(QLatin1String("Notify")))
            continue;
        QString line = c.method;
        for (int i = 2; i < c.args.size(); ++i)
            line += QLatin1Char(' ') + c.args[i].toString();
        out.push_back(line.toStdString());
    }
    return out;
}

TEST(portal_session,
     clicks_and_keys_go_to_the_monitor_that_holds_the_point_until_the_desktop_ends_it) {
    FakeAnswers a;
    a.streams = {{40, 0, 0, 1280, 720}, {41, 1280, 0, 1920, 1080}};
    Opened o;
    Kept kept;
    std::vector<FakeCall> calls = open(a, o, kept);
    ASSERT_EQ(o.error, "");
    ASSERT_TRUE(portal_session_open());
    const QVariantMap devices = options_of(find(calls, "SelectDevices"));
    EXPECT_EQ(devices.value("types").toUInt(), 3u);
    EXPECT_FALSE(devices.contains("persist_mode")) << "version 1 cannot restore a session";
    const QVariantMap sources = options_of(find(calls, "SelectSources"));
    EXPECT_EQ(sources.value("types").toUInt(), 1u);
    EXPECT_TRUE(sources.value("multiple").toBool());
    EXPECT_EQ(input_calls(calls), (std::vector<std::string>{"NotifyKeyboardKeycode 42 1",
                                                            "NotifyKeyboardKeycode 42 0"}))
        << "the first key of a session, which GNOME drops, is a Shift tap";
    EXPECT_EQ(kept.saved, std::vector<std::string>{}) << "nothing kept for version 1";

    Mouse mouse = portal_mouse();
    Keyboard keys = portal_keyboard();
    mouse.set_position({1300, 10});
    mouse.click(Button::right);
    mouse.set_position({5000, -20}); // beyond every monitor: its nearest edge
    mouse.double_click(Button::left);
    keys.press(Key::alt);
    keys.release(Key::alt);
    EXPECT_EQ(input_calls(test::fake_calls()),
              (std::vector<std::string>{
                  "NotifyPointerMotionAbsolute 41 20 10", "NotifyPointerButton 273 1",
                  "NotifyPointerButton 273 0", "NotifyPointerMotionAbsolute 41 1919 0",
                  "NotifyPointerButton 272 1", "NotifyPointerButton 272 0",
                  "NotifyPointerButton 272 1", "NotifyPointerButton 272 0",
                  "NotifyKeyboardKeycode 56 1", "NotifyKeyboardKeycode 56 0"}));

    test::fake_close_session();
    ASSERT_TRUE(spin_until([&] { return o.closed.has_value(); }, 10'000));
    EXPECT_EQ(o.closed, "the desktop ended remote control");
    EXPECT_FALSE(portal_session_open());
    mouse.click(Button::left);
    EXPECT_EQ(input_calls(test::fake_calls()), std::vector<std::string>{})
        << "nothing is sent once the session is over";
}

TEST(portal_session, a_restorable_session_offers_the_last_token_and_keeps_the_new_one) {
    FakeAnswers a;
    a.version = 2;
    Kept kept;
    Opened first;
    QVariantMap devices = options_of(find(open(a, first, kept), "SelectDevices"));
    ASSERT_EQ(first.error, "");
    EXPECT_EQ(devices.value("persist_mode").toUInt(), 2u) << "until the user revokes it";
    EXPECT_FALSE(devices.contains("restore_token"));
    ASSERT_EQ(kept.saved.size(), 1u);
    const std::string first_token = kept.saved[0];
    EXPECT_FALSE(first_token.empty());
    end_session(first);

    Opened second;
    devices = options_of(find(open(a, second, kept), "SelectDevices"));
    ASSERT_EQ(second.error, "");
    EXPECT_EQ(devices.value("restore_token").toString().toStdString(), first_token);
    ASSERT_EQ(kept.saved.size(), 2u);
    EXPECT_NE(kept.saved[1], first_token) << "each token serves once: the new one replaces it";
    EXPECT_EQ(kept.token, kept.saved[1]);
    end_session(second);

    // A session that cannot click is not restored next time.
    a.devices = 1;
    Opened third;
    std::vector<FakeCall> calls = open(a, third, kept);
    EXPECT_EQ(third.error, portal_permission_needed);
    EXPECT_EQ(kept.token, "");
    EXPECT_TRUE(closes(calls)) << "the unusable session is closed";
}

TEST(portal_session, refusals_and_odd_answers_are_one_clear_reason_and_no_session) {
    struct Case {
        const char* what;
        std::function<void(FakeAnswers&)> set;
        std::string error;
        bool closed;
    } cases[] = {
        {"CreateSession refused", [](FakeAnswers& a) { a.refused["CreateSession"] = "not today"; },
         "the desktop refused CreateSession: not today", false},
        {"the dialog declined", [](FakeAnswers& a) { a.codes["Start"] = 1; },
         portal_permission_needed, false},
        {"Start ended otherwise", [](FakeAnswers& a) { a.codes["Start"] = 2; },
         "the desktop refused remote control (response 2)", false},
        {"devices refused", [](FakeAnswers& a) { a.codes["SelectDevices"] = 2; },
         "the desktop refused the keyboard and pointer (response 2)", false},
        {"screens refused", [](FakeAnswers& a) { a.codes["SelectSources"] = 1; },
         portal_permission_needed, false},
        {"the screen shared without the pointer", [](FakeAnswers& a) { a.devices = 1; },
         portal_permission_needed, true},
        {"no streams", [](FakeAnswers& a) { a.streams_missing = true; },
         "the desktop shared no screen", true},
        {"a stream of no size",
         [](FakeAnswers& a) {
             a.streams = {{40, 0, 0, 0, 720}};
         },
         "the desktop shared a screen of no size", true},
    };
    for (const Case& c : cases) {
        FakeAnswers a;
        c.set(a);
        Opened o;
        Kept kept;
        std::vector<FakeCall> calls = open(a, o, kept);
        EXPECT_EQ(o.error, c.error) << c.what;
        EXPECT_FALSE(portal_session_open()) << c.what;
        if (c.closed) {
            EXPECT_TRUE(closes(calls)) << c.what << ": the unusable session is closed";
        }
        portal_mouse().click(Button::left);
        EXPECT_EQ(input_calls(test::fake_calls()), std::vector<std::string>{}) << c.what;
    }
}

TEST(portal_session, a_request_never_answered_ends_at_its_deadline) {
    FakeAnswers a;
    a.silent["SelectSources"] = true;
    Opened o;
    Kept kept;
    open(a, o, kept, 60'000);
    EXPECT_EQ(o.error, "the desktop did not answer SelectSources in time");
    EXPECT_FALSE(portal_session_open());
}

} // namespace
} // namespace varnok::platform
