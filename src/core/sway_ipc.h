// Sway's control socket (its IPC, found through SWAYSOCK): commands sent the way
// swaymsg sends them, each answered with whether it succeeded.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace varnok {

// One message: "i3-ipc", the payload's length and the message type (32 bits each, in
// this machine's byte order), then the payload.
std::string sway_message(std::uint32_t type, std::string_view payload);

// The first failure in a reply to RUN_COMMAND (a JSON list, one object per command:
// {"success": true} or {"success": false, "error": "..."}); nothing when all succeeded.
// A reply that is not such a list is a failure too.
std::optional<std::string> sway_reply_failure(std::string_view reply);

// Runs `commands` (sway's command syntax, ';' between commands) through the socket at
// `socket_path`; false with `error` when sway cannot be reached in `wait_ms` or refuses
// one of them.
bool sway_run(const std::string& socket_path, const std::string& commands, int wait_ms,
              std::string& error);

// The text of the configuration file sway loaded (GET_CONFIG); nothing, with `error`,
// when sway cannot be reached in `wait_ms` or answers in another form.
std::optional<std::string> sway_config(const std::string& socket_path, int wait_ms,
                                       std::string& error);

} // namespace varnok
