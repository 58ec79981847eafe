// The end-of-process leak check, run on request. The program ends with _exit (threads are
// never joined and static destructors must not run), which skips the check the address
// sanitizer runs at a normal exit: ending paths call this first.
#pragma once

namespace varnok {

// In a build with leak detection: checks now, reports and ends the process with the
// sanitizer's exit code when something leaked. Elsewhere: nothing.
void check_leaks_now();

} // namespace varnok
