// What the X11 implementations share: each thread's own connection and our X error
// handler, with a way to trap the errors of one request.
#pragma once

#include <X11/Xlib.h>

namespace varnok::platform {

// Installs our handler: a protocol error is reported on the error output in one line,
// never fatal, unless the calling thread has a trap set.
void install_error_handler();

// This thread's own connection, opened on first use; null when the display cannot be
// opened (said once on the error output).
Display* thread_display();

// While it lives, X errors caused on this thread are recorded here instead of reported.
// Call `caught` after an XSync to know whether the trapped requests failed.
class XErrorTrap {
  public:
    explicit XErrorTrap(Display* d);
    ~XErrorTrap();
    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;
    bool caught(); // syncs first

  private:
    Display* display_;
};

} // namespace varnok::platform
