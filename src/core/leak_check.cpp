#include "core/leak_check.h"

#if defined(__SANITIZE_ADDRESS__)
#define VARNOK_HAS_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VARNOK_HAS_LSAN 1
#endif
#endif

#ifdef VARNOK_HAS_LSAN
#include <sanitizer/lsan_interface.h>
#endif

namespace varnok {

void check_leaks_now() {
#ifdef VARNOK_HAS_LSAN
    __lsan_do_leak_check();
#endif
}

} // namespace varnok
