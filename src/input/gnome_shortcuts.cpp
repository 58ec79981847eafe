#include "input/gnome_shortcuts.h"

#include <algorithm>

#include "core/run_command.h"
#include "input/sway_bindings.h"

namespace varnok {

const char* const kGnomeShortcutPrefix =
    "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/varnok-";

namespace {

const std::string list_schema = "org.gnome.settings-daemon.plugins.media-keys";
const std::string one_schema = "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding:";

bool ours(const std::string& path) {
    return path.rfind(kGnomeShortcutPrefix, 0) == 0;
}

// The user's shortcuts (ours taken out); nothing when the list cannot be read.
std::optional<std::vector<std::string>> others(const RunGsettings& gsettings, std::string& error) {
    std::string out;
    if (gsettings({"get", list_schema, "custom-keybindings"}, out) != 0) {
        error = "cannot read the desktop's custom shortcuts (gsettings)";
        return std::nullopt;
    }
    std::optional<std::vector<std::string>> list = parse_string_array(out);
    if (!list) {
        error = "the desktop's custom shortcuts are not a list of paths: " + out;
        return std::nullopt;
    }
    std::erase_if(*list, ours);
    return list;
}

bool set_list(const RunGsettings& gsettings, const std::vector<std::string>& list) {
    std::string out;
    return gsettings({"set", list_schema, "custom-keybindings", string_array(list)}, out) == 0;
}

void remove_ours(const RunGsettings& gsettings, std::string& error) {
    std::optional<std::vector<std::string>> list = others(gsettings, error);
    if (!list)
        return;
    if (!set_list(gsettings, *list))
        error = "cannot remove Varnok's custom shortcuts (gsettings)";
}

} // namespace

std::optional<std::vector<std::string>> parse_string_array(const std::string& text) {
    std::string t = text;
    while (!t.empty() && (t.back() == '\n' || t.back() == ' '))
        t.pop_back();
    if (t.rfind("@as ", 0) == 0)
        t = t.substr(4);
    if (t.size() < 2 || t.front() != '[' || t.back() != ']')
        return std::nullopt;
    std::vector<std::string> items;
    std::size_t i = 1;
    auto skip_space = [&] {
        while (i < t.size() && t[i] == ' ')
            ++i;
    };
    skip_space();
    if (t[i] == ']')
        return i + 1 == t.size() ? std::optional(items) : std::nullopt;
    for (;;) {
        skip_space();
        if (i >= t.size() || (t[i] != '\'' && t[i] != '"'))
            return std::nullopt;
        const char quote = t[i++];
        std::string item;
        while (i < t.size() && t[i] != quote) {
            if (t[i] == '\\' && i + 1 < t.size())
                ++i;
            item += t[i++];
        }
        if (i >= t.size())
            return std::nullopt;
        ++i;
        items.push_back(item);
        skip_space();
        if (i < t.size() && t[i] == ',') {
            ++i;
            continue;
        }
        return i + 1 == t.size() && t[i] == ']' ? std::optional(items) : std::nullopt;
    }
}

std::string quoted_string(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        if (c == '\'' || c == '\\')
            q += '\\';
        q += c;
    }
    return q + "'";
}

std::string string_array(const std::vector<std::string>& items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i)
        out += (i ? ", " : "") + quoted_string(items[i]);
    return out + "]";
}

std::string shortcut_command(const std::string& program, const char* option) {
    // Single quotes keep everything but a single quote, which ends them: '\'' puts one in.
    std::string q = "'";
    for (char c : program)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "' " + option;
}

platform::HotkeySource gnome_shortcut_source(std::string program, RunGsettings gsettings) {
    platform::HotkeySource source;
    source.bind = [program, gsettings](const platform::HotkeyKeys& keys, std::string& error) {
        std::optional<std::vector<std::string>> list = others(gsettings, error);
        if (!list) {
            error = "global hotkeys are off: " + error;
            return false;
        }
        std::vector<std::string> added;
        for (const auto& [key, option] : hotkey_bindings(keys)) {
            const std::string role = std::string(option).substr(2); // toggle, stop, stealth
            const std::string path = kGnomeShortcutPrefix + role + "/";
            const std::string name = "Varnok " + role;
            const std::optional<std::string> binding = platform::keysym_name(key);
            if (!binding) {
                error = "global hotkeys are off: the key " + platform::key_name(key) +
                        " has no name the desktop knows";
                return false;
            }
            std::string out;
            const bool ok =
                gsettings({"set", one_schema + path, "name", quoted_string(name)}, out) == 0 &&
                gsettings({"set", one_schema + path, "command",
                           quoted_string(shortcut_command(program, option))},
                          out) == 0 &&
                gsettings({"set", one_schema + path, "binding", quoted_string(*binding)}, out) == 0;
            if (!ok) {
                error = "global hotkeys are off: cannot write the desktop's custom shortcuts";
                return false;
            }
            added.push_back(path);
        }
        list->insert(list->end(), added.begin(), added.end());
        if (!set_list(gsettings, *list)) {
            error = "global hotkeys are off: cannot write the desktop's custom shortcuts";
            return false;
        }
        return true;
    };
    source.unbind = [gsettings](std::string& error) { remove_ours(gsettings, error); };
    return source;
}

RunGsettings system_gsettings() {
    return [](const std::vector<std::string>& args, std::string& out) {
        std::vector<std::string> argv = {"gsettings"};
        argv.insert(argv.end(), args.begin(), args.end());
        return run_command(argv, out, 5000);
    };
}

} // namespace varnok
