#pragma once
// Test support: mutations of a container's bytes for the loaders' fuzz tests
// (random bytes, words that are often lengths or offsets, bit flips, a cut
// tail), favouring given byte ranges.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

inline uint32_t Interesting(std::mt19937& random, uint32_t size) {
    const uint32_t values[] = {0, 1, 3, 4, 7, 8, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu, size, size - 1, size + 1,
                               size / 2, 0xFFFF, 0x8000};
    return values[random() % (sizeof values / sizeof values[0])];
}

// Byte ranges [first, last) of a container that mutations favour.
using Ranges = std::vector<std::pair<size_t, size_t>>;

// A place to edit: with favoured ranges, seven times in eight inside one of them.
inline size_t PickPlace(const std::vector<uint8_t>& bytes, std::mt19937& random, const Ranges& favoured) {
    if (!favoured.empty() && random() % 8 != 0) {
        const auto& [first, last] = favoured[random() % favoured.size()];
        if (first < last && last <= bytes.size()) return first + random() % (last - first);
    }
    return random() % bytes.size();
}

inline std::vector<uint8_t> Mutate(const std::vector<uint8_t>& original, std::mt19937& random, const Ranges& favoured = {}) {
    std::vector<uint8_t> bytes = original;
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits; ++e) {
        const size_t at = PickPlace(bytes, random, favoured);
        switch (random() % 5) {
            case 0:  // one random byte
                bytes[at] = static_cast<uint8_t>(random());
                break;
            case 1:  // a word that is often a length or an offset
                if (at + 4 <= bytes.size()) {
                    const uint32_t value = Interesting(random, static_cast<uint32_t>(bytes.size()));
                    memcpy(&bytes[at], &value, 4);
                }
                break;
            case 2:  // a bit flip
                bytes[at] ^= static_cast<uint8_t>(1u << (random() % 8));
                break;
            case 3:  // cut the tail, keeping the FORM length honest half of the time
                bytes.resize(std::max<size_t>(at, 1));
                if (bytes.size() >= 8 && random() % 2 == 0) {
                    const uint32_t form = static_cast<uint32_t>(bytes.size() - 8);
                    memcpy(&bytes[4], &form, 4);
                }
                break;
            case 4:  // the word at a chunk-length position
                if (at + 4 <= bytes.size()) {
                    const uint32_t value = static_cast<uint32_t>(random() % (bytes.size() * 2 + 1));
                    memcpy(&bytes[at], &value, 4);
                }
                break;
        }
    }
    return bytes;
}
