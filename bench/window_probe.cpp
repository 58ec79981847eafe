// Starts a program and prints the milliseconds from just before its start to the moment
// its window (a managed client with the given title) is viewable, then ends it. It waits
// on the window manager's client list (a property event) and, once the window is known,
// reads its state every 0.2 ms over one connection: no process is started per reading.
// Usage (inside tests/e2e/xsession.sh): window_probe TITLE PROGRAM [ARGS...]
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

std::vector<Window> client_list(Display* d, Atom list) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<Window> out;
    if (XGetWindowProperty(d, DefaultRootWindow(d), list, 0, 4096, False, XA_WINDOW, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr && format == 32) {
        const auto* ids = reinterpret_cast<const unsigned long*>(data);
        out.assign(ids, ids + count);
    }
    if (data != nullptr)
        XFree(data);
    return out;
}

bool titled(Display* d, Window w, const std::string& title) {
    char* name = nullptr;
    const bool same = XFetchName(d, w, &name) != 0 && name != nullptr && title == name;
    if (name != nullptr)
        XFree(name);
    return same;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: window_probe TITLE PROGRAM [ARGS...]\n");
        return 2;
    }
    const std::string title = argv[1];
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr) {
        std::fprintf(stderr, "window_probe: no display\n");
        return 1;
    }
    const Atom list = XInternAtom(d, "_NET_CLIENT_LIST", False);
    XSelectInput(d, DefaultRootWindow(d), PropertyChangeMask);
    XSync(d, False);

    const auto t0 = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    const auto deadline = t0 + std::chrono::seconds(20);
    Window found = None;
    double ms = -1;
    while (std::chrono::steady_clock::now() < deadline) {
        if (found == None) {
            for (Window w : client_list(d, list))
                if (titled(d, w, title))
                    found = w;
        }
        if (found != None) {
            XWindowAttributes a{};
            if (XGetWindowAttributes(d, found, &a) != 0 && a.map_state == IsViewable) {
                ms =
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                        .count();
                break;
            }
            usleep(200);
            continue;
        }
        // Nothing managed yet: sleep until the client list (or anything on the root) changes.
        pollfd p{.fd = ConnectionNumber(d), .events = POLLIN, .revents = 0};
        if (XPending(d) == 0)
            poll(&p, 1, 50);
        while (XPending(d) > 0) {
            XEvent e;
            XNextEvent(d, &e);
        }
    }
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    XCloseDisplay(d);
    if (ms < 0) {
        std::fprintf(stderr, "window_probe: no viewable window titled \"%s\"\n", title.c_str());
        return 1;
    }
    std::printf("%.1f\n", ms);
    return 0;
}
