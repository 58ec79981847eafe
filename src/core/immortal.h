// Objects that live until the process ends, on purpose (the App, whose threads are never
// joined). Holding them here keeps them reachable, so the leak checker does not count
// them, without switching leak detection off for anything else.
#pragma once

namespace varnok {

// Keeps `object` for the rest of the process and returns it.
template <class T> T& keep_until_exit(T* object);

void keep_pointer_until_exit(const void* object);

template <class T> T& keep_until_exit(T* object) {
    keep_pointer_until_exit(object);
    return *object;
}

} // namespace varnok
