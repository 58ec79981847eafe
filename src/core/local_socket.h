// Small pieces shared by the program's local (Unix domain) socket clients and servers:
// the address, a deadline clock, sending all of a message and waiting to read, each
// bounded by a deadline and patient with interrupted calls.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <sys/un.h>

namespace varnok {

// Milliseconds of a steady clock, for deadlines.
std::int64_t now_ms();

// The address of the socket at `path`; false when the path is empty or too long for one.
bool local_address(sockaddr_un& into, const std::string& path);

// Sends all of `data`, waiting for room until `end_ms`; false on an error, the peer's end
// or the deadline (errno tells which error).
bool send_all(int fd, std::string_view data, std::int64_t end_ms);

// Waits until `fd` can be read: 1 when it can, 0 at the deadline, -1 on an error.
int wait_readable(int fd, std::int64_t end_ms);

} // namespace varnok
