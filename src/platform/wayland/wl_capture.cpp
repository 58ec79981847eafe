#include "platform/wayland/wl_capture.h"

#include "platform/wayland/wl_common.h"

#include <screencopy.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstring>

namespace varnok::platform {
namespace {

constexpr int kCaptureTimeoutMs = 5000;
constexpr std::uint32_t kFlagYInvert = 1;

struct Frame {
    std::uint32_t format = 0, width = 0, height = 0, stride = 0, flags = 0;
    bool have_shm = false, described = false, ready = false, failed = false;
};

void on_buffer(void* data, zwlr_screencopy_frame_v1*, std::uint32_t format, std::uint32_t w,
               std::uint32_t h, std::uint32_t stride) {
    auto* f = static_cast<Frame*>(data);
    f->format = format, f->width = w, f->height = h, f->stride = stride;
    f->have_shm = true;
}
void on_flags(void* data, zwlr_screencopy_frame_v1*, std::uint32_t flags) {
    static_cast<Frame*>(data)->flags = flags;
}
void on_ready(void* data, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t, std::uint32_t) {
    static_cast<Frame*>(data)->ready = true;
}
void on_failed(void* data, zwlr_screencopy_frame_v1*) {
    static_cast<Frame*>(data)->failed = true;
}
void on_damage(void*, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t, std::uint32_t,
               std::uint32_t) {}
void on_dmabuf(void*, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t, std::uint32_t) {}
void on_buffer_done(void* data, zwlr_screencopy_frame_v1*) {
    static_cast<Frame*>(data)->described = true;
}

const zwlr_screencopy_frame_v1_listener kFrameListener = {
    .buffer = on_buffer,
    .flags = on_flags,
    .ready = on_ready,
    .failed = on_failed,
    .damage = on_damage,
    .linux_dmabuf = on_dmabuf,
    .buffer_done = on_buffer_done,
};

bool red_first(std::uint32_t format) {
    return format == WL_SHM_FORMAT_XBGR8888 || format == WL_SHM_FORMAT_ABGR8888;
}

bool readable(std::uint32_t format) {
    return format == WL_SHM_FORMAT_XRGB8888 || format == WL_SHM_FORMAT_ARGB8888 ||
           red_first(format);
}

struct Rect {
    std::int64_t x = 0, y = 0, w = 0, h = 0;
};

Rect intersect(Rect a, Rect b) {
    const std::int64_t x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const std::int64_t x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    if (x1 <= x0 || y1 <= y0)
        return {};
    return {.x = x0, .y = y0, .w = x1 - x0, .h = y1 - y0};
}

enum class CopyResult { copied, refused, failed };

// Copies the part `part` (box coordinates) of output `o` into `into`, whose (0, 0) is the
// box point `origin`. "refused": the compositor said the copy failed.
CopyResult copy_part(WaylandConnection& c, const WaylandOutput& o, Rect out_rect, Rect part,
                     Point origin, ScreenImage& into) {
    Frame f;
    zwlr_screencopy_frame_v1* frame = zwlr_screencopy_manager_v1_capture_output_region(
        c.screencopy, 0, o.output, static_cast<std::int32_t>(part.x - out_rect.x),
        static_cast<std::int32_t>(part.y - out_rect.y), static_cast<std::int32_t>(part.w),
        static_cast<std::int32_t>(part.h));
    zwlr_screencopy_frame_v1_add_listener(frame, &kFrameListener, &f);
    bool ok = wayland_dispatch_until(
                  c, [&] { return f.described || f.failed; }, kCaptureTimeoutMs) &&
              !f.failed && f.have_shm && readable(f.format) && f.width > 0 && f.height > 0 &&
              f.stride >= f.width * 4;
    wl_buffer* buffer = nullptr;
    const std::size_t bytes = static_cast<std::size_t>(f.stride) * f.height;
    if (ok && ensure_pool(c, bytes)) {
        buffer = wl_shm_pool_create_buffer(
            c.capture_pool.pool, 0, static_cast<std::int32_t>(f.width),
            static_cast<std::int32_t>(f.height), static_cast<std::int32_t>(f.stride), f.format);
        zwlr_screencopy_frame_v1_copy(frame, buffer);
        ok = wayland_dispatch_until(
                 c, [&] { return f.ready || f.failed; }, kCaptureTimeoutMs) &&
             f.ready;
    } else {
        ok = false;
    }
    if (ok) {
        // The copy is in the output's pixels; the layout may count fewer (a scaled output).
        const bool same = f.width == part.w && f.height == part.h;
        const bool swap = red_first(f.format);
        const bool flip = f.flags & kFlagYInvert;
        for (std::int64_t y = 0; y < part.h; ++y) {
            std::int64_t sy = same ? y : y * f.height / part.h;
            if (flip)
                sy = f.height - 1 - sy;
            const std::uint8_t* src = c.capture_pool.data + static_cast<std::size_t>(sy) * f.stride;
            std::uint8_t* dst = into.bgrx.data() +
                                static_cast<std::size_t>(part.y - origin.y + y) * into.stride +
                                static_cast<std::size_t>(part.x - origin.x) * 4;
            if (same && !swap) {
                std::memcpy(dst, src, static_cast<std::size_t>(part.w) * 4);
                continue;
            }
            for (std::int64_t x = 0; x < part.w; ++x) {
                const std::int64_t sx = same ? x : x * f.width / part.w;
                const std::uint8_t* s = src + sx * 4;
                std::uint8_t* d = dst + x * 4;
                d[0] = swap ? s[2] : s[0];
                d[1] = s[1];
                d[2] = swap ? s[0] : s[2];
                d[3] = 0;
            }
        }
    }
    if (buffer)
        wl_buffer_destroy(buffer);
    zwlr_screencopy_frame_v1_destroy(frame);
    return ok ? CopyResult::copied : f.failed ? CopyResult::refused : CopyResult::failed;
}

// The box area `want` into `into`; false when the compositor cannot be reached, the area
// is not wholly inside the layout box or a copy fails. Parts of the box no output covers
// are black. An output the compositor will not copy (disabled) is left out, and the
// capture made again without it.
bool capture_rect(ScreenImage& into, const ScreenArea* want) {
    WaylandConnection* c = thread_wayland();
    if (!c || !wayland_roundtrip(*c))
        return false;
    if (c->outputs_added) { // an output just added: its place comes with one more round trip
        c->outputs_added = false;
        if (!wayland_roundtrip(*c))
            return false;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        const LayoutBox box = layout_box(*c);
        if (box.width <= 0 || box.height <= 0)
            return false;
        Rect area{.x = 0, .y = 0, .w = box.width, .h = box.height};
        if (want) {
            if (want->width <= 0 || want->height <= 0 || want->x < 0 || want->y < 0 ||
                want->x + want->width > box.width || want->y + want->height > box.height)
                return false;
            area = {.x = want->x, .y = want->y, .w = want->width, .h = want->height};
        }
        into.width = static_cast<int>(area.w);
        into.height = static_cast<int>(area.h);
        into.stride = static_cast<std::size_t>(area.w) * 4;
        into.bgrx.assign(into.stride * static_cast<std::size_t>(area.h), 0);
        bool refused = false, done = true;
        for (const auto& o : c->outputs) {
            const std::optional<OutputRect> r = output_rect(*c, *o);
            if (!r)
                continue;
            const Rect out_rect{
                .x = r->x - box.x, .y = r->y - box.y, .w = r->width, .h = r->height};
            const Rect part = intersect(area, out_rect);
            if (part.w == 0)
                continue;
            const CopyResult result = copy_part(*c, *o, out_rect, part, {area.x, area.y}, into);
            if (result == CopyResult::refused) {
                o->cannot_copy = true;
                refused = true;
            } else if (result == CopyResult::failed) {
                done = false;
                break;
            }
        }
        if (!done)
            return false;
        if (!refused)
            return true;
    }
    return false;
}

} // namespace

ScreenCapture wayland_screen_capture() {
    return {
        .capture = [](ScreenImage& into) { return capture_rect(into, nullptr); },
        .capture_area = [](ScreenImage& into,
                           ScreenArea area) { return capture_rect(into, &area); },
        .pixel = [](std::int64_t x, std::int64_t y) -> std::optional<Rgb> {
            static thread_local ScreenImage one;
            const ScreenArea area{.x = x, .y = y, .width = 1, .height = 1};
            if (!capture_rect(one, &area))
                return std::nullopt;
            return one.at(0, 0);
        },
    };
}

} // namespace varnok::platform
