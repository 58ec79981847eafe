#include "app/backends.h"

#include <cstdio>
#include <cstdlib>

#include "core/paths.h"
#include "core/report.h"
#include "core/session.h"
#include "engine/matcher_module.h"
#include "input/gnome_shortcuts.h"
#include "input/hotkey_sources.h"
#include "input/sway_hotkeys.h"
#include "platform/portal/portal.h"
#include "platform/portal/portal_screen.h"
#include "platform/wayland/wl_capture.h"
#include "platform/wayland/wl_common.h"
#include "platform/wayland/wl_input.h"
#include "platform/x11/x11_capture.h"
#include "platform/x11/x11_input.h"
#include "platform/x11/x11_listener.h"
#include "platform/x11/x11_mouse_listener.h"
#include "storage/restore_token.h"

namespace varnok {
namespace {

// Where no global hotkeys can be had: why, and where the user binds keys instead.
std::string bind_them_yourself(const std::string& why, const std::string& where) {
    return why +
           "; bind keys to \"varnok --toggle\", \"varnok --stop\" and \"varnok --stealth\" in " +
           where;
}

Backend x11_backend() {
    return {
        .name = "x11",
        .serves = [](std::string&) { return true; }, // the X connection is tried at start
        .start =
            [](std::string& error) {
                if (!platform::x11_init(error)) {
                    error += " (is a graphical session running?)";
                    return false;
                }
                if (wayland_session(std::getenv("WAYLAND_DISPLAY"),
                                    std::getenv("XDG_SESSION_TYPE")))
                    report_error("this is a Wayland session: clicks, hotkeys, macro recording "
                                 "and screen reading reach only X11 (Xwayland) applications, "
                                 "not Wayland ones");
                if (!std::getenv("QT_QPA_PLATFORM"))
                    setenv("QT_QPA_PLATFORM", "xcb", 1);
                return true;
            },
        .make =
            [] {
                return Platform{
                    .mouse = platform::x11_mouse(),
                    .keyboard = platform::x11_keyboard(),
                    .hotkeys =
                        [](std::function<void(platform::KeyId)> on_key) {
                            return listener_hotkey_source(platform::x11_start_keyboard_listener,
                                                          std::move(on_key));
                        },
                    .start_mouse_listener = platform::x11_start_mouse_listener,
                    .screen = platform::x11_screen_capture(),
                    .gate_seams = module_gate_seams({}, matcher_module_paths()),
                };
            },
        .qt_lost_warning = "The X11 connection broke",
        .lost = platform::x11_connection_lost,
        .connect = {},
    };
}

// No Wayland protocol lets a client see the desktop's key presses or other clients'
// presses: hotkeys are the compositor's bindings running the command line (added by us on
// sway), and there is no mouse listener (recording is refused; the pickers show a still
// screen).
Backend wayland_backend() {
    return {
        .name = "wayland",
        .serves =
            [](std::string& why) {
                why = wayland_display_missing(std::getenv("WAYLAND_DISPLAY"));
                return why.empty() && platform::wayland_init(why);
            },
        .start = [](std::string&) { return true; }, // connected when it was asked
        .make =
            [] {
                const char* sway = std::getenv("SWAYSOCK");
                std::string socket = sway ? sway : "";
                return Platform{
                    .mouse = platform::wayland_mouse(),
                    .keyboard = platform::wayland_keyboard(),
                    .hotkeys =
                        [socket](std::function<void(platform::KeyId)>) {
                            if (!socket.empty())
                                return sway_hotkey_source(socket);
                            return unbound_hotkey_source(bind_them_yourself(
                                "no Wayland protocol lets a program see key presses",
                                "the compositor's settings"));
                        },
                    .start_mouse_listener = {},
                    .screen = platform::wayland_screen_capture(),
                    .gate_seams = module_gate_seams({}, matcher_module_paths()),
                };
            },
        .qt_lost_warning = "The Wayland connection broke",
        .lost = platform::wayland_connection_lost,
        .connect = {},
    };
}

// The desktop's token for restoring the remote control session, in the user's
// configuration folder; a file that is not safely ours is ignored with one line.
platform::RestoreTokens kept_restore_tokens() {
    const std::string path =
        restore_token_path(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
    return {
        .load =
            [path] {
                std::string warning;
                std::string token = load_restore_token(path, warning);
                if (!warning.empty())
                    std::fprintf(stderr, "varnok: %s\n", warning.c_str());
                return token;
            },
        .save =
            [path](const std::string& token) {
                std::string error;
                if (!save_restore_token(path, token, error))
                    std::fprintf(stderr, "varnok: cannot keep the desktop's session token: %s\n",
                                 error.c_str());
            },
    };
}

// GNOME and KDE Plasma Wayland sessions: clicks through the desktop's remote desktop
// portal, which asks the user's consent once the window is up. The window is a native
// Wayland window; Qt's broken Wayland connection is the Wayland backend's entry.
Backend portal_backend() {
    return {
        .name = "portal",
        .serves =
            [](std::string& why) {
                why = wayland_display_missing(std::getenv("WAYLAND_DISPLAY"));
                return why.empty() && platform::portal_available(why);
            },
        .start =
            [](std::string&) {
                if (!std::getenv("QT_QPA_PLATFORM"))
                    setenv("QT_QPA_PLATFORM", "wayland", 1);
                return true;
            },
        .make =
            [] {
                return Platform{
                    .mouse = platform::portal_mouse(),
                    .keyboard = platform::portal_keyboard(),
                    .hotkeys =
                        [](std::function<void(platform::KeyId)> on_key) {
                            const std::string not_here =
                                bind_them_yourself("this desktop lets no program see key presses",
                                                   "the desktop's keyboard settings");
                            // GNOME before 48 offers programs no global shortcuts; its
                            // custom shortcuts run the command line (on every GNOME: they
                            // work there too, and the user sees them in Settings).
                            if (gnome_desktop(std::getenv("XDG_CURRENT_DESKTOP")))
                                return gnome_shortcut_source(executable_path(), system_gsettings());
                            if (platform::portal_offers_global_shortcuts())
                                return platform::portal_hotkey_source(std::move(on_key), not_here);
                            return unbound_hotkey_source(not_here);
                        },
                    .start_mouse_listener = {},
                    .screen = platform::portal_screen_capture(),
                    .gate_seams = module_gate_seams({}, matcher_module_paths()),
                };
            },
        .qt_lost_warning = nullptr,
        .lost = nullptr,
        .connect =
            [](std::function<void(const std::string&)> ready) {
                platform::portal_open_session(ready, ready, kept_restore_tokens());
            },
    };
}

} // namespace

const std::vector<Backend>& backends() {
    static const std::vector<Backend> all = {wayland_backend(), portal_backend(), x11_backend()};
    return all;
}

} // namespace varnok
