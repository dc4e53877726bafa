/*
 * Computes an MD5 digest from a message that arrives in pieces of any length. A context carries
 * the running state, the bit count and the bytes of an unfinished 64-byte block from call to call.
 * Start it, add the pieces in message order, finish it once, and only then format the digest.
 * Finishing feeds the padding through the same path as the message, so the context must be started
 * again before it serves another one.
 */
#include "Files/Buffer/Buffer_MD5.h"

#include <bit>
#include <cstdio>
#include <cstring>

namespace {

// The sine-derived constants: floor(|sin(i + 1)| * 2^32).
constexpr uint32_t kT[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// Shift amounts, four per round.
constexpr int kS[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// Builds the words byte by byte, low byte first, so the block may lie at any address: 01 02 00 00
// gives 0x201.
void CompressBlock(uint32_t state[4], const uint8_t* block) {
    uint32_t words[16];
    for (int i = 0; i < 16; ++i)
        words[i] = uint32_t{block[i * 4]} | (uint32_t{block[i * 4 + 1]} << 8) | (uint32_t{block[i * 4 + 2]} << 16) |
                   (uint32_t{block[i * 4 + 3]} << 24);
    Md5_Compress(state, words);
}

}  // namespace

void Md5_Start(Md5Context* context) {
    context->bitCount[0] = 0;
    context->bitCount[1] = 0;
    context->state[0] = 0x67452301u;
    context->state[1] = 0xEFCDAB89u;
    context->state[2] = 0x98BADCFEu;
    context->state[3] = 0x10325476u;
}

void Md5_Compress(uint32_t state[4], const uint32_t words[16]) {
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        int round = i / 16;
        uint32_t f;
        int k;
        switch (round) {
            case 0: f = (b & c) | (~b & d); k = i; break;
            // The second to fourth rounds visit the words in other orders; here i = 16, 17, 18
            // picks words 1, 6, 11.
            case 1: f = (b & d) | (c & ~d); k = (5 * i + 1) % 16; break;
            case 2: f = b ^ c ^ d; k = (3 * i + 5) % 16; break;
            default: f = c ^ (b | ~d); k = (7 * i) % 16; break;
        }
        // Only one register gets a new value per step and the other three move along, so next must
        // be computed before b is overwritten.
        uint32_t next = b + std::rotl(a + f + words[k] + kT[i], kS[round][i % 4]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

void Md5_AddBytes(Md5Context* context, const void* bytes, int64_t count) {
    if (count <= 0 || bytes == nullptr) return;
    const auto* p = static_cast<const uint8_t*>(bytes);
    size_t n = static_cast<size_t>(count);
    // The number of bytes waiting in inputBlock, taken from the count before this piece is added
    // to it.
    size_t index = (context->bitCount[0] >> 3) & 0x3F;
    uint64_t bits = (static_cast<uint64_t>(context->bitCount[1]) << 32) | context->bitCount[0];
    bits += static_cast<uint64_t>(count) << 3;  // modulo 2^64, as the RFC's carry does
    context->bitCount[0] = static_cast<uint32_t>(bits);
    context->bitCount[1] = static_cast<uint32_t>(bits >> 32);

    size_t partLength = 64 - index;
    size_t i = 0;
    // With 60 bytes waiting and 100 arriving, 4 complete the block, the next 64 are compressed
    // straight from the input, and the last 32 wait at the start of inputBlock.
    if (n >= partLength) {
        std::memcpy(context->inputBlock + index, p, partLength);
        CompressBlock(context->state, context->inputBlock);
        for (i = partLength; i + 63 < n; i += 64) CompressBlock(context->state, p + i);
        index = 0;
    }
    std::memcpy(context->inputBlock + index, p + i, n - i);
}

void Md5_Finish(Md5Context* context) {
    static constexpr uint8_t kPadding[64] = {0x80};
    // Saved before any padding is added, because Md5_AddBytes would count the padding as message.
    uint8_t length[8];
    for (int i = 0; i < 4; ++i) {
        length[i] = static_cast<uint8_t>(context->bitCount[0] >> (8 * i));
        length[4 + i] = static_cast<uint8_t>(context->bitCount[1] >> (8 * i));
    }
    uint32_t used = (context->bitCount[0] >> 3) & 0x3F;
    // Pads to 8 bytes short of a block's end: 3 bytes used take 53 more, while 60 used take 60 and
    // spill into a second block. The longest padding, at 56 used, is the full 64 bytes.
    Md5_AddBytes(context, kPadding, used < 56 ? 56 - used : 120 - used);
    Md5_AddBytes(context, length, 8);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) context->digest[i * 4 + j] = static_cast<uint8_t>(context->state[i] >> (8 * j));
}

void Md5_FormatHex(const Md5Context* context, char out[kMd5TextSize]) {
    // Each call also writes a terminator that the next one overwrites; the last stays at out[32].
    for (int i = 0; i < 16; ++i) std::snprintf(out + i * 2, 3, "%02x", static_cast<unsigned>(context->digest[i]));
}
