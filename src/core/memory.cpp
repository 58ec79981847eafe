#include "core/memory.h"

#include <malloc.h>

namespace varnok {

void keep_large_allocations() {
    mallopt(M_MMAP_THRESHOLD, 32 << 20); // the largest glibc allows
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
}

} // namespace varnok
