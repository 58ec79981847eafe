#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include <sys/stat.h>
#include <unistd.h>

#include "core/paths.h"
#include "storage/ini.h"
#include "storage/persist.h"
#include "temp_dir.h"

namespace varnok {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

TEST(ini_reader, rules) {
    struct Case {
        const char* name;
        std::string text;
        std::string section, key, want; // want "<none>": the section or key is missing
    };
    const Case cases[] = {
        {"lf", "[A]\nk = v\n", "A", "k", "v"},
        {"crlf", "[A]\r\nk = v\r\n", "A", "k", "v"},
        {"cr", "[A]\rk = v\r", "A", "k", "v"},
        {"colon", "[A]\nk: v\n", "A", "k", "v"},
        {"first separator wins", "[A]\nk: a=b\n", "A", "k", "a=b"},
        {"key case", "[A]\nHOURS = 2\n", "A", "hours", "2"},
        {"trimmed", "[A]\n  k   =   v w  \n", "A", "k", "v w"},
        {"comments", "# c\n; c\n[A]\n  # c\nk = v\n", "A", "k", "v"},
        {"hash in value", "[A]\ncolor_hex = #ff8800\n", "A", "color_hex", "#ff8800"},
        {"semicolon in value", "[A]\nk = a ; b\n", "A", "k", "a ; b"},
        {"percent kept", "[A]\nk = 100%\n", "A", "k", "100%"},
        {"empty value", "[A]\nk = \n", "A", "k", ""},
        {"section case", "[interval]\nhours = 1\n", "Interval", "hours", "<none>"},
        {"indented line is its own key", "[A]\nk = v\n  j = w\n", "A", "j", "w"},
        {"bom", "\xEF\xBB\xBF[A]\nk = v\n", "A", "k", "v"},
    };
    for (const Case& c : cases) {
        std::string error;
        auto doc = parse_ini(c.text, error);
        ASSERT_TRUE(doc) << c.name << ": " << error;
        const IniSection* s = find_section(*doc, c.section);
        std::string got = s ? value_or(*s, c.key, "<none>") : "<none>";
        EXPECT_EQ(got, c.want) << c.name;
    }
}

TEST(ini_reader, failures_yield_nothing) {
    const std::pair<const char*, std::string> cases[] = {
        {"key before section", "k = v\n[A]\n"},
        {"plain words", "[A]\nk = v\njust words\n"},
        {"empty key", "[A]\n = v\n"},
        {"repeated section", "[A]\nk = v\n[A]\nj = w\n"},
        {"repeated key any case", "[A]\nhours = 1\nHOURS = 2\n"},
        {"not utf-8", "[A]\nk = \xff\xfe\n"},
        {"binary", std::string("\x00\x01\x02\x03", 4)},
    };
    for (const auto& [name, text] : cases) {
        std::string error;
        EXPECT_FALSE(parse_ini(text, error)) << name;
        EXPECT_FALSE(error.empty()) << name;
    }
}

TEST(ini_reader, large_file_is_read) {
    std::string text = "[A]\n";
    for (int i = 0; text.size() < 10'000'000; ++i)
        text += "key" + std::to_string(i) + " = some value of a line\n";
    std::string error;
    auto doc = parse_ini(text, error);
    ASSERT_TRUE(doc) << error;
    EXPECT_GT(doc->front().keys.size(), 200'000u);
}

TEST(settings_file, startup_form_writes_exactly_ten_lines) {
    TempDir d;
    Form f;
    ASSERT_TRUE(save_settings(f, d.file("Varnok.ini")));
    EXPECT_EQ(d.read("Varnok.ini"), "[Interval]\nhours = 0\nminutes = 0\nseconds = 0\n"
                                    "milliseconds = 100\n\n[Repeat]\ninfinite = 1\ncount = 1\n\n");
    f.min_var.set("");
    f.rep_infinite_var.set(false);
    f.rep_count_var.set("abc");
    ASSERT_TRUE(save_settings(f, d.file("Varnok.ini")));
    Form back;
    load_settings(back, d.file("Varnok.ini"));
    EXPECT_EQ(back.min_var.get(), "");
    EXPECT_FALSE(back.rep_infinite_var.get());
    EXPECT_EQ(back.rep_count_var.get(), "abc");
}

TEST(settings_file, loading_cases) {
    struct Case {
        const char* name;
        const char* text; // nullptr: no file at all
        const char *hrs, *min, *sec, *ms;
        bool infinite;
        const char* count;
    };
    const Case cases[] = {
        {"no file", nullptr, "0", "0", "0", "100", true, "1"},
        {"only repeat", "[Repeat]\ninfinite = 0\ncount = 25\n", "0", "0", "0", "100", false, "25"},
        {"infinite true", "[Repeat]\ninfinite = true\ncount = 3\n", "0", "0", "0", "100", false,
         "3"},
        {"infinite yes", "[Repeat]\ninfinite = yes\n", "0", "0", "0", "100", false, "1"},
        {"infinite 2", "[Repeat]\ninfinite = 2\ncount = 4\n", "0", "0", "0", "100", false, "4"},
        {"count not read", "[Repeat]\ninfinite = 1\ncount = 50\n", "0", "0", "0", "100", true, "1"},
        {"hours only", "[Interval]\nhours = 1\n", "1", "0", "0", "100", true, "1"},
        {"Hours =", "[Interval]\nHours = 2\n", "2", "0", "0", "100", true, "1"},
        {"HOURS:", "[Interval]\nHOURS: 2\n", "2", "0", "0", "100", true, "1"},
        {"lower-case section", "[interval]\nhours = 5\n", "0", "0", "0", "100", true, "1"},
        {"plain words void all", "[Interval]\nhours = 5\nplain words\n", "0", "0", "0", "100", true,
         "1"},
        {"text kept", "[Interval]\nhours = abc\nminutes =\n", "abc", "", "0", "100", true, "1"},
    };
    for (const Case& c : cases) {
        TempDir d;
        if (c.text)
            d.write("Varnok.ini", c.text);
        Form f;
        f.rep_count_var.set("1");
        load_settings(f, d.file("Varnok.ini"));
        EXPECT_EQ(f.hrs_var.get(), c.hrs) << c.name;
        EXPECT_EQ(f.min_var.get(), c.min) << c.name;
        EXPECT_EQ(f.sec_var.get(), c.sec) << c.name;
        EXPECT_EQ(f.ms_var.get(), c.ms) << c.name;
        EXPECT_EQ(f.rep_infinite_var.get(), c.infinite) << c.name;
        EXPECT_EQ(f.rep_count_var.get(), c.count) << c.name;
    }
}

TEST(settings_file, line_break_in_a_value_is_refused) {
    TempDir d;
    Form f;
    ASSERT_TRUE(save_settings(f, d.file("Varnok.ini")));
    std::string before = d.read("Varnok.ini");
    f.hrs_var.set("1\n[Repeat]");
    EXPECT_FALSE(save_settings(f, d.file("Varnok.ini")));
    EXPECT_EQ(d.read("Varnok.ini"), before);
}

TEST(profiles, startup_form_writes_the_21_lines) {
    TempDir d;
    Form f;
    ASSERT_TRUE(write_profile(f, d.path.string(), "p"));
    EXPECT_EQ(d.read("profile_p.ini"),
              "[Profile]\nhrs = 0\nmin = 0\nsec = 0\nms = 100\nrepeat_infinite = True\n"
              "repeat_count = 1\nmouse_button = Left\nclick_type = Single\npos_pick = False\n"
              "pos_x = 0\npos_y = 0\njitter = True\ncolor_cond = False\ncolor_x = 0\n"
              "color_y = 0\ncolor_hex = #000000\nwait_indef = False\nimage_cond = False\n"
              "template_path = \nanti_afk = False\nburst = 1\n\n");
}

TEST(profiles, save_then_load_restores_every_field) {
    TempDir d;
    Form f;
    f.hrs_var.set("1");
    f.min_var.set("2");
    f.sec_var.set("3");
    f.ms_var.set("4");
    f.rep_infinite_var.set(false);
    f.rep_count_var.set("9");
    f.mouse_button_var.set("Middle");
    f.click_type_var.set("Double");
    f.pos_pick_var.set(true);
    f.pos_x_var.set("10");
    f.pos_y_var.set("20");
    f.jitter_var.set(false);
    f.color_cond_var.set(true);
    f.color_x_var.set("30");
    f.color_y_var.set("40");
    f.color_hex_var.set("#ff8800");
    f.wait_indefinitely_var.set(true);
    f.image_cond_var.set(true);
    f.template_path_var.set("/tmp/a b;#%.png");
    f.anti_afk_var.set(true);
    f.burst_var.set("2.9");
    ASSERT_TRUE(write_profile(f, d.path.string(), " my profile "));
    Form g;
    ASSERT_TRUE(read_profile(g, d.path.string(), " my profile "));
    std::string e1, e2;
    auto a = profile_section(f, e1), b = profile_section(g, e2);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->keys, b->keys);
    EXPECT_EQ(g.burst_var.get(), "2");
    EXPECT_EQ(g.color_hex_var.get(), "#ff8800");
}

TEST(profiles, missing_keys_and_lower_case_true) {
    TempDir d;
    d.write("profile_x.ini", "[Profile]\nrepeat_infinite = true\nms = 5\njitter = 1\n");
    Form f;
    f.hrs_var.set("7");
    ASSERT_TRUE(read_profile(f, d.path.string(), "x"));
    EXPECT_FALSE(f.rep_infinite_var.get());
    EXPECT_FALSE(f.jitter_var.get());
    EXPECT_EQ(f.ms_var.get(), "5");
    EXPECT_EQ(f.hrs_var.get(), "0");
    EXPECT_EQ(f.burst_var.get(), "1");
}

TEST(profiles, unloadable_profile_changes_nothing) {
    TempDir d;
    d.write("profile_bad.ini", "[Other]\nk = v\n");
    d.write("profile_broken.ini", "[Profile]\nwords\n");
    Form f;
    f.hrs_var.set("7");
    for (const char* name : {"bad", "broken", "absent"}) {
        EXPECT_FALSE(read_profile(f, d.path.string(), name)) << name;
        EXPECT_EQ(f.hrs_var.get(), "7") << name;
    }
}

TEST(profiles, bad_burst_or_name_writes_nothing) {
    TempDir d;
    Form f;
    f.burst_var.set("lots");
    EXPECT_FALSE(write_profile(f, d.path.string(), "p"));
    EXPECT_FALSE(fs::exists(d.path / "profile_p.ini"));
    for (const char* name : {"a/b", ".", "..", ""})
        EXPECT_FALSE(profile_name_allowed(name)) << name;
    for (const char* name : {"Default", " x ", "a.b", "..."})
        EXPECT_TRUE(profile_name_allowed(name)) << name;
}

TEST(profiles, list_has_default_first_and_every_match) {
    TempDir d;
    Form f;
    ASSERT_TRUE(write_profile(f, d.path.string(), "one"));
    ASSERT_TRUE(write_profile(f, d.path.string(), "one")); // replaced, listed once
    ASSERT_TRUE(write_profile(f, d.path.string(), "Default"));
    d.write("profile_.ini", "[Profile]\n");
    fs::create_directory(d.path / "profile_dir.ini");
    d.write("Profile_upper.ini", "");
    d.write("profile_x.INI", "");
    auto names = profile_list(d.path.string());
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "Default");
    std::multiset<std::string> rest(names.begin() + 1, names.end());
    EXPECT_EQ(rest, (std::multiset<std::string>{"one", "Default", "", "dir"}));
}

// Profiles read from the user's folder and from defaults beside the program: a name in
// both is listed once and read from the user's folder; saving writes only the first.
TEST(profiles, several_folders_the_first_wins) {
    TempDir d;
    fs::create_directory(d.path / "user");
    fs::create_directory(d.path / "program");
    const std::vector<std::string> dirs = {d.file("user"), d.file("program")};
    d.write("program/profile_night.ini", "[Profile]\nms = 900\n");
    d.write("program/profile_both.ini", "[Profile]\nms = 1\n");
    d.write("user/profile_both.ini", "[Profile]\nms = 2\n");
    const std::vector<std::string> names = profile_list(dirs);
    EXPECT_EQ(std::multiset<std::string>(names.begin(), names.end()),
              (std::multiset<std::string>{"Default", "both", "night"}));
    EXPECT_EQ(names.front(), "Default");
    for (const auto& [name, ms] : {std::pair{"night", "900"}, std::pair{"both", "2"}}) {
        Form f;
        std::string error;
        ASSERT_TRUE(read_profile(f, dirs, name, error)) << error;
        EXPECT_EQ(f.ms_var.get(), ms) << name;
    }
    Form f;
    std::string error;
    EXPECT_FALSE(read_profile(f, dirs, "missing", error));
    EXPECT_NE(error.find("user/profile_missing.ini"), std::string::npos) << error;
    EXPECT_EQ(first_holding(dirs, "profile_night.ini"), d.file("program"));
    EXPECT_EQ(first_holding(dirs, "Varnok.ini"), d.file("user")); // none: the user's
}

// A settings file that cannot be read is kept beside before a save replaces it.
TEST(settings_file, an_unreadable_file_is_kept_as_bad_before_the_save) {
    for (const std::string& bad : {std::string("[Interval]\nhours = 1\nhours = 2\n"),
                                   std::string("[Interval]\nhours = \xe9\n")}) {
        TempDir d;
        d.write("Varnok.ini", bad);
        Form f;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(load_settings(f, d.file("Varnok.ini")), SettingsRead::unreadable);
        keep_unreadable_settings(d.file("Varnok.ini"));
        ASSERT_TRUE(save_settings(f, d.file("Varnok.ini")));
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("Varnok.ini.bad"), std::string::npos) << said;
        EXPECT_EQ(d.read("Varnok.ini.bad"), bad);
        EXPECT_EQ(load_settings(f, d.file("Varnok.ini")), SettingsRead::read);
    }
    TempDir d;
    Form f;
    EXPECT_EQ(load_settings(f, d.file("Varnok.ini")), SettingsRead::missing);
    ASSERT_EQ(mkfifo(d.file("Varnok.ini").c_str(), 0600), 0); // refused at once, no wait
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(load_settings(f, d.file("Varnok.ini")), SettingsRead::unreadable);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("not a regular file"),
              std::string::npos);
}

// Many sections are read in linear time (each was once compared with all before it).
TEST(ini_reader, many_sections) {
    std::string text;
    for (int i = 0; i < 200000; ++i)
        text += "[s" + std::to_string(i) + "]\nk = v\n";
    std::string error;
    auto doc = parse_ini(text, error);
    ASSERT_TRUE(doc) << error;
    EXPECT_EQ(doc->size(), 200000u);
    EXPECT_FALSE(parse_ini(text + "[s7]\n", error));
    EXPECT_NE(error.find("[s7] repeated"), std::string::npos) << error;
}

// A folder others may write to is refused for saving: they could have put a link there.
TEST(settings_file, a_folder_others_may_write_is_refused) {
    TempDir d;
    fs::create_directory(d.path / "shared");
    ASSERT_EQ(chmod(d.file("shared").c_str(), 01777), 0);
    Form f;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(save_settings(f, d.file("shared/Varnok.ini")));
    EXPECT_FALSE(write_profile(f, d.file("shared"), "x"));
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("other users may write"), std::string::npos) << said;
    EXPECT_FALSE(fs::exists(d.path / "shared/Varnok.ini"));
}

// A program folder this user cannot write (an install for every user): the settings
// file and the profiles go to the user's configuration folder, made at the first save;
// a profile saved there is listed; nothing is said before that.
TEST(settings_as_user, an_unwritable_program_folder_keeps_them_in_the_config_folder) {
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop root; run as another user";
    TempDir d;
    ASSERT_FALSE(folder_writable("/usr"));
    const std::string dir =
        settings_dir("/usr", folder_writable("/usr"), d.file("cfg").c_str(), "/nowhere");
    EXPECT_EQ(dir, d.file("cfg") + "/varnok");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(profile_list(dir), std::vector<std::string>{"Default"});
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    Form form;
    form.ms_var.set("437");
    ASSERT_TRUE(save_settings(form, join_path(dir, "Varnok.ini")));
    ASSERT_TRUE(write_profile(form, dir, "fast"));
    EXPECT_EQ(fs::status(dir).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(profile_list(dir), (std::vector<std::string>{"Default", "fast"}));
    Form loaded;
    load_settings(loaded, join_path(dir, "Varnok.ini"));
    EXPECT_EQ(loaded.ms_var.get(), "437");
}

} // namespace
} // namespace varnok
