/*
 * Adds or subtracts one running key over a buffer in place; the key never depends on the bytes, so
 * both loops step alike and each undoes the other.
 */
#include "Files/Animation/Skeleton_Scramble.h"

namespace {

// The cast keeps the low byte: 91 x 92 = 8372 becomes 180.
uint8_t NextKey(uint8_t key) { return static_cast<uint8_t>(key * (key + 1)); }

}  // namespace

void Skeleton_Scramble(uint8_t* bytes, uint64_t length) {
    uint8_t key = kSkeletonScrambleSeed;
    for (uint64_t i = 0; i < length; ++i, key = NextKey(key)) bytes[i] = static_cast<uint8_t>(bytes[i] + key);
}

void Skeleton_Unscramble(uint8_t* bytes, uint64_t length) {
    uint8_t key = kSkeletonScrambleSeed;
    for (uint64_t i = 0; i < length; ++i, key = NextKey(key)) bytes[i] = static_cast<uint8_t>(bytes[i] - key);
}
