#include "input/sway_hotkeys.h"

#include <climits>
#include <memory>
#include <optional>

#include <unistd.h>

#include "core/paths.h"
#include "core/sway_ipc.h"
#include "input/sway_bindings.h"

namespace varnok {

using platform::HotkeyKeys;
using platform::HotkeySource;
namespace {

constexpr int kSwayWaitMs = 2000;

// What is bound now (UI thread only).
struct SwayBound {
    std::string socket;
    std::optional<HotkeyKeys> keys;
    std::string restore; // the user's own bindings of those keys, as commands
};

void unbind(SwayBound& s, std::string& error) {
    if (!s.keys)
        return;
    std::string why;
    if (!sway_run(s.socket, sway_unbind_commands(*s.keys), kSwayWaitMs, why))
        error = "hotkeys are left bound in sway: " + why;
    else if (!s.restore.empty() && !sway_run(s.socket, s.restore, kSwayWaitMs, why))
        error = "your own sway bindings of the hotkeys are not restored: " + why;
    s.keys.reset();
    s.restore.clear();
}

bool bind(SwayBound& s, const HotkeyKeys& keys, std::string& error) {
    std::string why;
    const std::optional<std::string> commands = sway_bind_commands(executable_path(), keys, why);
    if (!commands) {
        error = "hotkeys are not bound in sway: " + why;
        return false;
    }
    unbind(s, error); // a binding left behind is said; the new keys are bound all the same
    if (const auto config = sway_config(s.socket, kSwayWaitMs, why))
        s.restore = sway_restore_commands(*config, keys);
    if (!sway_run(s.socket, *commands, kSwayWaitMs, why)) {
        error += (error.empty() ? "" : "\n") + ("hotkeys are not bound in sway: " + why);
        s.restore.clear();
        return false;
    }
    s.keys = keys;
    return true;
}

} // namespace

HotkeySource sway_hotkey_source(std::string socket_path) {
    auto state = std::make_shared<SwayBound>();
    state->socket = std::move(socket_path);
    HotkeySource source;
    source.bind = [state](const HotkeyKeys& keys, std::string& error) {
        return bind(*state, keys, error);
    };
    source.unbind = [state](std::string& error) { unbind(*state, error); };
    return source;
}

} // namespace varnok
