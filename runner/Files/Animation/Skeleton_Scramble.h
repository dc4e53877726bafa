#pragma once
// The scrambling of the skeleton texts embedded in SPRT records: each byte
// has a key subtracted (mod 256), and after each byte the key becomes
// key x (key + 1) mod 256, starting from the seed for each text. The runner
// unscrambles what the container writer scrambled with the same seed.

#include <cstdint>

constexpr uint8_t kSkeletonScrambleSeed = 0x5B;
// The largest embedded atlas page the reader takes (pixels on a side).
constexpr uint32_t kSkeletonMaxPageSide = 16384;

// Scrambles `length` bytes in place (the writer's side).
void Skeleton_Scramble(uint8_t* bytes, uint64_t length);
// Restores scrambled bytes in place (the reader's side).
void Skeleton_Unscramble(uint8_t* bytes, uint64_t length);
