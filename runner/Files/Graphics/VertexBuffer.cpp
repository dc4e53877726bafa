/*
 * Keeps the script vertex buffers in one growing table of pointers, where the index is the id and
 * a null entry is a free id. A buffer starts as a zero-filled block that the writers grow.
 * Freezing copies the finished vertices into a device buffer and drops the block, and submitting
 * draws from whichever of the two the buffer holds. Freezing, drawing and the buffer family's
 * lookup take their vertex count from the same clamp.
 */
#include "Files/Graphics/VertexBuffer.h"

#include <cstring>

#include "Files/Graphics/Graphics_TextureValue.h"
#include "Files/Graphics_API/GR_Batch.h"
#include "Files/Graphics_API/VertexFormat.h"
#include "Platform/MemoryManager.h"

namespace {

struct VertexBufferTable {
    VertexBuffer** entries = nullptr;  // memory manager
    int32_t size = 0;
};
VertexBufferTable s_vertexBuffers;

}  // namespace

// The lowest free id is reused, so an id kept after its buffer was deleted can later name another
// buffer.
int32_t VertexBuffer_Create(uint32_t capacity) {
    if (capacity > kVertexBufferMaxBytes) return -1;
    VertexBufferTable& t = s_vertexBuffers;
    int32_t id = 0;
    while (id < t.size && t.entries[id] != nullptr) ++id;
    if (id == t.size) {
        // The table goes 32, 64, 128 and so on. The added entries are nulled because null is what
        // marks an id as free.
        const int32_t size = t.size == 0 ? 32 : t.size * 2;
        MemoryManager_ReallocHolder(&t.entries, static_cast<size_t>(size) * sizeof(VertexBuffer*), __FILE__, __LINE__);
        for (int32_t i = t.size; i < size; ++i) t.entries[i] = nullptr;
        t.size = size;
    }
    auto* buffer = static_cast<VertexBuffer*>(MemoryManager_Alloc(sizeof(VertexBuffer), __FILE__, __LINE__, true));
    // A capacity of 0 still gets a one-byte block, so data is null only once the buffer is frozen.
    buffer->data = static_cast<uint8_t*>(MemoryManager_Alloc(capacity > 0 ? capacity : 1, __FILE__, __LINE__, true));
    buffer->capacity = capacity;
    // Deleting releases the device record of a buffer that was never frozen too, so it has to be
    // initialised here.
    GR_VertexBuffer_Init(&buffer->deviceBuffer);
    t.entries[id] = buffer;
    return id;
}

VertexBuffer* VertexBuffer_Get(int32_t id) {
    return id >= 0 && id < s_vertexBuffers.size ? s_vertexBuffers.entries[id] : nullptr;
}

bool VertexBuffer_Delete(int32_t id) {
    VertexBuffer* buffer = VertexBuffer_Get(id);
    if (buffer == nullptr) return false;
    MemoryManager_Free(buffer->data);
    GR_VertexBuffer_Release(&buffer->deviceBuffer);
    MemoryManager_Free(buffer);
    s_vertexBuffers.entries[id] = nullptr;
    return true;
}

bool VertexBuffer_EnsureRoom(VertexBuffer* buffer, uint32_t bytes, uint32_t vertexSize) {
    // Added in 64 bits, as the sum of two 32-bit sizes could wrap and look as if it fitted.
    const uint64_t needed = static_cast<uint64_t>(buffer->writeOffset) + bytes;
    if (needed <= buffer->capacity) return true;
    // With 32768 bytes and a vertex of 24, one step gives 32768 + 16384 + 24 = 49176.
    uint64_t capacity = buffer->capacity;
    while (capacity < needed) capacity = capacity + capacity / 2 + vertexSize + (capacity == 0 && vertexSize == 0);
    // Refused before the block is touched, so the buffer keeps its contents and capacity.
    if (capacity > kVertexBufferMaxBytes) return false;
    MemoryManager_ReallocHolder(&buffer->data, static_cast<size_t>(capacity), __FILE__, __LINE__);
    std::memset(buffer->data + buffer->capacity, 0, static_cast<size_t>(capacity - buffer->capacity));
    buffer->capacity = static_cast<uint32_t>(capacity);
    return true;
}

uint32_t VertexBuffer_ReadableVertices(const VertexBuffer* buffer) {
    if (buffer == nullptr || buffer->format == nullptr || buffer->format->stride <= 0 || buffer->vertexCount <= 0)
        return 0;
    const uint32_t count = static_cast<uint32_t>(buffer->vertexCount);
    // Frozen: what the device buffer holds, none once the device buffers were released.
    if (buffer->frozen) return count < buffer->deviceBuffer.filled ? count : buffer->deviceBuffer.filled;
    // With 256 bytes and a stride of 12, 21 vertices fit, so a count of 30 is cut to 21.
    const uint32_t fits = buffer->data != nullptr ? buffer->capacity / static_cast<uint32_t>(buffer->format->stride) : 0;
    return count < fits ? count : fits;
}

bool VertexBuffer_Freeze(VertexBuffer* buffer) {
    if (buffer == nullptr || buffer->frozen || buffer->format == nullptr) return false;
    PooledVertexBuffer record;
    GR_VertexBuffer_Init(&record);
    const uint32_t count = VertexBuffer_ReadableVertices(buffer);
    const uint32_t bytes = count * static_cast<uint32_t>(buffer->format->stride);
    // Built in a local record, so a failure at either step leaves the buffer unfrozen with its
    // block intact.
    if (!GR_VertexBuffer_Create(&record, buffer->format->id, count, 0) ||
        !GR_VertexBuffer_Fill(&record, buffer->data, bytes)) {
        GR_VertexBuffer_Release(&record);
        return false;
    }
    // The record's device resources now belong to the buffer, so the local copy must not be
    // released. The capacity keeps its old value although the block goes.
    buffer->deviceBuffer = record;
    buffer->frozen = true;
    MemoryManager_Free(buffer->data);
    buffer->data = nullptr;
    return true;
}

void VertexBuffer_Submit(int32_t type, int64_t texture, const VertexBuffer* buffer) {
    if (buffer == nullptr || buffer->format == nullptr || buffer->vertexCount <= 0) return;
    if (type < GRPT_POINTLIST || type > GRPT_TRIANGLESTRIP) return;
    TextureValueTarget target;
    GR_TextureValue_Resolve(texture, &target);
    GRTexture* object = GR_TextureValue_Object(target);
    const uint32_t count = VertexBuffer_ReadableVertices(buffer);
    // Has to return here: a frozen buffer has no block for the copying below.
    if (buffer->frozen) {
        GR_VertexBuffer_Draw(static_cast<GRPrimitive>(type), count, object, &buffer->deviceBuffer);
        return;
    }
    const uint32_t stride = static_cast<uint32_t>(buffer->format->stride);
    // More vertices than one batch request takes go in pieces: lists by whole
    // primitives, strips again from the vertices they go on from (an even
    // step, so triangles keep their winding).
    uint32_t piece = kBatchRequestLimit, overlap = 0;
    // Were the limit 1000, a triangle list would go in pieces of 999.
    if (type == GRPT_LINELIST) piece -= piece % 2;
    else if (type == GRPT_TRIANGLELIST) piece -= piece % 3;
    else if (type == GRPT_LINESTRIP) overlap = 1;
    else if (type == GRPT_TRIANGLESTRIP) overlap = 2;
    for (uint32_t first = 0; first < count;) {
        const uint32_t n = count - first < piece ? count - first : piece;
        void* room = GR_Batch_Alloc(static_cast<GRPrimitive>(type), object, buffer->format->id, n);
        // Pieces already queued stay queued; the rest of this draw is dropped.
        if (room == nullptr) return;
        std::memcpy(room, buffer->data + static_cast<size_t>(first) * stride, static_cast<size_t>(n) * stride);
        // Leaves before the step back: a line strip of 10 would otherwise go on at vertex 9 with
        // one vertex and never advance.
        if (first + n >= count) break;
        first += n - overlap;
    }
}

void VertexBuffer_ReleaseAllDevice() {
    for (int32_t i = 0; i < s_vertexBuffers.size; ++i)
        if (s_vertexBuffers.entries[i] != nullptr) GR_VertexBuffer_Release(&s_vertexBuffers.entries[i]->deviceBuffer);
}

void VertexBuffer_FreeAll() {
    for (int32_t i = 0; i < s_vertexBuffers.size; ++i) VertexBuffer_Delete(i);
    MemoryManager_Free(s_vertexBuffers.entries);
    // Back to size 0, so the next create allocates a new table.
    s_vertexBuffers = VertexBufferTable{};
}

int32_t VertexBuffer_TableSize() { return s_vertexBuffers.size; }
