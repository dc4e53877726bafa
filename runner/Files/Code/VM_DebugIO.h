#pragma once
// Typed reads and writes of the debugger link's packets.
//
// Replies are written into an IBuffer (little-endian typed writes). Requests
// come from the tool and are outside input: `DebugRequest` reads them from a
// byte range and never past its end; a read beyond it gives 0 (or null text)
// and marks the request cut, so a handler checks `Cut()` (or bounds a count
// by `Remaining()`) before acting on what it read.
//
// Example: a counted list is written as
//   const int32_t at = Debug_BeginCount(reply);
//   ... entries ...
//   Debug_EndCount(reply, at, n);

#include <cstddef>
#include <cstdint>

class IBuffer;

void Debug_WriteU8(IBuffer* buffer, uint8_t value);
void Debug_WriteU32(IBuffer* buffer, uint32_t value);
void Debug_WriteS32(IBuffer* buffer, int32_t value);
void Debug_WriteF32(IBuffer* buffer, float value);
void Debug_WriteF64(IBuffer* buffer, double value);
// The 8 bytes as they are (addresses keep all their bits).
void Debug_WriteU64(IBuffer* buffer, uint64_t value);
// Writes u32 0 and returns its position, for Debug_EndCount.
int32_t Debug_BeginCount(IBuffer* buffer);
// Writes `count` at `at` and moves back to the end of what was written.
void Debug_EndCount(IBuffer* buffer, int32_t at, uint32_t count);

class DebugRequest {
public:
    DebugRequest(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    uint8_t ReadU8();
    uint32_t ReadU32();
    int32_t ReadS32() { return static_cast<int32_t>(ReadU32()); }
    uint64_t ReadU64();
    double ReadF64();
    // u32 length (with its NUL) and the bytes; a new memory-manager block the
    // caller frees, always NUL-terminated, or null when the request is cut.
    char* ReadString();
    void Skip(size_t bytes);

    size_t Position() const { return m_position; }
    size_t Remaining() const { return m_size - m_position; }
    // True once any read wanted more bytes than were left.
    bool Cut() const { return m_cut; }
    const uint8_t* Data() const { return m_data; }

private:
    bool Take(void* out, size_t bytes);

    const uint8_t* m_data;
    size_t m_size;
    size_t m_position = 0;
    bool m_cut = false;
};
