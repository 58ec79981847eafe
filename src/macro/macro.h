// Macros: recorded mouse presses, held as the members of JSON objects so that an
// imported action keeps every member, its order and each number's kind.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace varnok {

// A JSON value. Whole numbers are kept as their decimal text, so any size stays whole.
struct JsonValue {
    enum class Kind { null, boolean, whole, real, text, array, object };
    Kind kind = Kind::null;
    bool flag = false;
    std::string whole; // Kind::whole: "-"? digits, no leading zeros
    double real = 0;   // Kind::real
    std::string text;  // Kind::text: UTF-8
    std::vector<JsonValue> items;
    std::vector<std::pair<std::string, JsonValue>> members;

    static JsonValue of_whole(std::int64_t v);
    static JsonValue of_real(double v);
    static JsonValue of_text(std::string t);

    bool is_number() const { return kind == Kind::whole || kind == Kind::real; }
    bool operator==(const JsonValue&) const = default;
};

// An object's members in their order.
using Members = std::vector<std::pair<std::string, JsonValue>>;

// One macro action: its members in their order ("type", "x", "y", "button", "delay",
// "time" for a recorded press), kept as the object's text in the macro file's form
// (about a hundred bytes, where the members took a kilobyte).
struct MacroAction {
    std::string json;
    bool operator==(const MacroAction&) const = default;
};
using MacroList = std::vector<MacroAction>;

MacroAction action_of(const Members& members);
Members members_of(const MacroAction& action);

// The member `name`, or nothing.
const JsonValue* member(const Members& members, std::string_view name);

// `macro_actions`: the current list behind one mutex that guards the reference and the
// contents of every list. "Record", "Clear" and an import put a new list in place; a
// playback keeps the list it began with.
struct MacroStore {
    mutable std::mutex mutex;
    std::shared_ptr<MacroList> current = std::make_shared<MacroList>();

    std::shared_ptr<MacroList> get() const {
        std::lock_guard lock(mutex);
        return current;
    }
    void replace(std::shared_ptr<MacroList> list) {
        std::lock_guard lock(mutex);
        current = std::move(list);
    }
    MacroList copy() const {
        std::lock_guard lock(mutex);
        return *current;
    }
};

// Number text form: whole numbers as their digits; reals in the shortest text that reads
// back exactly, ".0" on whole values, exponent form at 1e16 or more or (not zero) below
// 1e-4 ("1e+16", "1.5e-05").
std::string number_text(const JsonValue& number);
std::string real_text(double v);

// A number's value as a double (a whole number beyond 2^53 rounds).
double number_value(const JsonValue& number);

// "1: left at (640,360) +0ms": the list box's line for the action at `index` (from 0); a
// text or number longer than 48 bytes is cut and ends in "...".
std::string macro_line(std::size_t index, const MacroAction& a);

// The macro file: one ASCII line holding a JSON array of objects.
std::string write_macro(const MacroList& macro);
// The largest macro file read (some 2.5 million recorded presses).
inline constexpr std::size_t kMostMacroFileBytes = std::size_t{256} << 20;
// Any JSON text in UTF-8 holding one value; nothing (with the reason) when it cannot be
// read or is not a macro: an array of objects whose "x", "y" and "delay" are numbers and
// whose "button" is a text, each element holding at most 64 KiB of texts, digits and
// keys. `progress`, when given, is told how many bytes have been read
// now and then (from the reading's thread), and the total at the end.
std::optional<MacroList> read_macro(std::string_view text, std::string& error,
                                    const std::function<void(std::size_t)>& progress = {});

} // namespace varnok
