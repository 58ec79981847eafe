// The form fields: what the user has set on the pages, held as the texts and flags
// that the controls show. They belong to the UI thread alone.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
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

// Every field starts at its default from the table below.
struct Form {
    Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    Field<std::string> hrs_var;
    Field<std::string> min_var;
    Field<std::string> sec_var;
    Field<std::string> ms_var;
    Field<std::string> mouse_button_var;
    Field<std::string> click_type_var;
    Field<bool> rep_infinite_var;
    Field<std::string> rep_count_var;
    Field<bool> pos_pick_var;
    Field<std::string> pos_x_var;
    Field<std::string> pos_y_var;
    Field<bool> jitter_var;
    Field<bool> color_cond_var;
    Field<std::string> color_x_var;
    Field<std::string> color_y_var;
    Field<std::string> color_hex_var;
    Field<bool> wait_indefinitely_var;
    Field<bool> image_cond_var;
    Field<std::string> template_path_var;
    Field<bool> anti_afk_var;
    // A whole-number field whose control also takes typed text: held as that text.
    Field<std::string> burst_var;
};

// How a field is kept in a profile: its text unchanged, "True"/"False", or (the burst)
// its whole-number value in decimal digits.
enum class FieldKind { text, flag, whole };

// One row of the form's table. A text or whole field has `text`, a flag field `flag`.
struct FormFieldSpec {
    std::string_view profile_key;
    FieldKind kind;
    Field<std::string> Form::*text;
    Field<bool> Form::*flag;
    std::string_view default_text; // flags: "True" or "False"
    // Where the settings file keeps the field, if it does (a flag as "1" or "0").
    std::string_view settings_section;
    std::string_view settings_key;
    // The settings file reads this field only while that flag is off after loading.
    Field<bool> Form::*read_unless;
};

// The form's fields in the profile file's order.
std::span<const FormFieldSpec> form_fields();

} // namespace varnok
