#pragma once
// Script vertex buffers: growable blocks that scripts fill vertex by vertex in
// a vertex format of their own (vertex_begin, the writer built-ins,
// vertex_end) and draw with vertex_submit. A frozen buffer moves its
// contents into a device vertex buffer and frees its block: it draws without
// copying and can no longer be written. Buffers live in a table indexed by the
// ids scripts hold. Main thread only.
//
// The writers come in two sets with the same names: the range-checking set
// finds each element by usage and type and reports misuse; the fast set
// writes elements one after another in the format's order and skips those
// element checks. Neither writes outside the block or into a buffer that is
// unknown, not begun or frozen.

#include <cstdint>

#include "Files/Graphics_API/GR_VertexBuffer.h"

struct VertexFormat;

struct VertexBuffer {
    uint8_t* data;              // memory manager, zero-filled when made; null once frozen
    uint32_t capacity;          // bytes of the block
    uint32_t writeOffset;       // checked writers: start of the vertex being written; fast: end of the last element
    int32_t elementIndex;       // fast writers: elements of the current vertex written
    int32_t elementCount;       // elements of the format being built
    uint32_t writtenMask;       // checked writers: element bits of the current vertex written
    int32_t vertexCount;        // complete vertices
    bool frozen;
    const VertexFormat* buildFormat;  // between vertex_begin and vertex_end
    const VertexFormat* format;       // of the finished contents
    PooledVertexBuffer deviceBuffer;  // the frozen contents
};

constexpr uint32_t kVertexBufferDefaultBytes = 32768;
constexpr uint32_t kVertexBufferMinBytes = 256;
// The largest block a buffer may have (growth stops there; the write is dropped).
constexpr uint32_t kVertexBufferMaxBytes = 0x7FFFFFFFu;

// A new buffer with a zero-filled block of `capacity` bytes; -1 when it cannot be made.
int32_t VertexBuffer_Create(uint32_t capacity);
VertexBuffer* VertexBuffer_Get(int32_t id);
bool VertexBuffer_Delete(int32_t id);
// The block grown (by half plus one vertex) until `bytes` more fit after the
// write offset; false when it would pass the limit.
bool VertexBuffer_EnsureRoom(VertexBuffer* buffer, uint32_t bytes, uint32_t vertexSize);
// The finished vertices that lie inside the block (all of them once frozen):
// a vertex count from a format begun after another never reads past the block.
uint32_t VertexBuffer_ReadableVertices(const VertexBuffer* buffer);
// Its contents into a device buffer; false (unchanged) when that fails.
bool VertexBuffer_Freeze(VertexBuffer* buffer);
// Draws the finished vertices as primitives of the type (1 .. 5) with a
// texture value (-1, a used slot or a live page-entry handle; others: none).
// A frozen buffer whose device buffer was released draws nothing.
void VertexBuffer_Submit(int32_t type, int64_t texture, const VertexBuffer* buffer);
// Releases every device buffer (the device goes away; the frozen flags stay).
void VertexBuffer_ReleaseAllDevice();
// Deletes every buffer (tests, end of a run).
void VertexBuffer_FreeAll();
int32_t VertexBuffer_TableSize();

// The vertex built-ins (the second part of the buffer family's registration):
// the range-checking writers are bound first.
void Function_VertexBuffer_Register();
// The range-checking (true) or fast (false) writers, vertex_submit and vertex_freeze.
void VertexBuffer_BindHandlers(bool rangeChecking);
