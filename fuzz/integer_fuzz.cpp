// The whole-number and hexadecimal readers against a plain reference: blanks around, an
// optional sign, digits of the base, the value within 64 bits.
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/convert.h"
#include "fuzz/oracle.h"

using namespace varnok;

namespace {

bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::optional<std::int64_t> reference(std::string_view t, int base) {
    std::size_t a = 0, b = t.size();
    while (a < b && blank(t[a]))
        ++a;
    while (b > a && blank(t[b - 1]))
        --b;
    t = t.substr(a, b - a);
    bool negative = false;
    if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
        negative = t[0] == '-';
        t.remove_prefix(1);
    }
    if (t.empty())
        return std::nullopt;
    unsigned __int128 value = 0;
    for (char c : t) {
        int d = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : 99;
        if (d >= base)
            return std::nullopt;
        value = value * static_cast<unsigned>(base) + static_cast<unsigned>(d);
        if (value > (static_cast<unsigned __int128>(1) << 64))
            value = static_cast<unsigned __int128>(1) << 64; // far beyond: stays beyond
    }
    const unsigned __int128 limit = static_cast<unsigned __int128>(1) << 63;
    if (negative) {
        if (value > limit)
            return std::nullopt;
        return static_cast<std::int64_t>(-static_cast<__int128>(value));
    }
    if (value >= limit)
        return std::nullopt;
    return static_cast<std::int64_t>(value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    fuzz::expect(parse_whole(text) == reference(text, 10), "the whole-number reader disagrees",
                 data, size);
    fuzz::expect(parse_hex(text) == reference(text, 16), "the hexadecimal reader disagrees", data,
                 size);
    return 0;
}
