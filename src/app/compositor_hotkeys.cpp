#include "app/compositor_hotkeys.h"

#include <climits>

#include <unistd.h>

#include "core/report.h"
#include "core/sway_ipc.h"

namespace varnok {
namespace {

constexpr int kSwayWaitMs = 2000;

std::string own_path() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
}

} // namespace

void bind_compositor_hotkeys(App& a) {
    if (a.compositor_socket.empty())
        return;
    const HotkeyKeys keys{.start = a.hotkeys.HOTKEY_START.load(),
                          .stop = a.hotkeys.HOTKEY_STOP.load(),
                          .stealth = Hotkeys::HOTKEY_TOGGLE_STEALTH};
    std::string error;
    const std::optional<std::string> bind = sway_bind_commands(own_path(), keys, error);
    if (!bind) {
        report_error("hotkeys are not bound in sway: " + error);
        return;
    }
    unbind_compositor_hotkeys(a);
    // The user's own bindings of these keys, put back when ours go.
    if (const auto config = sway_config(a.compositor_socket, kSwayWaitMs, error))
        a.restore_bindings = sway_restore_commands(*config, keys);
    if (!sway_run(a.compositor_socket, *bind, kSwayWaitMs, error)) {
        report_error("hotkeys are not bound in sway: " + error);
        return;
    }
    a.bound_hotkeys = keys;
}

void unbind_compositor_hotkeys(App& a) {
    if (!a.bound_hotkeys)
        return;
    std::string error;
    if (!sway_run(a.compositor_socket, sway_unbind_commands(*a.bound_hotkeys), kSwayWaitMs, error))
        report_error("hotkeys are left bound in sway: " + error);
    else if (!a.restore_bindings.empty() &&
             !sway_run(a.compositor_socket, a.restore_bindings, kSwayWaitMs, error))
        report_error("your own sway bindings of the hotkeys are not restored: " + error);
    a.bound_hotkeys.reset();
    a.restore_bindings.clear();
}

} // namespace varnok
