#include <gtest/gtest.h>

#include <filesystem>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "storage/restore_token.h"
#include "temp_dir.h"

namespace varnok {
namespace {

using test::TempDir;
namespace fs = std::filesystem;

mode_t mode_of(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(restore_token, kept_in_the_users_configuration_folder) {
    EXPECT_EQ(restore_token_path("/x/conf", "/home/u"), "/x/conf/varnok/remote-desktop-token");
    EXPECT_EQ(restore_token_path("relative", "/home/u"),
              "/home/u/.config/varnok/remote-desktop-token");
    EXPECT_EQ(restore_token_path(nullptr, nullptr), "");
}

TEST(restore_token, saved_for_the_owner_alone_replaced_and_removed) {
    TempDir d;
    const std::string path = d.file("conf/varnok/remote-desktop-token");
    std::string error, warning;
    ASSERT_TRUE(save_restore_token(path, "0f1e-2d3c", error)) << error;
    EXPECT_EQ(mode_of(path), 0600u);
    EXPECT_EQ(mode_of(d.file("conf/varnok")), 0700u);
    EXPECT_EQ(load_restore_token(path, warning), "0f1e-2d3c");
    EXPECT_EQ(warning, "");

    ASSERT_TRUE(save_restore_token(path, "next", error)) << error;
    EXPECT_EQ(load_restore_token(path, warning), "next");

    ASSERT_TRUE(save_restore_token(path, "", error)) << error;
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(load_restore_token(path, warning), "");
    EXPECT_EQ(warning, "") << "no file is no fault";
    ASSERT_TRUE(save_restore_token(path, "", error)) << "removing what is not there";

    EXPECT_FALSE(save_restore_token(path, "two words", error));
    EXPECT_FALSE(fs::exists(path));
}

TEST(restore_token, a_file_that_is_not_safely_ours_is_ignored_with_the_reason) {
    TempDir d;
    const std::string path = d.file("remote-desktop-token");
    const passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* reason;
    } cases[] = {
        {"readable by others",
         [&] {
             d.write("remote-desktop-token", "tok\n");
             chmod(path.c_str(), 0644);
         },
         "others may read"},
        {"another user's",
         [&] {
             d.write("remote-desktop-token", "tok\n");
             chmod(path.c_str(), 0600);
             if (chown(path.c_str(), nobody->pw_uid, nobody->pw_gid) != 0)
                 GTEST_SKIP() << "giving a file away needs root";
         },
         "another user"},
        {"a link",
         [&] {
             d.write("elsewhere", "tok\n");
             chmod(d.file("elsewhere").c_str(), 0600);
             symlink(d.file("elsewhere").c_str(), path.c_str());
         },
         "ignoring"},
        {"a folder", [&] { fs::create_directory(path); }, "not a plain file"},
        {"not one word",
         [&] {
             d.write("remote-desktop-token", "a b\n");
             chmod(path.c_str(), 0600);
         },
         "not a token"},
    };
    for (const Case& c : cases) {
        fs::remove_all(path);
        c.make();
        if (testing::Test::IsSkipped())
            return;
        std::string warning;
        EXPECT_EQ(load_restore_token(path, warning), "") << c.what;
        EXPECT_NE(warning.find(c.reason), std::string::npos) << c.what << ": " << warning;
        EXPECT_NE(warning.find(path), std::string::npos) << c.what << ": " << warning;
    }
}

} // namespace
} // namespace varnok
