#pragma once
// The primitive batcher: all 2-D drawing asks GR_Batch_Alloc for room for n
// vertices of a primitive type, texture and vertex kind, writes them, and
// leaves. The open batch is drawn with one draw call when GraphicsFlush runs:
// when a request differs in type, texture or kind, when a render or sampler
// state is dirty, when the storage is full, on transform, viewport,
// render-target and shader changes, and at the end of the scene.
//
// Storage: the vertices are written into system memory and streamed into one
// device vertex buffer used as a ring (method 0): appends go in unsynchronised
// behind the ranges queued draws read, and the buffer is orphaned each time
// the ring wraps. Method 1 keeps a pool of buffers of one vertex kind each,
// taking a member again only five frames after it was last drawn. Method 2
// streams every batch from the start of the ring, orphaning each time.
// Main thread only.

#include <cstdint>

#include "Files/Graphics_API/GR_Device.h"

struct GRTexture;

// The vertex kinds of the sprite and shape paths (BatchVertexKind).
constexpr int32_t kBatchKindColour = 16;       // x, y, z, colour
constexpr int32_t kBatchKindTextured = 24;     // x, y, z, colour, u, v
constexpr int32_t kBatchKindNormal = 36;       // x, y, z, normal, colour, u, v
constexpr uint32_t kBatchMaxVertices = 65536;  // callers writing more split their requests
constexpr uint32_t kBatchMaxQuads = kBatchMaxVertices / 4;  // a quad batch's vertices fit 16-bit indices
constexpr uint32_t kBatchDefaultBytes = 294912;
constexpr uint32_t kBatchRequestLimit = kBatchMaxVertices * 16;  // keeps the ring's growth bounded

enum GRBatchMethod : int32_t { kBatchRing = 0, kBatchPool = 1, kBatchSystemMemory = 2 };

struct BatchVertex16 {
    float x, y, z;
    uint32_t colour;  // 0xAARRGGBB
};
static_assert(sizeof(BatchVertex16) == 16);

struct BatchVertex24 {
    float x, y, z;
    uint32_t colour;  // 0xAARRGGBB
    float u, v;
};
static_assert(sizeof(BatchVertex24) == 24);

// The stage a batch's texture is bound on: 0 while no shader is current,
// else the current shader's base-texture stage (-1, binding nothing, when it
// has none). The shader layer sets it.
extern int32_t g_BatchTextureStage;

// Room for `count` vertices of the kind's stride (the caller fills every byte);
// null when the kind is unknown, count is 0 or above kBatchRequestLimit, or
// there is no device.
void* GR_Batch_Alloc(GRPrimitive type, GRTexture* texture, int32_t kind, uint32_t count);
// Room for `quads` quads of four vertices each, corners in drawing order
// (a, b, c, d: triangles a b c and c d a); they are drawn through a shared
// index list, so a quad costs four vertices instead of six. Null as above,
// or when `quads` is above kBatchMaxQuads.
void* GR_Batch_AllocQuads(GRTexture* texture, int32_t kind, uint32_t quads);
// Gives back the last n vertices of the open batch.
void GR_Batch_Unreserve(uint32_t count);
// Draws the open batch (GraphicsFlush calls it).
void GR_Batch_Flush();
// Once per frame when the scene ends.
void GR_Batch_EndFrame();
// The texture is being freed: a batch open on it is drawn first.
void GR_Batch_ForgetTexture(GRTexture* texture);
// Flushes, then selects the method (the run-wide switch the command line and
// "options.ini" set): 0 ring, 1 pool, 2 streamed from the start; others change nothing.
void GR_Batch_SetMethod(int32_t method);
int32_t GR_Batch_GetMethod();
// Bytes per vertex of a kind (0: unknown).
uint32_t GR_VertexKind_Stride(int32_t kind);
// The device declaration of a vertex kind or format id (0: unknown kind, no device).
GRHandle GR_Batch_Declaration(int32_t kind);
// Primitives of the type that `vertices` vertices make (0 for an unknown type).
uint32_t GR_Batch_PrimitiveCount(int32_t type, uint32_t vertices);
// Draw calls issued since the start (the frame-rate overlay shows them).
int64_t GR_Batch_DrawCalls();
// Frames ended since the start: one more at each GR_Batch_EndFrame (the glyph
// pages stamp their cells with it).
int64_t GR_Batch_FrameNumber();
// The ring's capacity in bytes (0 before the first request), the pool's member count.
uint32_t GR_Batch_RingCapacity();
int32_t GR_Batch_PoolSize();
// Releases the device buffer and declarations and forgets everything (device shutdown).
void GR_VertexBuffer_FreeAll();
// Back to the start of the process (tests; the device is gone or is new).
void GR_Batch_ResetState();
