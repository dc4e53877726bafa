#include "Files/Graphics_API/GR_Batch.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "Files/Graphics_API/GR_Texture.h"
#include "Files/Graphics_API/Graphics_Flush.h"
#include "Files/Graphics_API/RenderStateCache.h"
#include "Files/Graphics_API/VertexFormat.h"
#include "Platform/Switches.h"

int32_t g_BatchTextureStage = 0;

namespace {

// The FVF bits the batch kinds use.
constexpr uint32_t kFvfXyz = 0x002, kFvfXyzRhw = 0x004, kFvfNormal = 0x010, kFvfDiffuse = 0x040;

// The batch type of quads drawn through the shared index list; never a
// primitive type of the device.
constexpr int32_t kBatchQuadList = 0x100;

// Never the address of a real texture object: an open batch on "no texture"
// (null) must not match a closed batch.
GRTexture s_noBatchTexture{};
GRTexture* const kNoBatchTexture = &s_noBatchTexture;

// One device vertex buffer that vertices are streamed into: the ring, or a
// member of the pool. Vertices are written into `memory` first and reach the
// device when the batch is drawn. Counted in bytes.
struct StreamBuffer {
    GRHandle handle = 0;
    std::vector<uint8_t> memory;
    uint32_t capacity = 0;
    uint32_t start = 0, used = 0;  // the open batch is [start, used)
    int32_t kind = 0;              // pool members hold one vertex kind
    int64_t lastUsedFrame = 0;
    bool usedThisFrame = false;
};

struct BatchState {
    int32_t type = -1;
    GRTexture* texture = kNoBatchTexture;
    int32_t kind = 0;
    uint32_t stride = 0;
    bool closed = false;
    StreamBuffer ring;
    uint32_t ringCapacity = kBatchDefaultBytes;
    bool ringWrappedThisFrame = false;
    std::vector<std::unique_ptr<StreamBuffer>> pool;
    StreamBuffer* current = nullptr;
    std::map<int32_t, GRHandle> declarations;  // by FVF code
    GRHandle quadIndices = 0;                   // a b c, c d a for every quad of a full batch
    int64_t drawCalls = 0;
    int64_t frame = 0;
};
BatchState s_batch;

constexpr uint32_t kPoolMinimumVertices = 16384;
constexpr uint32_t kRingFrameGrowthLimit = 8u << 20;  // the ring grows past this only for a larger request
constexpr int64_t kPoolIdleFrames = 4;  // drawn in frame f, taken again from f + 5 on

int32_t FvfOfKind(int32_t kind) {
    switch (kind) {
        case kBatchKindColour: return kFvfXyz | kFvfDiffuse;
        case kBatchKindTextured: return kFvfXyz | kFvfDiffuse | 0x100;
        case kBatchKindNormal: return kFvfXyz | kFvfNormal | kFvfDiffuse | 0x100;
        default: return kind;
    }
}

// The device declaration of an FVF code (or a vertex format's own); 0 when none.
GRHandle Declaration(int32_t kind) {
    if ((kind & kVertexFormatIdBit) != 0) {
        const VertexFormat* format = VertexFormat_Get(kind);
        return format != nullptr ? format->declaration : 0;
    }
    const int32_t fvf = FvfOfKind(kind);
    const auto found = s_batch.declarations.find(fvf);
    if (found != s_batch.declarations.end()) return found->second;
    GRVertexElement elements[8];
    int32_t n = 0;
    uint16_t offset = 0;
    const bool transformed = (fvf & kFvfXyzRhw) != 0;
    elements[n++] = {0, offset, static_cast<uint8_t>(transformed ? GRDECLTYPE_FLOAT4 : GRDECLTYPE_FLOAT3), 0,
                     static_cast<uint8_t>(transformed ? GRDECLUSAGE_POSITIONT : GRDECLUSAGE_POSITION), 0};
    offset = static_cast<uint16_t>(offset + (transformed ? 16 : 12));
    if ((fvf & kFvfNormal) != 0) {
        elements[n++] = {0, offset, GRDECLTYPE_FLOAT3, 0, GRDECLUSAGE_NORMAL, 0};
        offset = static_cast<uint16_t>(offset + 12);
    }
    if ((fvf & kFvfDiffuse) != 0) {
        elements[n++] = {0, offset, GRDECLTYPE_D3DCOLOR, 0, GRDECLUSAGE_COLOR, 0};
        offset = static_cast<uint16_t>(offset + 4);
    }
    const int32_t sets = (fvf >> 8) & 0xF;
    for (int32_t i = 0; i < sets && n < 7; ++i) {
        elements[n++] = {0, offset, GRDECLTYPE_FLOAT2, 0, GRDECLUSAGE_TEXCOORD, static_cast<uint8_t>(i)};
        offset = static_cast<uint16_t>(offset + 8);
    }
    elements[n] = kGRDeclEnd;
    const GRHandle handle = g_pGRDevice->CreateVertexDeclaration(elements);
    s_batch.declarations[fvf] = handle;
    return handle;
}

}  // namespace

uint32_t GR_Batch_PrimitiveCount(int32_t type, uint32_t vertices) {
    switch (type) {
        case GRPT_POINTLIST: return vertices;
        case GRPT_LINELIST: return vertices / 2;
        case GRPT_LINESTRIP: return vertices > 1 ? vertices - 1 : 0;
        case GRPT_TRIANGLELIST: return vertices / 3;
        case GRPT_TRIANGLESTRIP:
        case GRPT_TRIANGLEFAN: return vertices > 2 ? vertices - 2 : 0;
        case kBatchQuadList: return vertices / 4 * 2;
        default: return 0;
    }
}

namespace {

void CloseBatch() {
    s_batch.type = -1;
    s_batch.texture = kNoBatchTexture;
    s_batch.kind = 0;
}

bool MakeBuffer(StreamBuffer* buffer, uint32_t capacity) {
    buffer->capacity = capacity;
    buffer->memory.assign(capacity, 0);
    buffer->start = buffer->used = 0;
    buffer->handle = g_pGRDevice->CreateVertexBuffer(capacity);
    return buffer->handle != 0;
}

// A ring large enough for `bytes` in one request: replaced by one of double
// size (doubling until it fits) when it is smaller.
StreamBuffer* Ring(uint32_t bytes) {
    StreamBuffer& ring = s_batch.ring;
    if (ring.handle != 0 && ring.capacity >= bytes) return &ring;
    if (ring.handle != 0) g_pGRDevice->ReleaseVertexBuffer(ring.handle);
    while (s_batch.ringCapacity < bytes) s_batch.ringCapacity *= 2;
    return MakeBuffer(&ring, s_batch.ringCapacity) ? &ring : nullptr;
}

// The first pool member of the kind with room that has been idle long enough
// for the GPU to be done with it; a new member when none is.
StreamBuffer* Pooled(int32_t kind, uint32_t stride, uint32_t count) {
    for (const auto& member : s_batch.pool)
        if (member->kind == kind && member->capacity - member->used >= count * stride &&
            member->lastUsedFrame + kPoolIdleFrames < s_batch.frame)
            return member.get();
    auto member = std::make_unique<StreamBuffer>();
    member->kind = kind;
    member->lastUsedFrame = s_batch.frame - 7;  // usable at once
    if (!MakeBuffer(member.get(), (count > kPoolMinimumVertices ? count : kPoolMinimumVertices) * stride)) return nullptr;
    s_batch.pool.push_back(std::move(member));
    return s_batch.pool.back().get();
}

// The index list of quad batches, made on first use.
GRHandle QuadIndices() {
    if (s_batch.quadIndices != 0) return s_batch.quadIndices;
    std::vector<uint16_t> indices(static_cast<size_t>(kBatchMaxQuads) * 6);
    for (uint32_t q = 0; q < kBatchMaxQuads; ++q) {
        const uint16_t a = static_cast<uint16_t>(q * 4);
        const uint16_t corners[6] = {a, static_cast<uint16_t>(a + 1), static_cast<uint16_t>(a + 2),
                                     static_cast<uint16_t>(a + 2), static_cast<uint16_t>(a + 3), a};
        std::copy(corners, corners + 6, indices.begin() + q * 6);
    }
    s_batch.quadIndices = g_pGRDevice->CreateIndexBuffer(indices.data(), static_cast<uint32_t>(indices.size()));
    return s_batch.quadIndices;
}

}  // namespace

uint32_t GR_VertexKind_Stride(int32_t kind) {
    if ((kind & kVertexFormatIdBit) != 0) {
        const VertexFormat* format = VertexFormat_Get(kind);
        return format != nullptr ? static_cast<uint32_t>(format->stride) : 0;
    }
    const int32_t fvf = FvfOfKind(kind);
    if ((fvf & (kFvfXyz | kFvfXyzRhw)) == 0) return 0;
    uint32_t stride = (fvf & kFvfXyzRhw) != 0 ? 16 : 12;
    if ((fvf & kFvfNormal) != 0) stride += 12;
    if ((fvf & kFvfDiffuse) != 0) stride += 4;
    return stride + static_cast<uint32_t>((fvf >> 8) & 0xF) * 8;
}

namespace {

void* Allocate(int32_t type, GRTexture* texture, int32_t kind, uint32_t count) {
    const uint32_t stride = GR_VertexKind_Stride(kind);
    if (stride == 0 || count == 0 || count > kBatchRequestLimit || g_pGRDevice == nullptr) return nullptr;
    const uint32_t bytes = count * stride;
    StreamBuffer* current = s_batch.current;
    // A quad batch stays within the vertices its 16-bit indices reach.
    const bool room = current != nullptr && current->used + bytes <= current->capacity &&
                      (type != kBatchQuadList || current->used - current->start + bytes <= kBatchMaxVertices * stride);
    const bool append = s_batch.type == type && s_batch.texture == texture && s_batch.kind == kind &&
                        g_RenderStateCache.anyDirty == 0 && !s_batch.closed && room;
    if (!append) {
        GraphicsFlush_SetBatchFlush(GR_Batch_Flush);
        GraphicsFlush();
        s_batch.type = type;
        s_batch.texture = texture;
        s_batch.kind = kind;
        s_batch.stride = stride;
        current = g_VertexBufferMethod == kBatchPool ? Pooled(kind, stride, count) : Ring(bytes);
        // A ring that wraps twice in one frame is too small for the frame:
        // it doubles (each wrap orphans the whole store, and a software
        // rasteriser pays for every fresh store).
        if (g_VertexBufferMethod == kBatchRing && current != nullptr && current->capacity - current->used < bytes) {
            if (s_batch.ringWrappedThisFrame && s_batch.ringCapacity < kRingFrameGrowthLimit)
                current = Ring(s_batch.ringCapacity * 2);
            s_batch.ringWrappedThisFrame = true;
        }
        s_batch.current = current;
        if (current == nullptr) {
            CloseBatch();
            return nullptr;
        }
        // The ring wraps when the request does not fit behind what it holds;
        // the streamed-from-the-start method wraps every batch.
        if (current->capacity - current->used < bytes || g_VertexBufferMethod == kBatchSystemMemory) current->used = 0;
        current->start = current->used;
        current->usedThisFrame = true;
    }
    s_batch.closed = type == GRPT_LINESTRIP || type == GRPT_TRIANGLESTRIP || type == GRPT_TRIANGLEFAN;
    uint8_t* at = current->memory.data() + current->used;
    current->used += bytes;
    return at;
}

}  // namespace

void* GR_Batch_Alloc(GRPrimitive type, GRTexture* texture, int32_t kind, uint32_t count) {
    return Allocate(type, texture, kind, count);
}

void* GR_Batch_AllocQuads(GRTexture* texture, int32_t kind, uint32_t quads) {
    if (quads > kBatchMaxQuads) return nullptr;
    return Allocate(kBatchQuadList, texture, kind, quads * 4);
}

void GR_Batch_Unreserve(uint32_t count) {
    StreamBuffer* current = s_batch.current;
    if (s_batch.type < 0 || current == nullptr) return;
    const uint64_t bytes = static_cast<uint64_t>(count) * s_batch.stride;
    const uint32_t open = current->used - current->start;
    current->used -= bytes < open ? static_cast<uint32_t>(bytes) : open;
}

namespace {

// One draw call of `vertices` vertices of the kind from the buffer, starting
// `from` bytes in.
void GR_Batch_DrawPrimitives(int32_t type, uint32_t vertices, const StreamBuffer& data, uint32_t from, int32_t kind) {
    const uint32_t primitives = GR_Batch_PrimitiveCount(type, vertices);
    const GRHandle declaration = Declaration(kind);
    if (primitives == 0 || declaration == 0) return;
    const uint32_t stride = GR_VertexKind_Stride(kind);
    g_pGRDevice->StreamVertexBuffer(data.handle, from, data.memory.data() + from, vertices * stride);
    g_pGRDevice->SetVertexDeclaration(declaration);
    g_pGRDevice->SetStreamSource(data.handle, from, stride);
    if (type == kBatchQuadList) {
        const GRHandle indices = QuadIndices();
        if (indices == 0) return;
        g_pGRDevice->SetIndices(indices);
        g_pGRDevice->DrawIndexedPrimitive(GRPT_TRIANGLELIST, 0, primitives);
    } else {
        g_pGRDevice->DrawPrimitive(static_cast<GRPrimitive>(type), 0, primitives);
    }
    ++s_batch.drawCalls;
}

}  // namespace

void GR_Batch_Flush() {
    StreamBuffer* current = s_batch.current;
    if (s_batch.type < 0 || current == nullptr) {
        CloseBatch();
        return;
    }
    const int32_t type = s_batch.type, kind = s_batch.kind;
    GRTexture* texture = s_batch.texture;
    const uint32_t from = current->start, bytes = current->used - current->start, stride = s_batch.stride;
    current->start = current->used;
    CloseBatch();
    if (g_pGRDevice == nullptr) return;
    GRTexture_Bind(g_BatchTextureStage, texture);
    GR_Batch_DrawPrimitives(type, bytes / stride, *current, from, kind);
}

GRHandle GR_Batch_Declaration(int32_t kind) { return g_pGRDevice != nullptr ? Declaration(kind) : 0; }

void GR_Batch_EndFrame() {
    GR_Batch_Flush();
    // Pool members drawn this frame start over once they have been idle long enough.
    for (const auto& member : s_batch.pool)
        if (member->usedThisFrame) {
            member->used = member->start = 0;
            member->lastUsedFrame = s_batch.frame;
            member->usedThisFrame = false;
        }
    ++s_batch.frame;
    s_batch.ringWrappedThisFrame = false;
    s_batch.current = nullptr;
    s_batch.closed = false;
}

void GR_Batch_ForgetTexture(GRTexture* texture) {
    if (s_batch.type >= 0 && s_batch.texture == texture) GR_Batch_Flush();
}

void GR_Batch_SetMethod(int32_t method) {
    if (method < kBatchRing || method > kBatchSystemMemory) return;
    GraphicsFlush();
    g_VertexBufferMethod = method;
}

int32_t GR_Batch_GetMethod() { return g_VertexBufferMethod; }

int64_t GR_Batch_DrawCalls() { return s_batch.drawCalls; }

int64_t GR_Batch_FrameNumber() { return s_batch.frame; }

uint32_t GR_Batch_RingCapacity() { return s_batch.ring.handle != 0 ? s_batch.ring.capacity : 0; }

int32_t GR_Batch_PoolSize() { return static_cast<int32_t>(s_batch.pool.size()); }

void GR_VertexBuffer_FreeAll() {
    CloseBatch();
    if (g_pGRDevice != nullptr) {
        if (s_batch.ring.handle != 0) g_pGRDevice->ReleaseVertexBuffer(s_batch.ring.handle);
        for (const auto& member : s_batch.pool) g_pGRDevice->ReleaseVertexBuffer(member->handle);
        for (const auto& entry : s_batch.declarations) g_pGRDevice->ReleaseVertexDeclaration(entry.second);
        if (s_batch.quadIndices != 0) g_pGRDevice->ReleaseIndexBuffer(s_batch.quadIndices);
    }
    s_batch = BatchState{};
}

void GR_Batch_ResetState() {
    s_batch = BatchState{};
    g_BatchTextureStage = 0;
}
