// The buffer object: construction, typed reads and writes, seeking, peek and
// poke, resizing and the raw block transfers.

#include "Files/Buffer/IBuffer.h"

#include <algorithm>
#include <cstring>

#include "Files/Buffer/Buffer_Encoding.h"
#include "Platform/MemoryManager.h"

namespace {

// Adding alignment - 1 and masking the low bits rounds up, which works only for a power of two:
// 0x1003 with alignment 16 becomes 0x1012, then 0x1010. Fewer than alignment bytes are skipped, so
// a block of size + alignment still holds size bytes.
uint8_t* AlignUp(void* block, int32_t alignment) {
    auto address = reinterpret_cast<uintptr_t>(block);
    auto a = static_cast<uintptr_t>(alignment);
    return reinterpret_cast<uint8_t*>((address + a - 1) & ~(a - 1));
}

int32_t ClampToInt32(int64_t n) { return static_cast<int32_t>(std::clamp<int64_t>(n, INT32_MIN, INT32_MAX)); }

}  // namespace

// Doubles from 1, so a request of 20 gives 32, 0 or a negative gives 1, and 5000 stops at 1024.
// The bit masks in AlignUp and AlignPosition depend on the power of two.
int32_t Buffer_AlignmentFor(int32_t requested) {
    int32_t alignment = 1;
    while (alignment < requested && alignment < kBufferMaxAlignment) alignment *= 2;
    return alignment;
}

IBuffer::IBuffer(int32_t size, int32_t type, int32_t alignment)
    : m_Alignment(Buffer_AlignmentFor(alignment)), m_Type(type) {
    size = std::clamp(size, 0, kBufferMaxSize);
    m_AllocatedSize = static_cast<int64_t>(size) + m_Alignment;
    m_pMemory = MEM_ALLOC(static_cast<size_t>(m_AllocatedSize));
    m_pData = AlignUp(m_pMemory, m_Alignment);
    m_Size = size;
    m_UsedSize = size;
}

// Null memory gives size 0 whatever size says. An owned block is released through
// MemoryManager_Free, so it must come from the memory manager. m_UsedSize is initialised from
// m_Size, so it must stay declared after it.
IBuffer::IBuffer(void* memory, int32_t size, int32_t type, int32_t alignment, bool ownsMemory)
    : m_pMemory(memory),
      m_AllocatedSize(std::max(size, 0)),
      m_pData(static_cast<uint8_t*>(memory)),
      m_Size(memory != nullptr ? std::max(size, 0) : 0),
      m_Alignment(Buffer_AlignmentFor(alignment)),
      m_Type(type),
      m_UsedSize(m_Size),
      m_OwnsMemory(ownsMemory) {}

IBuffer::~IBuffer() {
    if (m_OwnsMemory) MemoryManager_Free(m_pMemory);
    ScriptValue_Free(&m_Scratch);
}

// --- position helpers ---

void IBuffer::AlignPosition() {
    if (m_Alignment <= 1) return;
    int64_t a = m_Alignment;
    // With alignment 4 and phase 0, position 5 moves to 8; with phase 2 it moves to 6, because 6 +
    // 2 is a multiple of 4. The sum is 64-bit so that a position near INT32_MAX cannot overflow.
    int64_t aligned = ((a + m_AlignmentPhase + m_Position - 1) & ~(a - 1)) - m_AlignmentPhase;
    m_Position = ClampToInt32(aligned);
}

// With size 10, alignment 4 and phase 0, moving 4 from offset 8 gives target 12, one wrap, phase 2
// and offset 2: the phase keeps offset 2 on the grid, as 12 was. Moving back to target -3 gives
// wraps -1 and offset 7.
int32_t IBuffer::WrapAdvance(int32_t offset, int64_t count) {
    if (m_Size <= 0) return ClampToInt32(std::max<int64_t>(offset + count, 0));
    int64_t target = offset + count;
    int64_t wraps = target / m_Size;
    if (target % m_Size < 0) --wraps;  // floor division for backward moves
    int64_t phase = (m_AlignmentPhase + (wraps % m_Alignment) * (m_Size % m_Alignment)) % m_Alignment;
    m_AlignmentPhase = static_cast<int32_t>(phase < 0 ? phase + m_Alignment : phase);
    return static_cast<int32_t>(target - wraps * m_Size);
}

void IBuffer::WrapPosition() {
    if (m_Size > 0 && (m_Position >= m_Size || m_Position < 0)) m_Position = WrapAdvance(m_Position, 0);
}

// The offset must lie inside the block, since the first chunk is measured from it to the end. With
// size 4, six bytes at offset 3 go as chunks of 1, 4 and 1, so later bytes overwrite earlier ones.
void IBuffer::StoreWrapped(int32_t offset, const uint8_t* bytes, int64_t count) {
    if (m_Size <= 0) return;
    int64_t at = offset;
    while (count > 0) {
        int64_t chunk = std::min<int64_t>(count, m_Size - at);
        std::memmove(m_pData + at, bytes, static_cast<size_t>(chunk));
        bytes += chunk;
        count -= chunk;
        at = 0;
    }
}

void IBuffer::LoadWrapped(int32_t offset, uint8_t* bytes, int64_t count) const {
    if (m_Size <= 0) return;
    int64_t at = offset;
    while (count > 0) {
        int64_t chunk = std::min<int64_t>(count, m_Size - at);
        std::memmove(bytes, m_pData + at, static_cast<size_t>(chunk));
        bytes += chunk;
        count -= chunk;
        at = 0;
    }
}

void IBuffer::RaiseUsedSize(int64_t end) {
    int64_t used = std::min<int64_t>(std::max<int64_t>(m_UsedSize, end), m_Size);
    m_UsedSize = static_cast<int32_t>(used);
}

// --- typed access ---

int32_t IBuffer::Write(int32_t type, const ScriptValue* value) {
    // Alignment comes first because it can push the position to or past the end, which
    // WrapPosition then folds back. Both happen before the checks, so a refused write can still
    // leave the position moved.
    AlignPosition();
    if (m_Type == eBuffer_Wrap) WrapPosition();
    if (m_Position >= m_Size && m_Type != eBuffer_Grow) return -2;

    BufferEncoded encoded;
    if (!Buffer_EncodeValue(type, value, &encoded)) return -1;

    int64_t end = static_cast<int64_t>(m_Position) + encoded.length;
    bool wrapped = false;
    if (end > m_Size) {
        if (m_Type == eBuffer_Grow) {
            if (end > kBufferMaxSize) return -2;
            // Doubling starts from at least 1 so that an empty buffer can grow: size 30 with end
            // 100 goes to 60, then 120. The cap cannot fall below end, which was checked against
            // the same limit.
            int64_t newSize = std::max(m_Size, 1);
            while (newSize < end) newSize *= 2;
            Resize(static_cast<int32_t>(std::min<int64_t>(newSize, kBufferMaxSize)));
        } else if (m_Type == eBuffer_Wrap) {
            wrapped = true;
        } else {
            return -2;
        }
    }

    if (m_Type == eBuffer_Wrap) {
        StoreWrapped(m_Position, encoded.data, encoded.length);
        m_Position = WrapAdvance(m_Position, encoded.length);
    } else {
        if (encoded.length > 0) std::memcpy(m_pData + m_Position, encoded.data, static_cast<size_t>(encoded.length));
        m_Position = static_cast<int32_t>(end);
    }
    RaiseUsedSize(wrapped ? m_Size : m_Position);
    return 0;
}

int32_t IBuffer::Read(int32_t type, ScriptValue* value) {
    ScriptValue_SetReal(value, 0.0);
    AlignPosition();
    if (m_Type == eBuffer_Wrap) WrapPosition();
    if (m_Position >= m_Size || m_Position < 0) {
        value->real = -3;
        return -1;
    }

    if (type == eBuffer_String || type == eBuffer_Text) {
        // Up to the first 0 byte, never past the written data; the position
        // always moves past a terminator, found or not.
        int32_t length = 0;
        if (m_Position < m_UsedSize)
            length = Text_BoundedLength(reinterpret_cast<const char*>(m_pData + m_Position), m_UsedSize - m_Position);
        Buffer_SetStringFromBytes(value, m_pData + m_Position, length);
        // With used size 10 and no 0 byte from position 6, length is 4 and the position becomes
        // 11; a position beyond the used size is how the saved-value reader in Code_Array.cpp
        // detects a cut-off text.
        m_Position += length + 1;
        return 0;
    }

    int32_t size = Buffer_TypeSize(type);
    if (static_cast<int64_t>(m_Position) + size > m_Size && m_Type != eBuffer_Wrap) {
        value->real = -3;
        return -1;
    }
    uint8_t bytes[8] = {};
    if (m_Type == eBuffer_Wrap) {
        LoadWrapped(m_Position, bytes, size);
        m_Position = WrapAdvance(m_Position, size);
    } else {
        if (size > 0) std::memcpy(bytes, m_pData + m_Position, static_cast<size_t>(size));
        m_Position += size;
    }
    return Buffer_DecodeValue(type, bytes, value) ? 0 : -1;
}

int32_t IBuffer::Seek(int32_t base, int32_t offset) {
    switch (base) {
        case eBuffer_SeekStart:
            // An absolute seek restarts the alignment grid at offset 0. The position may go past
            // the end: a later Write then grows, wraps or fails by kind.
            m_AlignmentPhase = 0;
            m_Position = std::max(offset, 0);
            break;
        case eBuffer_SeekRelative:
            if (m_Type == eBuffer_Wrap && m_Size > 0)
                m_Position = WrapAdvance(m_Position, offset);
            else
                m_Position = ClampToInt32(std::max<int64_t>(static_cast<int64_t>(m_Position) + offset, 0));
            break;
        case eBuffer_SeekEnd:
            m_AlignmentPhase = 0;
            // The offset counts back from the end: with size 100, 10 gives 90, anything above 100
            // gives 0 and a negative gives 100.
            m_Position = m_Size - std::min(m_Size, std::max(offset, 0));
            break;
        default:
            break;
    }
    return m_Position;
}

void IBuffer::Peek(int32_t offset, int32_t type, ScriptValue* value) {
    ScriptValue_SetReal(value, 0.0);
    if (offset < 0 || type < eBuffer_U8 || type > eBuffer_Bool || m_Size <= 0) return;
    int32_t size = Buffer_TypeSize(type);
    uint8_t bytes[8] = {};
    if (m_Type == eBuffer_Wrap) {
        LoadWrapped(offset % m_Size, bytes, size);
    } else {
        if (static_cast<int64_t>(offset) + size > m_Size) return;
        std::memcpy(bytes, m_pData + offset, static_cast<size_t>(size));
    }
    Buffer_DecodeValue(type, bytes, value);
}

void IBuffer::Poke(int32_t offset, int32_t type, const ScriptValue* value) {
    if (offset < 0 || type == eBuffer_F16 || type == eBuffer_U64 || m_Size <= 0) return;
    BufferEncoded encoded;
    if (!Buffer_EncodeValue(type, value, &encoded)) return;
    if (m_Type == eBuffer_Wrap) {
        offset %= m_Size;
        StoreWrapped(offset, encoded.data, encoded.length);
    } else {
        if (static_cast<int64_t>(offset) + encoded.length > m_Size) return;
        if (encoded.length > 0) std::memcpy(m_pData + offset, encoded.data, static_cast<size_t>(encoded.length));
    }
    // On a wrap buffer of size 10, four bytes at offset 8 give 12, which RaiseUsedSize caps at 10,
    // so the whole buffer counts as used.
    RaiseUsedSize(static_cast<int64_t>(offset) + encoded.length);
}

void IBuffer::Resize(int32_t newSize) {
    if (newSize < 0 || newSize > kBufferMaxSize) return;  // refused: nothing changes
    int64_t allocated = static_cast<int64_t>(newSize) + m_Alignment;
    // The old block must stay alive until its bytes are copied. Pointers taken from m_pData must
    // not be kept across this call.
    void* block = MEM_ALLOC(static_cast<size_t>(allocated));
    uint8_t* data = AlignUp(block, m_Alignment);
    int32_t keep = std::min(m_Size, newSize);
    if (keep > 0) std::memcpy(data, m_pData, static_cast<size_t>(keep));
    if (m_OwnsMemory) MemoryManager_Free(m_pMemory);
    m_pMemory = block;
    m_OwnsMemory = true;
    m_pData = data;
    m_AllocatedSize = allocated;
    m_Size = newSize;
    if (m_Position >= newSize) {
        m_Position = 0;
        m_AlignmentPhase = 0;
    }
    // Bytes skipped by a seek count as used: used size 10 with position 50 and a new size of 64
    // gives 50. Shrinking cuts the mark to the new size.
    m_UsedSize = std::min(std::max(m_Position, m_UsedSize), newSize);
}

// --- raw blocks at the position ---

int32_t IBuffer::WriteBlock(const void* memory, int32_t elementSize, int32_t elementCount) {
    int64_t bytes = static_cast<int64_t>(elementSize) * elementCount;
    if (memory == nullptr || bytes <= 0 || bytes > kBufferMaxSize) return 0;
    const auto* source = static_cast<const uint8_t*>(memory);

    if (m_Type == eBuffer_Grow) {
        int64_t start = std::max(m_Position, 0);
        int64_t end = start + bytes;
        if (end > kBufferMaxSize) return 0;
        // Exact growth copies the whole buffer on each append that does not fit, unlike the
        // doubling in Write. The source must not lie in this buffer, because Resize may free the
        // old block before the copy below.
        if (end > m_Size) Resize(static_cast<int32_t>(end));
        std::memcpy(m_pData + start, source, static_cast<size_t>(bytes));
        m_Position = static_cast<int32_t>(end);
        RaiseUsedSize(end);
        return static_cast<int32_t>(bytes);
    }
    if (m_Type == eBuffer_Wrap) {
        if (m_Size <= 0) return 0;
        WrapPosition();
        bool wraps = m_Position + bytes > m_Size;
        StoreWrapped(m_Position, source, bytes);
        m_Position = WrapAdvance(m_Position, bytes);
        RaiseUsedSize(wraps ? m_Size : m_Position);
        return static_cast<int32_t>(bytes);
    }
    if (m_Position < 0 || m_Position >= m_Size) return 0;
    // The cut is in bytes and may split an element: with 2 bytes left, half of one 4-byte element
    // is written and 2 is returned.
    auto n = static_cast<int32_t>(std::min<int64_t>(bytes, m_Size - m_Position));
    std::memcpy(m_pData + m_Position, source, static_cast<size_t>(n));
    m_Position += n;
    RaiseUsedSize(m_Position);
    return n;
}

int32_t IBuffer::ReadBlock(void* memory, int32_t elementSize, int32_t elementCount) {
    int64_t bytes = static_cast<int64_t>(elementSize) * elementCount;
    if (memory == nullptr || bytes <= 0 || bytes > kBufferMaxSize) return 0;
    auto* out = static_cast<uint8_t*>(memory);

    if (m_Type == eBuffer_Wrap) {
        if (m_Size <= 0) return 0;
        WrapPosition();
        LoadWrapped(m_Position, out, bytes);
        m_Position = WrapAdvance(m_Position, bytes);
        return static_cast<int32_t>(bytes);
    }
    if (m_Position < 0 || m_Position >= m_Size) return 0;
    // The limit is the size, not the used size that bounds text reads, so bytes that were not
    // written yet can be read too.
    auto n = static_cast<int32_t>(std::min<int64_t>(bytes, m_Size - m_Position));
    std::memcpy(out, m_pData + m_Position, static_cast<size_t>(n));
    m_Position += n;
    return n;
}
