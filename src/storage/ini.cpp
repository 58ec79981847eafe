#include "storage/ini.h"

#include <unordered_set>

#include "core/text.h"

namespace varnok {

std::string write_ini(const IniDoc& doc) {
    std::string out;
    for (const IniSection& s : doc) {
        out += "[" + s.name + "]\n";
        for (const auto& [k, v] : s.keys)
            out += k + " = " + v + "\n";
        out += "\n";
    }
    return out;
}

std::optional<IniDoc> parse_ini(std::string_view text, std::string& error) {
    if (!valid_utf8(text)) {
        error = "not UTF-8 text";
        return std::nullopt;
    }
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    IniDoc doc;
    std::unordered_set<std::string> seen_sections; // linear time for many sections
    std::unordered_set<std::string> seen_keys;     // lower-case keys of the current section
    std::size_t line_no = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t end = text.find_first_of("\r\n", i);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(i, end - i);
        i = end;
        if (i < text.size() && text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            i += 2;
        else if (i < text.size())
            i += 1;
        ++line_no;

        std::string_view t = trim(line);
        if (t.empty() || t.front() == '#' || t.front() == ';')
            continue;
        if (t.size() >= 3 && t.front() == '[' && t.back() == ']') {
            std::string name(t.substr(1, t.size() - 2));
            if (!seen_sections.insert(name).second) {
                error = "line " + std::to_string(line_no) + ": section [" + name + "] repeated";
                return std::nullopt;
            }
            doc.push_back({name, {}});
            seen_keys.clear();
            continue;
        }
        std::size_t split = line.find_first_of("=:");
        if (split == std::string_view::npos) {
            error = "line " + std::to_string(line_no) + ": neither a section nor a key";
            return std::nullopt;
        }
        std::string_view key = trim(line.substr(0, split));
        if (key.empty()) {
            error = "line " + std::to_string(line_no) + ": empty key";
            return std::nullopt;
        }
        if (doc.empty()) {
            error = "line " + std::to_string(line_no) + ": key before the first section";
            return std::nullopt;
        }
        IniSection& s = doc.back();
        if (!seen_keys.insert(ascii_lower(key)).second) {
            error = "line " + std::to_string(line_no) + ": key \"" + std::string(key) +
                    "\" repeated in [" + s.name + "]";
            return std::nullopt;
        }
        s.keys.emplace_back(std::string(key), std::string(trim(line.substr(split + 1))));
    }
    return doc;
}

const IniSection* find_section(const IniDoc& doc, std::string_view name) {
    for (const IniSection& s : doc)
        if (s.name == name)
            return &s;
    return nullptr;
}

std::string value_or(const IniSection& s, std::string_view key, std::string_view fallback) {
    std::string lkey = ascii_lower(key);
    for (const auto& [k, v] : s.keys)
        if (ascii_lower(k) == lkey)
            return v;
    return std::string(fallback);
}

} // namespace varnok
