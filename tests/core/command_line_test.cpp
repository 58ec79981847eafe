#include "core/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace varnok;

namespace {

struct ArgsCase {
    std::vector<std::string> args;
    Command command;
    std::string profile;
    bool wrong; // exit status 2, nothing sent
};

} // namespace

TEST(command_line, arguments) {
    const std::string long_name(kLongestRequest, 'a');
    const std::vector<ArgsCase> cases = {
        {{}, Command::none, "", false},
        {{"--toggle"}, Command::toggle, "", false},
        {{"--start"}, Command::start, "", false},
        {{"--stop"}, Command::stop, "", false},
        {{"--stealth"}, Command::stealth, "", false},
        {{"--show"}, Command::show, "", false},
        {{"--status"}, Command::status, "", false},
        {{"--quit"}, Command::quit, "", false},
        {{"--help"}, Command::help, "", false},
        {{"--version"}, Command::version, "", false},
        {{"--profile", "fast clicks"}, Command::profile, "fast clicks", false},
        {{"--profile", "--toggle"}, Command::profile, "--toggle", false}, // a name, as given
        {{"--profile", "Профиль"}, Command::profile, "Профиль", false},
        {{"--profile"}, Command::none, "", true},
        {{"--profile", ""}, Command::profile, "", false}, // "profile_.ini"
        {{"--profile", "a\nb"}, Command::none, "", true},
        {{"--profile", "\xff\xfe"}, Command::none, "", true},
        {{"--profile", long_name}, Command::none, "", true},
        {{"--toggle", "--stop"}, Command::none, "", true},
        {{"--help", "--version"}, Command::none, "", true},
        {{"--toggle", "--toggle"}, Command::none, "", true},
        {{"--Toggle"}, Command::none, "", true},
        {{"-h"}, Command::none, "", true},
        {{"toggle"}, Command::none, "", true},
        {{"--toggle=1"}, Command::none, "", true},
        {{""}, Command::none, "", true},
    };
    for (const ArgsCase& c : cases) {
        std::string shown;
        for (const std::string& a : c.args)
            shown += "[" + a + "]";
        const Arguments got = read_arguments(c.args);
        EXPECT_EQ(!got.error.empty(), c.wrong) << shown << " " << got.error;
        if (c.wrong) {
            EXPECT_EQ(got.error.find('\n'), std::string::npos) << shown;
            continue;
        }
        EXPECT_EQ(got.request.command, c.command) << shown;
        EXPECT_EQ(got.request.profile, c.profile) << shown;
    }
}

TEST(command_line, every_sent_command_reads_back_as_itself) {
    const std::vector<Request> sent = {
        {.command = Command::toggle},
        {.command = Command::start},
        {.command = Command::stop},
        {.command = Command::stealth},
        {.command = Command::show},
        {.command = Command::status},
        {.command = Command::quit},
        {.command = Command::profile, .profile = "a b  c"},
        {.command = Command::profile, .profile = "Профиль"},
    };
    for (const Request& r : sent) {
        const std::string line = request_line(r);
        ASSERT_FALSE(line.empty());
        ASSERT_EQ(line.back(), '\n');
        const std::optional<Request> back = read_request(line.substr(0, line.size() - 1));
        ASSERT_TRUE(back.has_value()) << line;
        EXPECT_EQ(back->command, r.command) << line;
        EXPECT_EQ(back->profile, r.profile) << line;
    }
    // Answered on the spot, never sent.
    EXPECT_EQ(request_line({.command = Command::help}), "");
    EXPECT_EQ(request_line({.command = Command::version}), "");
    EXPECT_EQ(request_line({.command = Command::none}), "");
}

TEST(command_line, the_channel_refuses_every_other_line) {
    const std::vector<std::string> refused = {
        "",         "bogus",     "toggle ", " toggle",      "toggle now",
        "TOGGLE",   "toggle\r",  "profile", "profile\t",    "profile a\tb",
        "--toggle", "help",      "version", "none",         std::string("status\0", 7),
        "\xff\xfe", "quit quit", "start\n", "profile \xc3",
    };
    for (const std::string& line : refused)
        EXPECT_FALSE(read_request(line).has_value()) << "[" << line << "]";
    EXPECT_FALSE(read_request("profile " + std::string(kLongestRequest, 'a')).has_value());
    EXPECT_TRUE(read_request("profile " + std::string(kLongestRequest - 9, 'a')).has_value());
    // The empty name: the profile saved without one.
    const auto unnamed = read_request("profile ");
    ASSERT_TRUE(unnamed.has_value());
    EXPECT_EQ(unnamed->profile, "");
}

TEST(command_line, help_names_every_option_and_the_exit_codes) {
    const std::string help = help_text();
    for (const char* option : {"--toggle", "--start", "--stop", "--stealth", "--show",
                               "--profile NAME", "--status", "--quit", "--help", "--version"}) {
        EXPECT_NE(help.find(option), std::string::npos) << option;
        EXPECT_NE(std::string(kUsageLine).find(option), std::string::npos) << option;
    }
    for (const char* line :
         {"  0  ", "  1  ", "  2  ", "Varnok.ini", "XDG_RUNTIME_DIR", "VARNOK_BACKEND"})
        EXPECT_NE(help.find(line), std::string::npos) << line;
    EXPECT_EQ(version_text().rfind("Varnok 1.2 (build ", 0), 0u);
}
