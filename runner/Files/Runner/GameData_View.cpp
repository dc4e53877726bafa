/*
 * Reads and checks container bytes without trusting any offset or length in them. The ByteView
 * readers test the range before touching memory and build values byte by byte, low byte first, so
 * neither alignment nor the machine's byte order matters. The string, record and table checks and
 * the chunk walk rest on those readers and report failure by returning false or Malformed.
 */
#include "Files/Runner/GameData_View.h"

#include <cstring>

#include "Platform/Console.h"

ChunkTagText GameData_TagText(uint32_t tag) {
    ChunkTagText text{};
    for (int i = 0; i < 4; ++i) {
        // The first character sits in the lowest byte, so 0x45444F43 prints as "CODE".
        const char c = static_cast<char>((tag >> (8 * i)) & 0xFF);
        // Tags come from outside: keep the log line printable.
        text.text[i] = (c >= 32 && c < 127) ? c : '?';
    }
    text.text[4] = '\0';
    return text;
}

// On failure the output is left untouched, here and in the wider readers, so callers that ignore
// the result set a default first.
bool ByteView::ReadU8(uint64_t offset, uint8_t* out) const {
    if (!Contains(offset, 1)) return false;
    *out = data[offset];
    return true;
}

bool ByteView::ReadU16(uint64_t offset, uint16_t* out) const {
    if (!Contains(offset, 2)) return false;
    *out = static_cast<uint16_t>(data[offset] | (data[offset + 1] << 8));
    return true;
}

bool ByteView::ReadI16(uint64_t offset, int16_t* out) const {
    uint16_t value;
    if (!ReadU16(offset, &value)) return false;
    *out = static_cast<int16_t>(value);
    return true;
}

bool ByteView::ReadU32(uint64_t offset, uint32_t* out) const {
    if (!Contains(offset, 4)) return false;
    const uint8_t* p = data + offset;
    *out = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
    return true;
}

bool ByteView::ReadI32(uint64_t offset, int32_t* out) const {
    uint32_t value;
    if (!ReadU32(offset, &value)) return false;
    *out = static_cast<int32_t>(value);
    return true;
}

bool ByteView::ReadU64(uint64_t offset, uint64_t* out) const {
    uint32_t low, high;
    // The high half is at offset + 4, which is computed only after the first read has shown the
    // offset to be in range.
    if (!ReadU32(offset, &low) || !ReadU32(offset + 4, &high)) return false;
    *out = (static_cast<uint64_t>(high) << 32) | low;
    return true;
}

// Const because the view itself does not change; the bytes it points at do.
bool ByteView::WriteI16(uint64_t offset, int16_t value) const {
    if (!Contains(offset, 2)) return false;
    const uint16_t bits = static_cast<uint16_t>(value);
    data[offset] = static_cast<uint8_t>(bits & 0xFF);
    data[offset + 1] = static_cast<uint8_t>(bits >> 8);
    return true;
}

bool GameData_ReadString(const ByteView& container, uint32_t offset, const char** out) {
    *out = nullptr;
    // Offset 0 means no string: the call succeeds and gives null, so callers must test the text as
    // well as the result.
    if (offset == 0) return true;
    if (offset >= container.size) return false;
    // The search stops at the container's end, so an unterminated text is refused. The result is a
    // pointer into the container, not a copy, and lives only as long as the block.
    const void* end = std::memchr(container.data + offset, '\0', container.size - offset);
    if (end == nullptr) return false;
    *out = reinterpret_cast<const char*>(container.data + offset);
    return true;
}

bool GameData_RecordFits(const ByteView& container, uint32_t offset, uint64_t length) {
    // Unlike GameData_ReadString, this refuses offset 0, because a required record cannot be
    // absent.
    return offset != 0 && container.Contains(offset, length);
}

bool GameData_CheckOffsetTable(const ByteView& container, const ByteView& body, uint64_t recordSize,
                               uint32_t* outCount) {
    uint32_t count = 0;
    if (outCount != nullptr) *outCount = 0;
    if (!body.ReadU32(0, &count)) return false;
    // Multiplied in 64 bits: a count of 0x40000001 would wrap to 4 bytes in 32 bits and pass.
    if (!body.Contains(4, static_cast<uint64_t>(count) * 4)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t offset = 0;
        body.ReadU32(4 + static_cast<uint64_t>(i) * 4, &offset);
        // Zero entries are allowed as empty slots. A record size of 0 still asks for one byte, so
        // an offset at the very end is refused.
        if (offset != 0 && !container.Contains(offset, recordSize == 0 ? 1 : recordSize)) return false;
    }
    // The count is handed out only when the whole table has passed; otherwise the caller sees 0.
    if (outCount != nullptr) *outCount = count;
    return true;
}

ChunkWalk GameData_NextChunk(const ByteView& block, uint64_t* position, ChunkInfo* out, const char* what) {
    const uint64_t at = *position;
    // Landing exactly on the end is the normal finish; one to seven leftover bytes cannot hold a
    // header and are malformed.
    if (at >= block.size) return ChunkWalk::End;
    uint32_t tag = 0, length = 0;
    if (!block.ReadU32(at, &tag) || !block.ReadU32(at + 4, &length)) {
        TraceConsole->Output("Bad %s: chunk header at %llu runs past the end (%llu bytes)\n", what,
                             static_cast<unsigned long long>(at), static_cast<unsigned long long>(block.size));
        return ChunkWalk::Malformed;
    }
    if (!block.Contains(at + 8, length)) {
        TraceConsole->Output("Bad %s: chunk %s at %llu claims %u bytes, only %llu remain\n", what,
                             GameData_TagText(tag).text, static_cast<unsigned long long>(at), length,
                             static_cast<unsigned long long>(block.size - (at + 8)));
        return ChunkWalk::Malformed;
    }
    out->tag = tag;
    out->offset = static_cast<uint32_t>(at);
    out->body.data = block.data + at + 8;
    out->body.size = length;
    *position = at + 8 + length;
    return ChunkWalk::Chunk;
}

bool GameData_FramingMatches(const ByteView& block) {
    uint32_t length = 0;
    if (block.data == nullptr || block.size < 8 || !block.ReadU32(4, &length)) return false;
    // The length leaves out the tag and itself, so a block of 100 bytes must say 92. The sum is
    // 64-bit, so a huge length cannot wrap round to a match.
    return static_cast<uint64_t>(length) + 8 == block.size;
}
