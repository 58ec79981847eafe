#include "storage/persist.h"

#include <dirent.h>
#include <sys/stat.h>

#include "core/convert.h"
#include "core/report.h"

namespace varnok {
namespace {

const char* boolean(bool v) {
    return v ? "True" : "False";
}

bool has_line_break(const IniDoc& doc) {
    for (const auto& s : doc)
        for (const auto& [k, v] : s.keys)
            if (v.find_first_of("\r\n") != std::string::npos)
                return true;
    return false;
}

// Writes a document whole, refusing values that would break the file on the next read.
bool save_doc(const IniDoc& doc, const std::string& path) {
    if (has_line_break(doc)) {
        report_error("not saved: a value holds a line break, which " + path + " cannot keep");
        return false;
    }
    std::string error;
    if (!write_file_atomically(path, write_ini(doc), error)) {
        report_error("cannot save " + path + ": " + error);
        return false;
    }
    return true;
}

std::optional<IniDoc> load_doc(const std::string& path) {
    std::string error;
    auto text = read_file(path, error);
    if (!text) {
        report_error("cannot read " + path + ": " + error);
        return std::nullopt;
    }
    auto doc = parse_ini(*text, error);
    if (!doc)
        report_error("ignoring " + path + ": " + error);
    return doc;
}

bool exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

} // namespace

IniDoc settings_doc(const Form& f) {
    return {
        {"Interval",
         {{"hours", f.hrs_var.get()},
          {"minutes", f.min_var.get()},
          {"seconds", f.sec_var.get()},
          {"milliseconds", f.ms_var.get()}}},
        {"Repeat",
         {{"infinite", f.rep_infinite_var.get() ? "1" : "0"}, {"count", f.rep_count_var.get()}}},
    };
}

void apply_settings(Form& f, const IniDoc& doc) {
    if (const IniSection* s = find_section(doc, "Interval")) {
        f.hrs_var.set(value_or(*s, "hours", "0"));
        f.min_var.set(value_or(*s, "minutes", "0"));
        f.sec_var.set(value_or(*s, "seconds", "0"));
        f.ms_var.set(value_or(*s, "milliseconds", "100"));
    }
    if (const IniSection* s = find_section(doc, "Repeat")) {
        if (value_or(*s, "infinite", "1") == "1") {
            f.rep_infinite_var.set(true);
        } else {
            f.rep_infinite_var.set(false);
            f.rep_count_var.set(value_or(*s, "count", "1"));
        }
    }
}

void load_settings(Form& form, const std::string& config_file) {
    if (!exists(config_file))
        return;
    if (auto doc = load_doc(config_file))
        apply_settings(form, *doc);
}

bool save_settings(const Form& form, const std::string& config_file) {
    return save_doc(settings_doc(form), config_file);
}

std::optional<IniSection> profile_section(const Form& f, std::string& error) {
    auto burst = read_burst(f.burst_var.get());
    if (!burst) {
        error = "the burst \"" + f.burst_var.get() + "\" is not a whole number";
        return std::nullopt;
    }
    return IniSection{"Profile",
                      {{"hrs", f.hrs_var.get()},
                       {"min", f.min_var.get()},
                       {"sec", f.sec_var.get()},
                       {"ms", f.ms_var.get()},
                       {"repeat_infinite", boolean(f.rep_infinite_var.get())},
                       {"repeat_count", f.rep_count_var.get()},
                       {"mouse_button", f.mouse_button_var.get()},
                       {"click_type", f.click_type_var.get()},
                       {"pos_pick", boolean(f.pos_pick_var.get())},
                       {"pos_x", f.pos_x_var.get()},
                       {"pos_y", f.pos_y_var.get()},
                       {"jitter", boolean(f.jitter_var.get())},
                       {"color_cond", boolean(f.color_cond_var.get())},
                       {"color_x", f.color_x_var.get()},
                       {"color_y", f.color_y_var.get()},
                       {"color_hex", f.color_hex_var.get()},
                       {"wait_indef", boolean(f.wait_indefinitely_var.get())},
                       {"image_cond", boolean(f.image_cond_var.get())},
                       {"template_path", f.template_path_var.get()},
                       {"anti_afk", boolean(f.anti_afk_var.get())},
                       {"burst", std::to_string(*burst)}}};
}

void apply_profile(Form& f, const IniSection& s) {
    auto flag = [&](const char* key, const char* fallback) {
        return value_or(s, key, fallback) == "True";
    };
    f.hrs_var.set(value_or(s, "hrs", "0"));
    f.min_var.set(value_or(s, "min", "0"));
    f.sec_var.set(value_or(s, "sec", "0"));
    f.ms_var.set(value_or(s, "ms", "100"));
    f.rep_infinite_var.set(flag("repeat_infinite", "True"));
    f.rep_count_var.set(value_or(s, "repeat_count", "1"));
    f.mouse_button_var.set(value_or(s, "mouse_button", "Left"));
    f.click_type_var.set(value_or(s, "click_type", "Single"));
    f.pos_pick_var.set(flag("pos_pick", "False"));
    f.pos_x_var.set(value_or(s, "pos_x", "0"));
    f.pos_y_var.set(value_or(s, "pos_y", "0"));
    f.jitter_var.set(flag("jitter", "True"));
    f.color_cond_var.set(flag("color_cond", "False"));
    f.color_x_var.set(value_or(s, "color_x", "0"));
    f.color_y_var.set(value_or(s, "color_y", "0"));
    f.color_hex_var.set(value_or(s, "color_hex", "#000000"));
    f.wait_indefinitely_var.set(flag("wait_indef", "False"));
    f.image_cond_var.set(flag("image_cond", "False"));
    f.template_path_var.set(value_or(s, "template_path", ""));
    f.anti_afk_var.set(flag("anti_afk", "False"));
    f.burst_var.set(value_or(s, "burst", "1"));
}

bool profile_name_allowed(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

std::string profile_path(const std::string& base_dir, const std::string& name) {
    std::string path = base_dir;
    if (path.empty() || path.back() != '/')
        path.push_back('/');
    return path + "profile_" + name + ".ini";
}

bool write_profile(const Form& form, const std::string& base_dir, const std::string& name) {
    std::string error;
    auto section = profile_section(form, error);
    if (!section) {
        report_error("profile \"" + name + "\" not saved: " + error);
        return false;
    }
    return save_doc({*section}, profile_path(base_dir, name));
}

bool read_profile(Form& form, const std::string& base_dir, const std::string& name) {
    std::string path = profile_path(base_dir, name);
    auto doc = load_doc(path);
    if (!doc)
        return false;
    const IniSection* s = find_section(*doc, "Profile");
    if (!s) {
        report_error("cannot load " + path + ": it has no [Profile] section");
        return false;
    }
    apply_profile(form, *s);
    return true;
}

std::vector<std::string> profile_list(const std::string& base_dir) {
    std::vector<std::string> names{"Default"};
    DIR* dir = opendir(base_dir.c_str());
    if (!dir) {
        report_error("cannot list the profiles in " + base_dir);
        return names;
    }
    while (dirent* ent = readdir(dir)) {
        std::string n = ent->d_name;
        if (n.size() >= 12 && n.compare(0, 8, "profile_") == 0 &&
            n.compare(n.size() - 4, 4, ".ini") == 0)
            names.push_back(n.substr(8, n.size() - 12));
    }
    closedir(dir);
    return names;
}

} // namespace varnok
