#include <gtest/gtest.h>

#include <algorithm>
#include <set>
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

// Every text of up to three characters over the characters of the key names, plus
// every named key in three spellings: a name is accepted exactly when it is "f1".."f24"
// or a listed name, and reads back as itself.
TEST(key_names, every_short_text_and_every_name) {
    const std::vector<std::string> listed = {
        "esc",       "tab",    "backspace", "enter",        "up",          "down",
        "left",      "right",  "home",      "end",          "page_up",     "page_down",
        "insert",    "delete", "pause",     "print_screen", "scroll_lock", "num_lock",
        "caps_lock", "menu",   "shift",     "shift_r",      "ctrl",        "ctrl_r",
        "alt",       "alt_r",  "alt_gr",    "cmd",          "cmd_r"};
    auto expected = [&](const std::string& t) {
        for (int n = 1; n <= 24; ++n)
            if (t == "f" + std::to_string(n))
                return true;
        return std::find(listed.begin(), listed.end(), t) != listed.end();
    };
    std::vector<std::string> texts = {""};
    const std::string alphabet = "f0123456789Fatu_ ";
    for (std::size_t len = 1, from = 0; len <= 3; ++len) {
        std::size_t to = texts.size();
        for (std::size_t i = from; i < to; ++i)
            for (char c : alphabet)
                texts.push_back(texts[i] + c);
        from = to;
    }
    for (const std::string& name : listed) {
        std::string upper = name, padded = name + " ";
        upper[0] = static_cast<char>(upper[0] - 'a' + 'A');
        texts.insert(texts.end(), {name, upper, padded});
    }
    std::set<KeyId> seen;
    for (const std::string& t : texts) {
        auto key = key_by_name(t);
        ASSERT_EQ(key.has_value(), expected(t)) << "\"" << t << "\"";
        if (key) {
            EXPECT_EQ(key_name(*key), t);
            seen.insert(*key);
        }
    }
    EXPECT_EQ(seen.size(), 24 + listed.size()); // every key reachable by exactly its name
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
