/*
 * Makes, fills and draws device vertex buffers through a record held by the caller, which ties the
 * handle to its stride and counts. Create, fill and draw go in that order, and each refuses a
 * record or size that does not fit.
 */
#include "Files/Graphics_API/GR_VertexBuffer.h"

#include "Files/Graphics_API/GR_Batch.h"
#include "Files/Graphics_API/GR_Texture.h"
#include "Files/Graphics_API/Graphics_Flush.h"

void GR_VertexBuffer_Init(PooledVertexBuffer* record) { *record = PooledVertexBuffer{}; }

bool GR_VertexBuffer_Create(PooledVertexBuffer* record, int32_t kind, uint32_t vertices, uint32_t) {
    const uint32_t stride = GR_VertexKind_Stride(kind);
    // Multiplied in 64 bits so that too large a size is refused and not wrapped: 200000000
    // vertices of 24 bytes make 4800000000, past UINT32_MAX.
    const uint64_t bytes = static_cast<uint64_t>(stride) * vertices;
    if (g_pGRDevice == nullptr || stride == 0 || vertices == 0 || bytes > UINT32_MAX) return false;
    const GRHandle handle = g_pGRDevice->CreateVertexBuffer(static_cast<uint32_t>(bytes));
    if (handle == 0) return false;
    *record = PooledVertexBuffer{handle, kind, stride, vertices, 0};
    return true;
}

bool GR_VertexBuffer_Fill(PooledVertexBuffer* record, const void* data, uint32_t bytes) {
    if (record->handle == 0 || g_pGRDevice == nullptr || record->stride == 0) return false;
    if (bytes % record->stride != 0 || bytes / record->stride > record->capacity) return false;
    if (bytes > 0 && !g_pGRDevice->UpdateVertexBuffer(record->handle, 0, data, bytes)) return false;
    // Set, not added: a shorter second fill lowers the number of vertices that can be drawn.
    record->filled = bytes / record->stride;
    return true;
}

void GR_VertexBuffer_Release(PooledVertexBuffer* record) {
    if (record->handle != 0 && g_pGRDevice != nullptr) g_pGRDevice->ReleaseVertexBuffer(record->handle);
    *record = PooledVertexBuffer{};
}

void GR_VertexBuffer_Draw(GRPrimitive type, uint32_t vertices, GRTexture* texture, const PooledVertexBuffer* record) {
    // Earlier batched drawing must reach the device first to keep the drawing order.
    GraphicsFlush();
    if (record == nullptr || record->handle == 0 || g_pGRDevice == nullptr || vertices > record->filled) return;
    const uint32_t primitives = GR_Batch_PrimitiveCount(type, vertices);
    const GRHandle declaration = GR_Batch_Declaration(record->kind);
    if (primitives == 0 || declaration == 0) return;
    GRTexture_Bind(g_BatchTextureStage, texture);
    g_pGRDevice->SetVertexDeclaration(declaration);
    g_pGRDevice->SetStreamSource(record->handle, 0, record->stride);
    g_pGRDevice->DrawPrimitive(type, 0, primitives);
}
