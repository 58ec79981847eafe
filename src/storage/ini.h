// The INI text dialect of the settings file and the profiles.
//
// As written: "[Section]", then "key = value" lines in order, then one empty line; LF line
// ends, UTF-8 without a byte-order mark.
// As read: LF, CRLF or CR line ends; blank lines and lines whose first non-blank character
// is "#" or ";" are skipped; "[name]" starts a section (names compared exactly); any other
// line is "key=value" or "key:value", split at the first "=" or ":", both sides trimmed,
// keys compared without case. A "#" or ";" later in a line belongs to the value.
// Choices of ours: "%" is an ordinary character; an indented line is read like any other
// line (values never continue on the next line); "DEFAULT" is an ordinary section name.
// A file that breaks any rule (a key before the first section, a line that is neither,
// an empty key, a repeated section, a repeated key in a section, text that is not UTF-8)
// yields nothing at all.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace varnok {

struct IniSection {
    std::string name;
    std::vector<std::pair<std::string, std::string>> keys; // in order
};
using IniDoc = std::vector<IniSection>;

std::string write_ini(const IniDoc& doc);
// On failure returns nothing and says why in `error`.
std::optional<IniDoc> parse_ini(std::string_view text, std::string& error);

const IniSection* find_section(const IniDoc& doc, std::string_view name);
// The value of `key` (compared without case), or `fallback` when it is missing.
std::string value_or(const IniSection& s, std::string_view key, std::string_view fallback);

} // namespace varnok
