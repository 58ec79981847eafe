// The macro file: anything the reader accepts is written as one ASCII line; reading that
// gives the same actions (members, order, kinds, values), and writing again the same
// bytes. Every accepted action has numeric "x", "y", "delay" and a text "button".
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/oracle.h"
#include "macro/macro.h"

using namespace varnok;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto macro = read_macro(text, error);
    if (!macro) {
        fuzz::expect(!error.empty(), "a refusal without a reason", data, size);
        return 0;
    }
    for (const MacroAction& action : *macro) {
        const Members a = members_of(action);
        for (const char* name : {"x", "y", "delay"}) {
            const JsonValue* v = member(a, name);
            fuzz::expect(v && v->is_number(), "an action without a numeric member", data, size);
        }
        const JsonValue* button = member(a, "button");
        fuzz::expect(button && button->kind == JsonValue::Kind::text, "an action without a button",
                     data, size);
        (void)macro_line(0, action);
    }
    std::string written = write_macro(*macro);
    for (char c : written) {
        auto byte = static_cast<unsigned char>(c);
        fuzz::expect(byte >= 0x20 && byte < 0x7f, "the file is not one line of ASCII", data, size);
    }
    auto again = read_macro(written, error);
    fuzz::expect(again.has_value(), "what was written does not read", data, size);
    fuzz::expect(*again == *macro, "written and read again differs", data, size);
    fuzz::expect(write_macro(*again) == written, "writing twice differs", data, size);
    return 0;
}
