#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/text.h"

namespace varnok {
namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

TEST(text, trim_lower_and_utf8) {
    EXPECT_EQ(trim(" \t\r\n\f\vF6 x\v\f\n\r\t "), "F6 x");
    EXPECT_EQ(trim(" \t "), "");
    EXPECT_EQ(ascii_lower("F6 \xc3\x89t\xc3\xa9 MS"), "f6 \xc3\x89t\xc3\xa9 ms"); // É stays
    struct Row {
        std::string_view text;
        bool valid;
        std::size_t characters;
    };
    const Row rows[] = {
        {"", true, 0},
        {"abc", true, 3},
        {"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", true, 3}, // é € 😀
        {"\xc0\xaf", false, 1}, // overlong: refused, walked as one character
        {"\xe2\x82", false, 1}, // cut short: one character
        {"\x80", false, 1},
        {"\xf5\x80\x80\x80", false, 1},
        {"\xe0\x8f\x8d", false, 1},     // overlong in three bytes
        {"\xf0\x8f\xbf\xbf", false, 1}, // overlong in four
        {"\xed\xa0\x80", false, 1},     // a surrogate
        {"\xf4\x90\x80\x80", false, 1}, // past U+10FFFF
        {"\xed\x9f\xbf\xf4\x8f\xbf\xbf\xe0\xa0\x80\xf0\x90\x80\x80", true, 4}, // edges
    };
    for (const Row& r : rows) {
        EXPECT_EQ(valid_utf8(r.text), r.valid) << r.text;
        EXPECT_EQ(utf8_characters(r.text).size(), r.characters) << r.text;
    }
    std::size_t i = 0;
    const std::string_view s = "\xf0\x9f\x98\x80x";
    EXPECT_EQ(next_code_point(s, i), 0x1F600u);
    EXPECT_EQ(next_code_point(s, i), unsigned{'x'});
    EXPECT_EQ(i, s.size());
}

TEST(text, sixty_four_bits_saturate) {
    EXPECT_EQ(saturating_add(kMax, 1), kMax);
    EXPECT_EQ(saturating_add(kMin, -1), kMin);
    EXPECT_EQ(saturating_mul(kMax / 2 + 1, 2), kMax);
    EXPECT_EQ(saturating_mul(kMax, -2), kMin);
    EXPECT_EQ(saturating_mul(-3, 4), -12);
    EXPECT_EQ(whole_saturated("99999999999999999999"), kMax);
    EXPECT_EQ(whole_saturated("-99999999999999999999"), kMin);
    EXPECT_EQ(whole_saturated("-42"), -42);
    EXPECT_EQ(saturated_int64(1e300), kMax);
    EXPECT_EQ(saturated_int64(-1e300), kMin);
    EXPECT_EQ(saturated_int64(std::nan("")), 0);
    EXPECT_EQ(saturated_int64(-2.9), -2); // the fraction dropped
    EXPECT_EQ(saturated_int64(9.2233720368547758e18), kMax);
}

} // namespace
} // namespace varnok
