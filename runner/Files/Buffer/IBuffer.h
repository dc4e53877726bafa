#pragma once
// The binary-buffer interface: a block of bytes with a read/write position.
//
// Typed writes and reads convert between a script value and the bytes of a
// data type (little-endian) at the position and advance it. Saved games, the
// debugger link and the buffer built-ins all go through this interface; the
// concrete buffers (standard and fast) implement the operations.

#include <cstdint>

#include "Files/Code/Code_Value.h"

enum BufferDataType : int32_t {
    eBuffer_U8 = 1,
    eBuffer_S8 = 2,
    eBuffer_U16 = 3,
    eBuffer_S16 = 4,
    eBuffer_U32 = 5,
    eBuffer_S32 = 6,
    eBuffer_F16 = 7,   // refused
    eBuffer_F32 = 8,
    eBuffer_F64 = 9,
    eBuffer_Bool = 10,
    eBuffer_String = 11,  // UTF-8 text and a terminating 0 byte
    eBuffer_U64 = 12,     // the 8 payload bytes of the value as they are
    eBuffer_Text = 13,    // UTF-8 text without terminator
};

enum BufferType : int32_t {
    eBuffer_Fixed = 0,
    eBuffer_Grow = 1,
    eBuffer_Wrap = 2,
    eBuffer_Fast = 3,
    eBuffer_VBuffer = 4,
};

enum BufferSeekBase : int32_t {
    eBuffer_SeekStart = 0,
    eBuffer_SeekRelative = 1,
    eBuffer_SeekEnd = 2,
};

class IBuffer {
public:
    IBuffer() = default;
    IBuffer(const IBuffer&) = delete;
    IBuffer& operator=(const IBuffer&) = delete;
    virtual ~IBuffer() { ScriptValue_Free(&m_Scratch); }

    // Writes value as the data type at the (aligned) position and advances it.
    // 0 when done; -1 for a refused or unknown type or a text type whose value
    // has no text; -2 when there is no room.
    virtual int32_t Write(int32_t type, const ScriptValue* value) = 0;
    // Reads one value of the data type at the (aligned) position into value
    // (its previous content is released) and advances. 0 when done; -1 when
    // the read failed (value is then the real -3, or 0 for an unknown type).
    virtual int32_t Read(int32_t type, ScriptValue* value) = 0;
    // Moves the position (base: BufferSeekBase) and returns it.
    virtual int32_t Seek(int32_t base, int32_t offset) = 0;

    // Writes the text as a string (type 11) through the scratch value; a null
    // text is stored as the one-byte text 0x04.
    void WriteString(const char* text) {
        ScriptValue_SetString(&m_Scratch, text != nullptr ? text : "\x04");
        Write(eBuffer_String, &m_Scratch);
        ScriptValue_SetUndefined(&m_Scratch);
    }

    // A memory-manager copy of the next string (type 11), or null when the
    // read failed. The caller frees it.
    char* ReadString() {
        char* copy = nullptr;
        if (Read(eBuffer_String, &m_Scratch) == 0) copy = VM_DuplicateText(ScriptValue_GetText(&m_Scratch));
        ScriptValue_SetUndefined(&m_Scratch);
        return copy;
    }

    // Bytes holding written data from the position on (a reader of stored
    // counts bounds them by this; not meaningful for wrapping buffers).
    int32_t ReadableBytes() const { return m_UsedSize > m_Position ? m_UsedSize - m_Position : 0; }

    void* m_pMemory = nullptr;      // the allocated block
    int64_t m_AllocatedSize = 0;    // size plus alignment
    uint8_t* m_pData = nullptr;     // first byte: the block rounded up to the alignment
    int32_t m_Size = 0;             // usable bytes
    int32_t m_Alignment = 1;        // a power of two, 1 to 1024
    int32_t m_Type = eBuffer_Grow;  // BufferType
    int32_t m_Position = 0;         // where the next Read or Write happens
    int32_t m_UsedSize = 0;         // high-water mark of written bytes, never above m_Size
    int32_t m_AlignmentPhase = 0;   // wrap buffers: shift of the alignment grid
    int32_t m_InUseCount = 0;       // raised while a sound plays from this memory
    ScriptValue m_Scratch = ScriptValue_Undefined();
    bool m_OwnsMemory = true;
};
