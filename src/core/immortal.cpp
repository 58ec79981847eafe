#include "core/immortal.h"

#include <mutex>
#include <vector>

namespace varnok {

void keep_pointer_until_exit(const void* object) {
    static std::mutex* mutex = new std::mutex;
    static std::vector<const void*>* kept = new std::vector<const void*>;
    std::lock_guard lock(*mutex);
    kept->push_back(object);
}

} // namespace varnok
