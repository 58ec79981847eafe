#include "core/command_line.h"

#include <array>

#include "core/text.h"

#ifndef VARNOK_VERSION
#error "VARNOK_VERSION comes from the project's version (src/CMakeLists.txt)"
#endif
#ifndef VARNOK_BUILD_VERSION
#define VARNOK_BUILD_VERSION "unknown"
#endif

namespace varnok {
namespace {

struct Word {
    Command command;
    const char* option; // on the command line
    const char* line;   // on the channel; null when never sent
};

constexpr std::array<Word, 10> kWords{{
    {Command::toggle, "--toggle", "toggle"},
    {Command::start, "--start", "start"},
    {Command::stop, "--stop", "stop"},
    {Command::stealth, "--stealth", "stealth"},
    {Command::show, "--show", "show"},
    {Command::profile, "--profile", "profile"},
    {Command::status, "--status", "status"},
    {Command::quit, "--quit", "quit"},
    {Command::help, "--help", nullptr},
    {Command::version, "--version", nullptr},
}};

const Word* word_of(Command c) {
    for (const Word& w : kWords)
        if (w.command == c)
            return &w;
    return nullptr;
}

} // namespace

bool sendable_profile_name(std::string_view name) {
    if (!valid_utf8(name)) // empty: the profile saved as "profile_.ini"
        return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f)
            return false;
    return true;
}

Arguments read_arguments(const std::vector<std::string>& args) {
    Arguments out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const Word* found = nullptr;
        for (const Word& w : kWords)
            if (args[i] == w.option)
                found = &w;
        if (!found)
            return {.error = "unknown option: " + args[i]};
        if (out.request.command != Command::none)
            return {.error = "one command at a time"};
        out.request.command = found->command;
        if (found->command == Command::profile) {
            if (i + 1 >= args.size())
                return {.error = "--profile needs a profile's name"};
            out.request.profile = args[++i];
            if (!sendable_profile_name(out.request.profile))
                return {.error = "not a profile's name: one with a control character or "
                                 "bytes that are not UTF-8"};
        }
    }
    if (request_line(out.request).size() > kLongestRequest)
        return {.error = "the profile's name is too long"};
    return out;
}

std::string request_line(const Request& r) {
    const Word* w = word_of(r.command);
    if (!w || !w->line)
        return {};
    std::string line = w->line;
    if (r.command == Command::profile)
        line += " " + r.profile;
    return line + "\n";
}

std::optional<Request> read_request(std::string_view line) {
    if (line.size() + 1 > kLongestRequest)
        return std::nullopt;
    const std::size_t space = line.find(' ');
    const std::string_view head = line.substr(0, space);
    for (const Word& w : kWords) {
        if (!w.line || head != w.line)
            continue;
        if (w.command != Command::profile)
            return space == std::string_view::npos ? std::optional(Request{.command = w.command})
                                                   : std::nullopt;
        if (space == std::string_view::npos)
            return std::nullopt;
        const std::string_view name = line.substr(space + 1);
        if (!sendable_profile_name(name))
            return std::nullopt;
        return Request{.command = Command::profile, .profile = std::string(name)};
    }
    return std::nullopt;
}

Received received(std::string_view bytes, std::string_view& line) {
    const std::size_t nl = bytes.find('\n');
    if (nl == std::string_view::npos)
        return bytes.size() >= kLongestRequest ? Received::too_long : Received::more;
    if (nl + 1 > kLongestRequest)
        return Received::too_long;
    line = bytes.substr(0, nl);
    return Received::line;
}

std::string version_text() {
    return std::string("Varnok " VARNOK_VERSION " (build ") + VARNOK_BUILD_VERSION + ")\n";
}

const char* program_version() {
    return VARNOK_VERSION;
}

std::string help_text() {
    return R"(Usage: varnok [OPTION]
An auto-clicker for the desktop. With no option, starts Varnok; when Varnok already runs
for this user on this display, shows its window instead.

Options (one at a time); each but --help and --version is carried out by the running
Varnok as if its own control had been used:
  --toggle        start a run, or stop the one under way (the start hotkey, F6)
  --start         start a run; nothing when one is under way
  --stop          stop the run or the macro playback (the stop hotkey, F7)
  --stealth       hide the window, or show it again (F8)
  --show          show the window (as "Show" in the tray menu); starts Varnok when it
                  is not running
  --profile NAME  load the profile NAME (as "Load Profile" with NAME selected); the
                  answer says whether it loaded
  --status        print the status as the window shows it and the clicks made, as in
                  "Status: Running 1532"
  --quit          save the settings and end Varnok (as "Exit" in the tray menu)
  --help          print this help and exit
  --version       print the version and exit

Files:
  Varnok.ini and the profiles are kept in the folder that holds the program; where
  that folder cannot be written (an install for every user) or others may write to it,
  they are saved in $XDG_CONFIG_HOME/varnok (by default ~/.config/varnok), and those
  beside the program are still read (the user's own win).
  The running Varnok takes commands on a socket in $XDG_RUNTIME_DIR (or, where that
  is unset, in /run/user/UID when it is there, else in /tmp/varnok-UID, a folder of the
  user's own, else in ~/.cache/varnok); only the same user gets in.

Environment:
  VARNOK_BACKEND  x11, wayland or portal: how clicks, keys and the screen are reached.
                  When unset, a Wayland compositor that offers the virtual pointer and
                  screen copy (sway, Hyprland, river, ...) is used directly, then the
                  desktop's remote desktop portal (GNOME, KDE Plasma; it asks your
                  permission), anything else through X11. On sway, F6, F7 and F8 are
                  bound to --toggle, --stop and --stealth while Varnok runs; elsewhere in
                  Wayland, bind them yourself.

Exit status:
  0  done
  1  Varnok is not running, or the command was refused or failed
  2  a wrong command line (an unknown option, a missing NAME, two commands)
)";
}

} // namespace varnok
