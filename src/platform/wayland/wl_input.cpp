#include "platform/wayland/wl_input.h"

#include "platform/wayland/wl_common.h"

#include <virtual-keyboard.h>
#include <virtual-pointer.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdio>
#include <cstring>

#include <sys/mman.h>
#include <unistd.h>

namespace varnok::platform {
namespace {

// Linux input event codes (linux/input-event-codes.h).
constexpr std::uint32_t kBtnLeft = 0x110, kBtnRight = 0x111, kBtnMiddle = 0x112;
constexpr std::uint32_t kKeyLeftShift = 42, kKeyLeftAlt = 56;
constexpr std::uint32_t kReleased = 0, kPressed = 1;
constexpr std::uint32_t kKeymapXkbV1 = 1;

// The connection's one virtual pointer, kept for its life: one made anew for each click
// lands at stale positions. The compositor only uses it after a round trip.
zwlr_virtual_pointer_v1* pointer_of(WaylandConnection& c) {
    if (!c.pointer && c.pointer_manager) {
        c.pointer =
            zwlr_virtual_pointer_manager_v1_create_virtual_pointer(c.pointer_manager, c.seat);
        if (!wayland_roundtrip(c))
            return nullptr;
    }
    return c.pointer;
}

// This thread's connection and its virtual pointer; nothing when either cannot be had.
zwlr_virtual_pointer_v1* this_threads_pointer(WaylandConnection*& c) {
    c = thread_wayland();
    return c ? pointer_of(*c) : nullptr;
}

std::uint32_t code_of(Button b) {
    return b == Button::left ? kBtnLeft : b == Button::middle ? kBtnMiddle : kBtnRight;
}

void press_release(Button b, int times) {
    WaylandConnection* c = nullptr;
    zwlr_virtual_pointer_v1* p = this_threads_pointer(c);
    if (!p)
        return;
    for (int i = 0; i < times; ++i) {
        zwlr_virtual_pointer_v1_button(p, wayland_time_ms(), code_of(b), kPressed);
        zwlr_virtual_pointer_v1_frame(p);
        zwlr_virtual_pointer_v1_button(p, wayland_time_ms(), code_of(b), kReleased);
        zwlr_virtual_pointer_v1_frame(p);
    }
    // A round trip per click: the compositor has taken it before the next one, and a
    // compositor gone or a protocol error is noticed here.
    wayland_roundtrip(*c);
}

void move_to(Point want) {
    WaylandConnection* c = nullptr;
    zwlr_virtual_pointer_v1* p = this_threads_pointer(c);
    if (!p)
        return;
    const LayoutBox box = layout_box(*c);
    if (box.width <= 0 || box.height <= 0)
        return; // no output at all: nowhere to move to
    const Point at = clamp_to_screen(want, {box.width, box.height});
    zwlr_virtual_pointer_v1_motion_absolute(
        p, wayland_time_ms(), static_cast<std::uint32_t>(at.x), static_cast<std::uint32_t>(at.y),
        static_cast<std::uint32_t>(box.width), static_cast<std::uint32_t>(box.height));
    zwlr_virtual_pointer_v1_frame(p);
    wl_display_flush(c->display);
}

void move_by(std::int64_t dx, std::int64_t dy) {
    WaylandConnection* c = nullptr;
    zwlr_virtual_pointer_v1* p = this_threads_pointer(c);
    if (!p)
        return;
    // Farther than any layout reaches; the compositor keeps the pointer on its outputs.
    auto step = [](std::int64_t v) { return std::clamp<std::int64_t>(v, -100000, 100000); };
    zwlr_virtual_pointer_v1_motion(p, wayland_time_ms(),
                                   wl_fixed_from_int(static_cast<int>(step(dx))),
                                   wl_fixed_from_int(static_cast<int>(step(dy))));
    zwlr_virtual_pointer_v1_frame(p);
    wl_display_flush(c->display);
}

// A keymap for the virtual keyboard: the default layout's, which has Shift and Alt.
bool send_keymap(zwp_virtual_keyboard_v1* k) {
    xkb_context* ctx = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (!ctx)
        return false;
    xkb_rule_names names{};
    xkb_keymap* map = xkb_keymap_new_from_names(ctx, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    char* text = map ? xkb_keymap_get_as_string(map, XKB_KEYMAP_FORMAT_TEXT_V1) : nullptr;
    bool sent = false;
    if (text) {
        const std::size_t size = std::strlen(text) + 1;
        const int fd = memfd_create("varnok-keymap", MFD_CLOEXEC);
        if (fd >= 0 && write(fd, text, size) == static_cast<ssize_t>(size)) {
            zwp_virtual_keyboard_v1_keymap(k, kKeymapXkbV1, fd, static_cast<std::uint32_t>(size));
            sent = true;
        }
        if (fd >= 0)
            close(fd);
        std::free(text);
    }
    if (map)
        xkb_keymap_unref(map);
    xkb_context_unref(ctx);
    return sent;
}

zwp_virtual_keyboard_v1* keyboard_of(WaylandConnection& c) {
    if (!c.keyboard && c.keyboard_manager) {
        c.keyboard =
            zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(c.keyboard_manager, c.seat);
        if (!send_keymap(c.keyboard)) {
            std::fprintf(stderr, "varnok: no keymap for the virtual keyboard\n");
            zwp_virtual_keyboard_v1_destroy(c.keyboard);
            c.keyboard = nullptr;
            return nullptr;
        }
        if (!wayland_roundtrip(c))
            return nullptr;
    }
    return c.keyboard;
}

void key(Key k, std::uint32_t state) {
    WaylandConnection* c = thread_wayland();
    if (!c)
        return;
    zwp_virtual_keyboard_v1* kb = keyboard_of(*c);
    if (!kb)
        return;
    zwp_virtual_keyboard_v1_key(kb, wayland_time_ms(),
                                k == Key::shift ? kKeyLeftShift : kKeyLeftAlt, state);
    wl_display_flush(c->display);
}

} // namespace

Mouse wayland_mouse() {
    return {
        .position = []() -> std::optional<Point> { return std::nullopt; },
        .set_position = move_to,
        .move_by = move_by,
        .click = [](Button b) { press_release(b, 1); },
        .double_click = [](Button b) { press_release(b, 2); },
    };
}

Keyboard wayland_keyboard() {
    return {
        .press = [](Key k) { key(k, kPressed); },
        .release = [](Key k) { key(k, kReleased); },
    };
}

} // namespace varnok::platform
