/*
 * Produces a repeatable number sequence, plus a separate queue of preset draws. Random_SetSeed
 * fills the state words, Random_Next advances them one step per call, and Random_Real and
 * Random_Int each turn one step into a range. Seed first: a state of all zeros yields nothing but
 * zeros. Taking a scripted draw leaves the generator where it was.
 */
#include "Platform/Random.h"

namespace {

uint32_t s_state[16];
uint32_t s_index = 0;
int32_t s_seed = 0;
uint32_t s_mask = kRandomMask;
int64_t s_scripted[kRandomMaxScriptedDraws];
int32_t s_scriptedCount = 0;
int32_t s_scriptedNext = 0;

}  // namespace

int32_t Random_SetSeed(int32_t seed) {
    s_seed = seed;
    uint32_t x = static_cast<uint32_t>(seed);
    for (uint32_t& word : s_state) {
        // The 15 bits kept are also the input to the next step: seed 0 gives 38, then 162.
        x = ((x * 214013u + 2531011u) >> 16) & 0x7FFFu;
        word = x;
    }
    s_index = 0;
    return seed;
}

int32_t Random_GetSeed() { return s_seed; }

void Random_SetOldVersion(bool old) { s_mask = old ? kRandomOldMask : kRandomMask; }

uint32_t Random_Next() {
    uint32_t a = s_state[s_index];
    uint32_t c = s_state[(s_index + 13) & 15];
    uint32_t b = a ^ c ^ (a << 16) ^ (c << 15);
    c = s_state[(s_index + 9) & 15];
    c ^= c >> 11;
    a = s_state[s_index] = b ^ c;
    uint32_t d = a ^ ((a << 5) & s_mask);
    // Moves back one slot modulo 16, so 0 wraps to 15.
    s_index = (s_index + 15) & 15;
    a = s_state[s_index];
    s_state[s_index] = a ^ b ^ d ^ (a << 2) ^ (b << 18) ^ (c << 28);
    return s_state[s_index];
}

double Random_Real(double x) {
    double r = static_cast<double>(Random_Next()) / 4294967296.0;
    return x == 1.0 ? r : x * r;
}

uint32_t Random_Int(int32_t n) {
    // |INT32_MIN| does not fit an int32; in unsigned arithmetic it is 2^31.
    uint32_t bound = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
    // Drawn before the zero test, so a bound of 0 still advances the sequence.
    uint32_t draw = Random_Next();
    return bound == 0 ? 0 : draw % bound;
}

int32_t Random_ScriptDraws(const int64_t* values, int32_t count) {
    s_scriptedCount = 0;
    s_scriptedNext = 0;
    for (int32_t i = 0; values != nullptr && i < count && i < kRandomMaxScriptedDraws; ++i)
        s_scripted[s_scriptedCount++] = values[i];
    return s_scriptedCount;
}

int32_t Random_ScriptedDrawsLeft() { return s_scriptedCount - s_scriptedNext; }

bool Random_TakeScriptedDraw(int64_t low, int64_t high, int64_t* value) {
    if (s_scriptedNext >= s_scriptedCount) return false;
    const int64_t v = s_scripted[s_scriptedNext++];
    *value = v < low ? low : v > high ? high : v;
    return true;
}
