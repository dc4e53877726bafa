#pragma once
// The microsecond clock that times frames, and the frame limiter's sleep.

#include <cstdint>

void Timing_Init();
// Microseconds since Timing_Init, from the monotonic clock.
int64_t Timing_Time();
// Waits `us` microseconds (at most 3 seconds): a kernel sleep for all but the
// sleep margin, then a spin that pumps window messages. Returns at once for us <= 0.
void Timing_Sleep(int64_t us);
// The start count, kept for `randomize`.
int64_t Timing_StartCount();
