// What a fuzz target does when an oracle disagrees: say what, show the input, abort (the
// fuzzer then keeps the input as a crash file).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace varnok::fuzz {

inline void expect(bool holds, const char* what, const std::uint8_t* data, std::size_t size) {
    if (holds)
        return;
    std::fprintf(stderr, "oracle failed: %s\ninput (%zu bytes): ", what, size);
    for (std::size_t i = 0; i < size; ++i)
        std::fprintf(stderr, "\\x%02x", data[i]);
    std::fprintf(stderr, "\n");
    std::abort();
}

} // namespace varnok::fuzz
