// What is the Wayland backend's own, on a real compositor (headless sway): a protocol
// error on a thread's connection is said in one line, and that thread's next call works
// on a new connection; an output added is taken in by the next capture. (What every
// backend promises is in backend_contract.) Runs beside a compositor:
//   swaysession.sh -- wayland_reconnect
#include <wayland-client.h>

#include <virtual-keyboard.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include "platform/wayland/wl_capture.h"
#include "platform/wayland/wl_common.h"
#include "platform/wayland/wl_input.h"

using namespace varnok::platform;

namespace {

int fail(const std::string& why) {
    std::fprintf(stderr, "FAIL: %s\n", why.c_str());
    return 1;
}

} // namespace

int main() {
    std::string error;
    if (!wayland_init(error))
        return fail("no Wayland backend: " + error);
    ScreenCapture screen = wayland_screen_capture();
    ScreenImage whole;
    if (!screen.capture(whole) || whole.width < 200 || whole.height < 200)
        return fail("no whole capture");

    // A key on a virtual keyboard that has no keymap yet is a protocol error. What is said
    // about it is caught from the error output.
    std::fflush(stderr);
    FILE* said = std::tmpfile();
    const int saved = dup(STDERR_FILENO);
    dup2(fileno(said), STDERR_FILENO);
    WaylandConnection* c = thread_wayland();
    zwp_virtual_keyboard_v1* k =
        zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(c->keyboard_manager, c->seat);
    zwp_virtual_keyboard_v1_key(k, wayland_time_ms(), 30, 1);
    if (wayland_roundtrip(*c))
        return fail("the protocol error went unnoticed");
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    std::rewind(said);
    std::string text;
    for (int ch; (ch = std::fgetc(said)) != EOF;)
        text += static_cast<char>(ch);
    if (std::count(text.begin(), text.end(), '\n') != 1 ||
        text.find("varnok: Wayland protocol error 0 on zwp_virtual_keyboard_v1") != 0 ||
        text.find("keymap") == std::string::npos)
        return fail("not one line for the protocol error: " + text);
    if (!c->broken)
        return fail("the connection was not marked broken");
    zwp_virtual_keyboard_v1_destroy(k);
    WaylandConnection* again = thread_wayland();
    if (!again || again->broken)
        return fail("no new connection after the protocol error");
    if (!screen.capture(whole))
        return fail("no capture on the new connection");
    wayland_mouse().set_position({100, 100});
    wayland_mouse().click(Button::left);

    // An output added: the next capture takes it in. (Taking one away cannot be shown
    // here: this sway cannot unplug a headless output, and a disabled one keeps its
    // global and its place.)
    const int width = whole.width;
    if (std::system("swaymsg -q create_output") != 0)
        return fail("swaymsg create_output");
    bool grew = false;
    for (int i = 0; i < 50 && !grew; ++i) {
        grew = screen.capture(whole) && whole.width > width;
        if (!grew)
            usleep(100 * 1000);
    }
    if (!grew)
        return fail("the capture did not take in the added output");
    std::puts("ok: a protocol error said, the next call works; an output added is captured");
    return 0;
}
