#pragma once
// Bounds-checked reading of the game container.
//
// The container is outside input (a file beside the executable or named with
// -game), so every reader goes through these views: each read names an offset
// and a size and fails, rather than reading past the end, when they do not fit.
// All integers are little-endian; reads use memcpy, so records at odd
// offsets are fine.

#include <cstddef>
#include <cstdint>

// A chunk tag as its 32-bit value (the four bytes in file order, little-endian).
// The text must hold at least four characters.
constexpr uint32_t GameData_Tag(const char* tag) {
    return static_cast<uint32_t>(static_cast<uint8_t>(tag[0])) |
           (static_cast<uint32_t>(static_cast<uint8_t>(tag[1])) << 8) |
           (static_cast<uint32_t>(static_cast<uint8_t>(tag[2])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(tag[3])) << 24);
}

// The tag as four characters and a terminator.
struct ChunkTagText {
    char text[5];
};
ChunkTagText GameData_TagText(uint32_t tag);

// A block of bytes: the whole container, or one chunk body inside it.
struct ByteView {
    uint8_t* data = nullptr;
    uint64_t size = 0;

    bool Contains(uint64_t offset, uint64_t length) const { return offset <= size && length <= size - offset; }
    bool ReadU8(uint64_t offset, uint8_t* out) const;
    bool ReadU16(uint64_t offset, uint16_t* out) const;
    bool ReadI16(uint64_t offset, int16_t* out) const;
    bool ReadU32(uint64_t offset, uint32_t* out) const;
    // The word at offset, 0 when it does not fit (callers that checked the bounds first).
    uint32_t U32Or0(uint64_t offset) const {
        uint32_t value = 0;
        ReadU32(offset, &value);
        return value;
    }
    bool ReadI32(uint64_t offset, int32_t* out) const;
    bool ReadU64(uint64_t offset, uint64_t* out) const;
    // Writes only when the two bytes lie inside the view.
    bool WriteI16(uint64_t offset, int16_t value) const;
    // Address of `length` bytes at offset, or null when they do not fit.
    uint8_t* At(uint64_t offset, uint64_t length) const { return Contains(offset, length) ? data + offset : nullptr; }
};

// A reference from a chunk body: a u32 offset from the container's first byte, 0 = none.
// True for 0 (*out = null) and for a NUL-terminated text that ends inside the
// container; false (and *out = null) for anything that would run past it.
bool GameData_ReadString(const ByteView& container, uint32_t offset, const char** out);

// True when `length` bytes at a non-zero reference lie inside the container.
bool GameData_RecordFits(const ByteView& container, uint32_t offset, uint64_t length);

// A "u32 count, then count u32 offsets" table at the start of a chunk body.
// True when the table fits in the body and every non-zero offset lies inside
// the container with at least `recordSize` bytes behind it.
bool GameData_CheckOffsetTable(const ByteView& container, const ByteView& body, uint64_t recordSize,
                               uint32_t* outCount);

// --- walking chunks -------------------------------------------------------------

struct ChunkInfo {
    uint32_t tag;
    uint32_t offset;  // of the chunk's tag within the block
    ByteView body;    // the body inside the block
};

enum class ChunkWalk {
    Chunk,      // *out holds the next chunk
    End,        // the walk reached the end of the block exactly
    Malformed,  // a chunk header or body runs past the end of the block (logged)
};

// Steps over "tag, u32 length, body" records from *position to the end of the
// block; a chunk that does not fit is logged with `what` ("game data",
// "debug data") and ends the walk.
ChunkWalk GameData_NextChunk(const ByteView& block, uint64_t* position, ChunkInfo* out, const char* what);

// The framing of a chunked block: at least 8 bytes and a length word at +4
// equal to size - 8.
bool GameData_FramingMatches(const ByteView& block);
