#include <gtest/gtest.h>

#include <cstring>

#include "macro/macro.h"

namespace varnok {
namespace {

TEST(number_text, whole_and_real_forms) {
    struct Case {
        JsonValue n;
        const char* want;
    };
    JsonValue big;
    big.kind = JsonValue::Kind::whole;
    big.whole = "123456789012345678901234567890";
    const Case cases[] = {
        {JsonValue::of_whole(0), "0"},
        {JsonValue::of_whole(-3), "-3"},
        {big, "123456789012345678901234567890"},
        {JsonValue::of_real(512.0), "512.0"},
        {JsonValue::of_real(0.125), "0.125"},
        {JsonValue::of_real(0.1 + 0.2), "0.30000000000000004"},
        {JsonValue::of_real(1e15), "1000000000000000.0"},
        {JsonValue::of_real(1e16), "1e+16"},
        {JsonValue::of_real(1e-4), "0.0001"},
        {JsonValue::of_real(1.5e-05), "1.5e-05"},
        {JsonValue::of_real(-0.0), "-0.0"},
        {JsonValue::of_real(0.0), "0.0"},
        {JsonValue::of_real(5e-324), "5e-324"},
        {JsonValue::of_real(1e308), "1e+308"},
        {JsonValue::of_real(-2.5e20), "-2.5e+20"},
        {JsonValue::of_real(1702000000.125), "1702000000.125"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(number_text(c.n), c.want);
}

TEST(number_text, reals_read_back_bit_for_bit) {
    for (double v : {0.1, 1.0 / 3, 2.0 / 3 * 1e-5, 123456.789e10, 9.999999999999999e15,
                     1.7976931348623157e308, 2.2250738585072014e-308, 1702000000.1234567}) {
        std::string text = real_text(v);
        double back = std::strtod(text.c_str(), nullptr);
        EXPECT_EQ(std::memcmp(&back, &v, sizeof v), 0) << text;
    }
}

MacroAction recorded(std::int64_t x, std::int64_t y, const char* button, std::int64_t delay,
                     double time) {
    return action_of({{"type", JsonValue::of_text("click")},
                      {"x", JsonValue::of_whole(x)},
                      {"y", JsonValue::of_whole(y)},
                      {"button", JsonValue::of_text(button)},
                      {"delay", JsonValue::of_whole(delay)},
                      {"time", JsonValue::of_real(time)}});
}

TEST(macro_file, the_example_line_byte_for_byte) {
    MacroList m{recorded(640, 360, "left", 0, 86.125), recorded(700, 410, "right", 250, 86.375)};
    EXPECT_EQ(write_macro(m),
              "[{\"type\": \"click\", \"x\": 640, \"y\": 360, \"button\": \"left\", \"delay\": 0, "
              "\"time\": 86.125}, {\"type\": \"click\", \"x\": 700, \"y\": 410, \"button\": "
              "\"right\", \"delay\": 250, \"time\": 86.375}]");
    EXPECT_EQ(macro_line(0, m[0]), "1: left at (640,360) +0ms");
    EXPECT_EQ(macro_line(1, m[1]), "2: right at (700,410) +250ms");
    EXPECT_EQ(write_macro({}), "[]");
}

TEST(macro_file, round_trips_keep_members_order_kinds_and_values) {
    const char* files[] = {
        // recorded
        "[{\"type\": \"click\", \"x\": 640, \"y\": 360, \"button\": \"left\", \"delay\": 0, "
        "\"time\": 1702000000.125}]",
        // extra members in odd places, no "type" or "time", reals, huge wholes, nesting
        "[{\"note\": [1, 2.5, {\"a\": null}], \"button\": \"middle\", \"x\": 512.0, \"y\": "
        "384.5, \"delay\": 123456789012345678901234567890, \"flag\": true, \"off\": false}]",
        // escapes and text beyond ASCII and beyond the BMP
        "[{\"x\": -3, \"y\": 1e-05, \"delay\": -7, \"button\": \"l\\\"\\\\\\b\\f\\n\\r\\t\\u0001"
        "\\u007f\\u00e9\\ud83d\\ude00\"}]",
        "[]",
    };
    for (const char* file : files) {
        std::string error;
        auto m = read_macro(file, error);
        ASSERT_TRUE(m) << error << " in " << file;
        std::string written = write_macro(*m);
        EXPECT_EQ(written, file);
        auto again = read_macro(written, error);
        ASSERT_TRUE(again);
        EXPECT_EQ(*again, *m);
        for (char c : written)
            EXPECT_TRUE(c >= 0x20 && c <= 0x7e) << "not one ASCII line: " << int(c);
    }
}

TEST(macro_file, any_json_layout_is_read) {
    std::string error;
    auto m =
        read_macro(" \n[ {\"x\":1 ,\"y\" : 2,\"delay\":3,\"button\":\"\xc3\xa9\"} ]\r\n\t", error);
    ASSERT_TRUE(m) << error;
    EXPECT_EQ(write_macro(*m), "[{\"x\": 1, \"y\": 2, \"delay\": 3, \"button\": \"\\u00e9\"}]");
    EXPECT_EQ(macro_line(0, (*m)[0]), "1: \xc3\xa9 at (1,2) +3ms");
}

TEST(macro_file, acceptance_table) {
    struct Case {
        const char* text;
        bool accepted;
    };
    const Case cases[] = {
        {"[]", true},
        {"[{\"x\": 1, \"y\": 2, \"delay\": 0, \"button\": \"any text\"}]", true},
        {"{\"x\": 1, \"y\": 2, \"delay\": 0, \"button\": \"left\"}", false}, // an object
        {"5", false},
        {"[1, 2]", false},
        {"[{\"x\": 1, \"y\": 2, \"button\": \"left\"}]", false},                   // no delay
        {"[{\"x\": \"1\", \"y\": 2, \"delay\": 0, \"button\": \"left\"}]", false}, // x as text
        {"[{\"x\": true, \"y\": 2, \"delay\": 0, \"button\": \"left\"}]", false},  // true
        {"[{\"x\": 1, \"y\": 2, \"delay\": 0, \"button\": 1}]", false},            // button number
        {"[{\"x\": 1, \"y\": 2, \"delay\": 0}]", false},                           // no button
        {"[{\"x\": 1e400, \"y\": 2, \"delay\": 0, \"button\": \"left\"}]", false}, // overflow
        {"[{\"x\": 1, \"y\": 2, \"delay\": 0, \"button\": \"left\"}", false},      // cut short
        {"[] []", false},
        {"", false},
        {"\xff[]", false},                                                     // not UTF-8
        {"[{\"x\": 1, \"y\": 2, \"delay\": 0, \"button\": \"\xc3\"}]", false}, // bad UTF-8 text
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(read_macro(c.text, error).has_value(), c.accepted) << c.text;
        if (!c.accepted) {
            EXPECT_FALSE(error.empty()) << c.text;
        }
    }
}

TEST(macro_file, deep_nesting_is_refused_without_a_crash) {
    std::string deep = "[{\"x\": 1, \"y\": 2, \"delay\": 0, \"button\": \"left\", \"n\": ";
    deep += std::string(100000, '[') + std::string(100000, ']') + "}]";
    std::string error;
    EXPECT_FALSE(read_macro(deep, error));
    EXPECT_NE(error.find("deep"), std::string::npos) << error;
}

// An action is refused when it holds more than an action can: a few bytes of JSON per
// value (an array of zeros) would otherwise take gigabytes as a tree. The file is refused
// whole and says which element.
TEST(macro_file, an_oversized_action_is_refused_by_its_size) {
    const std::string head = "[{\"x\": 1, \"y\": 2, \"delay\": 0, \"button\": \"left\"}, "
                             "{\"x\": 1, \"y\": 2, \"delay\": 0, \"button\": ";
    struct Case {
        const char* name;
        std::string button; // the second element's button value and anything after it
        bool accepted;
    };
    auto zeros = [](std::size_t n) {
        std::string a = "[0";
        for (std::size_t i = 1; i < n; ++i)
            a += ",0";
        return a + "]";
    };
    auto members = [](int n) {
        std::string m;
        for (int i = 0; i < n; ++i)
            m += ", \"m" + std::to_string(i) + "\": null";
        return m;
    };
    const Case cases[] = {
        {"a short button", "\"left\"}]", true},
        {"a 60 KB button", "\"" + std::string(60000, 'b') + "\"}]", true},
        {"a 10 MB button", "\"" + std::string(10 << 20, 'b') + "\"}]", false},
        {"an array of a million zeros", "\"left\", \"n\": " + zeros(1000000) + "}]", false},
        {"a key of 100 KB", "\"left\", \"" + std::string(100000, 'k') + "\": 1}]", false},
        {"twenty thousand members", "\"left\"" + members(20000) + "}]", false},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(read_macro(head + c.button, error).has_value(), c.accepted) << c.name;
        if (!c.accepted) {
            EXPECT_NE(error.find("element 2 holds more than"), std::string::npos)
                << c.name << ": " << error;
        }
    }
}

// A long text or number of an imported action is cut in the list's line.
TEST(macro_file, long_texts_are_cut_in_the_list_line) {
    std::string error;
    const std::string button = std::string(47, 'b') + "\u00e9" + std::string(100, 'c');
    auto m = read_macro("[{\"x\": 1" + std::string(60, '0') + ", \"y\": 2, \"delay\": 0, " +
                            "\"button\": \"" + button + "\"}]",
                        error);
    ASSERT_TRUE(m) << error;
    // The cut falls inside the two bytes of the e-acute: it is left out whole.
    EXPECT_EQ(macro_line(0, (*m)[0]),
              "1: " + std::string(47, 'b') + "... at (1" + std::string(47, '0') + "...,2) +0ms");
}

} // namespace
} // namespace varnok
