/*
 * Measures time from a resettable origin on the monotonic clock, and waits by a coarse kernel
 * sleep followed by a spin to the deadline.
 */
#include "Platform/Timing.h"

#include <ctime>

#include "Linux/ProcessMessagesM.h"
#include "Platform/Switches.h"

namespace {

constexpr int64_t kMaxSleepUs = 3'000'000;
int64_t s_start = 0;

int64_t MonotonicMicroseconds() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000;
}

}  // namespace

void Timing_Init() { s_start = MonotonicMicroseconds(); }

int64_t Timing_Time() { return MonotonicMicroseconds() - s_start; }

int64_t Timing_StartCount() { return s_start; }

void Timing_Sleep(int64_t us) {
    if (us <= 0) return;
    if (us > kMaxSleepUs) us = kMaxSleepUs;
    int64_t start = Timing_Time();
    // With a margin of 2, 16667 us gives 14667 / 1000 = 14 ms asleep; the spin covers the rest.
    int64_t ms = (us - static_cast<int64_t>(g_SleepMargin) * 1000) / 1000;
    if (ms > 0) {
        timespec delay{static_cast<time_t>(ms / 1000), static_cast<long>((ms % 1000) * 1'000'000)};
        while (clock_nanosleep(CLOCK_MONOTONIC, 0, &delay, &delay) != 0) {
            // interrupted by a signal: sleep for what remains
        }
    }
    for (;;) {
        // Runs at least once per positive wait, even if the sleep overran.
        ProcessMessages();
        int64_t now = Timing_Time();
        if (now < start || now >= start + us) break;
    }
}
