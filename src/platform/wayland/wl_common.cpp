#include "platform/wayland/wl_common.h"

#include "platform/server_lost.h"

#include <screencopy.h>
#include <virtual-keyboard.h>
#include <virtual-pointer.h>
#include <wayland-client.h>
#include <xdg-output-unstable-v1.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

namespace varnok::platform {
namespace {

void on_xdg_position(void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y) {
    auto* o = static_cast<WaylandOutput*>(data);
    o->x = x;
    o->y = y;
    o->cannot_copy = false;
}

void on_xdg_size(void* data, zxdg_output_v1*, std::int32_t w, std::int32_t h) {
    auto* o = static_cast<WaylandOutput*>(data);
    o->width = w;
    o->height = h;
    o->logical_known = true;
    o->cannot_copy = false;
}

void on_xdg_done(void*, zxdg_output_v1*) {}
void on_xdg_name(void*, zxdg_output_v1*, const char*) {}
void on_xdg_description(void*, zxdg_output_v1*, const char*) {}

const zxdg_output_v1_listener kXdgOutputListener = {
    .logical_position = on_xdg_position,
    .logical_size = on_xdg_size,
    .done = on_xdg_done,
    .name = on_xdg_name,
    .description = on_xdg_description,
};

void on_output_geometry(void* data, wl_output*, std::int32_t x, std::int32_t y, std::int32_t,
                        std::int32_t, std::int32_t, const char*, const char*, std::int32_t) {
    auto* o = static_cast<WaylandOutput*>(data);
    if (!o->logical_known) {
        o->x = x;
        o->y = y;
    }
}

void on_output_mode(void* data, wl_output*, std::uint32_t flags, std::int32_t w, std::int32_t h,
                    std::int32_t refresh) {
    auto* o = static_cast<WaylandOutput*>(data);
    if (flags & WL_OUTPUT_MODE_CURRENT) {
        o->mode_width = w;
        o->mode_height = h;
        o->refresh_mhz = refresh;
    }
}

void on_output_done(void*, wl_output*) {}
void on_output_scale(void*, wl_output*, std::int32_t) {}
void on_output_name(void*, wl_output*, const char*) {}
void on_output_description(void*, wl_output*, const char*) {}

const wl_output_listener kOutputListener = {
    .geometry = on_output_geometry,
    .mode = on_output_mode,
    .done = on_output_done,
    .scale = on_output_scale,
    .name = on_output_name,
    .description = on_output_description,
};

void watch_output(WaylandConnection& c, WaylandOutput& o) {
    if (c.xdg_outputs && !o.xdg) {
        o.xdg = zxdg_output_manager_v1_get_xdg_output(c.xdg_outputs, o.output);
        zxdg_output_v1_add_listener(o.xdg, &kXdgOutputListener, &o);
    }
}

void on_global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
               std::uint32_t version) {
    auto* c = static_cast<WaylandConnection*>(data);
    auto bind = [&](const wl_interface* iface, std::uint32_t most) {
        return wl_registry_bind(registry, name, iface, std::min(version, most));
    };
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !c->seat) {
        c->seat = static_cast<wl_seat*>(bind(&wl_seat_interface, 1));
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
        c->shm = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
    } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
        auto o = std::make_unique<WaylandOutput>();
        o->name = name;
        o->output = static_cast<wl_output*>(bind(&wl_output_interface, 2));
        wl_output_add_listener(o->output, &kOutputListener, o.get());
        watch_output(*c, *o);
        c->outputs.push_back(std::move(o));
        c->outputs_added = true;
    } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0) {
        c->xdg_outputs =
            static_cast<zxdg_output_manager_v1*>(bind(&zxdg_output_manager_v1_interface, 2));
        for (auto& o : c->outputs)
            watch_output(*c, *o);
    } else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
        c->pointer_manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
            bind(&zwlr_virtual_pointer_manager_v1_interface, 1));
    } else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0) {
        c->keyboard_manager = static_cast<zwp_virtual_keyboard_manager_v1*>(
            bind(&zwp_virtual_keyboard_manager_v1_interface, 1));
    } else if (std::strcmp(interface, zwlr_screencopy_manager_v1_interface.name) == 0) {
        c->screencopy = static_cast<zwlr_screencopy_manager_v1*>(
            bind(&zwlr_screencopy_manager_v1_interface, 3));
    }
}

void free_output(WaylandOutput& o) {
    o.copies.reset();
    if (o.xdg)
        zxdg_output_v1_destroy(o.xdg);
    if (o.output)
        wl_output_destroy(o.output);
}

// An output unplugged: the next capture and absolute move use what is left.
void on_global_remove(void* data, wl_registry*, std::uint32_t name) {
    auto* c = static_cast<WaylandConnection*>(data);
    auto gone = std::find_if(c->outputs.begin(), c->outputs.end(),
                             [name](const auto& o) { return o->name == name; });
    if (gone != c->outputs.end()) {
        free_output(**gone);
        c->outputs.erase(gone);
    }
}

const wl_registry_listener kRegistryListener = {
    .global = on_global,
    .global_remove = on_global_remove,
};

bool fail_line_said = false;

// libwayland's own words for a protocol error, kept for our one line instead of printed.
thread_local std::string library_said;

void keep_library_message(const char* format, va_list args) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    library_said = text;
    while (!library_said.empty() && library_said.back() == '\n')
        library_said.pop_back();
}

// Why the last connect failed (errno of the connection attempt; 0 for other reasons).
thread_local int connect_errno = 0;

std::unique_ptr<WaylandConnection> connect(std::string& error) {
    auto c = std::make_unique<WaylandConnection>();
    c->display = wl_display_connect(nullptr);
    connect_errno = c->display ? 0 : errno;
    if (!c->display) {
        const char* name = std::getenv("WAYLAND_DISPLAY");
        error = std::string("cannot connect to the Wayland compositor \"") + (name ? name : "") +
                "\": " + std::strerror(connect_errno);
        return nullptr;
    }
    c->registry = wl_display_get_registry(c->display);
    wl_registry_add_listener(c->registry, &kRegistryListener, c.get());
    // The first round trip names the globals; the second brings each output's layout.
    if (wl_display_roundtrip(c->display) < 0 || wl_display_roundtrip(c->display) < 0) {
        error = "the Wayland compositor did not answer";
        return nullptr;
    }
    return c;
}

} // namespace

WaylandConnection::~WaylandConnection() {
    if (!display)
        return;
    for (auto& o : outputs)
        free_output(*o);
    if (pointer)
        zwlr_virtual_pointer_v1_destroy(pointer);
    if (keyboard)
        zwp_virtual_keyboard_v1_destroy(keyboard);
    if (screencopy)
        zwlr_screencopy_manager_v1_destroy(screencopy);
    if (pointer_manager)
        zwlr_virtual_pointer_manager_v1_destroy(pointer_manager);
    if (keyboard_manager)
        wl_proxy_destroy(reinterpret_cast<wl_proxy*>(keyboard_manager));
    if (xdg_outputs)
        zxdg_output_manager_v1_destroy(xdg_outputs);
    if (shm)
        wl_shm_destroy(shm);
    if (seat)
        wl_seat_destroy(seat);
    if (registry)
        wl_registry_destroy(registry);
    wl_display_disconnect(display);
}

void wayland_connection_lost() {
    end_for_lost_server("varnok: lost the connection to the Wayland compositor; ending\n");
}

bool wayland_init(std::string& error) {
    wl_log_set_handler_client(keep_library_message);
    auto c = connect(error);
    if (!c)
        return false;
    if (!c->pointer_manager) {
        error = "the Wayland compositor offers no virtual pointer "
                "(zwlr_virtual_pointer_manager_v1)";
        return false;
    }
    if (!c->screencopy) {
        error = "the Wayland compositor offers no screen copy (zwlr_screencopy_manager_v1)";
        return false;
    }
    if (!c->seat || !c->shm) {
        error = "the Wayland compositor offers no seat or shared memory";
        return false;
    }
    if (!c->keyboard_manager)
        std::fprintf(stderr, "varnok: the Wayland compositor offers no virtual keyboard "
                             "(zwp_virtual_keyboard_manager_v1): anti-AFK taps no keys\n");
    return true;
}

WaylandConnection* thread_wayland() {
    static thread_local std::unique_ptr<WaylandConnection> c;
    if (c && c->broken)
        c.reset();
    if (!c) {
        std::string error;
        c = connect(error);
        if (!c) {
            const int why = connect_errno;
            // Not there at all any more: as for a lost X server, with that one line only.
            if (why == ENOENT || why == ECONNREFUSED)
                wayland_connection_lost();
            if (!fail_line_said)
                std::fprintf(stderr, "varnok: %s\n", error.c_str());
            fail_line_said = true;
        }
    }
    return c.get();
}

namespace {

// A failed call on the connection: the compositor gone ends the process; a protocol error
// is said and the connection marked broken.
bool connection_failed(WaylandConnection& c) {
    const int code = wl_display_get_error(c.display);
    if (code != EPROTO)
        wayland_connection_lost(); // the compositor hung up: every connection is dead
    const wl_interface* iface = nullptr;
    std::uint32_t id = 0;
    const std::uint32_t what = wl_display_get_protocol_error(c.display, &iface, &id);
    std::fprintf(stderr, "varnok: Wayland protocol error %u on %s (%s); connecting again\n", what,
                 iface ? iface->name : "the display", library_said.c_str());
    c.broken = true;
    return false;
}

} // namespace

bool wayland_roundtrip(WaylandConnection& c) {
    if (c.broken)
        return false;
    if (wl_display_roundtrip(c.display) >= 0)
        return true;
    return connection_failed(c);
}

bool wayland_dispatch_until(WaylandConnection& c, const std::function<bool()>& done,
                            int timeout_ms) {
    if (c.broken)
        return false;
    while (!done()) {
        if (wl_display_dispatch_pending(c.display) < 0)
            return connection_failed(c);
        if (done())
            break;
        if (wl_display_flush(c.display) < 0 && errno != EAGAIN)
            return connection_failed(c);
        while (wl_display_prepare_read(c.display) != 0)
            if (wl_display_dispatch_pending(c.display) < 0)
                return connection_failed(c);
        pollfd fd{.fd = wl_display_get_fd(c.display), .events = POLLIN, .revents = 0};
        const int ready = poll(&fd, 1, timeout_ms);
        if (ready <= 0) {
            wl_display_cancel_read(c.display);
            if (ready == 0) {
                std::fprintf(stderr, "varnok: the Wayland compositor did not answer in %d ms\n",
                             timeout_ms);
                return false;
            }
            if (errno == EINTR)
                continue;
            return false;
        }
        if (wl_display_read_events(c.display) < 0)
            return connection_failed(c);
    }
    return true;
}

std::optional<OutputRect> output_rect(const WaylandConnection& c, const WaylandOutput& o) {
    if (o.cannot_copy)
        return std::nullopt;
    if (c.xdg_outputs) {
        if (!o.logical_known || o.width <= 0 || o.height <= 0)
            return std::nullopt;
        return OutputRect{.x = o.x, .y = o.y, .width = o.width, .height = o.height};
    }
    if (o.mode_width <= 0 || o.mode_height <= 0)
        return std::nullopt;
    return OutputRect{.x = o.x, .y = o.y, .width = o.mode_width, .height = o.mode_height};
}

LayoutBox layout_box(const WaylandConnection& c) {
    bool first = true;
    std::int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (const auto& o : c.outputs) {
        const std::optional<OutputRect> r = output_rect(c, *o);
        if (!r)
            continue;
        if (first) {
            x0 = r->x, y0 = r->y, x1 = r->x + r->width, y1 = r->y + r->height;
            first = false;
        } else {
            x0 = std::min(x0, r->x), y0 = std::min(y0, r->y);
            x1 = std::max(x1, r->x + r->width), y1 = std::max(y1, r->y + r->height);
        }
    }
    return {.x = x0, .y = y0, .width = x1 - x0, .height = y1 - y0};
}

void release_pool(ShmPool& p) {
    if (p.pool)
        wl_shm_pool_destroy(p.pool);
    if (p.data)
        munmap(p.data, p.size);
    if (p.fd >= 0)
        close(p.fd);
    p = {};
}

bool ensure_pool(WaylandConnection& c, ShmPool& p, std::size_t need) {
    if (p.pool && p.size >= need)
        return true;
    release_pool(p);
    p.fd = memfd_create("varnok-capture", MFD_CLOEXEC);
    if (p.fd < 0 || ftruncate(p.fd, static_cast<off_t>(need)) != 0) {
        release_pool(p);
        return false;
    }
    void* m = mmap(nullptr, need, PROT_READ | PROT_WRITE, MAP_SHARED, p.fd, 0);
    if (m == MAP_FAILED) {
        release_pool(p);
        return false;
    }
    p.data = static_cast<std::uint8_t*>(m);
    p.size = need;
    p.pool = wl_shm_create_pool(c.shm, p.fd, static_cast<std::int32_t>(need));
    return true;
}

std::uint32_t wayland_time_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint32_t>(ts.tv_sec * 1000 + ts.tv_nsec / 1'000'000);
}

} // namespace varnok::platform
