// The screen capture on a real X server: an area captured alone holds the same pixels as
// that part of a whole capture, on the shared-memory path and with a second size in
// between; an area not wholly on the screen is refused. Runs on a private X server:
//   capture_area
#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/x11/x11_capture.h"
#include "same_as_part.h"

using namespace varnok::platform;
using varnok::test::same_as_part;

namespace {

int fail(const std::string& why) {
    std::fprintf(stderr, "FAIL: %s\n", why.c_str());
    return 1;
}

int check(Display* d) {
    // A window of stripes, one colour a column and uneven heights, so that an area off by
    // one pixel differs. Drawn once it is shown (no window manager: at once).
    const int w = 300, h = 200;
    Window win = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, w, h, 0, 0, 0);
    XSelectInput(d, win, ExposureMask);
    XMapWindow(d, win);
    XEvent e;
    XWindowEvent(d, win, ExposureMask, &e);
    GC gc = XCreateGC(d, win, 0, nullptr);
    for (int x = 0; x < w; ++x) {
        XSetForeground(d, gc, static_cast<unsigned long>(x * 2654435761u & 0xffffff));
        XFillRectangle(d, win, gc, x, 0, 1, static_cast<unsigned>(h - x % 7));
    }
    XSync(d, False);
    XFreeGC(d, gc);

    const ScreenCapture capture = x11_screen_capture();
    ScreenImage whole, part;
    if (!capture.capture(whole))
        return fail("the whole screen could not be captured");
    const ScreenArea areas[] = {
        {.x = 0, .y = 0, .width = 64, .height = 64},
        {.x = 17, .y = 33, .width = 95, .height = 41},
        {.x = 17, .y = 33, .width = 95, .height = 41},
        {.x = 250, .y = 150, .width = 50, .height = 50},
        {.x = whole.width - 10, .y = whole.height - 3, .width = 10, .height = 3}};
    for (const ScreenArea& a : areas) {
        if (!capture.capture_area(part, a))
            return fail("an area could not be captured: " + std::to_string(a.x) + "," +
                        std::to_string(a.y));
        if (!same_as_part(whole, part, a))
            return fail("an area differs from that part of the screen: " + std::to_string(a.x) +
                        "," + std::to_string(a.y));
    }
    const ScreenArea refused[] = {{.x = -1, .y = 0, .width = 10, .height = 10},
                                  {.x = whole.width - 9, .y = 0, .width = 10, .height = 10},
                                  {.x = 0, .y = whole.height, .width = 1, .height = 1},
                                  {.x = 0, .y = 0, .width = 0, .height = 5},
                                  {.x = 65536, .y = 0, .width = 10, .height = 10}};
    for (const ScreenArea& a : refused)
        if (capture.capture_area(part, a))
            return fail("an area not wholly on the screen was captured: " + std::to_string(a.x) +
                        "," + std::to_string(a.y) + " " + std::to_string(a.width) + "x" +
                        std::to_string(a.height));
    // The whole screen again after areas: its own image is kept apart.
    ScreenImage again;
    if (!capture.capture(again) || again.bgrx != whole.bgrx)
        return fail("the whole screen changed after areas were captured");
    std::printf("ok: areas match the whole capture; areas off the screen are refused\n");
    return 0;
}

} // namespace

int main() {
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return fail("no display");
    const int status = check(d);
    XCloseDisplay(d);
    return status;
}
