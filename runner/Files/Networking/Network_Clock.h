#pragma once
// The networking modules' clock in microseconds: connect and greeting
// time-outs, acknowledgement and resend intervals read it. It is the runner's
// clock (Timing_Time) unless a test sets another.

#include <cstdint>

using NetClock = int64_t (*)();

int64_t Network_Now();
// Null puts the runner's clock back.
void Network_SetClock(NetClock clock);
