#pragma once
// The runner's 32-bit checksum: the reflected CRC with polynomial 0xEDB88320,
// started at all ones and NOT inverted at the end (the complement of the
// zlib/PNG CRC-32; "abc" gives 0xCADBBE3D). Map keys, variable names and
// network packets use it, and the packet header carries it to the peer, so
// the exact variant is part of the wire format.

#include <cstdint>

// Fills the lookup table. The table is also built at compile time, so the
// checksums are correct even before start-up runs this; calling it again is harmless.
void CRC32_InitTable();

// Long inputs go through carry-less multiplication when the processor has it
// (chosen at start-up). Asks for that path (true) or the table loop alone
// (false); returns whether the faster path is now in use. Both give the same
// checksums.
bool CRC32_UseFolding(bool wanted);

// Checksum of the bytes of a NUL-terminated text (the terminator excluded).
// A null text gives 0xFFFFFFFF, as the empty text does.
uint32_t CRC32_String(const char* text);

constexpr uint32_t kCRC32Polynomial = 0xEDB88320u;

// CRC32_String of a text, worked out by the compiler a bit at a time: for
// the fixed names the runner hashes once (Code_HashedName.h), never for data.
consteval uint32_t CRC32_Constant(const char* text) {
    uint32_t crc = 0xFFFFFFFFu;
    for (; *text != '\0'; ++text) {
        crc ^= static_cast<unsigned char>(*text);
        for (int k = 0; k < 8; ++k) crc = (crc & 1) != 0 ? (crc >> 1) ^ kCRC32Polynomial : crc >> 1;
    }
    return crc;
}

// Checksum of `length` bytes; a length of 0 or less gives 0xFFFFFFFF.
uint32_t CRC32_Bytes(const void* bytes, int32_t length);

// CRC32_Bytes(bytes, 8) in one table step, without the length dispatch: the
// map hashes every key that is no text this way.
uint32_t CRC32_Bytes8(const void* bytes);

// The low 32 bits of a 64-bit file position (lengths of 4 GiB or more wrap).
int32_t Stream_FPosToInt(const int64_t* position);
