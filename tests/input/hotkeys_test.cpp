#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/hotkeys.h"

namespace varnok {
namespace {

using platform::key_by_name;
using platform::key_name;

constexpr KeyId kF9 = 0xffc6;

TEST(key_names, function_keys_and_named_keys) {
    EXPECT_EQ(key_by_name("f6"), platform::kKeyF6);
    EXPECT_EQ(key_by_name("f1"), KeyId{0xffbe});
    EXPECT_EQ(key_by_name("f24"), KeyId{0xffd5});
    for (const char* none : {"f0", "f25", "f06", "F6", "a", "1", "", " f6", "ctrl+f6", "space"})
        EXPECT_FALSE(key_by_name(none)) << none;
    for (const char* name : {"esc", "tab", "up", "page_down", "insert", "delete", "pause",
                             "print_screen", "shift", "alt", "ctrl_r", "f12", "f24"}) {
        auto key = key_by_name(name);
        ASSERT_TRUE(key) << name;
        EXPECT_EQ(key_name(*key), name);
    }
    EXPECT_EQ(key_name('a'), "");
}

TEST(hotkey_answer, lookup_and_fallbacks) {
    struct Case {
        bool accepted;
        const char* answer;
        std::optional<KeyId> want;
    };
    const Case cases[] = {
        {true, "F9", kF9},
        {true, "f9", kF9},
        {true, "a", platform::kKeyF6},
        {true, "ctrl+f6", platform::kKeyF6},
        {true, " f9", platform::kKeyF6},
        {true, "F8", platform::kKeyF8},
        {true, "", std::nullopt},
        {false, "F9", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hotkey_from_answer(c.accepted, c.answer, platform::kKeyF6), c.want) << c.answer;
    EXPECT_EQ(hotkey_from_answer(true, "nope", platform::kKeyF7), platform::kKeyF7);
}

TEST(hotkey_dispatch, rules_in_order) {
    Hotkeys h;
    using A = HotkeyAction;
    EXPECT_EQ(hotkey_action(h, platform::kKeyF6, false), A::start);
    EXPECT_EQ(hotkey_action(h, platform::kKeyF6, true), A::stop); // also while paused
    EXPECT_EQ(hotkey_action(h, platform::kKeyF7, false), A::stop);
    EXPECT_EQ(hotkey_action(h, platform::kKeyF8, true), A::stealth);
    EXPECT_EQ(hotkey_action(h, 'a', true), A::none);
    EXPECT_EQ(hotkey_action(h, kF9, false), A::none);

    h.HOTKEY_START = kF9;
    h.HOTKEY_STOP = kF9; // the same key: the start rule wins
    EXPECT_EQ(hotkey_action(h, kF9, false), A::start);
    EXPECT_EQ(hotkey_action(h, kF9, true), A::stop);
    EXPECT_EQ(hotkey_action(h, platform::kKeyF6, false), A::none);

    h.HOTKEY_START = platform::kKeyF8; // F8 as the start key no longer reaches stealth
    EXPECT_EQ(hotkey_action(h, platform::kKeyF8, false), A::start);
}

TEST(hotkey_dispatch, every_press_acts_however_close) {
    Hotkeys h;
    std::vector<std::string> did;
    bool clicking = false;
    HotkeyActions act;
    act.clicking = [&] { return clicking; };
    act.stop_clicking = [&] {
        did.push_back("stop");
        clicking = false;
    };
    act.post_start_and_wait = [&] {
        did.push_back("start");
        clicking = true;
    };
    act.post_toggle_stealth = [&] { did.push_back("stealth"); };
    // Two quick presses of the start key start a run and stop it again; so do F6 F7.
    for (auto second : {platform::kKeyF6, platform::kKeyF7}) {
        on_press(h, act, platform::kKeyF6);
        on_press(h, act, second);
    }
    on_press(h, act, platform::kKeyF8);
    on_press(h, act, platform::kKeyF8);
    EXPECT_EQ(did,
              (std::vector<std::string>{"start", "stop", "start", "stop", "stealth", "stealth"}));
    EXPECT_FALSE(clicking);
}

TEST(hotkey_name, caption_names) {
    EXPECT_EQ(hotkey_name(platform::kKeyF6), "f6");
    EXPECT_EQ(hotkey_name(kF9), "f9");
}

} // namespace
} // namespace varnok
