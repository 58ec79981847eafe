// Process-wide shared state: the run state, the clicker settings and the mode flags.
#pragma once

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

namespace varnok {

// Parameters the click worker reads; replaced as a whole when a run starts.
struct ClickerSettings {
    std::int64_t interval_ms = 100;
    std::int64_t repeat_count = 0;
    std::string mouse_button = "left";
    std::string click_type = "single";
    bool use_fixed_pos = false;
    std::int64_t pos_x = 0;
    std::int64_t pos_y = 0;
    bool jitter_enabled = true;
    bool color_condition_enabled = false;
    std::int64_t color_x = 0;
    std::int64_t color_y = 0;
    std::array<std::int64_t, 3> expected_color{0, 0, 0};
    bool wait_indefinitely = false;
    bool image_condition_enabled = false;
    std::string template_path;
    double image_match_threshold = 0.8;
    bool anti_afk_enabled = false;
    std::int64_t burst_count = 1;

    bool operator==(const ClickerSettings&) const = default;
};

// The clicker settings behind their one mutex, held only while a value is copied.
class SettingsStore {
  public:
    ClickerSettings get() const {
        std::lock_guard lock(mutex_);
        return settings_;
    }
    void replace(ClickerSettings s) {
        std::lock_guard lock(mutex_);
        settings_ = std::move(s);
    }
    std::int64_t interval_ms() const {
        std::lock_guard lock(mutex_);
        return settings_.interval_ms;
    }
    std::string template_path() const {
        std::lock_guard lock(mutex_);
        return settings_.template_path;
    }
    void set_template_path(std::string p) {
        std::lock_guard lock(mutex_);
        settings_.template_path = std::move(p);
    }

  private:
    mutable std::mutex mutex_;
    ClickerSettings settings_;
};

// The CPS values, changed together under their own mutex.
struct CpsValues {
    std::deque<std::int64_t> history; // oldest first, at most kCpsHistoryLength
    std::int64_t current = 0;
    double avg = 0.0;
};
inline constexpr std::size_t kCpsHistoryLength = 60;

struct RunState {
    std::atomic<bool> clicking{false};
    std::atomic<bool> paused{false};
    std::atomic<bool> macro_playback{false};
    std::atomic<std::int64_t> clicks_made{0};
    std::atomic<std::int64_t> last_second_clicks{0};
    // Wall-clock seconds since the epoch; NaN means no value.
    std::atomic<double> start_time{std::nan("")};
    // The same moment on the monotonic clock, for measuring the elapsed time.
    std::atomic<std::int64_t> start_mono_ns{0};
    // Counts the runs started: a condition's wait belongs to the run it began in, and a
    // stop followed by a start while the wait was busy (a slow screen read) still ends it.
    std::atomic<std::int64_t> runs_started{0};

    mutable std::mutex cps_mutex;
    CpsValues cps; // guarded by cps_mutex

    CpsValues cps_copy() const {
        std::lock_guard lock(cps_mutex);
        return cps;
    }
};

struct ModeFlags {
    std::atomic<bool> recording{false};
    bool stealth_mode = false; // UI thread only
    bool dark_mode = false;    // UI thread only
};

} // namespace varnok
