// The video formats the screen reader accepts, as a PipeWire parameter: raw video in
// BGRx, BGRA, RGBx or RGBA, any size and rate. Written in C: SPA's builder macros are C.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct spa_pod;

// Builds the parameter into `buffer`; nothing when it does not fit.
const struct spa_pod* varnok_screen_formats(uint8_t* buffer, size_t size);

#ifdef __cplusplus
}
#endif
