// What every backend promises, on a real display server: an area captured alone holds
// the same pixels as that part of a whole capture, and areas not wholly on the screen are
// refused; a pixel read alone is the whole capture's; a capture a moment after a change
// shows it (also a change right after one no capture saw, and after a pause); a click lands at its
// point, with the button asked for; positions past the screen, set or reached by a move, are
// clamped to its edge as a client sees them. Runs inside a session, with the session's click
// counter (a window over the whole screen that prints "press <button> <x> <y>"):
//   xsession.sh --no-wm -- backend_contract x11 click_counter
//   swaysession.sh -- backend_contract wayland wl_counter
#include <X11/Xlib.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/platform.h"
#include "platform/wayland/wl_capture.h"
#include "platform/wayland/wl_common.h"
#include "platform/wayland/wl_input.h"
#include "platform/x11/x11_capture.h"
#include "platform/x11/x11_input.h"
#include "same_as_part.h"

extern char** environ;

using namespace varnok::platform;
using varnok::test::same_as_part;

namespace {

constexpr int kStripesW = 300, kStripesH = 200;

int fail(const std::string& why) {
    std::fprintf(stderr, "FAIL: %s\n", why.c_str());
    return 1;
}

// The test picture: one colour a column and uneven heights over black, so that an area
// off by one pixel differs.
Rgb stripe(int x, int y) {
    if (y >= kStripesH - x % 7)
        return {0, 0, 0};
    const unsigned v = static_cast<unsigned>(x) * 2654435761u & 0xffffff;
    return {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
            static_cast<std::uint8_t>(v)};
}

// The counter, started with its output on a pipe; its lines read with a deadline.
struct Counter {
    pid_t pid = -1;
    int out = -1;
    std::string buffered;
    std::string skipped; // lines read past, for a failure's message

    bool start(std::vector<std::string> args) {
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        out = fds[0];
        return spawned == 0;
    }
    ~Counter() { stop(); }
    void stop() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        if (out >= 0)
            close(out);
        pid = out = -1;
        buffered.clear();
    }

    // The next line that starts with `prefix`, within `seconds`.
    std::optional<std::string> next(const std::string& prefix, int seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        for (;;) {
            for (std::size_t nl; (nl = buffered.find('\n')) != std::string::npos;) {
                std::string line = buffered.substr(0, nl);
                buffered.erase(0, nl + 1);
                if (line.rfind(prefix, 0) == 0)
                    return line;
                skipped += line + "\n";
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  end - std::chrono::steady_clock::now())
                                  .count();
            pollfd p{.fd = out, .events = POLLIN, .revents = 0};
            if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0)
                return std::nullopt;
            char chunk[512];
            const ssize_t n = read(out, chunk, sizeof chunk);
            if (n <= 0)
                return std::nullopt;
            buffered.append(chunk, static_cast<std::size_t>(n));
        }
    }
};

// X11: a window drawn with the picture at the screen's corner (no window manager: placed
// and shown at once). Closed with the display.
Display* show_stripes_x11() {
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return nullptr;
    Window win = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, kStripesW, kStripesH, 0, 0, 0);
    XSelectInput(d, win, ExposureMask);
    XMapWindow(d, win);
    XEvent e;
    XWindowEvent(d, win, ExposureMask, &e);
    GC gc = XCreateGC(d, win, 0, nullptr);
    for (int x = 0; x < kStripesW; ++x) {
        const Rgb c = stripe(x, 0);
        XSetForeground(d, gc, static_cast<unsigned long>(c.r) << 16 | c.g << 8 | c.b);
        XFillRectangle(d, win, gc, x, 0, 1, static_cast<unsigned>(kStripesH - x % 7));
    }
    XSync(d, False);
    XFreeGC(d, gc);
    return d;
}

bool write_stripes_ppm(const std::string& path) {
    std::ofstream f(path, std::ios::binary);
    f << "P6\n" << kStripesW << " " << kStripesH << "\n255\n";
    for (int y = 0; y < kStripesH; ++y)
        for (int x = 0; x < kStripesW; ++x) {
            const Rgb c = stripe(x, y);
            f.put(static_cast<char>(c.r)).put(static_cast<char>(c.g)).put(static_cast<char>(c.b));
        }
    return static_cast<bool>(f);
}

// Waits until the whole capture shows the picture at the corner.
bool stripes_shown(const ScreenCapture& screen, ScreenImage& whole) {
    for (int i = 0; i < 100; ++i) {
        if (screen.capture(whole) && whole.width >= kStripesW && whole.height >= kStripesH) {
            bool all = true;
            for (int x = 0; x < kStripesW && all; x += 13)
                all = whole.at(x, 0) == stripe(x, 0) &&
                      whole.at(x, kStripesH - 7) == stripe(x, kStripesH - 7);
            if (all)
                return true;
        }
        usleep(100 * 1000);
    }
    return false;
}

// Whether one capture of the corner shows the picture.
bool corner_shows_stripes(const ScreenCapture& screen) {
    ScreenImage corner;
    if (!screen.capture_area(corner, {.x = 0, .y = 0, .width = kStripesW, .height = kStripesH}))
        return false;
    for (int x = 0; x < kStripesW; x += 13)
        if (corner.at(x, 0) != stripe(x, 0) ||
            corner.at(x, kStripesH - 7) != stripe(x, kStripesH - 7))
            return false;
    return true;
}

// A capture follows the screen: a moment after a change, one capture shows it, also when
// the change came right after another that no capture saw, and after a pause in capturing.
int check_changes(const ScreenCapture& screen, const std::function<bool()>& show,
                  const std::function<void()>& hide) {
    const useconds_t moment = 300 * 1000;
    hide();
    if (!show())
        return fail("the picture could not be shown again");
    usleep(moment);
    if (!corner_shows_stripes(screen))
        return fail("a capture missed a change drawn right after another");
    usleep(1500 * 1000);
    hide();
    usleep(moment);
    if (corner_shows_stripes(screen))
        return fail("a capture after a pause still showed what was gone");
    if (!show())
        return fail("the picture could not be shown again");
    usleep(moment);
    if (!corner_shows_stripes(screen))
        return fail("a capture missed the picture shown again");
    return 0;
}

std::string area_text(const ScreenArea& a) {
    return std::to_string(a.x) + "," + std::to_string(a.y) + " " + std::to_string(a.width) + "x" +
           std::to_string(a.height);
}

int check_screen(const ScreenCapture& screen, ScreenImage& whole) {
    ScreenImage part;
    const ScreenArea areas[] = {
        {.x = 0, .y = 0, .width = 64, .height = 64},
        {.x = 17, .y = 33, .width = 95, .height = 41},
        {.x = 17, .y = 33, .width = 95, .height = 41}, // the same again: buffers reused
        {.x = 250, .y = 150, .width = 50, .height = 50},
        {.x = whole.width - 10, .y = whole.height - 3, .width = 10, .height = 3}};
    for (const ScreenArea& a : areas) {
        if (!screen.capture_area(part, a))
            return fail("an area could not be captured: " + area_text(a));
        if (!same_as_part(whole, part, a))
            return fail("an area differs from that part of the screen: " + area_text(a));
    }
    const ScreenArea refused[] = {{.x = -1, .y = 0, .width = 10, .height = 10},
                                  {.x = whole.width - 9, .y = 0, .width = 10, .height = 10},
                                  {.x = 0, .y = whole.height, .width = 1, .height = 1},
                                  {.x = 0, .y = 0, .width = 0, .height = 5},
                                  {.x = 65536, .y = 0, .width = 10, .height = 10}};
    for (const ScreenArea& a : refused)
        if (screen.capture_area(part, a))
            return fail("an area not wholly on the screen was captured: " + area_text(a));
    ScreenImage again;
    if (!screen.capture(again) || again.bgrx != whole.bgrx)
        return fail("the whole screen changed after areas were captured");
    for (const auto& [x, y] : {std::pair{0, 0}, {5, 5}, {123, 77}, {kStripesW - 1, 0}})
        if (screen.pixel(x, y) != whole.at(x, y))
            return fail("a pixel differs from the whole capture's at " + std::to_string(x) + "," +
                        std::to_string(y));
    if (screen.pixel(whole.width, 0) || screen.pixel(0, whole.height) || screen.pixel(-1, 0))
        return fail("a pixel off the screen was answered");
    return 0;
}

// A point no case clicks at: presses there only tell that the counter takes presses.
constexpr Point kProbe{211, 107};

bool at_probe(const std::string& press_line) {
    std::istringstream in(press_line.substr(6));
    unsigned button = 0;
    std::int64_t x = -1, y = -1;
    in >> button >> x >> y;
    return Point{x, y} == kProbe;
}

// A counter just shown may not take presses yet (sway drops them for a moment after a
// window goes full-screen): clicks at the probe point until one arrives.
bool counter_takes_presses(const Mouse& mouse, Counter& counter) {
    for (int i = 0; i < 50; ++i) {
        mouse.set_position(kProbe);
        mouse.click(Button::left);
        if (counter.next("press ", 1))
            return true;
    }
    return false;
}

// Clicks and where the counter sees them.
int check_clicks(const Mouse& mouse, Counter& counter, int w, int h) {
    if (!counter_takes_presses(mouse, counter))
        return fail("the counter never took a press: it said:\n" + counter.skipped);
    struct Case {
        const char* what;
        Point set;
        Point by; // a move after it
        Button button;
        unsigned seen_button;
        Point seen;
    };
    const Case cases[] = {
        {"a point", {w / 3, h / 3}, {0, 0}, Button::left, 1, {w / 3, h / 3}},
        {"another point, right button", {17, 33}, {0, 0}, Button::right, 3, {17, 33}},
        {"middle button", {w / 2, h / 2}, {0, 0}, Button::middle, 2, {w / 2, h / 2}},
        {"past the right edge", {w + 500, 10}, {0, 0}, Button::left, 1, {w - 1, 10}},
        {"past the left and bottom edges", {-40, h + 40}, {0, 0}, Button::left, 1, {0, h - 1}},
        {"moved past the right edge", {w - 5, 20}, {100, 0}, Button::left, 1, {w - 1, 20}},
        {"moved past the top edge", {40, 5}, {0, -100}, Button::left, 1, {40, 0}},
    };
    for (const Case& c : cases) {
        mouse.set_position(c.set);
        if (c.by.x != 0 || c.by.y != 0)
            mouse.move_by(c.by.x, c.by.y);
        mouse.click(c.button);
        std::optional<std::string> line = counter.next("press ", 10);
        while (line && at_probe(*line)) // a probe's press that came late
            line = counter.next("press ", 10);
        if (!line)
            return fail(std::string(c.what) + ": the counter saw no press; it said:\n" +
                        counter.skipped);
        std::istringstream in(line->substr(6));
        unsigned button = 0;
        std::int64_t x = -1, y = -1;
        in >> button >> x >> y;
        if (button != c.seen_button || x != c.seen.x || y != c.seen.y)
            return fail(std::string(c.what) + ": expected button " + std::to_string(c.seen_button) +
                        " at " + std::to_string(c.seen.x) + "," + std::to_string(c.seen.y) +
                        ", the counter saw " + *line);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3)
        return fail("usage: backend_contract x11|wayland COUNTER");
    const std::string backend = argv[1];
    const std::string counter_bin = argv[2];
    std::string error;
    ScreenCapture screen;
    Mouse mouse;
    if (backend == "x11") {
        if (!x11_init(error))
            return fail("no X11 backend: " + error);
        screen = x11_screen_capture();
        mouse = x11_mouse();
    } else if (backend == "wayland") {
        if (!wayland_init(error))
            return fail("no Wayland backend: " + error);
        screen = wayland_screen_capture();
        mouse = wayland_mouse();
    } else {
        return fail("no backend named " + backend);
    }

    // The screen, with the picture shown at its corner.
    ScreenImage whole;
    Counter counter;
    Display* stripes = nullptr;
    std::string ppm;
    if (backend == "x11") {
        stripes = show_stripes_x11();
        if (!stripes)
            return fail("no display for the picture");
    } else {
        char dir[] = "/tmp/backend-contract-XXXXXX";
        if (!mkdtemp(dir))
            return fail("no folder for the picture");
        ppm = std::string(dir) + "/stripes.ppm";
        if (!write_stripes_ppm(ppm) || !counter.start({counter_bin, "--picture", ppm, "0", "0"}) ||
            !counter.next("ready ", 10))
            return fail("the counter did not start");
    }
    if (!stripes_shown(screen, whole))
        return fail("the picture never showed in a whole capture");
    if (const int status = check_screen(screen, whole))
        return status;
    int changes = 0;
    if (stripes) {
        changes = check_changes(
            screen, [&] { return (stripes = show_stripes_x11()) != nullptr; },
            [&] { XCloseDisplay(std::exchange(stripes, nullptr)); });
        if (stripes)
            XCloseDisplay(stripes);
    } else {
        changes = check_changes(
            screen,
            [&] {
                return counter.start({counter_bin, "--picture", ppm, "0", "0"}) &&
                       counter.next("ready ", 10);
            },
            [&] { counter.stop(); });
        unlink(ppm.c_str());
        rmdir(ppm.substr(0, ppm.rfind('/')).c_str());
    }
    if (changes)
        return changes;

    // Clicks, over a counter that covers the whole screen.
    if (backend == "x11" && (!counter.start({counter_bin, "0", "0", std::to_string(whole.width),
                                             std::to_string(whole.height)}) ||
                             !counter.next("ready ", 10)))
        return fail("the counter did not start");
    if (const int status = check_clicks(mouse, counter, whole.width, whole.height))
        return status;
    std::printf("ok: %s: areas and pixels match the whole capture, areas off the screen are "
                "refused; clicks land at their point with their button, and past the edges "
                "at the edge\n",
                backend.c_str());
    return 0;
}
