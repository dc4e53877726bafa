#pragma once
// The game's random generator: WELL512a over 16 words of state, seeded by a
// linear congruential sequence. The same seed always gives the same sequence.

#include <cstdint>

constexpr uint32_t kRandomMask = 0xDA442D24;     // the WELL512a constant
constexpr uint32_t kRandomOldMask = 0xDA442D20;  // after random_use_old_version(true)

int32_t Random_SetSeed(int32_t seed);
int32_t Random_GetSeed();
void Random_SetOldVersion(bool old);
uint32_t Random_Next();
// A double in [0, x).
double Random_Real(double x);
// An integer in [0, |n|); 0 for n == 0.
uint32_t Random_Int(int32_t n);
