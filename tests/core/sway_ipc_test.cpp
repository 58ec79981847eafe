#include "core/sway_ipc.h"

#include <gtest/gtest.h>

#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "fakes/fake_sway.h"
#include "temp_dir.h"

namespace varnok {
namespace {

TEST(sway_ipc, a_message_is_magic_length_type_payload) {
    const std::string m = sway_message(0, "bindsym F6 exec x");
    ASSERT_EQ(m.size(), 14u + 17u);
    EXPECT_EQ(m.substr(0, 6), "i3-ipc");
    std::uint32_t length = 0, type = 7;
    std::memcpy(&length, m.data() + 6, 4);
    std::memcpy(&type, m.data() + 10, 4);
    EXPECT_EQ(length, 17u);
    EXPECT_EQ(type, 0u);
    EXPECT_EQ(m.substr(14), "bindsym F6 exec x");
}

TEST(sway_ipc, replies_are_read_strictly) {
    struct Case {
        const char* reply;
        std::optional<std::string> failure;
    };
    const Case cases[] = {
        {R"([{"success": true}])", std::nullopt},
        {R"([{"success":true},{"success":true}])", std::nullopt},
        {R"([{"success": true}, {"success": false, "error": "Invalid bindsym"}])",
         "Invalid bindsym"},
        {R"([{"success": false}])", "refused"},
        {R"([])", "an answer not understood"},
        {R"({"success": true})", "an answer not understood"},
        {R"([{"success": "yes"}])", "an answer not understood"},
        {R"([{"ok": true}])", "an answer not understood"},
        {R"([{"success": true})", "an answer not understood"},
        {"", "an answer not understood"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sway_reply_failure(c.reply), c.failure) << c.reply;
}

TEST(sway_ipc, commands_are_sent_and_refusals_reported) {
    test::TempDir d;
    const std::string path = d.file("sway.sock");
    std::string error;
    {
        test::FakeSway sway(
            path, {R"([{"success": true}])", R"([{"success": false, "error": "Unknown key"}])"});
        ASSERT_TRUE(sway.bound());
        EXPECT_TRUE(sway_run(path, "bindsym F6 exec /bin/true", 20000, error)) << error;
        EXPECT_FALSE(sway_run(path, "bindsym Nokey exec x", 20000, error));
        EXPECT_NE(error.find("Unknown key"), std::string::npos) << error;
        EXPECT_EQ(sway.received(),
                  (std::vector<std::string>{"bindsym F6 exec /bin/true", "bindsym Nokey exec x"}));
    }
    // Nobody there.
    EXPECT_FALSE(sway_run(path, "bindsym F6 exec x", 20000, error));
    EXPECT_NE(error.find("cannot reach sway"), std::string::npos) << error;
}

// A socket whose listener never accepts (its queue full) or never answers: the ask ends
// at its deadline instead of holding the start for good.
TEST(sway_ipc, a_listener_that_never_accepts_or_answers_ends_at_the_deadline) {
    test::TempDir d;
    const std::string path = d.file("stuck.sock");
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(listen(listener, 0), 0);
    std::string error;
    // Its queue has room for one: that one is taken, and nothing answers it.
    EXPECT_FALSE(sway_run(path, "bindsym F6 exec x", 300, error));
    EXPECT_EQ(error, "no answer from sway");
    std::vector<int> queued; // fill the queue
    for (int i = 0; i < 64; ++i) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        queued.push_back(fd);
        if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
            break;
    }
    EXPECT_FALSE(sway_run(path, "bindsym F6 exec x", 300, error));
    EXPECT_NE(error.find("does not answer"), std::string::npos) << error;
    EXPECT_FALSE(sway_config(path, 300, error));
    for (int fd : queued)
        close(fd);
    close(listener);
}

// The configuration's text, from GET_CONFIG; another form of answer is refused.
TEST(sway_ipc, the_configuration_is_read) {
    test::TempDir d;
    const std::string path = d.file("sway.sock");
    test::FakeSway sway(path, {R"({"config": "bindsym F6 exec x\n"})", R"([{"success": true}])"});
    ASSERT_TRUE(sway.bound());
    std::string error;
    EXPECT_EQ(sway_config(path, 20000, error).value_or(error), "bindsym F6 exec x\n");
    EXPECT_FALSE(sway_config(path, 20000, error));
    EXPECT_NE(error.find("not understood"), std::string::npos) << error;
}

} // namespace
} // namespace varnok
