// A small X client for end-to-end tests: one window that reports every button press and
// key press it receives, one line each, on standard output:
//   ready <root-x> <root-y> <width> <height>
//   press <button> <root-x> <root-y> <server-time-ms>
//   key <keysym-name> <server-time-ms>
// With --focus the window accepts the keyboard focus; without it the window manager
// never gives it the focus, so clicking it leaves the focus where it was. With
// --grab-keyboard it holds an active keyboard grab once mapped (as an open menu or a game
// does) and prints "grabbed" when it has it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

int main(int argc, char** argv) {
    int x = 600, y = 300, w = 300, h = 300;
    bool focus = false, grab = false;
    int n = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--focus") == 0) {
            focus = true;
            continue;
        }
        if (std::strcmp(argv[i], "--grab-keyboard") == 0) {
            grab = true;
            continue;
        }
        int v = std::atoi(argv[i]);
        if (n == 0)
            x = v;
        else if (n == 1)
            y = v;
        else if (n == 2)
            w = v;
        else if (n == 3)
            h = v;
        ++n;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "click_counter: cannot open display\n");
        return 1;
    }
    Window win = XCreateSimpleWindow(d, DefaultRootWindow(d), x, y, static_cast<unsigned>(w),
                                     static_cast<unsigned>(h), 0, 0, 0xffd0d0);
    XStoreName(d, win, "varnok-click-counter");
    XWMHints hints{};
    hints.flags = InputHint;
    hints.input = focus ? True : False;
    XSetWMHints(d, win, &hints);
    XSizeHints size{};
    size.flags = USPosition | PPosition | USSize;
    size.x = x;
    size.y = y;
    size.width = w;
    size.height = h;
    XSetWMNormalHints(d, win, &size);
    XSelectInput(d, win, ButtonPressMask | KeyPressMask | StructureNotifyMask | ExposureMask);
    XMapRaised(d, win);
    bool ready = false;
    for (;;) {
        XEvent ev;
        XNextEvent(d, &ev);
        if (ev.type == MapNotify && !ready) {
            ready = true;
            XSync(d, False);
            int rx = 0, ry = 0;
            Window child;
            XTranslateCoordinates(d, win, DefaultRootWindow(d), 0, 0, &rx, &ry, &child);
            std::printf("ready %d %d %d %d\n", rx, ry, w, h);
            if (grab) {
                // The window may not be viewable at the very first moment: try a while.
                for (int i = 0; i < 100; ++i) {
                    if (XGrabKeyboard(d, win, False, GrabModeAsync, GrabModeAsync, CurrentTime) ==
                        GrabSuccess) {
                        std::printf("grabbed\n");
                        break;
                    }
                    XSync(d, False);
                    struct timespec ts {
                        0, 20'000'000
                    };
                    nanosleep(&ts, nullptr);
                }
            }
        } else if (ev.type == ButtonPress) {
            std::printf("press %u %d %d %lu\n", ev.xbutton.button, ev.xbutton.x_root,
                        ev.xbutton.y_root, ev.xbutton.time);
        } else if (ev.type == KeyPress) {
            KeySym sym = XLookupKeysym(&ev.xkey, 0);
            const char* name = XKeysymToString(sym);
            std::printf("key %s %lu\n", name ? name : "?", ev.xkey.time);
        }
        std::fflush(stdout);
    }
}
