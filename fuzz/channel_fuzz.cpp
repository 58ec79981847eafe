// What arrives on the command socket: the first line is taken when it is whole and short
// enough, and read as a command only when it is exactly one that the command line sends.
// The reference grammar is written out here, apart from the reader.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/command_line.h"
#include "fuzz/oracle.h"

using namespace varnok;

namespace {

// Well-formed UTF-8 (shortest forms, no surrogates, at most U+10FFFF).
bool utf8(std::string_view t) {
    std::size_t i = 0;
    while (i < t.size()) {
        const auto b = static_cast<unsigned char>(t[i]);
        int more = 0;
        std::uint32_t cp = 0;
        if (b < 0x80) {
            ++i;
            continue;
        } else if (b >= 0xc2 && b <= 0xdf) {
            more = 1, cp = b & 0x1fu;
        } else if (b >= 0xe0 && b <= 0xef) {
            more = 2, cp = b & 0x0fu;
        } else if (b >= 0xf0 && b <= 0xf4) {
            more = 3, cp = b & 0x07u;
        } else {
            return false;
        }
        if (i + static_cast<std::size_t>(more) >= t.size())
            return false;
        for (int k = 1; k <= more; ++k) {
            const auto c = static_cast<unsigned char>(t[i + static_cast<std::size_t>(k)]);
            if ((c & 0xc0) != 0x80)
                return false;
            cp = (cp << 6) | (c & 0x3fu);
        }
        if ((more == 2 && (cp < 0x800 || (cp >= 0xd800 && cp <= 0xdfff))) ||
            (more == 3 && (cp < 0x10000 || cp > 0x10ffff)))
            return false;
        i += static_cast<std::size_t>(more) + 1;
    }
    return true;
}

bool expected_accepted(std::string_view line) {
    if (line.size() + 1 > kLongestRequest)
        return false;
    for (const char* word : {"toggle", "start", "stop", "stealth", "show", "status", "quit"})
        if (line == word)
            return true;
    if (line.substr(0, 8) != "profile ")
        return false;
    const std::string_view name = line.substr(8);
    if (!utf8(name)) // the empty name is the profile "profile_.ini"
        return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string_view line;
    const Received got = received(bytes, line);
    const std::size_t nl = bytes.find('\n');
    if (nl == std::string_view::npos) {
        fuzz::expect(got == (size >= kLongestRequest ? Received::too_long : Received::more),
                     "a line without its end is taken", data, size);
        return 0;
    }
    if (nl + 1 > kLongestRequest) {
        fuzz::expect(got == Received::too_long, "a line too long is taken", data, size);
        return 0;
    }
    fuzz::expect(got == Received::line && line == bytes.substr(0, nl),
                 "a whole first line is not taken as it is", data, size);
    const std::optional<Request> r = read_request(line);
    fuzz::expect(r.has_value() == expected_accepted(line), "the reader disagrees with the grammar",
                 data, size);
    if (r)
        fuzz::expect(request_line(*r) == std::string(line) + "\n",
                     "an accepted line is not the one its command is sent as", data, size);
    return 0;
}
