#pragma once
// Device vertex buffers that hold their vertices for good: frozen script
// vertex buffers and the graphics recorder's replays. Each record owns one
// device buffer of a vertex kind (a batch kind or a vertex format id), filled
// once and drawn straight from device memory, with no copy into the batch.
// Main thread only.

#include <cstdint>

#include "Files/Graphics_API/GR_Device.h"

struct GRTexture;

struct PooledVertexBuffer {
    GRHandle handle = 0;   // 0: none
    int32_t kind = 0;      // the vertex kind its declaration comes from
    uint32_t stride = 0;
    uint32_t capacity = 0;  // vertices
    uint32_t filled = 0;    // vertices written
};

// An empty record.
void GR_VertexBuffer_Init(PooledVertexBuffer* record);
// A device buffer for `vertices` vertices of the kind; false (nothing made)
// for an unknown kind, no vertices, no device or a size past 32 bits.
bool GR_VertexBuffer_Create(PooledVertexBuffer* record, int32_t kind, uint32_t vertices, uint32_t flags);
// The first `bytes` bytes of the buffer from data (whole vertices within the capacity).
bool GR_VertexBuffer_Fill(PooledVertexBuffer* record, const void* data, uint32_t bytes);
// Releases the device buffer; the record can be created again.
void GR_VertexBuffer_Release(PooledVertexBuffer* record);
// Flushes the batch, binds the texture on the batch stage and draws the
// first `vertices` vertices as primitives of the type. Nothing for a
// released record or more vertices than it holds.
void GR_VertexBuffer_Draw(GRPrimitive type, uint32_t vertices, GRTexture* texture, const PooledVertexBuffer* record);
