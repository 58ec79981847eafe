// The number text form: every finite double is written so that it reads back bit for bit,
// through strtod and through the macro reader, which keeps it a real number.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/oracle.h"
#include "macro/macro.h"

using namespace varnok;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size != sizeof(double))
        return 0;
    double v;
    std::memcpy(&v, data, sizeof v);
    if (!std::isfinite(v))
        return 0;
    std::string text = real_text(v);
    fuzz::expect(text.find_first_of(".e") != std::string::npos,
                 "a real without a point or exponent", data, size);
    char* end = nullptr;
    double back = std::strtod(text.c_str(), &end);
    fuzz::expect(end == text.c_str() + text.size(), "strtod stops early", data, size);
    fuzz::expect(std::memcmp(&back, &v, sizeof v) == 0, "strtod reads another double", data, size);
    double magnitude = std::fabs(v);
    bool exponent = text.find('e') != std::string::npos;
    fuzz::expect(exponent == (magnitude >= 1e16 || (magnitude != 0 && magnitude < 1e-4)),
                 "exponent form outside its bounds", data, size);

    std::string file = "[{\"x\": " + text + ", \"y\": 0, \"button\": \"left\", \"delay\": 0}]";
    std::string error;
    auto macro = read_macro(file, error);
    fuzz::expect(macro.has_value() && macro->size() == 1, "the macro reader refuses it", data,
                 size);
    const Members members = members_of((*macro)[0]);
    const JsonValue* x = member(members, "x");
    fuzz::expect(x && x->kind == JsonValue::Kind::real, "not read as a real", data, size);
    fuzz::expect(std::memcmp(&x->real, &v, sizeof v) == 0, "the macro reader reads another double",
                 data, size);
    fuzz::expect(number_text(*x) == text, "the text form is not stable", data, size);
    return 0;
}
