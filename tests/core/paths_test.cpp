#include <gtest/gtest.h>

#include <set>

#include "core/paths.h"
#include "core/session.h"

namespace varnok {
namespace {

TEST(base_dir, from_the_program_path) {
    auto none = [](const std::string&) { return false; };
    struct Case {
        const char *argv0, *cwd, *want;
    };
    const Case cases[] = {
        {"/opt/varnok/varnok", "/home/u", "/opt/varnok"},
        {"./varnok", "/home/u/app", "/home/u/app"},
        {"../app/bin/varnok", "/home/u/other", "/home/u/app/bin"},
        {"bin//./varnok", "/srv", "/srv/bin"},
        {"/varnok", "/tmp", "/"},
        {"varnok", "/home/u", "/home/u"},   // not on PATH: the working directory
        {"", "/home/u/app", "/home/u/app"}, // no program path at all: the same
    };
    for (const auto& c : cases)
        EXPECT_EQ(base_dir_from(c.argv0, c.cwd, "/usr/bin", none), c.want) << c.argv0;
}

TEST(base_dir, bare_name_is_searched_on_path_like_the_shell) {
    std::set<std::string> executables = {"/opt/b/varnok", "/opt/c/varnok"};
    auto exists = [&](const std::string& p) { return executables.count(p) > 0; };
    EXPECT_EQ(base_dir_from("varnok", "/home/u", "/usr/bin:/opt/b:/opt/c", exists), "/opt/b");
    EXPECT_EQ(base_dir_from("varnok", "/opt/c", "/usr/bin::/opt/b",
                            [](const std::string& p) { return p == "./varnok"; }),
              "/opt/c");
}

TEST(join_path, one_separator) {
    EXPECT_EQ(join_path("/a", "Varnok.ini"), "/a/Varnok.ini");
    EXPECT_EQ(join_path("/", "Varnok.ini"), "/Varnok.ini");
}

TEST(settings_dir, the_program_folder_unless_it_cannot_be_written) {
    struct Case {
        bool writable;
        const char *xdg, *home, *want;
    };
    const Case cases[] = {
        {true, "/x/cfg", "/home/u", "/opt/v"},
        {false, "/x/cfg", "/home/u", "/x/cfg/varnok"},
        {false, nullptr, "/home/u", "/home/u/.config/varnok"},
        {false, "", "/home/u", "/home/u/.config/varnok"},        // empty: ignored
        {false, "rel/cfg", "/home/u", "/home/u/.config/varnok"}, // relative: ignored
        {false, nullptr, nullptr, "/opt/v"},
        {false, nullptr, "relative", "/opt/v"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(settings_dir("/opt/v", c.writable, c.xdg, c.home), c.want)
            << c.writable << " " << (c.xdg ? c.xdg : "(unset)") << " "
            << (c.home ? c.home : "(unset)");
}

TEST(session, wayland_is_told_by_either_variable) {
    EXPECT_TRUE(wayland_session("wayland-0", nullptr));
    EXPECT_TRUE(wayland_session(nullptr, "wayland"));
    EXPECT_TRUE(wayland_session("wayland-1", "x11"));
    EXPECT_FALSE(wayland_session(nullptr, "x11"));
    EXPECT_FALSE(wayland_session("", "tty"));
    EXPECT_FALSE(wayland_session(nullptr, nullptr));
}

// The order of the program's backends: the first that serves, else the last, unasked.
TEST(session, the_backend_is_forced_or_chosen_by_what_the_compositor_offers) {
    struct Case {
        const char* forced;
        const char* wayland_display;
        bool offers; // whether the compositor offers what the Wayland backend needs
        std::optional<std::size_t> want;
        const char* error_part;
        bool asks; // whether the compositor must be asked
    };
    constexpr std::size_t wayland = 0, x11 = 1;
    const Case cases[] = {
        {nullptr, nullptr, true, x11, "", false},
        {"", "", true, x11, "", false},
        {nullptr, "wayland-1", true, wayland, "", true},
        {nullptr, "wayland-1", false, x11, "", true}, // through Xwayland
        {"x11", "wayland-1", true, x11, "", false},
        {"wayland", "wayland-1", true, wayland, "", true},
        {"wayland", "wayland-1", false, std::nullopt,
         "wayland, but the compositor offers no virtual pointer", true},
        {"wayland", nullptr, true, std::nullopt,
         "VARNOK_BACKEND=wayland, but WAYLAND_DISPLAY is not set", false},
        {"X11", "wayland-1", true, std::nullopt, "must be x11 or wayland, not \"X11\"", false},
        {"both", nullptr, true, std::nullopt, "not \"both\"", false},
    };
    for (const Case& c : cases) {
        bool asked = false;
        std::string error;
        const std::vector<BackendProbe> order = {
            {"wayland",
             [&](std::string& why) {
                 why = wayland_display_missing(c.wayland_display);
                 if (!why.empty())
                     return false;
                 asked = true;
                 if (!c.offers)
                     why = "the compositor offers no virtual pointer";
                 return c.offers;
             }},
            {"x11", [](std::string&) { return true; }},
        };
        auto got = choose_backend(c.forced, order, error);
        const std::string label = std::string(c.forced ? c.forced : "(unset)") + " / " +
                                  (c.wayland_display ? c.wayland_display : "(unset)");
        EXPECT_EQ(got, c.want) << label;
        EXPECT_NE(error.find(c.error_part), std::string::npos) << label << ": " << error;
        EXPECT_EQ(got.has_value(), error.empty()) << label;
        EXPECT_EQ(asked, c.asks) << label;
    }
}

// A third backend between them: tried in its turn, named in the refusal.
TEST(session, backends_are_tried_in_order_and_the_last_is_never_asked) {
    struct Case {
        bool first, second;
        const char* forced;
        std::optional<std::size_t> want;
        std::vector<std::string> asked;
        const char* error_part;
    };
    const Case cases[] = {
        {true, true, nullptr, 0, {"wayland"}, ""},
        {false, true, nullptr, 1, {"wayland", "portal"}, ""},
        {false, false, nullptr, 2, {"wayland", "portal"}, ""},
        {true, false, "portal", std::nullopt, {"portal"}, "VARNOK_BACKEND=portal, but portal no"},
        {false, false, "x11", 2, {"x11"}, ""},
        {true, true, "gtk", std::nullopt, {}, "must be x11, wayland or portal, not \"gtk\""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> asked;
        auto probe = [&asked](const char* name, bool yes) {
            return BackendProbe{name, [&asked, name, yes](std::string& why) {
                                    asked.push_back(name);
                                    why = std::string(name) + " no";
                                    return yes;
                                }};
        };
        const std::vector<BackendProbe> order = {probe("wayland", c.first),
                                                 probe("portal", c.second), probe("x11", true)};
        std::string error;
        EXPECT_EQ(choose_backend(c.forced, order, error), c.want) << (c.forced ? c.forced : "-");
        EXPECT_EQ(asked, c.asked) << (c.forced ? c.forced : "-");
        EXPECT_NE(error.find(c.error_part), std::string::npos) << error;
    }
}

} // namespace
} // namespace varnok

namespace varnok {
namespace {

// A module is looked for beside the program; where the build put it, only for a program
// that runs from the build tree (an installed copy never loads the build machine's file).
TEST(module_paths, beside_the_program_and_the_build_only_from_the_build_tree) {
    const std::string built = "/src/build/src/libvarnok_codecs.so";
    EXPECT_EQ(module_paths("/usr/lib/varnok/", "libvarnok_codecs.so", built, "/src/build/"),
              std::vector<std::string>{"/usr/lib/varnok/libvarnok_codecs.so"});
    EXPECT_EQ(module_paths("/src/build/tests/", "libvarnok_codecs.so", built, "/src/build/"),
              (std::vector<std::string>{"/src/build/tests/libvarnok_codecs.so", built}));
    EXPECT_EQ(module_paths("/src/build/src/", "libvarnok_codecs.so", built, "/src/build/"),
              std::vector<std::string>{built});
    EXPECT_EQ(module_paths("/src/build-other/", "libvarnok_codecs.so", built, "/src/build/"),
              std::vector<std::string>{"/src/build-other/libvarnok_codecs.so"});
}

} // namespace
} // namespace varnok
