// A live screen for the image-check benchmark: a full-screen window repainted with fresh
// noise as fast as the X server takes it, except one fixed patch of its own noise (the
// template to find) that stays the same in every frame. Prints "ready" once the first
// frame is on the screen, then how many frames it painted, once a second.
//   noise_screen PATCH_X PATCH_Y PATCH_SIZE
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: noise_screen PATCH_X PATCH_Y PATCH_SIZE\n");
        return 2;
    }
    const int px = std::atoi(argv[1]), py = std::atoi(argv[2]), ps = std::atoi(argv[3]);
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return 1;
    const int screen = DefaultScreen(d);
    const unsigned w = static_cast<unsigned>(DisplayWidth(d, screen));
    const unsigned h = static_cast<unsigned>(DisplayHeight(d, screen));
    XSetWindowAttributes attrs{};
    attrs.override_redirect = True;
    const Window win = XCreateWindow(d, RootWindow(d, screen), 0, 0, w, h, 0, CopyFromParent,
                                     InputOutput, CopyFromParent, CWOverrideRedirect, &attrs);
    XSelectInput(d, win, StructureNotifyMask);
    XMapWindow(d, win);
    for (XEvent ev; XNextEvent(d, &ev), ev.type != MapNotify;) {
    }
    XLowerWindow(d, win); // every other window stays above the noise
    // Eight frames of noise made up front, the patch the same in each.
    std::mt19937 rng(7);
    std::vector<std::uint32_t> patch(static_cast<std::size_t>(ps) * ps);
    for (auto& p : patch)
        p = rng() & 0xffffff;
    std::vector<std::vector<std::uint32_t>> frames(8,
                                                   std::vector<std::uint32_t>(std::size_t{w} * h));
    std::vector<XImage*> images;
    for (auto& f : frames) {
        for (auto& p : f)
            p = rng() & 0xffffff;
        for (int y = 0; y < ps; ++y)
            for (int x = 0; x < ps; ++x)
                f[static_cast<std::size_t>(py + y) * w + static_cast<std::size_t>(px + x)] =
                    patch[static_cast<std::size_t>(y) * ps + static_cast<std::size_t>(x)];
        images.push_back(XCreateImage(d, DefaultVisual(d, screen), 24, ZPixmap, 0,
                                      reinterpret_cast<char*>(f.data()), w, h, 32, 0));
    }
    const GC gc = XCreateGC(d, win, 0, nullptr);
    XPutImage(d, win, gc, images[0], 0, 0, 0, 0, w, h);
    XSync(d, False);
    std::printf("ready %ux%u\n", w, h);
    std::fflush(stdout);
    auto last = std::chrono::steady_clock::now();
    long painted = 0;
    for (std::size_t i = 1;; ++i) {
        XPutImage(d, win, gc, images[i % images.size()], 0, 0, 0, 0, w, h);
        XSync(d, False);
        ++painted;
        const auto now = std::chrono::steady_clock::now();
        if (now - last >= std::chrono::seconds(1)) {
            std::printf("frames %ld\n", painted);
            std::fflush(stdout);
            painted = 0;
            last = now;
        }
    }
}
