#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>

#include <sys/stat.h>
#include <unistd.h>

#include "core/files.h"
#include "temp_dir.h"

namespace varnok {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

TEST(safe_write, failure_keeps_the_old_file) {
    TempDir d;
    std::string error;
    ASSERT_TRUE(write_file_atomically(d.file("Varnok.ini"), "[Interval]\nhours = 0\n", error));
    // A folder standing where the file goes: the rename fails, nothing is lost.
    fs::create_directory(d.path / "blocked.ini");
    EXPECT_FALSE(write_file_atomically(d.file("blocked.ini"), "x", error));
    EXPECT_NE(error.find("blocked.ini"), std::string::npos);
    EXPECT_TRUE(fs::is_directory(d.path / "blocked.ini"));
    // A target folder that does not exist: no temporary file can be made.
    EXPECT_FALSE(write_file_atomically(d.file("missing/Varnok.ini"), "x", error));
    // No temporary file is left behind in either case.
    int entries = 0;
    for (const auto& e : fs::directory_iterator(d.path)) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 2);
    EXPECT_EQ(d.read("Varnok.ini").substr(0, 10), "[Interval]");
}

TEST(safe_write, a_symbolic_link_is_written_through_to_its_target) {
    TempDir d;
    fs::create_directory(d.path / "kept");
    d.write("kept/Varnok.ini", "old");
    struct Case {
        const char* link;
        std::string points_to;
    };
    const Case cases[] = {
        {"relative.ini", "kept/Varnok.ini"},
        {"absolute.ini", d.file("kept/Varnok.ini")},
        {"chain.ini", "relative.ini"},
    };
    for (const auto& c : cases)
        fs::create_symlink(c.points_to, d.path / c.link);
    for (const auto& c : cases) {
        std::string error;
        std::string text = std::string("new through ") + c.link;
        ASSERT_TRUE(write_file_atomically(d.file(c.link), text, error)) << error;
        EXPECT_TRUE(fs::is_symlink(d.path / c.link)) << c.link;
        EXPECT_EQ(d.read("kept/Varnok.ini"), text);
    }
    // A dangling link: the file it names is made; the link stays a link.
    fs::create_symlink("kept/profile_new.ini", d.path / "profile_new.ini");
    std::string error;
    ASSERT_TRUE(write_file_atomically(d.file("profile_new.ini"), "made", error)) << error;
    EXPECT_TRUE(fs::is_symlink(d.path / "profile_new.ini"));
    EXPECT_EQ(d.read("kept/profile_new.ini"), "made");
    // A loop of links is refused with a reason, nothing written.
    fs::create_symlink("loop_b", d.path / "loop_a");
    fs::create_symlink("loop_a", d.path / "loop_b");
    EXPECT_FALSE(write_file_atomically(d.file("loop_a"), "x", error));
    EXPECT_NE(error.find("links"), std::string::npos);
}

TEST(safe_write, an_existing_file_keeps_its_permissions) {
    TempDir d;
    d.write("Varnok.ini", "old");
    ASSERT_EQ(chmod(d.file("Varnok.ini").c_str(), 0600), 0);
    std::string error;
    ASSERT_TRUE(write_file_atomically(d.file("Varnok.ini"), "new", error)) << error;
    struct stat st {};
    ASSERT_EQ(stat(d.file("Varnok.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(d.read("Varnok.ini"), "new");
}

TEST(safe_write, an_owner_only_file_is_0600_whether_new_or_open_before) {
    TempDir d;
    d.write("open", "old");
    ASSERT_EQ(chmod(d.file("open").c_str(), 0644), 0);
    const mode_t mask = umask(0);
    for (const char* name : {"new", "open"}) {
        std::string error;
        ASSERT_TRUE(write_file_atomically(d.file(name), "secret", error, FileAccess::owner_only))
            << error;
        struct stat st {};
        ASSERT_EQ(stat(d.file(name).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u) << name;
        EXPECT_EQ(d.read(name), "secret");
    }
    umask(mask);
}

// Needs a user for whom permissions count: CTest runs it as "nobody" when it runs as root.
TEST(safe_write_as_user, writable_file_in_a_folder_we_cannot_write_is_saved_in_place) {
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop root; run as another user";
    TempDir d;
    d.write("Varnok.ini", "[Interval]\nhours = 0\n");
    d.write("profile_x.ini", "old");
    ASSERT_EQ(chmod(d.file("profile_x.ini").c_str(), 0444), 0);
    ASSERT_EQ(chmod(d.path.c_str(), 0555), 0);
    std::string error;
    EXPECT_TRUE(write_file_atomically(d.file("Varnok.ini"), "[Interval]\nhours = 5\n", error))
        << error;
    EXPECT_EQ(d.read("Varnok.ini"), "[Interval]\nhours = 5\n");
    // A file that cannot be written either, and a new file, fail with the old one intact.
    EXPECT_FALSE(write_file_atomically(d.file("profile_x.ini"), "new", error));
    EXPECT_EQ(d.read("profile_x.ini"), "old");
    EXPECT_FALSE(write_file_atomically(d.file("profile_new.ini"), "new", error));
    EXPECT_FALSE(fs::exists(d.path / "profile_new.ini"));
    chmod(d.path.c_str(), 0755);
}

TEST(leftover_temporaries, only_our_temporary_names_are_removed) {
    TempDir d;
    for (const char* name : {".varnok-save-a1B2c3", ".varnok-save-XXXXXX", "Varnok.ini",
                             ".varnok-save-abc", ".varnok-save-abcdefg", ".varnok-save-ab-def",
                             "varnok-save-abcdef", "profile_.varnok-save-abcdef.ini"})
        d.write(name, "x");
    fs::create_directory(d.path / ".varnok-save-folder");
    remove_leftover_temporaries(d.path.string());
    std::set<std::string> left;
    for (const auto& e : fs::directory_iterator(d.path))
        left.insert(e.path().filename().string());
    EXPECT_EQ(left,
              (std::set<std::string>{"Varnok.ini", ".varnok-save-abc", ".varnok-save-abcdefg",
                                     ".varnok-save-ab-def", "varnok-save-abcdef",
                                     "profile_.varnok-save-abcdef.ini", ".varnok-save-folder"}));
}

// Only a regular file is read, up to a bound: a FIFO with no writer, a device or a folder
// is refused at once (none may hold the reader or fill its memory), and so is a larger file.
TEST(read_file, only_regular_files_up_to_the_bound) {
    TempDir d;
    d.write("small", "12345");
    ASSERT_EQ(mkfifo(d.file("fifo").c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", d.file("zero-link").c_str()), 0);
    fs::create_directory(d.path / "folder");
    struct Case {
        std::string path;
        std::size_t most;
        std::optional<std::string> want;
        const char* why; // in the reason when refused
    };
    const Case cases[] = {
        {d.file("small"), 5, "12345", ""},
        {d.file("small"), 4, std::nullopt, "larger than 4 bytes"},
        {d.file("fifo"), 100, std::nullopt, "not a regular file"},
        {"/dev/zero", 100, std::nullopt, "not a regular file"},
        {d.file("zero-link"), 100, std::nullopt, "not a regular file"},
        {d.file("folder"), 100, std::nullopt, "folder"},
        {d.file("missing"), 100, std::nullopt, "No such file"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(read_file(c.path, error, c.most), c.want) << c.path;
        EXPECT_NE(error.find(c.why), std::string::npos) << c.path << ": " << error;
    }
}

// Another user's link in a settings folder must not steer a save into this user's files;
// this user's own links (a dotfiles folder) keep working.
TEST(safe_write, a_link_or_target_of_another_user_is_refused) {
    if (geteuid() != 0)
        GTEST_SKIP() << "giving a link to another user needs root";
    TempDir d;
    d.write("victim", "precious");
    ASSERT_EQ(symlink(d.file("victim").c_str(), d.file("planted.ini").c_str()), 0);
    ASSERT_EQ(lchown(d.file("planted.ini").c_str(), 65534, 65534), 0);
    std::string error;
    EXPECT_FALSE(write_file_atomically(d.file("planted.ini"), "settings", error));
    EXPECT_NE(error.find("another user"), std::string::npos) << error;
    EXPECT_EQ(d.read("victim"), "precious");
    // A link of our own to a file another user owns: refused too.
    d.write("theirs", "theirs");
    ASSERT_EQ(chown(d.file("theirs").c_str(), 65534, 65534), 0);
    ASSERT_EQ(symlink(d.file("theirs").c_str(), d.file("mine.ini").c_str()), 0);
    error.clear();
    EXPECT_FALSE(write_file_atomically(d.file("mine.ini"), "settings", error));
    EXPECT_NE(error.find("another user"), std::string::npos) << error;
    EXPECT_EQ(d.read("theirs"), "theirs");
    // Our link to our file: written through.
    ASSERT_EQ(symlink(d.file("victim").c_str(), d.file("own.ini").c_str()), 0);
    ASSERT_TRUE(write_file_atomically(d.file("own.ini"), "settings", error)) << error;
    EXPECT_EQ(d.read("victim"), "settings");
}

TEST(folder_shared, another_owner_or_write_for_others) {
    TempDir d;
    struct Case {
        const char* name;
        mode_t mode;
        bool chown_away;
        bool shared;
    };
    const Case cases[] = {
        {"private", 0700, false, false},       {"usual", 0755, false, false},
        {"group-writable", 0775, false, true}, {"everybody's", 0777, false, true},
        {"sticky", 01777, false, true},
    };
    for (const Case& c : cases) {
        fs::create_directory(d.path / c.name);
        ASSERT_EQ(chmod(d.file(c.name).c_str(), c.mode), 0);
        std::string error;
        EXPECT_EQ(folder_shared(d.file(c.name), error), c.shared) << c.name;
        EXPECT_EQ(error.empty(), !c.shared) << c.name << ": " << error;
    }
    std::string error;
    EXPECT_FALSE(folder_shared(d.file("not-made-yet"), error));
    if (geteuid() == 0) {
        fs::create_directory(d.path / "theirs");
        ASSERT_EQ(chown(d.file("theirs").c_str(), 65534, 65534), 0);
        EXPECT_TRUE(folder_shared(d.file("theirs"), error));
        EXPECT_NE(error.find("another user"), std::string::npos) << error;
    }
}

TEST(private_folder, made_with_what_is_missing_above_it_and_nothing_replaced) {
    TempDir d;
    std::string error;
    const std::string deep = d.file("cfg/varnok");
    ASSERT_TRUE(make_private_folder(deep, error)) << error;
    for (const std::string& made : {d.file("cfg"), deep})
        EXPECT_EQ(fs::status(made).permissions() & fs::perms::all, fs::perms::owner_all) << made;
    EXPECT_TRUE(make_private_folder(deep, error)) << error; // there already
    d.write("a-file", "x");
    ASSERT_EQ(symlink(d.file("nowhere").c_str(), d.file("dangling").c_str()), 0);
    for (const char* bad : {"a-file", "dangling", "a-file/below"}) {
        error.clear();
        EXPECT_FALSE(make_private_folder(d.file(bad), error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
    EXPECT_EQ(d.read("a-file"), "x");
    EXPECT_TRUE(fs::is_symlink(d.file("dangling")));
}

} // namespace
} // namespace varnok
