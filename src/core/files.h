// Whole files: reading one, and replacing one safely.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace varnok {

// The most read_file takes unless told otherwise.
inline constexpr std::size_t kMostFileBytes = std::size_t{1} << 20;

// Reads a whole regular file of at most `most_bytes` bytes; nothing (with the reason) when
// it cannot be read, is anything but a regular file (a folder, a FIFO, a device: opened
// without waiting, then refused) or is larger. Never throws.
std::optional<std::string> read_file(const std::string& path, std::string& error,
                                     std::size_t most_bytes = kMostFileBytes);

// Whether `path` (links followed) is a regular file; the reason in `error` when not.
bool is_regular_file(const std::string& path, std::string& error);

// Whether others could change what is saved in the folder `dir`: it belongs to another
// user, or its group or everybody may write to it. The reason in `error` when so.
bool folder_shared(const std::string& dir, std::string& error);

// Writes a whole file safely: a temporary file in the same folder (a name no settings or
// profile file can have, ".varnok-save-" and six letters or digits), flushed to disk,
// then renamed over the target. A symbolic link is followed when this user owns the link
// and what it leads to (a link planted by another user is refused): its target is
// replaced and the link stays. An existing file keeps its permissions. Where no temporary file can
// be made but the file itself is writable, it is written in place. On any failure the reason is
// returned in `error`, and (but for a failed write in place) the old file is left as it was.
// With `FileAccess::owner_only` the file is made readable by its owner alone (mode 0600)
// whatever it was before, and never written in place.
enum class FileAccess { as_before, owner_only };
bool write_file_atomically(const std::string& path, const std::string& content, std::string& error,
                           FileAccess access = FileAccess::as_before);

// Makes the folder `dir` and any missing folder above it, each with mode 0700; true when
// it is (now) a folder. A file or a dangling link in its place is not replaced: false,
// with the reason in `error`.
bool make_private_folder(const std::string& dir, std::string& error);

// Whether `name` is one of our safe write's temporary files.
bool is_leftover_temporary(std::string_view name);
// Removes temporary files that a save killed midway left in `dir` (plain files only).
void remove_leftover_temporaries(const std::string& dir);

} // namespace varnok
