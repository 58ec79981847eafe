#include "input/sway_bindings.h"

#include <gtest/gtest.h>

namespace varnok {
namespace {

using platform::HotkeyKeys;

constexpr HotkeyKeys kDefault{
    .start = platform::kKeyF6, .stop = platform::kKeyF7, .stealth = platform::kKeyF8};

TEST(sway_bindings, the_three_keys_run_the_command_line) {
    std::string error;
    const auto bind = sway_bind_commands("/usr/lib/varnok/varnok", kDefault, error);
    ASSERT_TRUE(bind) << error;
    EXPECT_EQ(*bind, "bindsym --no-repeat F6 exec /usr/lib/varnok/varnok --toggle; "
                     "bindsym --no-repeat F7 exec /usr/lib/varnok/varnok --stop; "
                     "bindsym --no-repeat F8 exec /usr/lib/varnok/varnok --stealth");
    EXPECT_EQ(sway_unbind_commands(kDefault),
              "unbindsym --no-repeat F6; unbindsym --no-repeat F7; unbindsym --no-repeat F8");
    // Reassigned keys, a letter among them, are named as the compositor names them.
    const HotkeyKeys moved{.start = 0xffc2 /* F5 */, .stop = 'q', .stealth = platform::kKeyF8};
    const auto rebind = sway_bind_commands("/opt/v-1.2/varnok", moved, error);
    ASSERT_TRUE(rebind) << error;
    EXPECT_NE(rebind->find("bindsym --no-repeat F5 exec /opt/v-1.2/varnok --toggle"),
              std::string::npos);
    EXPECT_NE(rebind->find("bindsym --no-repeat q exec /opt/v-1.2/varnok --stop"),
              std::string::npos);
}

// A path is put in a command line the compositor's shell runs: anything beyond a plain
// path is refused rather than quoted.
TEST(sway_bindings, paths_that_could_be_more_than_a_path_are_refused) {
    const char* refused[] = {"",
                             "varnok",
                             "/home/a b/varnok",
                             "/tmp/x;rm -rf ~/varnok",
                             "/tmp/$(id)/varnok",
                             "/tmp/'q'/varnok",
                             "/tmp/\"q\"/varnok",
                             "/tmp/x\n/varnok",
                             "/tmp/`id`/varnok",
                             "/tmp/a,b/varnok"};
    for (const char* path : refused) {
        std::string error;
        EXPECT_FALSE(sway_bind_commands(path, kDefault, error)) << path;
        EXPECT_NE(error.find("cannot carry safely"), std::string::npos) << path;
    }
    std::string error;
    EXPECT_FALSE(
        sway_bind_commands("/usr/bin/varnok", {.start = 0, .stop = 1, .stealth = 2}, error));
}

// A key in two roles is bound once, to what a press of it does (start and stop on one key:
// it toggles; start on F8: it starts and stops runs, stealth has no key).
TEST(sway_bindings, a_key_in_two_roles_is_bound_once_as_a_press_acts) {
    const std::string p = "/v/varnok";
    struct Case {
        HotkeyKeys keys;
        std::string bind, unbind;
    };
    const Case cases[] = {
        {{.start = platform::kKeyF6, .stop = platform::kKeyF6, .stealth = platform::kKeyF8},
         "bindsym --no-repeat F6 exec " + p + " --toggle; bindsym --no-repeat F8 exec " + p +
             " --stealth",
         "unbindsym --no-repeat F6; unbindsym --no-repeat F8"},
        {{.start = platform::kKeyF8, .stop = platform::kKeyF7, .stealth = platform::kKeyF8},
         "bindsym --no-repeat F8 exec " + p + " --toggle; bindsym --no-repeat F7 exec " + p +
             " --stop",
         "unbindsym --no-repeat F8; unbindsym --no-repeat F7"},
        {{.start = platform::kKeyF6, .stop = platform::kKeyF8, .stealth = platform::kKeyF8},
         "bindsym --no-repeat F6 exec " + p + " --toggle; bindsym --no-repeat F8 exec " + p +
             " --stop",
         "unbindsym --no-repeat F6; unbindsym --no-repeat F8"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(sway_bind_commands(p, c.keys, error).value_or(error), c.bind);
        EXPECT_EQ(sway_unbind_commands(c.keys), c.unbind);
    }
}

// The user's own bindings of the keys (ours replaced them for the session) are read from
// sway's configuration, to be bound again when ours go.
TEST(sway_bindings, the_users_own_bindings_of_the_keys_are_found) {
    const std::string config = "# bindsym F6 exec commented\n"
                               "set $mod Mod4\n"
                               "bindsym $mod+F6 exec with-a-modifier\n"
                               "  bindsym F6 exec   foot -e top  \r\n"
                               "bindsym --release F7 exec released\n"
                               "bindsym --no-repeat f8 exec lower-case\n"
                               "bindsym F9 exec another-key\n"
                               "mode \"resize\" {\n"
                               "    bindsym F7 exec in-a-mode\n"
                               "}\n"
                               "bindsym --to-code F7 exec after-the-mode\n";
    EXPECT_EQ(sway_restore_commands(config, kDefault),
              "bindsym F6 exec   foot -e top; bindsym --no-repeat f8 exec lower-case; "
              "bindsym --to-code F7 exec after-the-mode");
    EXPECT_EQ(sway_restore_commands("", kDefault), "");
    EXPECT_EQ(sway_restore_commands("bindsym F6\nbindsym\n{\n", kDefault), "");
}

} // namespace
} // namespace varnok
