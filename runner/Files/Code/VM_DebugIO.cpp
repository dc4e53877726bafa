/*
 * Carries debugger data both ways: the writers wrap a number in a script value and pass it to the
 * buffer with a type code, and the reader copies fields out of a byte range. A failed read is
 * final: it marks the request cut and moves the position to the end, so later reads fail too and a
 * handler can check once after several fields.
 */
#include "Files/Code/VM_DebugIO.h"

#include <cstring>

#include "Files/Buffer/IBuffer.h"
#include "Platform/MemoryManager.h"

namespace {

void WriteReal(IBuffer* buffer, int32_t type, double value) {
    ScriptValue v = ScriptValue_Real(value);
    buffer->Write(type, &v);
}

}  // namespace

void Debug_WriteU8(IBuffer* buffer, uint8_t value) { WriteReal(buffer, eBuffer_U8, value); }
void Debug_WriteU32(IBuffer* buffer, uint32_t value) { WriteReal(buffer, eBuffer_U32, value); }
void Debug_WriteS32(IBuffer* buffer, int32_t value) { WriteReal(buffer, eBuffer_S32, value); }
void Debug_WriteF32(IBuffer* buffer, float value) { WriteReal(buffer, eBuffer_F32, value); }
void Debug_WriteF64(IBuffer* buffer, double value) { WriteReal(buffer, eBuffer_F64, value); }

// A double is exact only up to 53 bits, so the bits go in through v64; 2^53 + 1 would otherwise
// arrive as 2^53.
void Debug_WriteU64(IBuffer* buffer, uint64_t value) {
    ScriptValue v = ScriptValue_Real(0.0);
    v.v64 = static_cast<int64_t>(value);
    buffer->Write(eBuffer_U64, &v);
}

int32_t Debug_BeginCount(IBuffer* buffer) {
    const int32_t at = buffer->m_Position;
    Debug_WriteU32(buffer, 0);
    return at;
}

// The position returns to the end afterwards, or the next write would land on the list's first
// entries.
void Debug_EndCount(IBuffer* buffer, int32_t at, uint32_t count) {
    const int32_t end = buffer->m_Position;
    buffer->Seek(eBuffer_SeekStart, at);
    Debug_WriteU32(buffer, count);
    buffer->Seek(eBuffer_SeekStart, end);
}

bool DebugRequest::Take(void* out, size_t bytes) {
    // Comparing with what remains avoids a sum of position and size that could wrap.
    if (m_cut || bytes > Remaining()) {
        m_cut = true;
        m_position = m_size;
        // The typed readers ignore the result, so a failed read has to leave zeros in their
        // variables.
        std::memset(out, 0, bytes);
        return false;
    }
    std::memcpy(out, m_data + m_position, bytes);
    m_position += bytes;
    return true;
}

uint8_t DebugRequest::ReadU8() {
    uint8_t v;
    Take(&v, sizeof v);
    return v;
}

uint32_t DebugRequest::ReadU32() {
    uint8_t b[4];
    Take(b, sizeof b);
    // Lowest byte first, whatever the host's order: 10 02 00 00 in hex reads as 528.
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
           static_cast<uint32_t>(b[3]) << 24;
}

uint64_t DebugRequest::ReadU64() {
    const uint64_t low = ReadU32();
    const uint64_t high = ReadU32();
    return low | high << 32;
}

double DebugRequest::ReadF64() {
    const uint64_t bits = ReadU64();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

char* DebugRequest::ReadString() {
    const uint32_t length = ReadU32();
    // Checked before allocating, so an oversized length costs no memory.
    if (m_cut || length > Remaining()) {
        m_cut = true;
        m_position = m_size;
        return nullptr;
    }
    char* text = static_cast<char*>(MemoryManager_Alloc(length + 1, __FILE__, __LINE__, true));
    std::memcpy(text, m_data + m_position, length);
    // The extra byte ends the text even if the packet's bytes lack a NUL; length 0 gives an empty
    // text, not null.
    text[length] = '\0';
    m_position += length;
    return text;
}

void DebugRequest::Skip(size_t bytes) {
    if (m_cut || bytes > Remaining()) {
        m_cut = true;
        m_position = m_size;
        return;
    }
    m_position += bytes;
}
