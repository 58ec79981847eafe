// The command line and the lines the running program takes on its channel: one command
// each, in one strict form, so that anything else is refused whole.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnok {

enum class Command {
    none,
    toggle,
    start,
    stop,
    stealth,
    show,
    profile,
    status,
    quit,
    help,
    version
};

struct Request {
    Command command = Command::none;
    std::string profile = {}; // the profile's name, for Command::profile
};

// The outcome of reading the arguments (program name excluded): a request, or the one
// line that says what is wrong (exit status 2).
struct Arguments {
    Request request = {};
    std::string error = {};
};
Arguments read_arguments(const std::vector<std::string>& args);

// The longest line the channel takes, its newline included.
inline constexpr std::size_t kLongestRequest = 1024;

// The line a request is sent as, newline included: "toggle\n", "profile NAME\n"...
// Only the commands sent to a running program have one.
std::string request_line(const Request& r);

// Reads one line (without its newline) as sent by request_line. Anything else (an
// unknown word, a name that is empty, not UTF-8 or holds a control character, a line too
// long) is refused: nullopt.
std::optional<Request> read_request(std::string_view line);

// What the bytes received so far on a connection make: a whole first line (`line`, its
// newline left out), too little yet, or a line longer than the channel takes.
enum class Received { more, line, too_long };
Received received(std::string_view bytes, std::string_view& line);

// A profile name the channel can carry: valid UTF-8, no control character (the empty
// name is the profile saved without one, "profile_.ini").
bool sendable_profile_name(std::string_view name);

// The text of --help and of --version.
std::string help_text();
std::string version_text();

// The one-line usage given with a wrong command line.
inline constexpr const char* kUsageLine =
    "usage: varnok [--toggle | --start | --stop | --stealth | --show | --profile NAME | "
    "--status | --quit | --help | --version]";

// The program's version, from the project's one version ("1.2").
const char* program_version();

} // namespace varnok
