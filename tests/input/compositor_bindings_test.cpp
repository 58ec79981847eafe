#include "input/compositor_bindings.h"

#include <gtest/gtest.h>

namespace varnok {
namespace {

constexpr HotkeyKeys kDefault{
    .start = platform::kKeyF6, .stop = platform::kKeyF7, .stealth = platform::kKeyF8};

TEST(compositor_bindings, the_three_keys_run_the_command_line) {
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
TEST(compositor_bindings, paths_that_could_be_more_than_a_path_are_refused) {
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

} // namespace
} // namespace varnok
