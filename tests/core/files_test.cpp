#include <gtest/gtest.h>

#include <filesystem>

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

} // namespace
} // namespace varnok
