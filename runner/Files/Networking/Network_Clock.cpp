/*
 * Hands out the time through one replaceable function pointer, with Timing_Time as the fallback.
 */
#include "Files/Networking/Network_Clock.h"

#include "Platform/Timing.h"

namespace {
NetClock s_clock = nullptr;
}

int64_t Network_Now() { return s_clock != nullptr ? s_clock() : Timing_Time(); }

void Network_SetClock(NetClock clock) { s_clock = clock; }
