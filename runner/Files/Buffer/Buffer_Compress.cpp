/*
 * Packs and unpacks ranges of buffers with zlib. Each direction clamps the range, works in a
 * temporary memory block and copies the finished bytes into a new buffer, so the source is only
 * read. The id versions look the source up, run the range versions and store the result in a fresh
 * slot.
 */
#include "Files/Buffer/Buffer_Compress.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "Files/Buffer/Buffer_Standard.h"
#include "Files/Buffer/Buffer_Table.h"
#include "Platform/MemoryManager.h"

namespace {

constexpr int32_t kInflateFirstSize = 16384;

// A grow buffer holding a copy of the bytes.
IBuffer* NewBufferWith(const uint8_t* bytes, int32_t length) {
    auto* buffer = new Buffer_Standard(length, eBuffer_Grow, 1);
    if (length > 0) std::memcpy(buffer->m_pData, bytes, static_cast<size_t>(length));
    return buffer;
}

int32_t StoreNew(IBuffer* buffer) {
    // Checked before a slot is taken, so a failed operation uses up no id.
    if (buffer == nullptr) return -1;
    int32_t id = Buffer_AllocSlot();
    Buffer_Store(id, buffer);
    return id;
}

}  // namespace

IBuffer* Buffer_CompressRange(IBuffer* source, int32_t offset, int32_t count) {
    if (source == nullptr) return nullptr;
    IBuffer_ClampRange(source->m_Size, &offset, &count);
    uLong bound = compressBound(static_cast<uLong>(count));
    // The worst-case size is tested up front, which also keeps the packed length within the
    // int32_t cast below; a source near the limit is refused even if it would pack well.
    if (bound > static_cast<uLong>(kBufferMaxSize)) return nullptr;
    auto* packed = static_cast<Bytef*>(MEM_ALLOC(bound));
    uLongf packedLength = bound;
    static const Bytef kNothing = 0;
    // An empty range has no bytes to point at, so zlib gets the address of a dummy byte with a
    // length of 0.
    const Bytef* input = count > 0 ? source->m_pData + offset : &kNothing;
    IBuffer* result = nullptr;
    if (compress2(packed, &packedLength, input, static_cast<uLong>(count), Z_DEFAULT_COMPRESSION) == Z_OK)
        result = NewBufferWith(packed, static_cast<int32_t>(packedLength));
    MemoryManager_Free(packed);
    return result;
}

IBuffer* Buffer_DecompressRange(IBuffer* source, int32_t offset, int32_t count) {
    if (source == nullptr) return nullptr;
    IBuffer_ClampRange(source->m_Size, &offset, &count);
    if (count <= 0) return nullptr;

    z_stream stream = {};
    if (inflateInit(&stream) != Z_OK) return nullptr;
    stream.next_in = source->m_pData + offset;
    stream.avail_in = static_cast<uInt>(count);

    int64_t capacity = kInflateFirstSize;
    auto* out = static_cast<uint8_t*>(MEM_ALLOC(static_cast<size_t>(capacity)));
    int64_t produced = 0;
    int status = Z_OK;
    while (status == Z_OK) {
        // The inflated size is not known beforehand, so a full block doubles, 16384 to 32768 and
        // so on, up to the buffer limit. The output pointer is set again on each round because the
        // block may have moved.
        if (produced == capacity) {
            if (capacity >= kBufferMaxSize) break;  // too large for a buffer
            capacity = std::min<int64_t>(capacity * 2, kBufferMaxSize);
            out = static_cast<uint8_t*>(MEM_REALLOC(out, static_cast<size_t>(capacity)));
        }
        stream.next_out = out + produced;
        stream.avail_out = static_cast<uInt>(capacity - produced);
        status = inflate(&stream, Z_NO_FLUSH);
        produced = capacity - stream.avail_out;
        // Z_BUF_ERROR with output room left means the input ended early.
        if (status == Z_BUF_ERROR && stream.avail_out == 0) status = Z_OK;
    }
    inflateEnd(&stream);
    // Only a stream that reached its end mark counts; a partial result is thrown away.
    IBuffer* result = status == Z_STREAM_END ? NewBufferWith(out, static_cast<int32_t>(produced)) : nullptr;
    MemoryManager_Free(out);
    return result;
}

int32_t Buffer_Compress(int32_t id, int32_t offset, int32_t count) {
    return StoreNew(Buffer_CompressRange(Buffer_Get(id), offset, count));
}

int32_t Buffer_Decompress(int32_t id, int32_t offset, int32_t count) {
    return StoreNew(Buffer_DecompressRange(Buffer_Get(id), offset, count));
}
