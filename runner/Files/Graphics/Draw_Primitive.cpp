#include "Files/Graphics/Draw_Primitive.h"

#include <cmath>
#include <cstring>

#include "Files/Code/Code_Error.h"
#include "Files/Graphics/Draw_Vertices.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics/Graphics_TextureValue.h"
#include "Files/Graphics_API/GR_Texture.h"
#include "Files/Path/Path_Class.h"
#include "Files/Runner/TexturePage.h"

namespace {

constexpr int32_t kNoTexture = -1;

struct ScriptPrimitive {
    int32_t type = 0;
    int32_t texture = kNoTexture;           // texture slot id, or -1
    const TexturePageEntry* entry = nullptr;  // when the texture came as a page entry handle
    float textureWidth = 1.0f, textureHeight = 1.0f;  // of the entry's page, in pixels
    BatchVertex24 vertices[kDrawPrimitiveMaxVertices];
    int32_t count = 0;
};
ScriptPrimitive s_primitive;

void AddPrimitiveVertex(float x, float y, uint32_t colour, float u, float v) {
    ScriptPrimitive& p = s_primitive;
    if (p.count >= kDrawPrimitiveMaxVertices) return;
    if (p.entry != nullptr) {
        u = (static_cast<float>(p.entry->targetWidth) * u + static_cast<float>(p.entry->sourceX)) / p.textureWidth;
        v = (static_cast<float>(p.entry->targetHeight) * v + static_cast<float>(p.entry->sourceY)) / p.textureHeight;
    }
    p.vertices[p.count++] = BatchVertex24{x, y, g_GRTransform.drawDepth, colour, u, v};
}

uint32_t VertexColour(uint32_t colour, float alpha) { return GR_Colour_ToVertex(colour, GR_Colour_FloatToByte(alpha)); }

// Primitives that n vertices make; 0 for an unknown type.
uint32_t PrimitiveCount(int32_t type, uint32_t n) {
    switch (type) {
        case GRPT_POINTLIST: return n;
        case GRPT_LINELIST: return n / 2;
        case GRPT_LINESTRIP: return n >= 1 ? n - 1 : 0;
        case GRPT_TRIANGLELIST: return n / 3;
        case GRPT_TRIANGLESTRIP:
        case GRPT_TRIANGLEFAN: return n >= 2 ? n - 2 : 0;
        default: return 0;
    }
}

}  // namespace

void Draw_PrimitiveBegin(int32_t type, int64_t texture) {
    ScriptPrimitive& p = s_primitive;
    p.count = 0;
    p.type = type;
    p.entry = nullptr;
    p.texture = kNoTexture;
    // A handle must name an entry of the game data whose page is a live
    // texture: a made-up number is refused like a dead slot id, never followed.
    TextureValueTarget target;
    if (!GR_TextureValue_Resolve(texture, &target)) {
        VM_RuntimeError("Illegal texture supplied.");
        return;
    }
    p.entry = target.entry;
    p.texture = target.slot;
    p.textureWidth = target.pageWidth;
    p.textureHeight = target.pageHeight;
}

void Draw_AddVertex(float x, float y) { AddPrimitiveVertex(x, y, Draw_CurrentVertexColour(), 0.0f, 0.0f); }

void Draw_AddVertexColour(float x, float y, uint32_t colour, float alpha) {
    AddPrimitiveVertex(x, y, VertexColour(colour, alpha), 0.0f, 0.0f);
}

void Draw_AddVertexTexture(float x, float y, float u, float v) {
    AddPrimitiveVertex(x, y, Draw_CurrentVertexColour(), u, v);
}

void Draw_AddVertexTextureColour(float x, float y, float u, float v, uint32_t colour, float alpha) {
    AddPrimitiveVertex(x, y, VertexColour(colour, alpha), u, v);
}

void Draw_PrimitiveEnd() {
    const ScriptPrimitive& p = s_primitive;
    const uint32_t n = static_cast<uint32_t>(p.count);
    if (PrimitiveCount(p.type, n) < 1) return;
    GRTexture* texture = GR_Texture_Exists(p.texture) ? GR_Texture_GetObject(p.texture) : nullptr;
    void* room = GR_Batch_Alloc(static_cast<GRPrimitive>(p.type), texture, kBatchKindTextured, n);
    if (room != nullptr) std::memcpy(room, p.vertices, n * sizeof(BatchVertex24));
}

int32_t Draw_PrimitiveVertexCount() { return s_primitive.count; }

void Draw_Path(const CPath& path, float x, float y, bool absolute) {
    float dx = x, dy = y;
    if (!absolute) {
        const PathPoint start = path.GetPosition(0.0);
        dx = x - start.x;
        dy = y - start.y;
    }
    // One segment every 4 pixels (halves to the even neighbour). A long path
    // gets longer segments rather than losing its end to the vertex limit.
    constexpr int32_t kMaxSegments = kDrawPrimitiveMaxVertices - 1;
    const double segments = std::nearbyint(static_cast<double>(path.GetLength()) / 4.0);
    if (!(segments >= 1.0)) return;
    const int32_t k = segments < kMaxSegments ? static_cast<int32_t>(segments) : kMaxSegments;
    Draw_PrimitiveBegin(GRPT_LINESTRIP, kNoTexture);
    for (int32_t j = 0; j <= k; ++j) {
        const PathPoint at = path.GetPosition(static_cast<double>(j) / k);
        Draw_AddVertex(at.x + dx, at.y + dy);
    }
    Draw_PrimitiveEnd();
}
