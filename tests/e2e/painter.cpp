// A small X client for end-to-end tests: paints a patch on the screen and keeps it there.
//   painter X Y W H noise SEED   a patch of random pixels
//   painter X Y W H RRGGBB       a patch of one colour
// It prints "ready" once the patch is on the screen. The window is placed exactly (no
// window manager involved) and takes no input.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fprintf(stderr, "usage: painter X Y W H noise SEED | RRGGBB\n");
        return 2;
    }
    int x = std::atoi(argv[1]), y = std::atoi(argv[2]);
    unsigned w = static_cast<unsigned>(std::atoi(argv[3]));
    unsigned h = static_cast<unsigned>(std::atoi(argv[4]));
    bool noise = std::strcmp(argv[5], "noise") == 0;
    unsigned long color = noise ? 0 : std::strtoul(argv[5], nullptr, 16);
    unsigned seed = noise && argc > 6 ? static_cast<unsigned>(std::atoi(argv[6])) : 1;
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return 1;
    int screen = DefaultScreen(d);
    XSetWindowAttributes attrs{};
    attrs.override_redirect = True;
    attrs.background_pixel = color;
    Window win = XCreateWindow(d, RootWindow(d, screen), x, y, w, h, 0, CopyFromParent, InputOutput,
                               CopyFromParent, CWOverrideRedirect | CWBackPixel, &attrs);
    XSelectInput(d, win, ExposureMask | StructureNotifyMask);
    XMapRaised(d, win);
    std::vector<char> pixels(static_cast<std::size_t>(w) * h * 4);
    std::mt19937 rng(seed);
    for (auto& p : pixels)
        p = static_cast<char>(rng() & 0xff);
    XImage* img =
        XCreateImage(d, DefaultVisual(d, screen), 24, ZPixmap, 0, pixels.data(), w, h, 32, 0);
    GC gc = XCreateGC(d, win, 0, nullptr);
    bool ready = false;
    for (;;) {
        XEvent ev;
        XNextEvent(d, &ev);
        if (ev.type == Expose || ev.type == MapNotify) {
            if (noise)
                XPutImage(d, win, gc, img, 0, 0, 0, 0, w, h);
            XSync(d, False);
            if (!ready) {
                ready = true;
                std::printf("ready\n");
                std::fflush(stdout);
            }
        }
    }
}
