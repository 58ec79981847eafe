#include "core/form.h"

namespace varnok {
namespace {

constexpr FormFieldSpec text(std::string_view key, Field<std::string> Form::*field,
                             std::string_view default_text, std::string_view section = {},
                             std::string_view settings_key = {},
                             Field<bool> Form::*read_unless = nullptr) {
    return {key, FieldKind::text, field, nullptr, default_text, section, settings_key, read_unless};
}

constexpr FormFieldSpec flag(std::string_view key, Field<bool> Form::*field, bool on,
                             std::string_view section = {}, std::string_view settings_key = {}) {
    return {key,     FieldKind::flag, nullptr, field, on ? "True" : "False",
            section, settings_key,    nullptr};
}

constexpr FormFieldSpec kFields[] = {
    text("hrs", &Form::hrs_var, "0", "Interval", "hours"),
    text("min", &Form::min_var, "0", "Interval", "minutes"),
    text("sec", &Form::sec_var, "0", "Interval", "seconds"),
    text("ms", &Form::ms_var, "100", "Interval", "milliseconds"),
    flag("repeat_infinite", &Form::rep_infinite_var, true, "Repeat", "infinite"),
    text("repeat_count", &Form::rep_count_var, "1", "Repeat", "count", &Form::rep_infinite_var),
    text("mouse_button", &Form::mouse_button_var, "Left"),
    text("click_type", &Form::click_type_var, "Single"),
    flag("pos_pick", &Form::pos_pick_var, false),
    text("pos_x", &Form::pos_x_var, "0"),
    text("pos_y", &Form::pos_y_var, "0"),
    flag("jitter", &Form::jitter_var, true),
    flag("color_cond", &Form::color_cond_var, false),
    text("color_x", &Form::color_x_var, "0"),
    text("color_y", &Form::color_y_var, "0"),
    text("color_hex", &Form::color_hex_var, "#000000"),
    flag("wait_indef", &Form::wait_indefinitely_var, false),
    flag("image_cond", &Form::image_cond_var, false),
    text("template_path", &Form::template_path_var, ""),
    flag("anti_afk", &Form::anti_afk_var, false),
    {"burst", FieldKind::whole, &Form::burst_var, nullptr, "1", {}, {}, nullptr},
};

} // namespace

std::span<const FormFieldSpec> form_fields() {
    return kFields;
}

Form::Form() {
    for (const FormFieldSpec& f : kFields) {
        if (f.kind == FieldKind::flag)
            (this->*f.flag).value = f.default_text == "True";
        else
            (this->*f.text).value = std::string(f.default_text);
    }
}

} // namespace varnok
