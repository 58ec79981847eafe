#include "platform/wayland/wl_capture.h"

#include "platform/wayland/wl_common.h"

#include <screencopy.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <utility>

namespace varnok::platform {
namespace {

constexpr int kCaptureTimeoutMs = 5000;
constexpr std::uint32_t kFlagYInvert = 1;
// How long after a check the compositor is kept copying each change: checks in a run come
// far more often; once they stop, the copies stop too.
constexpr std::int64_t kKeepCopyingUs = 1'000'000;

// The compositor stamps copies with this clock.
std::int64_t now_us() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000;
}

bool red_first(std::uint32_t format) {
    return format == WL_SHM_FORMAT_XBGR8888 || format == WL_SHM_FORMAT_ABGR8888;
}

bool readable(std::uint32_t format) {
    return format == WL_SHM_FORMAT_XRGB8888 || format == WL_SHM_FORMAT_ARGB8888 ||
           red_first(format);
}

} // namespace

// An output's copies: two buffers, the front one holding the newest picture, which checks
// read, and the back one the compositor copies the next into. While checks are made, a
// copy is always asked for, to be made when the output changes next ("with damage"), so
// that a check need not wait for the compositor: while that copy waits, the front picture
// is the screen as it is, or at most one frame old. That holds only when the copy was
// asked for before the compositor could draw another frame after the front one was
// copied (a change drawn in between would not be copied until the next change): a copy
// asked for later is made at once, and the check waits for it.
struct OutputCopies {
    WaylandConnection* c = nullptr;
    WaylandOutput* o = nullptr;
    ShmPool pool;
    wl_buffer* buffers[2] = {nullptr, nullptr};
    std::uint32_t format = 0, width = 0, height = 0, stride = 0; // the buffers'
    int front = -1; // the buffer with the newest picture; -1 while there is none
    std::uint32_t front_flags = 0;
    std::int64_t front_copied_us = 0; // when the compositor copied it (its clock)
    unsigned pictures = 0;            // pictures taken so far
    // The copy asked for: its frame, what the compositor offered for it, its flags, and
    // whether it waits for a change.
    zwlr_screencopy_frame_v1* frame = nullptr;
    std::uint32_t offered_format = 0, offered_width = 0, offered_height = 0, offered_stride = 0;
    std::uint32_t frame_flags = 0;
    bool now = false;      // copy at the next frame, change or not
    bool sent = false;     // the copy itself is asked for (after the buffer is known)
    bool refused = false;  // the compositor will not copy the output (it is disabled)
    bool unusable = false; // a buffer of its kind cannot be made or read
    std::int64_t copying_until_us = 0;
};

void free_output_copies(OutputCopies* k) {
    if (!k)
        return;
    if (k->frame)
        zwlr_screencopy_frame_v1_destroy(k->frame);
    for (wl_buffer* b : k->buffers)
        if (b)
            wl_buffer_destroy(b);
    release_pool(k->pool);
    delete k;
}

namespace {

void ask_for_copy(OutputCopies& k, bool now);

void end_frame(OutputCopies& k) {
    zwlr_screencopy_frame_v1_destroy(k.frame);
    k.frame = nullptr;
}

void on_buffer(void* data, zwlr_screencopy_frame_v1* frame, std::uint32_t format, std::uint32_t w,
               std::uint32_t h, std::uint32_t stride);
void on_buffer_done(void* data, zwlr_screencopy_frame_v1*);

void on_flags(void* data, zwlr_screencopy_frame_v1*, std::uint32_t flags) {
    static_cast<OutputCopies*>(data)->frame_flags = flags;
}

// The shortest time between two of the output's frames, in microseconds (a margin below
// its refresh period; 60 Hz when it is not said).
std::int64_t frame_gap_us(const WaylandOutput& o) {
    const std::int64_t mhz = o.refresh_mhz > 0 ? o.refresh_mhz : 60'000;
    return 1'000'000'000 / mhz * 9 / 10;
}

// A copy is made: its buffer becomes the front one, and while checks are made the next is
// asked for.
void on_ready(void* data, zwlr_screencopy_frame_v1*, std::uint32_t sec_hi, std::uint32_t sec_lo,
              std::uint32_t nsec) {
    auto& k = *static_cast<OutputCopies*>(data);
    k.front = k.front == 0 ? 1 : 0;
    k.front_flags = k.frame_flags;
    k.front_copied_us =
        static_cast<std::int64_t>((static_cast<std::uint64_t>(sec_hi) << 32) | sec_lo) * 1'000'000 +
        nsec / 1000;
    ++k.pictures;
    end_frame(k);
    if (now_us() < k.copying_until_us)
        ask_for_copy(k, false);
}

void on_failed(void* data, zwlr_screencopy_frame_v1*) {
    auto& k = *static_cast<OutputCopies*>(data);
    // A copy that waited for a change may fail because the output changed (its size, say):
    // the next check asks for one at once. Only that one failing says the output cannot
    // be copied.
    if (k.now)
        k.refused = true;
    else
        k.front = -1;
    end_frame(k);
}

void on_damage(void*, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t, std::uint32_t,
               std::uint32_t) {}
void on_dmabuf(void*, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t, std::uint32_t) {}

const zwlr_screencopy_frame_v1_listener kFrameListener = {
    .buffer = on_buffer,
    .flags = on_flags,
    .ready = on_ready,
    .failed = on_failed,
    .damage = on_damage,
    .linux_dmabuf = on_dmabuf,
    .buffer_done = on_buffer_done,
};

void ask_for_copy(OutputCopies& k, bool now) {
    k.now = now;
    k.sent = false;
    k.offered_format = k.offered_width = k.offered_height = k.offered_stride = 0;
    k.frame_flags = 0;
    k.frame = zwlr_screencopy_manager_v1_capture_output(k.c->screencopy, 0, k.o->output);
    zwlr_screencopy_frame_v1_add_listener(k.frame, &kFrameListener, &k);
}

// The compositor has said what buffer the copy takes: it is made (both buffers anew when
// the output's size or format changed) and the copy asked for into the back one.
void on_buffer_done(void* data, zwlr_screencopy_frame_v1*) {
    auto& k = *static_cast<OutputCopies*>(data);
    const std::uint32_t f = k.offered_format, w = k.offered_width, h = k.offered_height,
                        stride = k.offered_stride;
    if (!readable(f) || w == 0 || h == 0 || stride < w * 4) {
        k.unusable = true;
        return end_frame(k);
    }
    if (f != k.format || w != k.width || h != k.height || stride != k.stride) {
        for (wl_buffer*& b : k.buffers)
            if (b)
                wl_buffer_destroy(std::exchange(b, nullptr));
        k.front = -1;
        const std::size_t one = static_cast<std::size_t>(stride) * h;
        if (!ensure_pool(*k.c, k.pool, 2 * one)) {
            k.unusable = true;
            return end_frame(k);
        }
        for (int i = 0; i < 2; ++i)
            k.buffers[i] = wl_shm_pool_create_buffer(
                k.pool.pool, static_cast<std::int32_t>(i * one), static_cast<std::int32_t>(w),
                static_cast<std::int32_t>(h), static_cast<std::int32_t>(stride), f);
        k.format = f, k.width = w, k.height = h, k.stride = stride;
    }
    wl_buffer* back = k.buffers[k.front == 0 ? 1 : 0];
    // Waiting for a change needs a picture to change from, and must start before the
    // compositor can have drawn another frame since that picture.
    const std::int64_t since = now_us() - k.front_copied_us;
    if (k.front < 0 || since < -frame_gap_us(*k.o) || since > frame_gap_us(*k.o))
        k.now = true;
    if (k.now)
        zwlr_screencopy_frame_v1_copy(k.frame, back);
    else
        zwlr_screencopy_frame_v1_copy_with_damage(k.frame, back);
    // It leaves now, not with this thread's next request.
    wl_display_flush(k.c->display);
    k.sent = true;
}

void on_buffer(void* data, zwlr_screencopy_frame_v1* frame, std::uint32_t format, std::uint32_t w,
               std::uint32_t h, std::uint32_t stride) {
    auto& k = *static_cast<OutputCopies*>(data);
    k.offered_format = format, k.offered_width = w, k.offered_height = h, k.offered_stride = stride;
    // Before version 3 no "buffer done" follows.
    if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(frame)) < 3)
        on_buffer_done(data, frame);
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

// The newest picture of output `o`: at hand while the compositor is kept copying each
// change; else (the first check, or the first after a pause) one copy is waited for.
CopyResult newest_picture(WaylandConnection& c, WaylandOutput& o, OutputCopies*& picture) {
    if (!o.copies) {
        o.copies.reset(new OutputCopies);
        o.copies->c = &c;
        o.copies->o = &o;
    }
    OutputCopies& k = *o.copies;
    k.copying_until_us = now_us() + kKeepCopyingUs;
    k.refused = k.unusable = false;
    // The next copy is sent once its buffer is known (a round trip).
    auto send_next = [&] {
        return wayland_dispatch_until(
            c, [&] { return !k.frame || k.sent || k.unusable; }, kCaptureTimeoutMs);
    };
    if (!send_next())
        return CopyResult::failed;
    // A picture is the screen as it is while a copy waits for the next change.
    if (k.front < 0 || !k.frame || k.now) {
        if (!k.frame)
            ask_for_copy(k, true);
        const unsigned before = k.pictures;
        if (!wayland_dispatch_until(
                c, [&] { return k.pictures != before || k.refused || k.unusable; },
                kCaptureTimeoutMs) ||
            k.unusable)
            return CopyResult::failed;
        if (k.refused)
            return CopyResult::refused;
        if (!send_next())
            return CopyResult::failed;
    }
    if (k.unusable)
        return CopyResult::failed;
    picture = &k;
    return CopyResult::copied;
}

// Copies the part `part` (box coordinates) of output `o`, at `out_rect` in the box, into
// `into`, whose (0, 0) is the box point `origin`.
CopyResult copy_part(WaylandConnection& c, WaylandOutput& o, Rect out_rect, Rect part, Point origin,
                     ScreenImage& into) {
    OutputCopies* k = nullptr;
    if (const CopyResult r = newest_picture(c, o, k); r != CopyResult::copied)
        return r;
    const std::uint8_t* pixels =
        k->pool.data + static_cast<std::size_t>(k->front) * k->stride * k->height;
    // The picture is in the output's pixels; the layout may count fewer (a scaled output).
    const std::int64_t pw = k->width, ph = k->height;
    const bool same = pw == out_rect.w && ph == out_rect.h;
    const bool swap = red_first(k->format);
    const bool flip = k->front_flags & kFlagYInvert;
    for (std::int64_t y = 0; y < part.h; ++y) {
        const std::int64_t ly = part.y - out_rect.y + y;
        std::int64_t sy = same ? ly : ly * ph / out_rect.h;
        if (flip)
            sy = ph - 1 - sy;
        const std::uint8_t* src = pixels + static_cast<std::size_t>(sy) * k->stride;
        std::uint8_t* dst = into.bgrx.data() +
                            static_cast<std::size_t>(part.y - origin.y + y) * into.stride +
                            static_cast<std::size_t>(part.x - origin.x) * 4;
        const std::int64_t lx0 = part.x - out_rect.x;
        if (same && !swap) {
            std::memcpy(dst, src + lx0 * 4, static_cast<std::size_t>(part.w) * 4);
            continue;
        }
        for (std::int64_t x = 0; x < part.w; ++x) {
            const std::int64_t sx = same ? lx0 + x : (lx0 + x) * pw / out_rect.w;
            const std::uint8_t* s = src + sx * 4;
            std::uint8_t* d = dst + x * 4;
            d[0] = swap ? s[2] : s[0];
            d[1] = s[1];
            d[2] = swap ? s[0] : s[2];
            d[3] = 0;
        }
    }
    return CopyResult::copied;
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
