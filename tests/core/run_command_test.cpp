#include "core/run_command.h"

#include <gtest/gtest.h>

namespace varnok {
namespace {

TEST(run_command, the_status_and_what_it_printed_no_shell_between) {
    std::string out;
    EXPECT_EQ(run_command({"sh", "-c", "echo one; echo two >&2; exit 3"}, out, 30'000), 3);
    EXPECT_EQ(out, "one\n");
    // An argument is one argument: nothing in it is read by a shell.
    EXPECT_EQ(run_command({"echo", "$HOME; exit 9"}, out, 30'000), 0);
    EXPECT_EQ(out, "$HOME; exit 9\n");
    // Standard input is empty, not the caller's.
    EXPECT_EQ(run_command({"cat"}, out, 30'000), 0);
    EXPECT_EQ(out, "");
}

TEST(run_command, what_cannot_run_or_does_not_end_in_time_is_minus_one) {
    std::string out = "old";
    EXPECT_EQ(run_command({"/nonexistent/program"}, out, 30'000), -1);
    EXPECT_EQ(out, "");
    EXPECT_EQ(run_command({}, out, 30'000), -1);
    EXPECT_EQ(run_command({"sleep", "60"}, out, 100), -1);
    // Its output closed early, it still runs: the deadline holds.
    EXPECT_EQ(run_command({"sh", "-c", "exec >&-; sleep 60"}, out, 100), -1);
    EXPECT_EQ(run_command({"sh", "-c", "kill -9 $$"}, out, 30'000), -1);
}

} // namespace
} // namespace varnok
