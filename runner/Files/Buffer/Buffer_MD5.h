#pragma once
// MD5 (RFC 1321) over bytes fed in pieces.

#include <cstdint>

struct Md5Context {
    uint32_t bitCount[2];  // message length in bits, low word first
    uint32_t state[4];     // A, B, C, D
    uint8_t inputBlock[64];
    uint8_t digest[16];    // set by Md5_Finish
};

void Md5_Start(Md5Context* context);
// Adds count bytes; a count of 0 or less adds nothing.
void Md5_AddBytes(Md5Context* context, const void* bytes, int64_t count);
// Pads, and leaves the 16-byte digest in context->digest.
void Md5_Finish(Md5Context* context);
// The block transform of state over sixteen little-endian words.
void Md5_Compress(uint32_t state[4], const uint32_t words[16]);

constexpr int kMd5TextSize = 33;  // 32 hex digits and the terminator
// The digest as text: each digest byte as "%02x" (lower case).
void Md5_FormatHex(const Md5Context* context, char out[kMd5TextSize]);
