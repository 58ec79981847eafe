#include "core/report.h"

#include <cstdio>

namespace varnok {

void report_error(const std::string& what) {
    std::string line = what;
    for (char& c : line)
        if (c == '\n' || c == '\r')
            c = ' ';
    std::fprintf(stderr, "varnok: %s\n", line.c_str());
}

} // namespace varnok
