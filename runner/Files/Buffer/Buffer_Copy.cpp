// Range copies between buffers and memory, and fills.

#include <algorithm>
#include <cstring>

#include "Files/Buffer/Buffer_CRC32.h"
#include "Files/Buffer/Buffer_Encoding.h"
#include "Files/Buffer/IBuffer.h"
#include "Platform/MemoryManager.h"

namespace {

// Remainder that is never negative for a positive size: -3 with size 10 gives 7, where % alone
// gives -3.
int32_t Modulo(int64_t n, int32_t size) {
    int64_t r = n % size;
    return static_cast<int32_t>(r < 0 ? r + size : r);
}

struct CopyResult {
    int32_t start;  // destination offset the copy began at
    int32_t count;  // bytes copied
    int32_t end;    // end offset, modulo the length when the destination wraps
};

// The copy rules shared by buffers and raw memory; false when nothing can be copied.
bool CopyCore(uint8_t* destination, int32_t destinationLength, const uint8_t* source, int32_t sourceLength,
              int32_t sourceOffset, int32_t count, int32_t destinationOffset, bool destinationWraps,
              bool sourceWraps, CopyResult* result) {
    // Lengths of at least 1 are needed by the modulo and by the wrapping loop, which could not
    // advance through an empty side.
    if (destination == nullptr || source == nullptr || destinationLength < 1 || sourceLength < 1) return false;
    if (sourceWraps)
        IBuffer_WrapRange(sourceLength, &sourceOffset, &count);
    else
        IBuffer_ClampRange(sourceLength, &sourceOffset, &count);

    if (destinationWraps) {
        destinationOffset = Modulo(destinationOffset, destinationLength);
    } else {
        destinationOffset = std::max(destinationOffset, 0);
        if (destinationOffset >= destinationLength) return false;
        // A destination that does not wrap cuts the copy at its end; one that wraps keeps the full
        // count, and later bytes overwrite earlier ones if it goes round more than once.
        count = std::min(count, destinationLength - destinationOffset);
    }

    int32_t s = sourceOffset;
    int32_t d = destinationOffset;
    int64_t remaining = count;
    // Each chunk runs to the nearest end of a wrapping side. With a destination of 10 bytes,
    // offset 8 and count 5, it copies 2 bytes to 8 and then 3 bytes to 0, and the reported end is
    // 13 modulo 10, which is 3.
    while (remaining > 0) {
        int64_t chunk = remaining;
        if (sourceWraps) chunk = std::min<int64_t>(chunk, sourceLength - s);
        if (destinationWraps) chunk = std::min<int64_t>(chunk, destinationLength - d);
        // Source and destination may overlap within a chunk, which memcpy does not allow.
        std::memmove(destination + d, source + s, static_cast<size_t>(chunk));
        s += static_cast<int32_t>(chunk);
        d += static_cast<int32_t>(chunk);
        if (s == sourceLength) s = 0;
        if (d == destinationLength) d = 0;
        remaining -= chunk;
    }

    result->start = destinationOffset;
    result->count = count;
    int64_t end = static_cast<int64_t>(destinationOffset) + count;
    result->end = destinationWraps ? Modulo(end, destinationLength) : static_cast<int32_t>(end);
    return true;
}

}  // namespace

void IBuffer_ClampRange(int32_t size, int32_t* offset, int32_t* count) {
    if (size <= 0) {
        *offset = 0;
        *count = 0;
        return;
    }
    // A negative count asks for the whole size, then is cut to what follows the offset. An offset
    // past the end moves to the last byte: size 10, offset 12, count 5 becomes offset 9, count 1.
    if (*count < 0) *count = size;
    *offset = std::clamp(*offset, 0, size - 1);
    *count = std::min(*count, size - *offset);
}

void IBuffer_WrapRange(int32_t size, int32_t* offset, int32_t* count) {
    if (size <= 0) {
        *offset = 0;
        *count = 0;
        return;
    }
    // Only the offset is reduced. The count may exceed the size, in which case the reader goes
    // round the source again.
    if (*count < 0) *count = size;
    *offset = Modulo(*offset, size);
}

int32_t IBuffer_CopyMemoryRange(void* destination, int32_t destinationLength, const void* source,
                                int32_t sourceLength, int32_t sourceOffset, int32_t count, int32_t destinationOffset,
                                bool destinationWraps, bool sourceWraps) {
    CopyResult result;
    if (!CopyCore(static_cast<uint8_t*>(destination), destinationLength, static_cast<const uint8_t*>(source),
                  sourceLength, sourceOffset, count, destinationOffset, destinationWraps, sourceWraps, &result))
        return -1;
    return result.end;
}

int32_t IBuffer_CopyFromMemory(IBuffer* buffer, const void* memory, int32_t length, int32_t sourceOffset,
                               int32_t count, int32_t destinationOffset, bool grow, bool destinationWraps,
                               bool sourceWraps) {
    if (buffer == nullptr || memory == nullptr || length < 1) return -1;
    if (grow) {
        // The range is resolved on copies first, only to learn how far the buffer must grow;
        // CopyCore resolves the original arguments again in the same way.
        destinationOffset = std::max(destinationOffset, 0);
        int32_t s = sourceOffset;
        int32_t n = count;
        if (sourceWraps)
            IBuffer_WrapRange(length, &s, &n);
        else
            IBuffer_ClampRange(length, &s, &n);
        // Summed in 64 bits, so that a large offset plus count is caught by the limit instead of
        // overflowing.
        int64_t end = static_cast<int64_t>(destinationOffset) + n;
        if (end > kBufferMaxSize) return -1;
        if (end > buffer->m_Size) buffer->Resize(static_cast<int32_t>(end));
        // CopyCore would refuse an offset equal to the buffer size, so an empty copy is answered
        // here with its offset as the end.
        if (n == 0) return destinationOffset;
        destinationWraps = false;  // it fits now
    } else if (buffer->m_Size < 1) {
        return -1;
    }

    CopyResult result;
    if (!CopyCore(buffer->m_pData, buffer->m_Size, static_cast<const uint8_t*>(memory), length, sourceOffset, count,
                  destinationOffset, destinationWraps, sourceWraps, &result))
        return -1;
    // Uses the unwrapped end: a copy of 5 bytes from 8 in a buffer of 10 ends at 13, and the cap
    // marks all 10 bytes as used. The used size never shrinks here.
    int64_t writtenEnd = static_cast<int64_t>(result.start) + result.count;
    int64_t used = std::min<int64_t>(std::max<int64_t>(buffer->m_UsedSize, writtenEnd), buffer->m_Size);
    buffer->m_UsedSize = static_cast<int32_t>(used);
    return result.end;
}

bool IBuffer::CopyRangeOut(uint8_t** outMemory, int32_t* outLength, int32_t offset, int32_t count, bool wraps) {
    if (wraps)
        IBuffer_WrapRange(m_Size, &offset, &count);
    else
        IBuffer_ClampRange(m_Size, &offset, &count);
    *outMemory = nullptr;
    *outLength = count;
    // An empty range still succeeds, with a null pointer and length 0. Otherwise the caller owns
    // the returned block.
    if (count <= 0) return true;
    *outMemory = static_cast<uint8_t*>(MEM_ALLOC(static_cast<size_t>(count)));
    LoadWrapped(offset, *outMemory, count);  // a clamped range never reaches the wrap
    return true;
}

bool IBuffer::WriteFromMemory(const void* memory, int32_t length, int32_t sourceOffset, int32_t count,
                              int32_t destinationOffset) {
    if (memory == nullptr) return false;
    // A buffer of size 0 may grow whatever its type, since nothing could be stored in it
    // otherwise.
    bool grow = m_Type == eBuffer_Grow || m_Size == 0;
    IBuffer_CopyFromMemory(this, memory, length, sourceOffset, count, destinationOffset, grow, m_Type == eBuffer_Wrap,
                           false);
    return true;
}

void IBuffer::Copy(int32_t offset, int32_t count, IBuffer* destination, int32_t destinationOffset) {
    if (destination == nullptr || m_Size <= 0) return;
    bool grow = destination->m_Type == eBuffer_Grow || destination->m_Size == 0;
    const uint8_t* source = m_pData;
    uint8_t* snapshot = nullptr;
    if (destination == this) {
        // Growing would free the bytes being copied: copy from a snapshot.
        snapshot = static_cast<uint8_t*>(MEM_ALLOC(static_cast<size_t>(m_Size)));
        std::memcpy(snapshot, m_pData, static_cast<size_t>(m_Size));
        source = snapshot;
    }
    // The whole source is passed with its own length, so the offset and count are resolved by the
    // source's type: a wrap buffer is read round its end, others are clamped.
    IBuffer_CopyFromMemory(destination, source, m_Size, offset, count, destinationOffset, grow,
                           destination->m_Type == eBuffer_Wrap, m_Type == eBuffer_Wrap);
    MemoryManager_Free(snapshot);
}

// Repeats one encoded value over the region. With a positive stride, elements start every stride
// bytes from the offset; otherwise each starts at the next multiple of the buffer's alignment. Gap
// bytes are zeroed only when asked for, and a tail too short for a whole element gets no partial
// one.
void IBuffer::Fill(int32_t offset, int32_t count, int32_t type, const ScriptValue* value, int32_t stride,
                   bool zeroGaps) {
    if (m_Size <= 0 || type == eBuffer_F16 || type == eBuffer_U64) return;
    BufferEncoded element;
    if (!Buffer_EncodeValue(type, value, &element)) return;
    if (count < 0) count = m_Size;
    bool wraps = m_Type == eBuffer_Wrap;
    if (wraps) {
        offset = Modulo(offset, m_Size);
    } else {
        if (offset < 0 || offset >= m_Size) return;
        count = std::min(count, m_Size - offset);
    }
    int64_t elementLength = element.length;
    // An element longer than the stride is cut to its first stride bytes, so neighbours do not
    // overlap.
    if (stride > 0) elementLength = std::min<int64_t>(elementLength, stride);
    if (elementLength <= 0) return;  // an empty element would never advance

    // Region-relative writers; only wrap buffers can reach the end.
    int64_t writtenEnd = 0;
    auto put = [&](int64_t at, const uint8_t* bytes, int64_t n) {
        StoreWrapped(static_cast<int32_t>((offset + at) % m_Size), bytes, n);
        writtenEnd = std::max(writtenEnd, at + n);
    };
    static const uint8_t kZeros[256] = {};
    auto gap = [&](int64_t at, int64_t n) {
        if (!zeroGaps) return;
        for (int64_t done = 0; done < n;) {
            int64_t chunk = std::min<int64_t>(n - done, sizeof(kZeros));
            put(at + done, kZeros, chunk);
            done += chunk;
        }
    };
    int64_t alignment = m_Alignment;
    // Bytes to the next multiple of the alignment, counted from the buffer's start: with alignment
    // 4 and offset 2 the gap is 2, and on a multiple the outer modulo turns 4 into 0.
    auto gapToGrid = [&](int64_t at) { return (alignment - (offset + at) % alignment) % alignment; };

    int64_t pos = 0;
    if (stride <= 0) {
        int64_t n = std::min<int64_t>(gapToGrid(0), count);
        gap(pos, n);
        pos += n;
    }
    while (count - pos >= elementLength) {
        put(pos, element.data, elementLength);
        pos += elementLength;
        int64_t n = stride > 0 ? stride - elementLength : gapToGrid(pos);
        // The last gap stops at the region's end, so zeroing does not spill past the count.
        n = std::min<int64_t>(n, count - pos);
        gap(pos, n);
        pos += n;
    }
    // Going past the end of a wrap buffer has touched its last byte, so the whole size counts as
    // used. Gaps left unzeroed after the last element do not count.
    RaiseUsedSize(wraps && offset + writtenEnd > m_Size ? m_Size : offset + writtenEnd);
}

uint32_t IBuffer_CRC32(IBuffer* buffer, int32_t offset, int32_t count) {
    if (buffer == nullptr) return CRC32_Bytes(nullptr, 0);
    // The range is clamped even for wrap buffers. An empty buffer gives count 0, hence 0xFFFFFFFF,
    // the same as a null one.
    IBuffer_ClampRange(buffer->m_Size, &offset, &count);
    return CRC32_Bytes(buffer->m_pData + offset, count);
}
