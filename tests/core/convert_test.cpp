#include <gtest/gtest.h>

#include <limits>

#include "core/convert.h"

namespace varnok {
namespace {

using Opt = std::optional<std::int64_t>;
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

TEST(parse_whole, accepts_and_refuses) {
    const std::pair<const char*, Opt> cases[] = {
        {"0", 0},
        {"42", 42},
        {"-3", -3},
        {"+7", 7},
        {"007", 7},
        {" 2 ", 2},
        {"\t5\n", 5},
        {"9223372036854775807", kMax},
        {"-9223372036854775808", kMin},
        {"9223372036854775808", std::nullopt},
        {"-9223372036854775809", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"1.0", std::nullopt},
        {"1.", std::nullopt},
        {"5ms", std::nullopt},
        {"- 5", std::nullopt},
        {"1 000", std::nullopt},
        {"1_000", std::nullopt},
        {"+", std::nullopt},
        {"--1", std::nullopt},
        {"\xd9\xa3", std::nullopt}, // ARABIC-INDIC DIGIT THREE
        {"0x10", std::nullopt},
        {"abc", std::nullopt},
    };
    for (const auto& [text, want] : cases)
        EXPECT_EQ(parse_whole(text), want) << "text: \"" << text << "\"";
}

TEST(read_burst, whole_part_of_decimals) {
    const std::pair<const char*, Opt> cases[] = {
        {"3", 3},
        {"2.9", 2},
        {"-2.9", -2},
        {" 4.0 ", 4},
        {".5", 0},
        {"7.", 7},
        {"25", 25},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {".", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1e3", std::nullopt},
        {"2.x", std::nullopt},
        {"+-2.5", std::nullopt},
        // Blanks only around the number, never inside it.
        {"2 .9", std::nullopt},
        {"2. 9", std::nullopt},
        {"- 2.5", std::nullopt},
        {"\t-2.5\t", -2},
    };
    for (const auto& [text, want] : cases)
        EXPECT_EQ(read_burst(text), want) << "text: \"" << text << "\"";
}

TEST(parse_color, hex_rules) {
    using Rgb = std::optional<std::array<std::int64_t, 3>>;
    const std::pair<const char*, Rgb> cases[] = {
        {"#2563eb", std::array<std::int64_t, 3>{37, 99, 235}},
        {"2563eb", std::array<std::int64_t, 3>{37, 99, 235}},
        {"0x2563eb", std::array<std::int64_t, 3>{37, 99, 235}},
        {"#2563EB", std::array<std::int64_t, 3>{37, 99, 235}},
        {"#F8F9FA", std::array<std::int64_t, 3>{248, 249, 250}},
        {"#2563eb99", std::array<std::int64_t, 3>{37, 99, 235}},
        {"##00ff00", std::array<std::int64_t, 3>{0, 255, 0}},
        {"#12345", std::array<std::int64_t, 3>{0x12, 0x34, 5}},
        {"#123", std::nullopt}, // pieces "12", "3" and "": the empty one fails
        {"", std::nullopt},
        {"#gg0000", std::nullopt},
        {"#0X1234", std::nullopt}, // only a lower-case x is removed
    };
    for (const auto& [text, want] : cases)
        EXPECT_EQ(parse_color(text), want) << "text: \"" << text << "\"";
}

TEST(read_interval, sums_defaults_and_saturates) {
    struct Case {
        const char *h, *m, *s, *ms;
        std::int64_t want;
    };
    const Case cases[] = {
        {"", "", "", "", 100},
        {"0", "0", "0", "0", 10},
        {"0", "0", "1", "", 1100},
        {"1", "0", "0", "0", 3'600'000},
        {"0", "0", " 2 ", "0", 2000},
        {"0", "0", "1.5", "0", 100},
        {"0", "0", "0", " ", 100},
        {"0", "0", "-1", "500", 10},
        {"0", "0", "0", "250", 250},
        {"abc", "0", "0", "0", 100},
        {"9999999999999", "0", "0", "0", kMax},
        {"2562047788015", "0", "0", "0", 2562047788015 * 3'600'000},
        {"-9999999999999", "0", "0", "0", 10},
    };
    for (const auto& c : cases)
        EXPECT_EQ(read_interval(c.h, c.m, c.s, c.ms), c.want)
            << c.h << "|" << c.m << "|" << c.s << "|" << c.ms;
}

class ConvertForm : public ::testing::Test {
  protected:
    Form form;
    ClickerSettings before;
    ClickerSettings convert() {
        auto r = convert_form(form, before);
        EXPECT_TRUE(r.settings.has_value()) << r.error;
        return r.settings.value_or(before);
    }
};

TEST_F(ConvertForm, defaults_give_default_settings) {
    ClickerSettings s = convert();
    EXPECT_EQ(s, ClickerSettings{});
}

TEST_F(ConvertForm, repeat_count) {
    form.rep_infinite_var.set(false);
    const std::pair<const char*, std::int64_t> cases[] = {{"", 1}, {"5", 5}, {"0", 0}, {"-3", -3}};
    for (const auto& [text, want] : cases) {
        form.rep_count_var.set(text);
        EXPECT_EQ(convert().repeat_count, want) << text;
    }
    form.rep_count_var.set("lots");
    auto failed = convert_form(form, before);
    EXPECT_FALSE(failed.settings);
    EXPECT_NE(failed.error.find("lots"), std::string::npos);

    form.rep_infinite_var.set(true); // the count is not read at all
    EXPECT_EQ(convert().repeat_count, 0);
}

TEST_F(ConvertForm, burst_failure_abandons_and_store_keeps_previous) {
    SettingsStore store;
    form.burst_var.set("3");
    form.ms_var.set("250");
    ASSERT_TRUE(read_gui_settings(form, store));
    EXPECT_EQ(store.get().burst_count, 3);
    form.burst_var.set("");
    form.ms_var.set("999");
    EXPECT_FALSE(read_gui_settings(form, store));
    EXPECT_EQ(store.get().burst_count, 3);
    EXPECT_EQ(store.get().interval_ms, 250);
    form.burst_var.set("2.9");
    ASSERT_TRUE(read_gui_settings(form, store));
    EXPECT_EQ(store.get().burst_count, 2);
}

TEST_F(ConvertForm, button_and_click_type_lowered) {
    form.mouse_button_var.set("Middle");
    form.click_type_var.set("Double");
    auto s = convert();
    EXPECT_EQ(s.mouse_button, "middle");
    EXPECT_EQ(s.click_type, "double");
    form.mouse_button_var.set("Sideways");
    EXPECT_EQ(convert().mouse_button, "sideways");
}

TEST_F(ConvertForm, fixed_position_keeps_earlier_values) {
    before.pos_x = 7;
    before.pos_y = 8;
    form.pos_x_var.set("100");
    form.pos_y_var.set("200");
    auto off = convert(); // "Current location": texts not read
    EXPECT_FALSE(off.use_fixed_pos);
    EXPECT_EQ(off.pos_x, 7);
    form.pos_pick_var.set(true);
    auto both = convert();
    EXPECT_TRUE(both.use_fixed_pos);
    EXPECT_EQ(both.pos_x, 100);
    EXPECT_EQ(both.pos_y, 200);
    form.pos_y_var.set("down");
    auto y_bad = convert();
    EXPECT_EQ(y_bad.pos_x, 100);
    EXPECT_EQ(y_bad.pos_y, 8);
    form.pos_x_var.set("left");
    form.pos_y_var.set("5");
    auto x_bad = convert();
    EXPECT_EQ(x_bad.pos_x, 7);
    EXPECT_EQ(x_bad.pos_y, 8);
}

TEST_F(ConvertForm, colour_steps_stop_at_first_failure) {
    before.color_x = 1;
    before.color_y = 2;
    before.expected_color = {9, 9, 9};
    form.color_cond_var.set(true);
    form.wait_indefinitely_var.set(true);
    form.color_x_var.set("12");
    form.color_y_var.set("up");
    form.color_hex_var.set("#2563eb");
    auto s = convert();
    EXPECT_EQ(s.color_x, 12);
    EXPECT_EQ(s.color_y, 2);
    EXPECT_EQ(s.expected_color, (std::array<std::int64_t, 3>{9, 9, 9}));
    EXPECT_TRUE(s.wait_indefinitely);

    form.color_y_var.set("34");
    form.color_hex_var.set("#123");
    s = convert();
    EXPECT_EQ(s.color_y, 34);
    EXPECT_EQ(s.expected_color, (std::array<std::int64_t, 3>{9, 9, 9}));

    form.color_hex_var.set("0x2563eb");
    EXPECT_EQ(convert().expected_color, (std::array<std::int64_t, 3>{37, 99, 235}));
}

TEST_F(ConvertForm, waiting_taken_only_with_colour_condition) {
    form.color_cond_var.set(true);
    form.wait_indefinitely_var.set(true);
    before = convert();
    form.color_cond_var.set(false);
    form.wait_indefinitely_var.set(false);
    form.color_x_var.set("77");
    auto s = convert();
    EXPECT_TRUE(s.wait_indefinitely);
    EXPECT_EQ(s.color_x, 0);
}

TEST_F(ConvertForm, template_path_only_with_image_condition) {
    before.template_path = "/picked.png";
    form.template_path_var.set("/typed.png");
    EXPECT_EQ(convert().template_path, "/picked.png");
    form.image_cond_var.set(true);
    auto s = convert();
    EXPECT_TRUE(s.image_condition_enabled);
    EXPECT_EQ(s.template_path, "/typed.png");
}

TEST_F(ConvertForm, flags_follow_the_form) {
    form.jitter_var.set(false);
    form.anti_afk_var.set(true);
    auto s = convert();
    EXPECT_FALSE(s.jitter_enabled);
    EXPECT_TRUE(s.anti_afk_enabled);
    EXPECT_DOUBLE_EQ(s.image_match_threshold, 0.8);
}

} // namespace
} // namespace varnok
