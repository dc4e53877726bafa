#pragma once
// SHA-1 (RFC 3174) over bytes fed in pieces, with the RFC's misuse checks:
// adding to a finished context, or more than 2^64 - 1 bits, marks the
// context corrupted and its digest is then not ready.

#include <cstdint>

struct Sha1Context {
    uint32_t intermediateHash[5];  // H0..H4; the digest once finished
    uint32_t lengthLow;            // message length in bits
    uint32_t lengthHigh;
    uint8_t messageBlock[64];
    int32_t blockIndex;  // bytes held in messageBlock
    int32_t computed;
    int32_t corrupted;
};

void Sha1_Start(Sha1Context* context);
// Adds count bytes; a count of 0 or less adds nothing.
void Sha1_AddBytes(Sha1Context* context, const void* bytes, int64_t count);
// 1 when the digest is ready in intermediateHash, 0 for a corrupted context.
// Finishing twice is harmless; the message block is left as it is.
int32_t Sha1_Finish(Sha1Context* context);
// The block transform over messageBlock; the block index returns to 0.
void Sha1_Compress(Sha1Context* context);
// Appends the 0x80 byte, zeros and the bit length, and compresses.
void Sha1_PadFinal(Sha1Context* context);

constexpr int kSha1TextSize = 41;  // 40 hex digits and the terminator
// The digest as text: each hash word as "%08x" (lower case).
void Sha1_FormatHex(const Sha1Context* context, char out[kSha1TextSize]);
