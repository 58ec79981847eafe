#include "input/compositor_bindings.h"

#include <xkbcommon/xkbcommon.h>

#include <algorithm>

namespace varnok {
namespace {

std::optional<std::string> keysym_name(platform::KeyId key) {
    char name[64];
    const int n = xkb_keysym_get_name(key, name, sizeof name);
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof name || key == 0)
        return std::nullopt;
    return std::string(name, static_cast<std::size_t>(n));
}

bool plain_path(const std::string& p) {
    return !p.empty() && p[0] == '/' && std::all_of(p.begin(), p.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '/' || c == '.' || c == '_' || c == '-' || c == '+';
    });
}

constexpr const char* kFlags = "bindsym --no-repeat ";

} // namespace

std::optional<std::string> sway_bind_commands(const std::string& program, const HotkeyKeys& keys,
                                              std::string& error) {
    if (!plain_path(program)) {
        error = "the program's path \"" + program +
                "\" holds characters a key binding cannot carry safely";
        return std::nullopt;
    }
    const std::pair<platform::KeyId, const char*> bindings[] = {
        {keys.start, "--toggle"}, {keys.stop, "--stop"}, {keys.stealth, "--stealth"}};
    std::string commands;
    for (const auto& [key, option] : bindings) {
        const auto name = keysym_name(key);
        if (!name) {
            error = "the key " + std::to_string(key) + " has no name to bind";
            return std::nullopt;
        }
        if (!commands.empty())
            commands += "; ";
        commands += kFlags + *name + " exec " + program + " " + option;
    }
    return commands;
}

std::string sway_unbind_commands(const HotkeyKeys& keys) {
    std::string commands;
    for (const platform::KeyId key : {keys.start, keys.stop, keys.stealth}) {
        const auto name = keysym_name(key);
        if (!name)
            continue;
        if (!commands.empty())
            commands += "; ";
        commands += "un" + std::string(kFlags) + *name;
    }
    return commands;
}

} // namespace varnok
