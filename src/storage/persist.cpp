#include "storage/persist.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unordered_set>

#include <dirent.h>
#include <sys/stat.h>

#include "core/convert.h"
#include "core/files.h"
#include "core/paths.h"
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
    // A settings folder of the user's own is made at the first save that needs it; one
    // that others may write to is refused (they could put a link in the file's place).
    const std::size_t slash = path.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash ? slash : 1);
    if (!make_private_folder(dir, error) || folder_shared(dir, error)) {
        report_error("cannot save " + path + ": " + error);
        return false;
    }
    if (!write_file_atomically(path, write_ini(doc), error)) {
        report_error("cannot save " + path + ": " + error);
        return false;
    }
    return true;
}

// Nothing, with the whole reason in `error`, when the file cannot be read or parsed.
std::optional<IniDoc> load_doc(const std::string& path, std::string& error) {
    auto text = read_file(path, error);
    if (!text) {
        error = "cannot read " + path + ": " + error;
        return std::nullopt;
    }
    auto doc = parse_ini(*text, error);
    if (!doc)
        error = "ignoring " + path + ": " + error;
    return doc;
}

bool exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

} // namespace

IniDoc settings_doc(const Form& f) {
    IniDoc doc;
    for (const FormFieldSpec& spec : form_fields()) {
        if (spec.settings_section.empty())
            continue;
        if (doc.empty() || doc.back().name != spec.settings_section)
            doc.push_back({std::string(spec.settings_section), {}});
        std::string value = spec.kind == FieldKind::flag ? ((f.*spec.flag).get() ? "1" : "0")
                                                         : (f.*spec.text).get();
        doc.back().keys.emplace_back(std::string(spec.settings_key), std::move(value));
    }
    return doc;
}

void apply_settings(Form& f, const IniDoc& doc) {
    for (const FormFieldSpec& spec : form_fields()) {
        if (spec.settings_section.empty())
            continue;
        const IniSection* s = find_section(doc, spec.settings_section);
        if (!s || (spec.read_unless && (f.*spec.read_unless).get()))
            continue;
        if (spec.kind == FieldKind::flag)
            (f.*spec.flag)
                .set(value_or(*s, spec.settings_key, spec.default_text == "True" ? "1" : "0") ==
                     "1");
        else
            (f.*spec.text).set(value_or(*s, spec.settings_key, spec.default_text));
    }
}

SettingsRead load_settings(Form& form, const std::string& config_file) {
    if (!exists(config_file))
        return SettingsRead::missing;
    std::string error;
    auto doc = load_doc(config_file, error);
    if (!doc) {
        report_error(error);
        return SettingsRead::unreadable;
    }
    apply_settings(form, *doc);
    return SettingsRead::read;
}

void keep_unreadable_settings(const std::string& config_file) {
    const std::string kept = config_file + ".bad";
    if (rename(config_file.c_str(), kept.c_str()) == 0)
        report_error("kept the settings file that could not be read as " + kept);
    else if (errno != ENOENT)
        report_error("cannot keep " + config_file + " as " + kept + ": " + std::strerror(errno));
}

std::string first_holding(const std::vector<std::string>& dirs, const std::string& name) {
    for (const std::string& dir : dirs)
        if (exists(join_path(dir, name)))
            return dir;
    return dirs.empty() ? std::string(".") : dirs.front();
}

bool save_settings(const Form& form, const std::string& config_file) {
    return save_doc(settings_doc(form), config_file);
}

std::optional<IniSection> profile_section(const Form& f, std::string& error) {
    IniSection section{"Profile", {}};
    for (const FormFieldSpec& spec : form_fields()) {
        std::string value;
        if (spec.kind == FieldKind::flag) {
            value = boolean((f.*spec.flag).get());
        } else if (spec.kind == FieldKind::whole) {
            const std::string& typed = (f.*spec.text).get();
            auto whole = read_burst(typed);
            if (!whole) {
                error = "the " + std::string(spec.profile_key) + " \"" + typed +
                        "\" is not a whole number";
                return std::nullopt;
            }
            value = std::to_string(*whole);
        } else {
            value = (f.*spec.text).get();
        }
        section.keys.emplace_back(std::string(spec.profile_key), std::move(value));
    }
    return section;
}

void apply_profile(Form& f, const IniSection& s) {
    for (const FormFieldSpec& spec : form_fields()) {
        std::string value = value_or(s, spec.profile_key, spec.default_text);
        if (spec.kind == FieldKind::flag)
            (f.*spec.flag).set(value == "True");
        else
            (f.*spec.text).set(std::move(value));
    }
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

bool read_profile(Form& form, const std::string& base_dir, const std::string& name,
                  std::string& error) {
    std::string path = profile_path(base_dir, name);
    auto doc = load_doc(path, error);
    if (!doc)
        return false;
    const IniSection* s = find_section(*doc, "Profile");
    if (!s) {
        error = "cannot load " + path + ": it has no [Profile] section";
        return false;
    }
    apply_profile(form, *s);
    return true;
}

bool read_profile(Form& form, const std::string& base_dir, const std::string& name) {
    std::string error;
    if (read_profile(form, base_dir, name, error))
        return true;
    report_error(error);
    return false;
}

bool read_profile(Form& form, const std::vector<std::string>& dirs, const std::string& name,
                  std::string& error) {
    return read_profile(form, first_holding(dirs, "profile_" + name + ".ini"), name, error);
}

std::vector<std::string> profile_list(const std::vector<std::string>& dirs) {
    if (dirs.empty())
        return {"Default"};
    std::vector<std::string> names = profile_list(dirs.front());
    std::unordered_set<std::string> seen(names.begin() + 1, names.end());
    for (std::size_t i = 1; i < dirs.size(); ++i) {
        std::vector<std::string> more = profile_list(dirs[i]);
        for (std::size_t j = 1; j < more.size(); ++j) // past its "Default"
            if (seen.insert(more[j]).second)
                names.push_back(std::move(more[j]));
    }
    return names;
}

std::vector<std::string> profile_list(const std::string& base_dir) {
    std::vector<std::string> names{"Default"};
    DIR* dir = opendir(base_dir.c_str());
    if (!dir && errno == ENOENT)
        return names; // a settings folder not made yet: no profile saved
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
