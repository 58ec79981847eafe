// Leaks on purpose (or not), then ends the way the program does: the leak check, then
// _exit. Run by the address-sanitizer suite to show the check on that path reports.
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "core/leak_check.h"

namespace {
void* volatile sink = nullptr;
}

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--leak") == 0) {
        sink = new char[4096];
        sink = nullptr; // the only pointer to it is gone
    }
    std::fflush(stdout);
    varnok::check_leaks_now();
    _exit(0);
}
