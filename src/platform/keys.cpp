#include "platform/keys.h"

#include <xkbcommon/xkbcommon.h>

#include <array>
#include <utility>

namespace varnok::platform {
namespace {

struct Named {
    const char* name;
    KeyId key;
};

// X keysyms (see X11/keysymdef.h) of the named special keys.
constexpr Named kNamed[] = {
    {"esc", 0xff1b},         {"tab", 0xff09},      {"backspace", 0xff08}, {"enter", 0xff0d},
    {"up", 0xff52},          {"down", 0xff54},     {"left", 0xff51},      {"right", 0xff53},
    {"home", 0xff50},        {"end", 0xff57},      {"page_up", 0xff55},   {"page_down", 0xff56},
    {"insert", 0xff63},      {"delete", 0xffff},   {"pause", 0xff13},     {"print_screen", 0xff61},
    {"scroll_lock", 0xff14}, {"num_lock", 0xff7f}, {"caps_lock", 0xffe5}, {"menu", 0xff67},
    {"shift", 0xffe1},       {"shift_r", 0xffe2},  {"ctrl", 0xffe3},      {"ctrl_r", 0xffe4},
    {"alt", 0xffe9},         {"alt_r", 0xffea},    {"alt_gr", 0xfe03},    {"cmd", 0xffeb},
    {"cmd_r", 0xffec},
};

constexpr KeyId kF1 = 0xffbe;
constexpr int kFunctionKeys = 24;

} // namespace

std::optional<KeyId> key_by_name(const std::string& name) {
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'f' && name[1] != '0') {
        int n = 0;
        for (std::size_t i = 1; i < name.size(); ++i) {
            if (name[i] < '0' || name[i] > '9')
                return std::nullopt;
            n = n * 10 + (name[i] - '0');
        }
        if (n >= 1 && n <= kFunctionKeys)
            return kF1 + static_cast<KeyId>(n - 1);
        return std::nullopt;
    }
    for (const Named& k : kNamed)
        if (name == k.name)
            return k.key;
    return std::nullopt;
}

std::string key_name(KeyId key) {
    if (key >= kF1 && key < kF1 + kFunctionKeys)
        return "f" + std::to_string(key - kF1 + 1);
    for (const Named& k : kNamed)
        if (key == k.key)
            return k.name;
    return {};
}

std::optional<std::string> keysym_name(KeyId key) {
    char name[64];
    const int n = xkb_keysym_get_name(key, name, sizeof name);
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof name || key == 0)
        return std::nullopt;
    return std::string(name, static_cast<std::size_t>(n));
}

} // namespace varnok::platform
