// Failures the user is not shown in a box go to the error output, one line each.
#pragma once

#include <string>

namespace varnok {

// Writes "varnok: " + what on one line (line breaks inside `what` become blanks).
void report_error(const std::string& what);

} // namespace varnok
