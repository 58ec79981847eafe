// Conversion of the form's texts into clicker settings.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/form.h"
#include "core/state.h"

namespace varnok {

// An optionally signed decimal integer with blanks around it and nothing else.
// Fails on anything else, and on a value that does not fit in 64 bits.
std::optional<std::int64_t> parse_whole(std::string_view text);

// The same rule with hexadecimal digits (0-9, a-f, A-F).
std::optional<std::int64_t> parse_hex(std::string_view text);

// The burst field: a whole number, or the whole part (toward zero) of a number with a
// decimal point; fails otherwise, an empty text included.
std::optional<std::int64_t> read_burst(std::string_view text);

// The colour text as an (r, g, b) triple, or nothing when a piece does not read.
std::optional<std::array<std::int64_t, 3>> parse_color(std::string_view text);

// Interval in milliseconds from the four texts; 100 when any text does not read,
// at least 10, saturating instead of overflowing.
std::int64_t read_interval(std::string_view h, std::string_view m, std::string_view s,
                           std::string_view ms);

struct ConversionResult {
    std::optional<ClickerSettings> settings; // empty when the conversion failed
    std::string error;                       // why it failed
};

// Fills a copy of `current` from the form. Fails (changing nothing) when the repeat
// count or the burst does not read.
ConversionResult convert_form(const Form& form, const ClickerSettings& current);

// Converts the form and, on success, replaces the settings in `store` as a whole.
// On failure writes one line to the error output and returns false.
bool read_gui_settings(const Form& form, SettingsStore& store);

} // namespace varnok
