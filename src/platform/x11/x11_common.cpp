#include "platform/x11/x11_common.h"

#include "platform/server_lost.h"
#include "platform/x11/x11_input.h"

#include <atomic>
#include <cstdio>

#include <unistd.h>

namespace varnok::platform {
namespace {

thread_local int trap_depth = 0;
thread_local bool trapped_error = false;

int on_x_error(Display* d, XErrorEvent* ev) {
    if (trap_depth > 0) {
        trapped_error = true;
        return 0;
    }
    char text[256] = {0};
    XGetErrorText(d, ev->error_code, text, sizeof text);
    std::fprintf(stderr, "varnok: X error ignored: %s (request %d.%d)\n", text,
                 static_cast<int>(ev->request_code), static_cast<int>(ev->minor_code));
    return 0;
}

// The X server is gone (killed, or the session ended): every connection is dead. Xlib's
// own handler calls exit() from whichever thread noticed, which runs static destructors
// under threads still at work; end the process at once instead.
int on_x_io_error(Display*) {
    x11_connection_lost();
}

struct ThreadConnection {
    Display* display = nullptr;
    bool tried = false;
    ~ThreadConnection() {
        if (display)
            XCloseDisplay(display);
    }
};

} // namespace

void x11_connection_lost() {
    end_for_lost_server("varnok: lost the connection to the X server; ending\n");
}

void install_error_handler() {
    XSetErrorHandler(on_x_error);
    XSetIOErrorHandler(on_x_io_error);
}

Display* thread_display() {
    static thread_local ThreadConnection c;
    if (!c.tried) {
        c.tried = true;
        c.display = XOpenDisplay(nullptr);
        if (!c.display)
            std::fprintf(stderr, "varnok: cannot open the X display for input\n");
    }
    return c.display;
}

XErrorTrap::XErrorTrap(Display* d) : display_(d) {
    XSync(display_, False); // earlier requests' errors are not ours
    if (trap_depth++ == 0)
        trapped_error = false;
}

XErrorTrap::~XErrorTrap() {
    XSync(display_, False);
    --trap_depth;
}

bool XErrorTrap::caught() {
    XSync(display_, False);
    return trapped_error;
}

} // namespace varnok::platform
