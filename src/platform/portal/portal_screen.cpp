#include "platform/portal/portal_screen.h"

#include <pipewire/pipewire.h>
#include <spa/param/video/format-utils.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

#include <unistd.h>

#include "platform/portal/portal_format.h"

namespace varnok::platform {
namespace {

// One monitor's stream and its newest frame (4 bytes a pixel: blue, green, red, unused).
struct Reader {
    PortalStream where;
    pw_stream* stream = nullptr;
    spa_hook listener{};
    std::uint32_t format = SPA_VIDEO_FORMAT_UNKNOWN;
    int width = 0, height = 0;
    // Under Screen::mutex:
    bool have = false;
    int frame_width = 0, frame_height = 0;
    std::vector<std::uint8_t> bgrx;
};

struct Screen {
    std::mutex mutex; // the frames, `running`
    bool running = false;
    pw_thread_loop* loop = nullptr;
    pw_context* context = nullptr;
    pw_core* core = nullptr;
    spa_hook core_listener{};
    std::vector<std::unique_ptr<Reader>> readers;
    bool format_said = false, failure_said = false, no_frame_said = false;
    std::chrono::steady_clock::time_point started{};
};

Screen& screen() {
    static Screen* s = new Screen; // read by other threads until the process ends
    return *s;
}

void say_once(bool& said, const std::string& line) {
    if (!said)
        std::fprintf(stderr, "varnok: %s\n", line.c_str());
    said = true;
}

void on_param_changed(void* data, std::uint32_t id, const spa_pod* param) {
    auto* r = static_cast<Reader*>(data);
    if (!param || id != SPA_PARAM_Format)
        return;
    std::uint32_t media_type = 0, media_subtype = 0;
    spa_video_info_raw info{};
    if (spa_format_parse(param, &media_type, &media_subtype) < 0 ||
        media_type != SPA_MEDIA_TYPE_video || media_subtype != SPA_MEDIA_SUBTYPE_raw ||
        spa_format_video_raw_parse(param, &info) < 0)
        return;
    r->format = info.format;
    r->width = static_cast<int>(info.size.width);
    r->height = static_cast<int>(info.size.height);
    const bool known = info.format == SPA_VIDEO_FORMAT_BGRx ||
                       info.format == SPA_VIDEO_FORMAT_BGRA ||
                       info.format == SPA_VIDEO_FORMAT_RGBx || info.format == SPA_VIDEO_FORMAT_RGBA;
    if (!known) {
        std::lock_guard lock(screen().mutex);
        say_once(screen().format_said, "the desktop sends the screen in a pixel format "
                                       "Varnok does not read (" +
                                           std::to_string(info.format) + ")");
    }
}

// The newest buffer only: older ones waiting are given back unread.
void on_process(void* data) {
    auto* r = static_cast<Reader*>(data);
    pw_buffer* newest = nullptr;
    while (pw_buffer* next = pw_stream_dequeue_buffer(r->stream)) {
        if (newest)
            pw_stream_queue_buffer(r->stream, newest);
        newest = next;
    }
    if (!newest)
        return;
    const spa_data& d = newest->buffer->datas[0];
    const bool rgb = r->format == SPA_VIDEO_FORMAT_RGBx || r->format == SPA_VIDEO_FORMAT_RGBA;
    const bool known =
        rgb || r->format == SPA_VIDEO_FORMAT_BGRx || r->format == SPA_VIDEO_FORMAT_BGRA;
    const int w = r->width, h = r->height;
    // A buffer with no pixels (mutter's pointer-only updates) leaves the frame as it is.
    if (known && d.data && d.chunk && d.chunk->size > 0 && w > 0 && h > 0) {
        const std::size_t row = static_cast<std::size_t>(w) * 4;
        const std::size_t stride =
            d.chunk->stride > 0 ? static_cast<std::size_t>(d.chunk->stride) : row;
        const std::size_t offset = d.chunk->offset % std::max<std::uint32_t>(d.maxsize, 1);
        if (offset + stride * static_cast<std::size_t>(h - 1) + row <= d.maxsize) {
            const auto* src = static_cast<const std::uint8_t*>(d.data) + offset;
            std::lock_guard lock(screen().mutex);
            r->bgrx.resize(row * static_cast<std::size_t>(h));
            for (int y = 0; y < h; ++y)
                std::memcpy(r->bgrx.data() + row * static_cast<std::size_t>(y),
                            src + stride * static_cast<std::size_t>(y), row);
            if (rgb)
                for (std::size_t i = 0; i < r->bgrx.size(); i += 4)
                    std::swap(r->bgrx[i], r->bgrx[i + 2]);
            r->frame_width = w;
            r->frame_height = h;
            r->have = true;
        }
    }
    pw_stream_queue_buffer(r->stream, newest);
}

void on_state_changed(void*, pw_stream_state, pw_stream_state state, const char* error) {
    if (state != PW_STREAM_STATE_ERROR)
        return;
    std::lock_guard lock(screen().mutex);
    say_once(screen().failure_said,
             std::string("the screen stream failed: ") + (error ? error : "no reason given"));
}

void on_core_error(void*, std::uint32_t id, int, int, const char* message) {
    if (id != PW_ID_CORE)
        return;
    std::lock_guard lock(screen().mutex);
    say_once(screen().failure_said,
             std::string("lost the screen's PipeWire connection: ") + (message ? message : ""));
    for (auto& r : screen().readers)
        r->have = false;
}

const pw_stream_events& stream_events() {
    static const pw_stream_events events = [] {
        pw_stream_events e{};
        e.version = PW_VERSION_STREAM_EVENTS;
        e.state_changed = on_state_changed;
        e.param_changed = on_param_changed;
        e.process = on_process;
        return e;
    }();
    return events;
}

const pw_core_events& core_events() {
    static const pw_core_events events = [] {
        pw_core_events e{};
        e.version = PW_VERSION_CORE_EVENTS;
        e.error = on_core_error;
        return e;
    }();
    return events;
}

// Copies what the frames show of `want` (the whole layout when null) into `into` (nothing
// shown: black); false while a monitor has no frame, after a stop, or for an area not
// wholly inside the layout.
bool read_area(ScreenImage& into, const ScreenArea* want) {
    Screen& s = screen();
    std::lock_guard lock(s.mutex);
    if (!s.running || s.readers.empty())
        return false;
    std::int64_t layout_w = 0, layout_h = 0;
    for (const auto& r : s.readers) {
        if (!r->have) {
            // The desktop sends a first picture when the stream starts: one that never
            // came is a fault worth a line (the stream was never linked, say).
            if (std::chrono::steady_clock::now() - s.started > std::chrono::seconds(10))
                say_once(s.no_frame_said, "the desktop has sent no picture of the screen; "
                                          "screen conditions cannot pass");
            return false;
        }
        layout_w = std::max(layout_w, r->where.x + r->frame_width);
        layout_h = std::max(layout_h, r->where.y + r->frame_height);
    }
    const ScreenArea area =
        want ? *want : ScreenArea{0, 0, static_cast<int>(layout_w), static_cast<int>(layout_h)};
    if (area.width <= 0 || area.height <= 0 || area.x < 0 || area.y < 0 ||
        area.x + area.width > layout_w || area.y + area.height > layout_h)
        return false;
    into.width = area.width;
    into.height = area.height;
    into.stride = static_cast<std::size_t>(area.width) * 4;
    into.bgrx.assign(into.stride * static_cast<std::size_t>(area.height), 0);
    for (const auto& r : s.readers) {
        const std::int64_t x0 = std::max(area.x, r->where.x);
        const std::int64_t y0 = std::max(area.y, r->where.y);
        const std::int64_t x1 = std::min(area.x + area.width, r->where.x + r->frame_width);
        const std::int64_t y1 = std::min(area.y + area.height, r->where.y + r->frame_height);
        if (x0 >= x1 || y0 >= y1)
            continue;
        const std::size_t frame_row = static_cast<std::size_t>(r->frame_width) * 4;
        for (std::int64_t y = y0; y < y1; ++y)
            std::memcpy(into.bgrx.data() + static_cast<std::size_t>(y - area.y) * into.stride +
                            static_cast<std::size_t>(x0 - area.x) * 4,
                        r->bgrx.data() + static_cast<std::size_t>(y - r->where.y) * frame_row +
                            static_cast<std::size_t>(x0 - r->where.x) * 4,
                        static_cast<std::size_t>(x1 - x0) * 4);
    }
    return true;
}

} // namespace

bool portal_screen_start(int fd, const std::vector<PortalStream>& streams, std::string& error) {
    Screen& s = screen();
    if (s.loop) {
        close(fd);
        error = "the screen is read already";
        return false;
    }
    pw_init(nullptr, nullptr);
    s.loop = pw_thread_loop_new("varnok-screen", nullptr);
    s.context = s.loop ? pw_context_new(pw_thread_loop_get_loop(s.loop), nullptr, 0) : nullptr;
    if (!s.context || pw_thread_loop_start(s.loop) < 0) {
        close(fd);
        error = "cannot start PipeWire";
        return false;
    }
    pw_thread_loop_lock(s.loop);
    s.core = pw_context_connect_fd(s.context, fd, nullptr, 0);
    if (!s.core) {
        pw_thread_loop_unlock(s.loop);
        error = "cannot connect to PipeWire";
        return false;
    }
    pw_core_add_listener(s.core, &s.core_listener, &core_events(), nullptr);
    for (const PortalStream& where : streams) {
        auto r = std::make_unique<Reader>();
        r->where = where;
        r->stream =
            pw_stream_new(s.core, "varnok-screen",
                          pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY,
                                            "Capture", PW_KEY_MEDIA_ROLE, "Screen", nullptr));
        if (!r->stream) {
            error = "cannot make a PipeWire stream";
            break;
        }
        pw_stream_add_listener(r->stream, &r->listener, &stream_events(), r.get());
        std::uint8_t buffer[1024];
        const spa_pod* params[] = {varnok_screen_formats(buffer, sizeof buffer)};
        const int rc = pw_stream_connect(
            r->stream, PW_DIRECTION_INPUT, where.node,
            static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS),
            params, 1);
        s.readers.push_back(std::move(r));
        if (rc < 0) {
            error = std::string("cannot read the screen's stream: ") + std::strerror(-rc);
            break;
        }
    }
    pw_thread_loop_unlock(s.loop);
    if (!error.empty()) {
        portal_screen_stop();
        return false;
    }
    std::lock_guard lock(s.mutex);
    s.running = true;
    s.started = std::chrono::steady_clock::now();
    return true;
}

void portal_screen_stop() {
    Screen& s = screen();
    {
        std::lock_guard lock(s.mutex);
        s.running = false;
    }
    if (!s.loop)
        return;
    pw_thread_loop_lock(s.loop);
    for (auto& r : s.readers)
        if (r->stream)
            pw_stream_destroy(r->stream);
    if (s.core)
        pw_core_disconnect(s.core);
    s.core = nullptr;
    pw_thread_loop_unlock(s.loop);
    pw_thread_loop_stop(s.loop);
    {
        std::lock_guard lock(s.mutex);
        s.readers.clear();
    }
}

ScreenCapture portal_screen_capture() {
    return {
        .capture = [](ScreenImage& into) { return read_area(into, nullptr); },
        .capture_area = [](ScreenImage& into, ScreenArea area) { return read_area(into, &area); },
        .pixel = [](std::int64_t x, std::int64_t y) -> std::optional<Rgb> {
            thread_local ScreenImage one;
            const ScreenArea point{x, y, 1, 1};
            if (!read_area(one, &point))
                return std::nullopt;
            return one.at(0, 0);
        },
    };
}

} // namespace varnok::platform
