#include "core/sway_ipc.h"

#include <gtest/gtest.h>

#include <cstring>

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

} // namespace
} // namespace varnok
