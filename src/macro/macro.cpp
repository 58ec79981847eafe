#include "macro/macro.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>

#include <nlohmann/json.hpp>

#include "core/text.h"

namespace varnok {

JsonValue JsonValue::of_whole(std::int64_t v) {
    JsonValue j;
    j.kind = Kind::whole;
    j.whole = std::to_string(v);
    return j;
}

JsonValue JsonValue::of_real(double v) {
    JsonValue j;
    j.kind = Kind::real;
    j.real = v;
    return j;
}

JsonValue JsonValue::of_text(std::string t) {
    JsonValue j;
    j.kind = Kind::text;
    j.text = std::move(t);
    return j;
}

const JsonValue* member(const Members& a, std::string_view name) {
    for (const auto& [k, v] : a)
        if (k == name)
            return &v;
    return nullptr;
}

std::string real_text(double v) {
    char buf[64];
    const double mag = std::fabs(v);
    if (mag >= 1e16 || (mag != 0 && mag < 1e-4)) {
        auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
        return std::string(buf, r.ptr);
    }
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    std::string out(buf, r.ptr);
    if (out.find('.') == std::string::npos)
        out += ".0";
    return out;
}

std::string number_text(const JsonValue& n) {
    return n.kind == JsonValue::Kind::whole ? n.whole : real_text(n.real);
}

double number_value(const JsonValue& n) {
    if (n.kind == JsonValue::Kind::real)
        return n.real;
    double v = 0;
    std::from_chars(n.whole.data(), n.whole.data() + n.whole.size(), v);
    return v;
}

namespace {

// A text or number of an imported action as the list shows it: a long one is cut (at a
// character's start) and ends in "...", so that one line never takes the list's time.
std::string shown(std::string s) {
    constexpr std::size_t kMostShown = 48;
    if (s.size() <= kMostShown)
        return s;
    std::size_t cut = kMostShown;
    while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80)
        --cut;
    s.resize(cut);
    return s + "...";
}

} // namespace

std::string macro_line(std::size_t index, const MacroAction& action) {
    const Members a = members_of(action);
    auto num = [&](const char* name) {
        const JsonValue* v = member(a, name);
        return v && v->is_number() ? shown(number_text(*v)) : std::string("?");
    };
    const JsonValue* button = member(a, "button");
    std::string b = button && button->kind == JsonValue::Kind::text ? shown(button->text) : "?";
    return std::to_string(index + 1) + ": " + b + " at (" + num("x") + "," + num("y") + ") +" +
           num("delay") + "ms";
}

namespace {

// ---- writing -------------------------------------------------------------------------

void put_hex4(std::string& out, unsigned v) {
    static const char* digits = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += digits[(v >> shift) & 0xF];
}

void put_string(std::string& out, std::string_view s) {
    out += '"';
    for (std::size_t i = 0; i < s.size();) {
        char c = s[i];
        switch (c) {
        case '"':
            out += "\\\"";
            ++i;
            continue;
        case '\\':
            out += "\\\\";
            ++i;
            continue;
        case '\b':
            out += "\\b";
            ++i;
            continue;
        case '\f':
            out += "\\f";
            ++i;
            continue;
        case '\n':
            out += "\\n";
            ++i;
            continue;
        case '\r':
            out += "\\r";
            ++i;
            continue;
        case '\t':
            out += "\\t";
            ++i;
            continue;
        default:
            break;
        }
        if (c >= 0x20 && c <= 0x7e) {
            out += c;
            ++i;
            continue;
        }
        unsigned cp = next_code_point(s, i);
        if (cp > 0xFFFF) {
            cp -= 0x10000;
            put_hex4(out, 0xD800 + (cp >> 10));
            put_hex4(out, 0xDC00 + (cp & 0x3FF));
        } else {
            put_hex4(out, cp);
        }
    }
    out += '"';
}

void put_value(std::string& out, const JsonValue& v);

void put_members(std::string& out, const std::vector<std::pair<std::string, JsonValue>>& ms) {
    out += '{';
    bool first = true;
    for (const auto& [k, v] : ms) {
        if (!first)
            out += ", ";
        first = false;
        put_string(out, k);
        out += ": ";
        put_value(out, v);
    }
    out += '}';
}

void put_value(std::string& out, const JsonValue& v) {
    switch (v.kind) {
    case JsonValue::Kind::null:
        out += "null";
        break;
    case JsonValue::Kind::boolean:
        out += v.flag ? "true" : "false";
        break;
    case JsonValue::Kind::whole:
    case JsonValue::Kind::real:
        out += number_text(v);
        break;
    case JsonValue::Kind::text:
        put_string(out, v.text);
        break;
    case JsonValue::Kind::array: {
        out += '[';
        bool first = true;
        for (const JsonValue& item : v.items) {
            if (!first)
                out += ", ";
            first = false;
            put_value(out, item);
        }
        out += ']';
        break;
    }
    case JsonValue::Kind::object:
        put_members(out, v.members);
        break;
    }
}

// ---- reading -------------------------------------------------------------------------

// Deeper values than this are refused: no macro needs them, and a tree is taken apart
// recursively when it is destroyed.
constexpr std::size_t kMaxDepth = 256;

// An action is a handful of members; a recorded one takes about a hundred bytes. One that
// would hold more than this (its texts, numbers' digits, keys and values counted) is
// refused: a few bytes of JSON per value would otherwise take hundreds in memory.
constexpr std::size_t kMostActionSize = std::size_t{64} << 10;

bool is_number(const Members& a, const char* name) {
    const JsonValue* v = member(a, name);
    return v && v->is_number();
}

// Why an element of the top array is not a macro action; empty when it is one.
std::string not_an_action(const JsonValue& item, std::size_t index) {
    const std::string where = "element " + std::to_string(index + 1);
    if (item.kind != JsonValue::Kind::object)
        return where + " is not an object";
    if (!is_number(item.members, "x") || !is_number(item.members, "y") ||
        !is_number(item.members, "delay"))
        return where + " lacks a numeric \"x\", \"y\" or \"delay\"";
    if (const JsonValue* button = member(item.members, "button");
        !button || button->kind != JsonValue::Kind::text)
        return where + " lacks a text \"button\"";
    return {};
}

// Builds JsonValues from the parser's events; whole numbers keep their digits. The
// elements of a top array go straight into the macro as they end (checked as actions
// then), so that a large file is never held as a second tree.
struct Builder : nlohmann::json_sax<nlohmann::json> {
    std::vector<JsonValue> stack;    // open arrays and objects
    std::vector<std::string> keys;   // the pending key of each open object
    std::optional<JsonValue> result; // the finished top value
    MacroList macro;                 // the top array's elements, as actions
    std::string error;
    std::string not_macro;        // the first element that is not an action
    std::size_t element_size = 0; // of the top array's element being read

    bool grow(std::size_t by) {
        element_size += by;
        if (element_size <= kMostActionSize)
            return true;
        error = "element " + std::to_string(macro.size() + 1) + " holds more than " +
                std::to_string(kMostActionSize) + " bytes, more than any macro action";
        return false;
    }

    bool add(JsonValue v) {
        if (stack.empty()) {
            result = std::move(v);
            return true;
        }
        JsonValue& top = stack.back();
        if (stack.size() == 1 && top.kind == JsonValue::Kind::array) {
            element_size = 0;
            if (not_macro.empty())
                not_macro = not_an_action(v, macro.size());
            if (not_macro.empty())
                macro.push_back(action_of(v.members));
            return true;
        }
        if (!grow(1 + v.text.size() + v.whole.size()))
            return false;
        if (top.kind == JsonValue::Kind::array)
            top.items.push_back(std::move(v));
        else
            top.members.emplace_back(std::move(keys.back()), std::move(v));
        return true;
    }
    bool open(JsonValue::Kind kind) {
        if (stack.size() >= kMaxDepth) {
            error = "nested more than " + std::to_string(kMaxDepth) + " levels deep";
            return false;
        }
        JsonValue v;
        v.kind = kind;
        stack.push_back(std::move(v));
        if (kind == JsonValue::Kind::object)
            keys.emplace_back();
        return true;
    }
    bool close() {
        JsonValue v = std::move(stack.back());
        stack.pop_back();
        if (v.kind == JsonValue::Kind::object)
            keys.pop_back();
        return add(std::move(v));
    }

    bool null() override { return add({}); }
    bool boolean(bool val) override {
        JsonValue v;
        v.kind = JsonValue::Kind::boolean;
        v.flag = val;
        return add(std::move(v));
    }
    bool number_integer(number_integer_t val) override { return add(JsonValue::of_whole(val)); }
    bool number_unsigned(number_unsigned_t val) override {
        JsonValue v;
        v.kind = JsonValue::Kind::whole;
        v.whole = std::to_string(val);
        return add(std::move(v));
    }
    bool number_float(number_float_t val, const string_t& literal) override {
        // A whole number too large for 64 bits arrives here with its text: it stays whole.
        if (literal.find_first_of(".eE") == std::string::npos) {
            JsonValue v;
            v.kind = JsonValue::Kind::whole;
            v.whole = literal == "-0" ? "0" : literal;
            return add(std::move(v));
        }
        return add(JsonValue::of_real(val));
    }
    bool string(string_t& val) override { return add(JsonValue::of_text(std::move(val))); }
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override { return open(JsonValue::Kind::object); }
    bool key(string_t& val) override {
        if (!grow(val.size()))
            return false;
        keys.back() = std::move(val);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(JsonValue::Kind::array); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&,
                     const nlohmann::detail::exception& ex) override {
        error = ex.what();
        return false;
    }
};

} // namespace

MacroAction action_of(const Members& members) {
    MacroAction a;
    put_members(a.json, members);
    a.json.shrink_to_fit();
    return a;
}

Members members_of(const MacroAction& action) {
    Builder b;
    if (!nlohmann::json::sax_parse(action.json.begin(), action.json.end(), &b) || !b.result ||
        b.result->kind != JsonValue::Kind::object)
        return {}; // not reached: the text was written from members
    return std::move(b.result->members);
}

std::string write_macro(const MacroList& macro) {
    std::size_t length = 2;
    for (const MacroAction& a : macro)
        length += a.json.size() + 2;
    std::string out;
    out.reserve(length);
    out += '[';
    bool first = true;
    for (const MacroAction& a : macro) {
        if (!first)
            out += ", ";
        first = false;
        out += a.json;
    }
    out += ']';
    return out;
}

namespace {

// A pointer into the text that tells how far it has come every 64 KiB.
struct CountingIterator {
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    const char* at = nullptr;
    const char* begin = nullptr;
    const std::function<void(std::size_t)>* progress = nullptr;

    const char& operator*() const { return *at; }
    CountingIterator& operator++() {
        ++at;
        if (((at - begin) & 0xFFFF) == 0)
            (*progress)(static_cast<std::size_t>(at - begin));
        return *this;
    }
    bool operator==(const CountingIterator& o) const { return at == o.at; }
};

} // namespace

std::optional<MacroList> read_macro(std::string_view text, std::string& error,
                                    const std::function<void(std::size_t)>& progress) {
    Builder b;
    bool ok = false;
    if (progress) {
        const CountingIterator first{text.data(), text.data(), &progress};
        const CountingIterator last{text.data() + text.size(), text.data(), &progress};
        ok = nlohmann::json::sax_parse(first, last, &b);
        progress(text.size());
    } else {
        ok = nlohmann::json::sax_parse(text.begin(), text.end(), &b);
    }
    if (!ok || !b.result) {
        error = b.error.empty() ? "not JSON" : b.error;
        return std::nullopt;
    }
    if (b.result->kind != JsonValue::Kind::array) {
        error = "not a JSON array";
        return std::nullopt;
    }
    if (!b.not_macro.empty()) {
        error = b.not_macro;
        return std::nullopt;
    }
    MacroList macro = std::move(b.macro);
    macro.shrink_to_fit();
    return macro;
}

} // namespace varnok
