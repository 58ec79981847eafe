// Small helpers on text and numbers that several areas share: one definition of a blank,
// ASCII lower case, walking UTF-8, and 64-bit values that saturate instead of
// overflowing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace varnok {

// Space, tab, line feed, carriage return, form feed, vertical tab.
bool is_blank(char c);
// Without blanks at either end.
std::string_view trim(std::string_view t);
// A-Z lowered; every other byte (UTF-8 included) as it is.
std::string ascii_lower(std::string_view t);

// Well-formed UTF-8: no stray continuation byte, no overlong two-byte form, no sequence
// cut short, nothing beyond U+10FFFF's lead byte.
bool valid_utf8(std::string_view t);
// The characters (code points) of UTF-8 text, each as its bytes; a byte that starts no
// sequence, or a sequence cut short, is a character of its own.
std::vector<std::string_view> utf8_characters(std::string_view t);
// The code point at `i` (advanced past it); a byte that starts no complete sequence is
// taken as itself.
unsigned next_code_point(std::string_view s, std::size_t& i);

std::int64_t saturating_add(std::int64_t a, std::int64_t b);
std::int64_t saturating_mul(std::int64_t a, std::int64_t b);
// A whole-number text ("-"? digits) as a 64-bit number, saturating beyond the range.
std::int64_t whole_saturated(std::string_view digits);
// A real as a 64-bit number, its fraction dropped, saturating beyond the range; NaN is 0.
std::int64_t saturated_int64(double v);

} // namespace varnok
