// Whole files: reading one, and replacing one safely.
#pragma once

#include <optional>
#include <string>

namespace varnok {

// Reads a whole file; nothing (with the reason) when it cannot be read.
std::optional<std::string> read_file(const std::string& path, std::string& error);

// Writes a whole file safely: a temporary file in the same folder (a name no settings or
// profile file can have), flushed to disk, then renamed over the target. On any failure
// the old file is left as it was and the reason is returned in `error`.
bool write_file_atomically(const std::string& path, const std::string& content, std::string& error);

} // namespace varnok
