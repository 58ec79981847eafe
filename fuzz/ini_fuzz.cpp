// The INI reader: anything it accepts, written and read again, is the same document, and
// writing that gives the same bytes.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/oracle.h"
#include "storage/ini.h"

using namespace varnok;

namespace {

bool same(const IniDoc& a, const IniDoc& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].name != b[i].name || a[i].keys != b[i].keys)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto doc = parse_ini(text, error);
    if (!doc) {
        fuzz::expect(!error.empty(), "a refusal without a reason", data, size);
        return 0;
    }
    std::string written = write_ini(*doc);
    auto again = parse_ini(written, error);
    fuzz::expect(again.has_value(), "what was written does not read", data, size);
    fuzz::expect(same(*doc, *again), "written and read again differs", data, size);
    fuzz::expect(write_ini(*again) == written, "writing twice differs", data, size);
    for (const IniSection& s : *doc)
        for (const auto& [key, value] : s.keys) {
            const IniSection* found = find_section(*again, s.name);
            fuzz::expect(found != nullptr, "a section is lost", data, size);
            // Keys are unique without case within a section, so a lookup finds this one.
            fuzz::expect(value_or(*found, key, "\x01") == value, "a value is lost", data, size);
        }
    return 0;
}
