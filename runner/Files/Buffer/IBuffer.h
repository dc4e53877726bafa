#pragma once
// The binary-buffer interface: a block of bytes with a read/write position.
//
// Typed writes and reads convert between a script value and the bytes of a
// data type (little-endian) at the position and advance it. Saved games, the
// debugger link and the buffer built-ins all go through this interface. The
// base class implements every operation; Buffer_Standard (kinds 0, 1, 2, 4)
// keeps them all and Buffer_Fast (kind 3) replaces the four byte accessors.
//
// Kinds at the end of the buffer: fixed and vbuffer fail, grow doubles the
// size, wrap continues at offset 0. Typed reads and writes first move the
// position up to the alignment grid (shifted by the phase on wrap buffers so
// that aligned items keep their spacing across the wrap point).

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
    // No memory, size 0, kind grow, alignment 1: the first write sizes it.
    IBuffer() = default;
    // A zero-filled block of size bytes aligned to the smallest power of two not
    // below alignment (clamped to 1..1024); used size = size.
    IBuffer(int32_t size, int32_t type, int32_t alignment);
    // Uses memory directly (not copied, not re-aligned); used size = size.
    IBuffer(void* memory, int32_t size, int32_t type, int32_t alignment, bool ownsMemory);
    IBuffer(const IBuffer&) = delete;
    IBuffer& operator=(const IBuffer&) = delete;
    // Frees the block when the buffer owns it.
    virtual ~IBuffer();

    // Writes value as the data type at the (aligned) position and advances it.
    // 0 when done; -1 for a refused or unknown type or a text type whose value
    // has no text; -2 when there is no room (nothing is written partly).
    virtual int32_t Write(int32_t type, const ScriptValue* value);
    // Reads one value of the data type at the (aligned) position into value
    // (its previous content is released) and advances. 0 when done; -1 when
    // the read failed (value is then the real -3, or 0 for an unknown type).
    virtual int32_t Read(int32_t type, ScriptValue* value);
    // Moves the position (base: BufferSeekBase) and returns it.
    virtual int32_t Seek(int32_t base, int32_t offset);
    // Reads types 1..10 at offset without moving the position or aligning;
    // the real 0 when the value does not fit or the type is not readable.
    virtual void Peek(int32_t offset, int32_t type, ScriptValue* value);
    // Writes at offset without moving the position or aligning (not types 7
    // and 12); nothing when it does not fit. Raises the used size.
    virtual void Poke(int32_t offset, int32_t type, const ScriptValue* value);
    // Writes the clamped range as the whole file (raw bytes) in the save area.
    virtual bool Save(const char* fileName, int32_t offset, int32_t count);
    // Reads the file (save area, then the game's folder) and writes count bytes
    // of it from sourceOffset at destinationOffset; only those bytes are read,
    // so a part of a file of any size can be loaded. True when a file was read.
    virtual bool Load(const char* fileName, int32_t sourceOffset, int32_t count, int32_t destinationOffset);
    // value becomes the base64 text of the clamped range.
    virtual void Base64Encode(ScriptValue* value, int32_t offset, int32_t count);
    // Decodes text and writes count bytes of the decoded block (all when
    // negative) at the offset. False only for a null text.
    virtual bool Base64Decode(const char* text, int32_t offset, int32_t count);
    // value becomes the lower-case hex digest of the range (wrap buffers wrap).
    virtual void MD5(ScriptValue* value, int32_t offset, int32_t count);
    virtual void SHA1(ScriptValue* value, int32_t offset, int32_t count);
    // Reallocates to newSize bytes keeping the common part; a negative size is refused.
    virtual void Resize(int32_t newSize);
    // Copies the range into destination at destinationOffset (see IBuffer_CopyFromMemory).
    virtual void Copy(int32_t offset, int32_t count, IBuffer* destination, int32_t destinationOffset);
    // Covers count bytes from offset with copies of the value, elements every
    // stride bytes (stride <= 0: on the alignment grid), gaps zeroed when asked.
    virtual void Fill(int32_t offset, int32_t count, int32_t type, const ScriptValue* value, int32_t stride,
                      bool zeroGaps);
    // Surface pixels into the buffer from offset, rows rowGap bytes apart.
    virtual void GetSurface(int32_t surface, int32_t mode, int32_t offset, int32_t rowGap);
    // width * height * 4 bytes from offset into the surface.
    virtual void SetSurface(int32_t surface, int32_t offset, int32_t rowGap);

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

    // A new memory-manager block holding the range (clamped, or wrapped when
    // wraps is set); *outLength its size (0 and null for an empty range).
    bool CopyRangeOut(uint8_t** outMemory, int32_t* outLength, int32_t offset, int32_t count, bool wraps);
    // IBuffer_CopyFromMemory growing a grow buffer (or one of size 0) and
    // wrapping a wrap buffer. False only for null memory.
    bool WriteFromMemory(const void* memory, int32_t length, int32_t sourceOffset, int32_t count,
                         int32_t destinationOffset);
    // Raw bytes at the position, no alignment: grow buffers grow to exactly
    // fit, wrap buffers wrap, others write what fits. Returns the bytes written.
    int32_t WriteBlock(const void* memory, int32_t elementSize, int32_t elementCount);
    // Raw bytes from the position, no alignment: wrap buffers wrap, others read
    // what fits. Returns the bytes read.
    int32_t ReadBlock(void* memory, int32_t elementSize, int32_t elementCount);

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

protected:
    // Moves the position up to the alignment grid (shifted by the phase).
    void AlignPosition();
    // Wrap buffers: brings the position into 0..size-1, shifting the phase.
    void WrapPosition();
    // A wrap-buffer offset moved by count bytes (either way) into 0..size-1;
    // the phase shifts by the size for each wrap.
    int32_t WrapAdvance(int32_t offset, int64_t count);
    // Copy count bytes to or from offset (0..size-1), continuing at 0 at the
    // end. The position and phase are not touched.
    void StoreWrapped(int32_t offset, const uint8_t* bytes, int64_t count);
    void LoadWrapped(int32_t offset, uint8_t* bytes, int64_t count) const;
    // Raises the used size to end, capped at the size.
    void RaiseUsedSize(int64_t end);
};

constexpr int32_t kBufferMaxAlignment = 1024;
// The largest size a buffer may take (its block also holds the alignment).
constexpr int32_t kBufferMaxSize = INT32_MAX - 2 * kBufferMaxAlignment;

// Bytes of a data type: types 1..10 and 12 by the data-type table; 0 for the
// text types 11 and 13 and any other number.
int32_t Buffer_TypeSize(int32_t type);

// The smallest power of two not below the request, within 1..1024.
int32_t Buffer_AlignmentFor(int32_t requested);

// Range clamping for a block of size bytes: a negative count means the whole
// block, the offset is clamped into 0..size-1 and the count cut at the end.
void IBuffer_ClampRange(int32_t size, int32_t* offset, int32_t* count);
// Range wrapping: the offset reduced modulo the size (size > 0), a negative
// count meaning the size; the count is not cut.
void IBuffer_WrapRange(int32_t size, int32_t* offset, int32_t* count);

// Copies the source range (sourceOffset, count; wrapped or clamped to the
// source) into the buffer at destinationOffset. With grow, a negative
// destination offset counts as 0 and the buffer grows to exactly fit. Without
// grow, a wrapping destination reduces the offset modulo the size, another
// clamps it (past the end: -1) and cuts the count. Returns the end offset in
// the buffer (modulo the size when wrapping), or -1 (no memory, length below
// 1, a non-growing buffer of size below 1, or no room). The used size follows.
int32_t IBuffer_CopyFromMemory(IBuffer* buffer, const void* memory, int32_t length, int32_t sourceOffset,
                               int32_t count, int32_t destinationOffset, bool grow, bool destinationWraps,
                               bool sourceWraps);
// The same rules between two raw memory ranges (no growth).
int32_t IBuffer_CopyMemoryRange(void* destination, int32_t destinationLength, const void* source,
                                int32_t sourceLength, int32_t sourceOffset, int32_t count, int32_t destinationOffset,
                                bool destinationWraps, bool sourceWraps);
// The runner's CRC-32 (Buffer_CRC32.h) of the clamped range.
uint32_t IBuffer_CRC32(IBuffer* buffer, int32_t offset, int32_t count);
