#pragma once
// The fast buffer (kind 3), for byte-at-a-time access: its byte accessors
// take data type 1 only and skip alignment, wrapping and the used-size
// bookkeeping. Everything else (resize, copy, fill, files, digests) is the
// base class's.

#include "Files/Buffer/IBuffer.h"

class Buffer_Fast : public IBuffer {
public:
    Buffer_Fast(int32_t size, int32_t alignment) : IBuffer(size, eBuffer_Fast, alignment) {}

    // Type 1 only (else -4); -2 at or past the end.
    int32_t Write(int32_t type, const ScriptValue* value) override;
    // Type 1 only (else value 0 and -4); -2 with the value 0 at or past the end.
    int32_t Read(int32_t type, ScriptValue* value) override;
    // Type 1 at an offset inside the buffer only.
    void Peek(int32_t offset, int32_t type, ScriptValue* value) override;
    void Poke(int32_t offset, int32_t type, const ScriptValue* value) override;
};
