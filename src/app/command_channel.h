// Commands from the command line to the running program, and the signals that end it:
// each is carried out on the UI thread as the control it names.
#pragma once

#include <optional>
#include <string>

#include "app/app.h"
#include "core/command_line.h"

namespace varnok {

// Before start-up: reads the command line; --help and --version are answered, a wrong
// line refused, and when this user's program already runs on this display, the command
// is sent to it. Returns the exit status when this process ends here; nullopt when it
// starts the program, which then listens at `socket_path`.
std::optional<int> before_start(int argc, char** argv, std::string& socket_path);

// Carries out one request as its control would and returns the reply's line (no
// newline): "ok", "ok TEXT" or "error TEXT". Commands that open a box or end the
// program are carried out just after the reply is sent.
std::string carry_out(App& app, const Request& r);

// Takes connections on the listening socket `fd` for the life of the process: one line
// each, within kCommandWaitMs, from this user only.
inline constexpr int kCommandWaitMs = 2000;
void serve_commands(App& app, int fd);

// SIGTERM, SIGHUP and SIGINT, and the end of the desktop session, do what "Exit" does.
void end_on_signals(App& app);

} // namespace varnok
