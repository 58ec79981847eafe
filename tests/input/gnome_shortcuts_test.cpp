#include "input/gnome_shortcuts.h"

#include <gtest/gtest.h>

#include <map>

namespace varnok {
namespace {

// gsettings over a store of its own: the custom shortcut list and each shortcut's keys.
struct FakeGsettings {
    std::vector<std::string> list;
    std::map<std::string, std::string> values; // "path key" -> value as given
    bool broken = false;

    RunGsettings run() {
        return [this](const std::vector<std::string>& a, std::string& out) {
            if (broken)
                return 1;
            if (a.size() == 3 && a[0] == "get" && a[2] == "custom-keybindings") {
                out = list.empty() ? "@as []\n" : string_array(list) + "\n";
                return 0;
            }
            if (a.size() == 4 && a[0] == "set" && a[2] == "custom-keybindings") {
                list = *parse_string_array(a[3]);
                return 0;
            }
            if (a.size() == 4 && a[0] == "set") {
                values[a[1].substr(a[1].find(':') + 1) + " " + a[2]] = a[3];
                return 0;
            }
            return 1;
        };
    }
    std::string value(const std::string& role, const std::string& key) {
        return values[std::string(kGnomeShortcutPrefix) + role + "/ " + key];
    }
};

const std::string user_own =
    "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/custom0/";

TEST(gnome_shortcuts, string_arrays_as_gsettings_prints_them) {
    using V = std::vector<std::string>;
    const std::pair<std::string, std::optional<V>> cases[] = {
        {"['/a/', '/b/']\n", V{"/a/", "/b/"}},
        {"@as []\n", V{}},
        {"[]", V{}},
        {"['it\\'s']", V{"it's"}},
        {"[\"double\"]", V{"double"}},
        {"", std::nullopt},
        {"['a'", std::nullopt},
        {"['a' 'b']", std::nullopt},
        {"[a]", std::nullopt},
        {"['a',]", std::nullopt},
        {"['a'] x", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(parse_string_array(text), expected) << text;
    const V odd = {"it's", "back\\slash", ""};
    EXPECT_EQ(parse_string_array(string_array(odd)), odd);
}

TEST(gnome_shortcuts, the_program_path_is_one_word_whatever_it_holds) {
    EXPECT_EQ(shortcut_command("/usr/bin/varnok", "--toggle"), "'/usr/bin/varnok' --toggle");
    EXPECT_EQ(shortcut_command("/opt/my app/it's $HOME;/varnok", "--stop"),
              "'/opt/my app/it'\\''s $HOME;/varnok' --stop");
}

TEST(gnome_shortcuts, ours_are_added_moved_and_removed_the_users_own_kept) {
    FakeGsettings g;
    g.list = {user_own};
    platform::HotkeySource source = gnome_shortcut_source("/usr/bin/varnok", g.run());
    std::string error;
    ASSERT_TRUE(source.bind({platform::kKeyF6, platform::kKeyF7, platform::kKeyF8}, error))
        << error;
    EXPECT_EQ(error, "");
    ASSERT_EQ(g.list.size(), 4u);
    EXPECT_EQ(g.list[0], user_own);
    EXPECT_EQ(g.value("toggle", "binding"), "'F6'");
    EXPECT_EQ(g.value("toggle", "command"), quoted_string("'/usr/bin/varnok' --toggle"));
    EXPECT_EQ(g.value("stop", "binding"), "'F7'");
    EXPECT_EQ(g.value("stealth", "command"), quoted_string("'/usr/bin/varnok' --stealth"));

    // Reassigned: start and stop on one key, which toggles; ours are not doubled.
    ASSERT_TRUE(source.bind({platform::kKeyF7, platform::kKeyF7, platform::kKeyF8}, error));
    ASSERT_EQ(g.list.size(), 3u);
    EXPECT_EQ(g.list[0], user_own);
    EXPECT_EQ(g.value("toggle", "binding"), "'F7'");

    source.unbind(error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(g.list, std::vector<std::string>{user_own});
}

TEST(gnome_shortcuts, settings_that_cannot_be_read_leave_hotkeys_off_with_the_reason) {
    FakeGsettings g;
    g.broken = true;
    platform::HotkeySource source = gnome_shortcut_source("/usr/bin/varnok", g.run());
    std::string error;
    EXPECT_FALSE(source.bind({platform::kKeyF6, platform::kKeyF7, platform::kKeyF8}, error));
    EXPECT_EQ(error,
              "global hotkeys are off: cannot read the desktop's custom shortcuts (gsettings)");
    std::string unbind_error;
    source.unbind(unbind_error);
    EXPECT_NE(unbind_error, "");
}

} // namespace
} // namespace varnok
