/*
 * Computes a SHA-1 digest from a message that arrives in pieces. Input gathers in the context's
 * 64-byte block, which is compressed into the five hash words as soon as it is full, so fewer than
 * 64 bytes wait between calls. Start the context, add the pieces in order, then finish it, which
 * pads the last block. The corrupted flag is sticky: once set, further input is dropped and
 * finishing reports failure until the context is started again.
 */
#include "Files/Buffer/Buffer_SHA1.h"

#include <bit>
#include <cstdio>
#include <cstring>

void Sha1_Start(Sha1Context* context) {
    static constexpr uint32_t kInitial[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};
    std::memcpy(context->intermediateHash, kInitial, sizeof kInitial);
    context->lengthLow = 0;
    context->lengthHigh = 0;
    context->blockIndex = 0;
    context->computed = 0;
    context->corrupted = 0;
}

void Sha1_AddBytes(Sha1Context* context, const void* bytes, int64_t count) {
    if (count <= 0 || bytes == nullptr) return;
    if (context->computed || context->corrupted) {
        context->corrupted = 1;
        return;
    }
    const auto* p = static_cast<const uint8_t*>(bytes);
    while (count > 0) {
        int64_t take = 64 - context->blockIndex;
        if (take > count) take = count;
        // The length counts bits in 64 bits; the byte that carries it past
        // 2^64 - 1 is still stored, the ones after it are ignored.
        uint64_t length = (static_cast<uint64_t>(context->lengthHigh) << 32) | context->lengthLow;
        // The length is a multiple of 8, so the division is exact. At 2^64 - 16 bits the room is 2
        // bytes: a longer piece is cut to 2, the length wraps to 0 and the context becomes
        // corrupted.
        uint64_t room = (0 - length) / 8;  // bytes until the count wraps (0: a whole 2^61 bytes)
        bool overflow = length != 0 && static_cast<uint64_t>(take) >= room;
        if (overflow) take = static_cast<int64_t>(room);
        std::memcpy(context->messageBlock + context->blockIndex, p, static_cast<size_t>(take));
        context->blockIndex += static_cast<int32_t>(take);
        length += static_cast<uint64_t>(take) * 8;
        context->lengthLow = static_cast<uint32_t>(length);
        context->lengthHigh = static_cast<uint32_t>(length >> 32);
        // Compressing also sets blockIndex back to 0, which the next pass relies on to work out
        // how much it can take.
        if (context->blockIndex == 64) Sha1_Compress(context);
        if (overflow) {
            context->corrupted = 1;
            return;
        }
        p += take;
        count -= take;
    }
}

void Sha1_Compress(Sha1Context* context) {
    static constexpr uint32_t kK[4] = {0x5A827999u, 0x6ED9EBA1u, 0x8F1BBCDCu, 0xCA62C1D6u};
    uint32_t w[80];
    const uint8_t* b = context->messageBlock;
    // Words are read high byte first, the reverse of MD5, and then stretched from 16 to 80.
    for (int t = 0; t < 16; ++t)
        w[t] = (uint32_t{b[t * 4]} << 24) | (uint32_t{b[t * 4 + 1]} << 16) | (uint32_t{b[t * 4 + 2]} << 8) |
               uint32_t{b[t * 4 + 3]};
    for (int t = 16; t < 80; ++t) w[t] = std::rotl(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);

    uint32_t* h = context->intermediateHash;
    uint32_t a = h[0], bb = h[1], c = h[2], d = h[3], e = h[4];
    for (int t = 0; t < 80; ++t) {
        uint32_t f;
        if (t < 20) f = (bb & c) | (~bb & d);
        else if (t < 40) f = bb ^ c ^ d;
        else if (t < 60) f = (bb & c) | (bb & d) | (c & d);
        else f = bb ^ c ^ d;
        // Uses the old values of all five registers, so it comes before they shift along.
        uint32_t temp = std::rotl(a, 5) + f + e + w[t] + kK[t / 20];
        e = d;
        d = c;
        c = std::rotl(bb, 30);
        bb = a;
        a = temp;
    }
    h[0] += a;
    h[1] += bb;
    h[2] += c;
    h[3] += d;
    h[4] += e;
    context->blockIndex = 0;
}

// Expects blockIndex below 64, so the 0x80 byte has a place. With 55 bytes held, the marker and
// the length still fit in this block; with 56, the block is filled with zeros and compressed, and
// the length goes into a second one.
void Sha1_PadFinal(Sha1Context* context) {
    uint8_t* block = context->messageBlock;
    int32_t index = context->blockIndex;
    block[index++] = 0x80;
    if (index > 56) {
        std::memset(block + index, 0, static_cast<size_t>(64 - index));
        Sha1_Compress(context);
        index = 0;
    }
    std::memset(block + index, 0, static_cast<size_t>(56 - index));
    for (int i = 0; i < 4; ++i) {
        block[56 + i] = static_cast<uint8_t>(context->lengthHigh >> (24 - 8 * i));
        block[60 + i] = static_cast<uint8_t>(context->lengthLow >> (24 - 8 * i));
    }
    Sha1_Compress(context);
}

int32_t Sha1_Finish(Sha1Context* context) {
    if (context->corrupted) return 0;
    // The flag keeps a second call from padding and compressing again, which would change the
    // digest.
    if (!context->computed) {
        Sha1_PadFinal(context);
        context->computed = 1;
    }
    return 1;
}

// The words are a digest only after Sha1_Finish has returned 1; before that they are an
// intermediate state.
void Sha1_FormatHex(const Sha1Context* context, char out[kSha1TextSize]) {
    for (int i = 0; i < 5; ++i)
        std::snprintf(out + i * 8, 9, "%08x", static_cast<unsigned>(context->intermediateHash[i]));
}
