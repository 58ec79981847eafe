#include "core/files.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace varnok {
namespace {

std::string errno_text() {
    return std::strerror(errno);
}

} // namespace

std::optional<std::string> read_file(const std::string& path, std::string& error,
                                     std::size_t most_bytes) {
    // Without waiting: a FIFO with no writer or a device must not hold the reader.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        error = errno_text();
        return std::nullopt;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? "it is a folder" : "not a regular file";
        close(fd);
        return std::nullopt;
    }
    if (static_cast<std::uint64_t>(st.st_size) > most_bytes) {
        error = "larger than " + std::to_string(most_bytes) + " bytes";
        close(fd);
        return std::nullopt;
    }
    std::string out;
    try {
        out.reserve(static_cast<std::size_t>(st.st_size));
        char buf[65536];
        for (;;) {
            ssize_t n = read(fd, buf, sizeof buf);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                error = errno_text();
                close(fd);
                return std::nullopt;
            }
            if (n == 0)
                break;
            if (out.size() + static_cast<std::size_t>(n) > most_bytes) { // grew meanwhile
                error = "larger than " + std::to_string(most_bytes) + " bytes";
                close(fd);
                return std::nullopt;
            }
            out.append(buf, static_cast<std::size_t>(n));
        }
    } catch (const std::bad_alloc&) {
        error = "not enough memory to read it";
        close(fd);
        return std::nullopt;
    }
    close(fd);
    return out;
}

bool is_regular_file(const std::string& path, std::string& error) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        error = errno_text();
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? "it is a folder" : "not a regular file";
        return false;
    }
    return true;
}

bool folder_shared(const std::string& dir, std::string& error) {
    struct stat st {};
    if (stat(dir.c_str(), &st) != 0)
        return false; // not there yet: made private when needed
    if (st.st_uid != geteuid()) {
        error = dir + " belongs to another user";
        return true;
    }
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        error = "other users may write to " + dir;
        return true;
    }
    return false;
}

namespace {

constexpr char kTempPrefix[] = ".varnok-save-";

std::string dir_of(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
}

bool write_all(int fd, const std::string& content) {
    std::size_t done = 0;
    while (done < content.size()) {
        ssize_t n = write(fd, content.data() + done, content.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The file a save replaces: a symbolic link is followed to
// its target (a dangling one to the file it names), so the link itself stays. Only links
// of this user's own are followed, to a file of this user's own (or none yet): another
// user's link could point the save at any file this user may write.
std::optional<std::string> follow_links(const std::string& path, std::string& error) {
    std::string at = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (lstat(at.c_str(), &st) != 0)
            return at;
        if (!S_ISLNK(st.st_mode)) {
            if (hops > 0 && st.st_uid != geteuid()) {
                error = "the link " + path + " leads to " + at + ", which belongs to another user";
                return std::nullopt;
            }
            return at;
        }
        if (st.st_uid != geteuid()) {
            error = "the link " + at + " belongs to another user";
            return std::nullopt;
        }
        std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        ssize_t n = readlink(at.c_str(), target.data(), target.size());
        if (n < 0) {
            error = "cannot read the link " + at + ": " + errno_text();
            return std::nullopt;
        }
        target.resize(static_cast<std::size_t>(n));
        at = !target.empty() && target[0] == '/' ? target : dir_of(at) + "/" + target;
    }
    error = "too many symbolic links at " + path;
    return std::nullopt;
}

// Where no temporary file can be made (a folder the user cannot write to) but the file
// itself can be written: write it in place.
bool write_in_place(const std::string& path, const std::string& content, std::string& error) {
    int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot open " + path + ": " + errno_text();
        return false;
    }
    if (!write_all(fd, content) || fsync(fd) != 0) {
        error = "cannot write " + path + ": " + errno_text();
        close(fd);
        return false;
    }
    if (close(fd) != 0) {
        error = "cannot close " + path + ": " + errno_text();
        return false;
    }
    return true;
}

} // namespace

bool write_file_atomically(const std::string& path, const std::string& content, std::string& error,
                           FileAccess file_access) {
    auto target = follow_links(path, error);
    if (!target)
        return false;
    const std::string dir = dir_of(*target);
    struct stat old {};
    const bool exists = stat(target->c_str(), &old) == 0 && S_ISREG(old.st_mode);
    std::string tmp = dir + "/" + kTempPrefix + "XXXXXX";
    int fd = mkstemp(tmp.data());
    if (fd < 0) {
        std::string why = errno_text();
        if (file_access == FileAccess::as_before && exists && access(target->c_str(), W_OK) == 0)
            return write_in_place(*target, content, error);
        error = "cannot create a temporary file in " + dir + ": " + why;
        return false;
    }
    // The new file keeps the old one's permissions; a new file gets the usual ones.
    if (file_access == FileAccess::owner_only) {
        fchmod(fd, 0600);
    } else if (exists) {
        fchmod(fd, old.st_mode & 07777);
    } else {
        mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
    }
    auto fail = [&](const std::string& what) {
        error = what + ": " + errno_text();
        close(fd);
        unlink(tmp.c_str());
        return false;
    };
    if (!write_all(fd, content))
        return fail("cannot write " + tmp);
    if (fsync(fd) != 0)
        return fail("cannot flush " + tmp);
    if (close(fd) != 0) {
        error = "cannot close " + tmp + ": " + errno_text();
        unlink(tmp.c_str());
        return false;
    }
    if (rename(tmp.c_str(), target->c_str()) != 0) {
        error = "cannot replace " + *target + ": " + errno_text();
        unlink(tmp.c_str());
        return false;
    }
    int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        fsync(dfd);
        close(dfd);
    }
    return true;
}

bool is_leftover_temporary(std::string_view name) {
    constexpr std::size_t prefix = sizeof kTempPrefix - 1;
    if (name.size() != prefix + 6 || name.substr(0, prefix) != kTempPrefix)
        return false;
    for (char c : name.substr(prefix))
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

void remove_leftover_temporaries(const std::string& dir) {
    DIR* d = opendir(dir.c_str());
    if (!d)
        return;
    std::vector<std::string> doomed;
    while (dirent* ent = readdir(d))
        if (is_leftover_temporary(ent->d_name))
            doomed.emplace_back(ent->d_name);
    closedir(d);
    for (const std::string& name : doomed) {
        std::string path = dir + "/" + name;
        struct stat st {};
        if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            unlink(path.c_str());
    }
}

bool make_private_folder(const std::string& dir, std::string& error) {
    struct stat st {};
    if (stat(dir.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return true;
        error = dir + " is not a folder";
        return false;
    }
    if (errno != ENOENT) {
        error = "cannot use " + dir + ": " + std::strerror(errno);
        return false;
    }
    const std::size_t slash = dir.find_last_of('/');
    if (slash != std::string::npos && slash > 0 &&
        !make_private_folder(dir.substr(0, slash), error))
        return false;
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "cannot make the folder " + dir + ": " + std::strerror(errno);
        return false;
    }
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = dir + " is not a folder"; // a dangling link in its place
        return false;
    }
    return true;
}

} // namespace varnok
