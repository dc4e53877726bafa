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

// Scripted draws, for tests: the next draws of the integer built-ins (irandom,
// irandom_range, choose) are taken from this list, in order, instead of from
// the generator, which does not advance for them; each value is clamped into
// the range of the draw that takes it. A new list replaces what is left of
// the old one; an empty list ends the script.
constexpr int32_t kRandomMaxScriptedDraws = 64;
// Returns the number of values kept (at most kRandomMaxScriptedDraws).
int32_t Random_ScriptDraws(const int64_t* values, int32_t count);
int32_t Random_ScriptedDrawsLeft();
// The next scripted draw within [low, high]; false (and no draw) when none is left.
bool Random_TakeScriptedDraw(int64_t low, int64_t high, int64_t* value);
