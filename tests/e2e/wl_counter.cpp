// A small Wayland client for end-to-end tests: one full-screen window, painted one colour
// (and a picture on it, if given), that reports what it receives, one line each, on
// standard output:
//   ready <width> <height>
//   press <button> <x> <y> <ms>        button: 1 left, 2 middle, 3 right
//   motion <x> <y>
//   key <evdev-code> <ms>              a key press
// Positions are the window's, which are the layout's while it is full-screen on the first
// output. Usage: wl_counter [--tiled] [--color RRGGBB] [--picture FILE.ppm X Y]
// With --tiled it is an ordinary window (the compositor places it; floating windows can
// be over it).
#include <wayland-client.h>
#include <xdg-shell.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {

struct Picture {
    int width = 0, height = 0, x = 0, y = 0;
    std::vector<unsigned char> rgb;
};

struct Counter {
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    wl_seat* seat = nullptr;
    xdg_wm_base* wm = nullptr;
    wl_surface* surface = nullptr;
    xdg_surface* xsurface = nullptr;
    xdg_toplevel* toplevel = nullptr;
    wl_pointer* pointer = nullptr;
    wl_keyboard* keyboard = nullptr;
    int width = 0, height = 0;
    double px = 0, py = 0;
    long last_mx = -1, last_my = -1;
    unsigned color = 0xffd0d0;
    Picture picture;
};

long now_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

void say(const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

bool read_ppm(const char* path, Picture& p) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    in >> magic >> p.width >> p.height >> maxval;
    in.get();
    if (!in || magic != "P6" || maxval != 255 || p.width <= 0 || p.height <= 0)
        return false;
    p.rgb.resize(static_cast<std::size_t>(p.width) * p.height * 3);
    in.read(reinterpret_cast<char*>(p.rgb.data()), static_cast<std::streamsize>(p.rgb.size()));
    return static_cast<bool>(in);
}

void paint(Counter& c) {
    const int stride = c.width * 4;
    const std::size_t size = static_cast<std::size_t>(stride) * c.height;
    const int fd = memfd_create("wl-counter", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(size)) != 0)
        std::exit(1);
    auto* px =
        static_cast<unsigned char*>(mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            unsigned char* d = px + static_cast<std::size_t>(y) * stride + x * 4;
            unsigned rgb = c.color;
            const Picture& p = c.picture;
            if (x >= p.x && y >= p.y && x < p.x + p.width && y < p.y + p.height) {
                const unsigned char* s =
                    p.rgb.data() + (static_cast<std::size_t>(y - p.y) * p.width + (x - p.x)) * 3;
                rgb =
                    (static_cast<unsigned>(s[0]) << 16) | (static_cast<unsigned>(s[1]) << 8) | s[2];
            }
            d[0] = rgb & 0xff;
            d[1] = (rgb >> 8) & 0xff;
            d[2] = (rgb >> 16) & 0xff;
            d[3] = 0xff;
        }
    wl_shm_pool* pool = wl_shm_create_pool(c.shm, fd, static_cast<int>(size));
    wl_buffer* buffer =
        wl_shm_pool_create_buffer(pool, 0, c.width, c.height, stride, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    wl_surface_attach(c.surface, buffer, 0, 0);
    wl_surface_damage(c.surface, 0, 0, c.width, c.height);
    wl_surface_commit(c.surface);
}

void on_ping(void*, xdg_wm_base* wm, uint32_t serial) {
    xdg_wm_base_pong(wm, serial);
}
const xdg_wm_base_listener kWmListener = {.ping = on_ping};

void on_surface_configure(void* data, xdg_surface* s, uint32_t serial) {
    auto* c = static_cast<Counter*>(data);
    xdg_surface_ack_configure(s, serial);
    // The first configure may leave the size to the client: a small window is shown, and
    // the compositor's next configure makes it full-screen.
    const bool sized = c->width > 0 && c->height > 0;
    if (!sized) {
        c->width = 64;
        c->height = 64;
    }
    paint(*c);
    if (sized)
        say("ready " + std::to_string(c->width) + " " + std::to_string(c->height));
}
const xdg_surface_listener kSurfaceListener = {.configure = on_surface_configure};

void on_toplevel_configure(void* data, xdg_toplevel*, int32_t w, int32_t h, wl_array*) {
    auto* c = static_cast<Counter*>(data);
    c->width = w;
    c->height = h;
}
void on_toplevel_close(void*, xdg_toplevel*) {
    std::exit(0);
}
const xdg_toplevel_listener kToplevelListener = {.configure = on_toplevel_configure,
                                                 .close = on_toplevel_close};

void note_motion(Counter& c, wl_fixed_t x, wl_fixed_t y) {
    c.px = wl_fixed_to_double(x);
    c.py = wl_fixed_to_double(y);
    const long mx = std::lround(std::floor(c.px)), my = std::lround(std::floor(c.py));
    if (mx != c.last_mx || my != c.last_my)
        say("motion " + std::to_string(mx) + " " + std::to_string(my));
    c.last_mx = mx;
    c.last_my = my;
}

void on_enter(void* data, wl_pointer*, uint32_t, wl_surface*, wl_fixed_t x, wl_fixed_t y) {
    note_motion(*static_cast<Counter*>(data), x, y);
}
void on_leave(void*, wl_pointer*, uint32_t, wl_surface*) {}
void on_motion(void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
    note_motion(*static_cast<Counter*>(data), x, y);
}
void on_button(void* data, wl_pointer*, uint32_t, uint32_t, uint32_t button, uint32_t state) {
    auto* c = static_cast<Counter*>(data);
    if (state != WL_POINTER_BUTTON_STATE_PRESSED)
        return;
    const int b = button == 0x110 ? 1 : button == 0x112 ? 2 : button == 0x111 ? 3 : 0;
    say("press " + std::to_string(b) + " " + std::to_string(std::lround(std::floor(c->px))) + " " +
        std::to_string(std::lround(std::floor(c->py))) + " " + std::to_string(now_ms()));
}
void on_axis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}
void on_frame(void*, wl_pointer*) {}
void on_axis_source(void*, wl_pointer*, uint32_t) {}
void on_axis_stop(void*, wl_pointer*, uint32_t, uint32_t) {}
void on_axis_discrete(void*, wl_pointer*, uint32_t, int32_t) {}
const wl_pointer_listener kPointerListener = {
    .enter = on_enter,
    .leave = on_leave,
    .motion = on_motion,
    .button = on_button,
    .axis = on_axis,
    .frame = on_frame,
    .axis_source = on_axis_source,
    .axis_stop = on_axis_stop,
    .axis_discrete = on_axis_discrete,
    .axis_value120 = nullptr,
};

void on_keymap(void*, wl_keyboard*, uint32_t, int32_t fd, uint32_t) {
    close(fd);
}
void on_kb_enter(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {
    say("focus");
}
void on_kb_leave(void*, wl_keyboard*, uint32_t, wl_surface*) {}
void on_key(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state) {
    if (state == WL_KEYBOARD_KEY_STATE_PRESSED)
        say("key " + std::to_string(key) + " " + std::to_string(now_ms()));
}
void on_modifiers(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
void on_repeat(void*, wl_keyboard*, int32_t, int32_t) {}
const wl_keyboard_listener kKeyboardListener = {
    .keymap = on_keymap,
    .enter = on_kb_enter,
    .leave = on_kb_leave,
    .key = on_key,
    .modifiers = on_modifiers,
    .repeat_info = on_repeat,
};

void on_capabilities(void* data, wl_seat* seat, uint32_t caps) {
    auto* c = static_cast<Counter*>(data);
    if ((caps & WL_SEAT_CAPABILITY_POINTER) && !c->pointer) {
        c->pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(c->pointer, &kPointerListener, c);
    }
    if ((caps & WL_SEAT_CAPABILITY_KEYBOARD) && !c->keyboard) {
        c->keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(c->keyboard, &kKeyboardListener, c);
    }
}
void on_seat_name(void*, wl_seat*, const char*) {}
const wl_seat_listener kSeatListener = {.capabilities = on_capabilities, .name = on_seat_name};

void on_global(void* data, wl_registry* r, uint32_t name, const char* iface, uint32_t) {
    auto* c = static_cast<Counter*>(data);
    if (std::strcmp(iface, wl_compositor_interface.name) == 0)
        c->compositor =
            static_cast<wl_compositor*>(wl_registry_bind(r, name, &wl_compositor_interface, 4));
    else if (std::strcmp(iface, wl_shm_interface.name) == 0)
        c->shm = static_cast<wl_shm*>(wl_registry_bind(r, name, &wl_shm_interface, 1));
    else if (std::strcmp(iface, wl_seat_interface.name) == 0 && !c->seat) {
        c->seat = static_cast<wl_seat*>(wl_registry_bind(r, name, &wl_seat_interface, 5));
        wl_seat_add_listener(c->seat, &kSeatListener, c);
    } else if (std::strcmp(iface, xdg_wm_base_interface.name) == 0) {
        c->wm = static_cast<xdg_wm_base*>(wl_registry_bind(r, name, &xdg_wm_base_interface, 1));
        xdg_wm_base_add_listener(c->wm, &kWmListener, c);
    }
}
void on_global_remove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistryListener = {.global = on_global,
                                                .global_remove = on_global_remove};

} // namespace

int main(int argc, char** argv) {
    Counter c;
    bool fullscreen = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--tiled") == 0) {
            fullscreen = false;
        } else if (std::strcmp(argv[i], "--color") == 0 && i + 1 < argc) {
            c.color = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 16));
        } else if (std::strcmp(argv[i], "--picture") == 0 && i + 3 < argc) {
            if (!read_ppm(argv[i + 1], c.picture)) {
                std::fprintf(stderr, "wl_counter: cannot read %s\n", argv[i + 1]);
                return 2;
            }
            c.picture.x = std::atoi(argv[i + 2]);
            c.picture.y = std::atoi(argv[i + 3]);
            i += 3;
        } else {
            std::fprintf(stderr,
                         "usage: wl_counter [--tiled] [--color RRGGBB] [--picture FILE.ppm X Y]\n");
            return 2;
        }
    }
    wl_display* d = wl_display_connect(nullptr);
    if (!d) {
        std::fprintf(stderr, "wl_counter: cannot connect to the compositor\n");
        return 1;
    }
    wl_registry* reg = wl_display_get_registry(d);
    wl_registry_add_listener(reg, &kRegistryListener, &c);
    wl_display_roundtrip(d);
    if (!c.compositor || !c.shm || !c.wm || !c.seat) {
        std::fprintf(stderr, "wl_counter: the compositor lacks what a window needs\n");
        return 1;
    }
    c.surface = wl_compositor_create_surface(c.compositor);
    c.xsurface = xdg_wm_base_get_xdg_surface(c.wm, c.surface);
    xdg_surface_add_listener(c.xsurface, &kSurfaceListener, &c);
    c.toplevel = xdg_surface_get_toplevel(c.xsurface);
    xdg_toplevel_add_listener(c.toplevel, &kToplevelListener, &c);
    xdg_toplevel_set_title(c.toplevel, "varnok-wl-counter");
    if (fullscreen)
        xdg_toplevel_set_fullscreen(c.toplevel, nullptr);
    wl_surface_commit(c.surface);
    while (wl_display_dispatch(d) >= 0) {
    }
    return 0;
}
