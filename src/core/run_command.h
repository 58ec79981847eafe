// Runs a program with its arguments, no shell, and takes what it prints.
#pragma once

#include <string>
#include <vector>

namespace varnok {

// Runs `argv[0]` (looked for on PATH) with `argv`, standard input and error from and to
// /dev/null, its standard output into `out` (up to 1 MiB). Waits at most `timeout_ms`,
// then kills it. Returns its exit status, or -1 when it could not run, was killed or
// timed out.
int run_command(const std::vector<std::string>& argv, std::string& out, int timeout_ms);

} // namespace varnok
