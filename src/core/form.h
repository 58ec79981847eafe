// The form fields: what the user has set on the pages, held as the texts and flags
// that the controls show. They belong to the UI thread alone.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace varnok {

// A value with watchers: a change of the value is shown at once by every control that
// watches it, and a control's edit sets the value.
template <class T> struct Field {
    Field(T initial = T{}) : value(std::move(initial)) {}

    T value;
    std::vector<std::function<void(const T&)>> watchers;

    const T& get() const { return value; }
    void set(T v) {
        if (v == value)
            return;
        value = std::move(v);
        for (auto& w : watchers)
            w(value);
    }
    void watch(std::function<void(const T&)> w) { watchers.push_back(std::move(w)); }
};

struct Form {
    Field<std::string> hrs_var{"0"};
    Field<std::string> min_var{"0"};
    Field<std::string> sec_var{"0"};
    Field<std::string> ms_var{"100"};
    Field<std::string> mouse_button_var{"Left"};
    Field<std::string> click_type_var{"Single"};
    Field<bool> rep_infinite_var{true};
    Field<std::string> rep_count_var{"1"};
    Field<bool> pos_pick_var{false};
    Field<std::string> pos_x_var{"0"};
    Field<std::string> pos_y_var{"0"};
    Field<bool> jitter_var{true};
    Field<bool> color_cond_var{false};
    Field<std::string> color_x_var{"0"};
    Field<std::string> color_y_var{"0"};
    Field<std::string> color_hex_var{"#000000"};
    Field<bool> wait_indefinitely_var{false};
    Field<bool> image_cond_var{false};
    Field<std::string> template_path_var{""};
    Field<bool> anti_afk_var{false};
    // A whole-number field whose control also takes typed text: held as that text.
    Field<std::string> burst_var{"1"};
};

} // namespace varnok
