// The token a desktop gives for restoring a remote control session without asking again:
// kept in the user's configuration folder, readable by the user alone.
#pragma once

#include <string>

namespace varnok {

// Where the token is kept: "remote-desktop-token" in the "varnok" folder of the user's
// configuration folder ($XDG_CONFIG_HOME when absolute, else $HOME/.config); empty with
// neither (no token is kept).
std::string restore_token_path(const char* xdg_config_home, const char* home);

// The token kept at `path`; empty when there is none. A file that is not this user's,
// that others may read or write, that is not a plain file, or that holds anything but one
// line of visible characters is ignored, with the reason in `warning`.
std::string load_restore_token(const std::string& path, std::string& warning);

// Keeps `token` at `path` (mode 0600, its folder made 0700 when missing), replacing what
// was there; an empty token removes the file. False with the reason when it cannot.
bool save_restore_token(const std::string& path, const std::string& token, std::string& error);

} // namespace varnok
