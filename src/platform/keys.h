// Keys of the input facility. A key is identified by the X keysym of its unshifted
// level; named special keys (function keys, arrows, modifiers, ...) have lower-case names.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace varnok::platform {

using KeyId = std::uint32_t;

inline constexpr KeyId kKeyF6 = 0xffc3;
inline constexpr KeyId kKeyF7 = 0xffc4;
inline constexpr KeyId kKeyF8 = 0xffc5;

// The named special key with exactly this name (case matters: names are lower case).
std::optional<KeyId> key_by_name(const std::string& name);
// The name of a named special key; empty for any other key.
std::string key_name(KeyId key);
// The keysym's own name (xkb's: "F6", "q", "Return"); nothing for no keysym.
std::optional<std::string> keysym_name(KeyId key);

} // namespace varnok::platform
