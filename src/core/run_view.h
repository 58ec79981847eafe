// What a run shows in the window: the start button's caption, the status line, the
// clicks counter, the run timer and the graph. Whoever runs (the click worker, the macro
// player) posts these through the UI queue; the UI layer fills in the functions.
#pragma once

#include <functional>
#include <string>

namespace varnok {

struct RunView {
    std::function<void(const std::string&)> set_start_caption;
    std::function<void(const std::string&)> set_status;
    std::function<void()> update_status;
    std::function<void()> update_timer;
    std::function<void()> update_cps_graph;
};

using PostToUi = std::function<void(std::function<void()>)>;

// "Running..." on the start button and `status` on the status line.
inline void post_running_captions(const PostToUi& post, RunView& v, std::string status) {
    post([&v] { v.set_start_caption("Running..."); });
    post([&v, status = std::move(status)] { v.set_status(status); });
}

// "Start (" + the start key's name + ")" and "Status: Stopped". The name is asked for on
// the UI thread, when the caption is set.
inline void post_stopped_captions(const PostToUi& post, RunView& v,
                                  std::function<std::string()> start_key_name) {
    post([&v, start_key_name = std::move(start_key_name)] {
        std::string key = start_key_name ? start_key_name() : "f6";
        v.set_start_caption("Start (" + key + ")");
    });
    post([&v] { v.set_status("Status: Stopped"); });
}

} // namespace varnok
