// Drawing vector sprites: each placement of a frame transformed into the
// room, coloured by its colour transform, filled solid, with a gradient or
// with a bitmap, and clipped through the stencil buffer by the clip
// placements above it. Triangles go to the primitive batcher.

#include "Files/Graphics/Graphics_VectorDraw.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Files/Graphics/Draw_Settings.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics/Graphics_TextureDraw.h"
#include "Files/Graphics_API/GR_Batch.h"
#include "Files/Graphics_API/Graphics_D3D.h"
#include "Files/Graphics_API/Shader.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/RenderStateCache.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Vector.h"

namespace {

// Device compare functions and stencil operations.
constexpr int32_t kCompareEqual = 3, kCompareAlways = 8;
constexpr int32_t kStencilKeep = 1, kStencilIncrement = 4, kStencilDecrement = 5;
constexpr int32_t kAddressWrap = 0, kAddressClamp = 1;
// The vertices of one batch that are drawn.
constexpr size_t kMaxBatchVertices = 65536;
// Batch requests are split into whole triangles.
constexpr uint32_t kTrianglesPerRequest = 21845;
// The most tiles one tiled draw makes.
constexpr int64_t kMaxTiles = 1 << 20;

// Points are row vectors, so the offset sits in row 3, where Apply adds it to x and y.
GRMatrix Translation(float x, float y) {
    GRMatrix m = GR_Matrix_Identity();
    m.m[3][0] = x, m.m[3][1] = y;
    return m;
}

GRMatrix Scaling(float x, float y) {
    GRMatrix m = GR_Matrix_Identity();
    m.m[0][0] = x, m.m[1][1] = y;
    return m;
}

GRMatrix Multiply(const GRMatrix& a, const GRMatrix& b) {
    GRMatrix out;
    GR_Matrix_Multiply(&out, a, b);
    return out;
}

struct VectorPoint {
    float x, y;
};

// The point counts as lying at z 0 and no division by w follows, so only the flat x, y part of the
// matrix has an effect.
VectorPoint Apply(const GRMatrix& m, float x, float y) {
    return VectorPoint{x * m.m[0][0] + y * m.m[1][0] + m.m[3][0], x * m.m[0][1] + y * m.m[1][1] + m.m[3][1]};
}

// The colour terms of a draw, per channel R, G, B, A.
struct ColourTerms {
    int32_t inner[4];
    int32_t outer[4];
};

// Terms and offsets are any 32-bit values (a multiplier of 0x7FFFFFFF is
// valid data): the products are taken in 64 bits and the result clamped.
uint8_t Clamp255(int64_t v) { return static_cast<uint8_t>(std::clamp<int64_t>(v, 0, 255)); }

// Channels come in as R, G, B, A and leave as 0xAARRGGBB, so red and blue must not be swapped
// again by the callers.
uint32_t Pack(const uint8_t rgba[4]) {
    return uint32_t{rgba[3]} << 24 | uint32_t{rgba[0]} << 16 | uint32_t{rgba[1]} << 8 | rgba[2];
}

// One channel: ((c x term / 256) x multiplier >> 8) + offset, clamped to 0..255.
uint8_t TransformedChannel(int64_t c, int64_t term, int32_t multiply, int32_t add) {
    // A multiplier of 256 is neutral. A channel of 200 under a full term of 255 gives 51000 / 256
    // = 199, then 199 x 256 >> 8 = 199: the division by 256 costs one step even in a plain white
    // draw.
    return Clamp255(((c * term / 256) * multiply >> 8) + add);
}

// A fill or line colour (0xAARRGGBB) under the draw's terms and the placement's transform.
uint32_t Transformed(uint32_t colour, const int32_t terms[4], const VectorPlacement& p) {
    const int64_t c[4] = {(colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF, colour >> 24};
    uint8_t out[4];
    for (int i = 0; i < 4; ++i) out[i] = TransformedChannel(c[i], terms[i], p.multiply[i], p.add[i]);
    return Pack(out);
}

// The draw colour itself under the placement's transform (textured fills).
uint32_t TransformedDrawColour(const int32_t terms[4], const VectorPlacement& p) {
    uint8_t out[4];
    // The term stands in for the fill's channel, without the division by 256: 255 under multiplier
    // 256 and offset 0 stays 255. The widening comes before the product, which may exceed 32 bits.
    for (int i = 0; i < 4; ++i) out[i] = Clamp255((int64_t{terms[i]} * p.multiply[i] >> 8) + p.add[i]);
    return Pack(out);
}

// The texture of a textured fill and how positions map onto it.
struct FillTexture {
    GRTexture* texture;
    VectorMatrix map;  // shape position -> u, v
    bool wrap;
};

// Chooses slot, scale and bias by the kind of fill, then folds them into the fill's matrix, so
// that DrawTextured gets u, v straight from shape positions. On false the caller draws nothing for
// the fill, and `out` may be partly written.
bool FillTextureOf(const VectorData& data, const VectorFill& fill, FillTexture* out) {
    int32_t slotId = -1;
    float sx = 1.0f, sy = 1.0f, bias = 0.0f;
    if (fill.kind == VECTOR_FILL_GRADIENT) {
        slotId = fill.textureSlot;
        sx = sy = 1.0f / 32768.0f;  // gradient space -16384..16384 onto 0..1
        bias = 0.5f;
        out->wrap = false;
    } else if (fill.kind == VECTOR_FILL_BITMAP && fill.bitmapItem >= 0) {
        const VectorItem& item = data.items[static_cast<size_t>(fill.bitmapItem)];
        slotId = item.textureSlot;
        if (item.width <= 0 || item.height <= 0) return false;
        sx = 1.0f / static_cast<float>(item.width);
        sy = 1.0f / static_cast<float>(item.height);
        out->wrap = fill.repeatMode == 0 || fill.repeatMode == 2;
    }
    const TextureSlot* slot = GR_Texture_GetSlot(slotId);
    if (slot == nullptr || slot->texture == nullptr) return false;
    // A picture smaller than its texture covers only part of it.
    const float us = sx * static_cast<float>(slot->width) * slot->texelWidth;
    const float vs = sy * static_cast<float>(slot->height) * slot->texelHeight;
    // The bias takes the same share as the positions. With a picture 100 wide and a texelWidth of
    // 1/128, u runs from 0 to 0.78125, and a bias of 0.5 lands at 0.390625, the middle of the
    // picture.
    const float ub = bias * static_cast<float>(slot->width) * slot->texelWidth;
    const float vb = bias * static_cast<float>(slot->height) * slot->texelHeight;
    const VectorMatrix& m = fill.matrix;
    out->texture = slot->texture;
    // The terms a, c, tx make u and take the u scale; b, d, ty make v and take the v scale. The
    // initialiser is positional, so it depends on the member order of VectorMatrix.
    out->map = VectorMatrix{m.a * us, m.c * us, m.tx * us + ub, m.b * vs, m.d * vs, m.ty * vs + vb};
    return true;
}

// What one placement's draw works with.
struct PlacementDraw {
    const VectorData* data;
    const VectorPlacement* placement;
    GRMatrix world;
    const ColourTerms* terms;
    float aaFactor;  // 0: no anti-aliased edges
    // Scratch lists shared by all batches of a frame: TransformVertices refills them, so their
    // points hold only until its next call. Sharing them saves an allocation per batch.
    std::vector<VectorPoint>* inner;
    std::vector<VectorPoint>* outer;
};

// Fills inner with the points in the room and, with anti-aliasing, outer with the same points
// pushed out by their offsets. `count` may be at most half the size of `vertices`.
void TransformVertices(const PlacementDraw& d, const std::vector<float>& vertices, const std::vector<float>& offsets,
                       size_t count) {
    d.inner->resize(count);
    for (size_t k = 0; k < count; ++k) (*d.inner)[k] = Apply(d.world, vertices[k * 2], vertices[k * 2 + 1]);
    // The outer list keeps stale points here; DrawSolid tests the same factor before it reads
    // them.
    if (d.aaFactor <= 0.0f) return;
    d.outer->resize(count);
    for (size_t k = 0; k < count; ++k) {
        // A vertex without a full x, y pair of offsets gets 0, so its outer point falls on the
        // inner one. Vertex 3, for example, needs offsets 6 and 7. The offset is turned and scaled
        // by the matrix but not moved, as the inner point already holds the translation.
        const bool has = k * 2 + 1 < offsets.size();
        const float ox = has ? offsets[k * 2] * d.aaFactor : 0.0f, oy = has ? offsets[k * 2 + 1] * d.aaFactor : 0.0f;
        const VectorPoint& p = (*d.inner)[k];
        (*d.outer)[k] = VectorPoint{p.x + ox * d.world.m[0][0] + oy * d.world.m[1][0],
                              p.y + ox * d.world.m[0][1] + oy * d.world.m[1][1]};
    }
}

// Writes one coloured vertex of the kind (16 bytes untextured; 24 bytes at
// texture coordinates 0, for the white texture).
template <typename Vertex>
void PutColoured(Vertex* v, const VectorPoint& p, float z, uint32_t colour) {
    // The layout is chosen at compile time by the vertex's size, so a new vertex type of the same
    // size as BatchVertex24 would also have to end in two texture coordinates.
    if constexpr (sizeof(Vertex) == sizeof(BatchVertex24)) *v = Vertex{p.x, p.y, z, colour, 0.0f, 0.0f};
    else *v = Vertex{p.x, p.y, z, colour};
}

// Triangles of coloured vertices: `corners` gives, per vertex, a point and its colour.
template <typename Vertex, typename Corner>
int32_t EmitColouredAs(GRTexture* texture, int32_t kind, uint32_t triangles, Corner corner) {
    const float z = g_GRTransform.drawDepth;
    for (uint32_t start = 0; start < triangles; start += kTrianglesPerRequest) {
        // 50000 triangles go out as requests of 21845, 21845 and 6310, so no request exceeds 65535
        // vertices and no triangle is split between two.
        const uint32_t n = std::min(triangles - start, kTrianglesPerRequest);
        auto* v = static_cast<Vertex*>(GR_Batch_Alloc(GRPT_TRIANGLELIST, texture, kind, n * 3));
        // Without memory for this request the count covers just the earlier ones, which are
        // already in the batch.
        if (v == nullptr) return static_cast<int32_t>(start);
        for (uint32_t i = 0; i < n * 3; ++i) {
            uint32_t colour = 0;
            // The index runs over the whole list and does not restart with each request; DrawSolid
            // relies on this to find an edge from it.
            const VectorPoint p = corner((start * 3) + i, &colour);
            PutColoured(&v[i], p, z, colour);
        }
    }
    return static_cast<int32_t>(triangles);
}

// Untextured, or through a user shader textured with the white texture, so
// that a shader that samples its base texture sees the vertex colour.
template <typename Corner>
int32_t EmitColoured(uint32_t triangles, Corner corner) {
    GRTexture* white = Shader_Current() != nullptr ? GR_D3D_WhiteTexture() : nullptr;
    // The vertex type and the batch kind must change together. If there is no white texture, the
    // untextured form is used even with a user shader.
    if (white != nullptr) return EmitColouredAs<BatchVertex24>(white, kBatchKindTextured, triangles, corner);
    return EmitColouredAs<BatchVertex16>(nullptr, kBatchKindColour, triangles, corner);
}

// A solid run: its triangles in the inner colour, then with anti-aliasing the
// quad between each outline edge and its outward offset, fading to the outer colour.
int32_t DrawSolid(const PlacementDraw& d, const std::vector<uint16_t>& triangles, const std::vector<uint16_t>& edges,
                  uint32_t colour) {
    // Both colours come from the same fill colour. The outer alpha term is 0, so the outer alpha
    // is just the placement's alpha offset, clamped: 0 when there is none, which lets the edge
    // fade out completely.
    const uint32_t innerColour = Transformed(colour, d.terms->inner, *d.placement);
    const uint32_t outerColour = Transformed(colour, d.terms->outer, *d.placement);
    const size_t count = d.inner->size();
    int32_t drawn = EmitColoured(static_cast<uint32_t>(triangles.size() / 3), [&](uint32_t i, uint32_t* c) {
        *c = innerColour;
        // An index beyond the transformed points gives the point 0, 0 and does not read past the
        // list. Indices left over after the last whole triangle are dropped by the division above.
        const size_t k = triangles[i];
        return k < count ? (*d.inner)[k] : VectorPoint{0, 0};
    });
    if (d.aaFactor <= 0.0f) return drawn;
    // Each pair of indices is one outline edge and makes two triangles: 8 indices are 4 edges, 8
    // triangles and 24 corners.
    drawn += EmitColoured(static_cast<uint32_t>(edges.size() / 2) * 2, [&](uint32_t i, uint32_t* c) {
        static constexpr int kCorner[6] = {0, 1, 3, 0, 3, 2};  // inner i, inner j, outer j; inner i, outer j, outer i
        const size_t edge = i / 6;
        const int corner = kCorner[i % 6];
        // Bit 0 of the corner picks the end of the edge, and a value of 2 or more picks the outer
        // point. Corner index 8 is edge 1, kCorner[2] = 3: the second end of that edge, on the
        // outside.
        const size_t k = edges[edge * 2 + (corner & 1)];
        const bool outer = corner >= 2;
        *c = outer ? outerColour : innerColour;
        if (k >= count) return VectorPoint{0, 0};
        return outer ? (*d.outer)[k] : (*d.inner)[k];
    });
    return drawn;
}

// Screen positions come from the inner list but u, v from the untransformed vertices, since the
// map starts in shape space. TransformVertices must therefore have run on these same vertices just
// before. Textured fills get no anti-aliased edge.
int32_t DrawTextured(const PlacementDraw& d, const std::vector<float>& vertices,
                     const std::vector<uint16_t>& triangles, const FillTexture& t) {
    // These address modes stay set for the rest of the frame; RestoreStates puts the caller's
    // back.
    RenderStateCache::SetSamplerState(0, kSampAddressU, t.wrap ? kAddressWrap : kAddressClamp);
    RenderStateCache::SetSamplerState(0, kSampAddressV, t.wrap ? kAddressWrap : kAddressClamp);
    const uint32_t colour = TransformedDrawColour(d.terms->inner, *d.placement);
    const float z = g_GRTransform.drawDepth;
    const size_t count = d.inner->size();
    const auto total = static_cast<uint32_t>(triangles.size() / 3);
    for (uint32_t start = 0; start < total; start += kTrianglesPerRequest) {
        const uint32_t n = std::min(total - start, kTrianglesPerRequest);
        auto* v = static_cast<BatchVertex24*>(GR_Batch_Alloc(GRPT_TRIANGLELIST, t.texture, kBatchKindTextured, n * 3));
        if (v == nullptr) return static_cast<int32_t>(start);
        for (uint32_t i = 0; i < n * 3; ++i) {
            const size_t k = triangles[start * 3 + i];
            const VectorPoint p = k < count ? (*d.inner)[k] : VectorPoint{0, 0};
            // The one test also guards `vertices`, as the inner list was made with at most one
            // point per x, y pair.
            const float x = k < count ? vertices[k * 2] : 0.0f, y = k < count ? vertices[k * 2 + 1] : 0.0f;
            v[i] = BatchVertex24{p.x, p.y, z, colour, t.map.a * x + t.map.c * y + t.map.tx,
                                 t.map.b * x + t.map.d * y + t.map.ty};
        }
    }
    return static_cast<int32_t>(total);
}

// Draws the fill first and the line after it, so that the outline lies on top. Both parts use the
// same scratch points, so the fill must be written out completely before the line's vertices are
// transformed. A negative style means that the part is absent.
int32_t DrawBatch(const PlacementDraw& d, const VectorSubShape& sub, const VectorBatch& batch) {
    int32_t drawn = 0;
    if (batch.fillStyle >= 0 && !batch.fillTriangles.empty()) {
        const VectorFill& fill = sub.fills[static_cast<size_t>(batch.fillStyle)];
        // Triangle indices are 16-bit, so points past 65536 could not be named by them.
        const size_t count = std::min(batch.fillVertices.size() / 2, kMaxBatchVertices);
        TransformVertices(d, batch.fillVertices, batch.fillEdgeOffsets, count);
        FillTexture texture{};
        if (fill.kind == VECTOR_FILL_SOLID) {
            drawn += DrawSolid(d, batch.fillTriangles, batch.fillEdges, fill.colour);
        } else if (FillTextureOf(*d.data, fill, &texture)) {
            drawn += DrawTextured(d, batch.fillVertices, batch.fillTriangles, texture);
        }
    }
    if (batch.lineStyle >= 0 && !batch.lineTriangles.empty()) {
        const size_t count = std::min(batch.lineVertices.size() / 2, kMaxBatchVertices);
        TransformVertices(d, batch.lineVertices, batch.lineEdgeOffsets, count);
        // Lines are solid only; their style picks a colour, where a fill's style picks a whole
        // fill record.
        drawn += DrawSolid(d, batch.lineTriangles, batch.lineEdges, sub.lineColours[static_cast<size_t>(batch.lineStyle)]);
    }
    return drawn;
}

// The anti-alias factor: the level over half the longer of the placement's
// axes as pixels of the viewport.
float AntiAliasFactor(const GRMatrix& world) {
    GRMatrix view, projection;
    GR_Matrix_Get(kMatrixView, &view);
    GR_Matrix_Get(kMatrixProjection, &projection);
    const GRMatrix all = Multiply(Multiply(world, view), projection);
    const GRViewport& viewport = g_GRTransform.viewport;
    // Projected x and y run from -1 to 1 over the viewport, so half its size turns an axis into
    // pixels.
    const float hw = static_cast<float>(viewport.width) * 0.5f, hh = static_cast<float>(viewport.height) * 0.5f;
    const float ax = std::hypot(all.m[0][0] * hw, all.m[0][1] * hh);
    const float ay = std::hypot(all.m[1][0] * hw, all.m[1][1] * hh);
    const float longer = std::max(ax, ay);
    const float level = g_DrawVectorSpriteAA.level;
    // If one shape unit covers 0.05 pixels, the factor is level / 0.025 = 40 x level, and an
    // offset one unit long then spans 2 x level pixels. The edge so keeps its width on screen when
    // the sprite is scaled. An axis length of 0 would divide by zero and gives the bare level.
    return longer > 0.0f ? level / (longer * 0.5f) : level;
}

// Draws every batch of the placement's shape and adds up the triangles. A placement that is not
// present, names no item of the data or names something other than a shape gives 0. It sets no
// stencil state itself, so the same call serves for visible shapes and for clip writes.
int32_t DrawPlacement(const VectorData& data, const VectorPlacement& p, const GRMatrix& spriteMatrix,
                      const ColourTerms& terms, bool antiAlias, std::vector<VectorPoint>* inner,
                      std::vector<VectorPoint>* outer) {
    if (!p.present || p.item < 0 || static_cast<size_t>(p.item) >= data.items.size()) return 0;
    const VectorItem& item = data.items[static_cast<size_t>(p.item)];
    if (item.kind != VECTOR_ITEM_SHAPE) return 0;
    GRMatrix placement;
    std::copy(p.matrix, p.matrix + 16, &placement.m[0][0]);
    // The placement's own matrix comes first, then the sprite's. The record only borrows the data,
    // terms and scratch lists, so it must not outlive this call.
    PlacementDraw d{&data, &p, Multiply(placement, spriteMatrix), &terms, 0.0f, inner, outer};
    if (antiAlias) d.aaFactor = AntiAliasFactor(d.world);
    int32_t drawn = 0;
    for (const VectorSubShape& sub : item.subShapes)
        for (const VectorBatch& batch : sub.batches) drawn += DrawBatch(d, sub, batch);
    return drawn;
}

// --- the clip stack ---

struct SavedStates {
    // SaveStates fills these by position, so a change of order here needs the same change there.
    int32_t addressU, addressV, stencilRef, stencilEnable, stencilFunc, stencilPass, colourWrite, depthWrite;
};

SavedStates SaveStates() {
    return SavedStates{RenderStateCache::GetSamplerState(0, kSampAddressU),
                       RenderStateCache::GetSamplerState(0, kSampAddressV),
                       RenderStateCache::GetRenderState(kRS_StencilRef),
                       RenderStateCache::GetRenderState(kRS_StencilEnable),
                       RenderStateCache::GetRenderState(kRS_StencilFunc),
                       RenderStateCache::GetRenderState(kRS_StencilPass),
                       RenderStateCache::GetRenderState(kRS_ColourWriteEnable),
                       RenderStateCache::GetRenderState(kRS_ZWriteEnable)};
}

// Covers the states that the fills and the clip writes touch; a further state changed during a
// frame must be added here and in SaveStates.
void RestoreStates(const SavedStates& s) {
    RenderStateCache::SetSamplerState(0, kSampAddressU, s.addressU);
    RenderStateCache::SetSamplerState(0, kSampAddressV, s.addressV);
    RenderStateCache::SetRenderState(kRS_StencilRef, s.stencilRef);
    RenderStateCache::SetRenderState(kRS_StencilEnable, s.stencilEnable);
    RenderStateCache::SetRenderState(kRS_StencilFunc, s.stencilFunc);
    RenderStateCache::SetRenderState(kRS_StencilPass, s.stencilPass);
    RenderStateCache::SetRenderState(kRS_ColourWriteEnable, s.colourWrite);
    RenderStateCache::SetRenderState(kRS_ZWriteEnable, s.depthWrite);
}

// The stencil writes of a clip's shape: colour and depth off, every pixel passes.
void BeginClipWrite(int32_t operation) {
    // The compare function must let every pixel pass: an inner clip then counts outside the outer
    // one too, and its later removal touches exactly the same pixels.
    RenderStateCache::SetRenderState(kRS_StencilEnable, 1);
    RenderStateCache::SetRenderState(kRS_StencilFunc, kCompareAlways);
    RenderStateCache::SetRenderState(kRS_StencilPass, operation);
    RenderStateCache::SetRenderState(kRS_ColourWriteEnable, 0);
    RenderStateCache::SetRenderState(kRS_ZWriteEnable, 0);
}

// Drawing from now on only where every active clip has written.
void EndClipWrite(const SavedStates& saved, size_t activeClips) {
    // With two clips open, a pixel inside both holds 2 and one inside a single clip holds 1, so a
    // reference of 2 lets only the first through. This counts from a stencil of 0 before the
    // frame. Colour and depth writes go back to the caller's values, which may have been off.
    RenderStateCache::SetRenderState(kRS_StencilRef, static_cast<int32_t>(activeClips));
    RenderStateCache::SetRenderState(kRS_StencilFunc, kCompareEqual);
    RenderStateCache::SetRenderState(kRS_StencilPass, kStencilKeep);
    RenderStateCache::SetRenderState(kRS_ColourWriteEnable, saved.colourWrite);
    RenderStateCache::SetRenderState(kRS_ZWriteEnable, saved.depthWrite);
}

}  // namespace

// --- frames ---

int32_t VectorDraw_Frame(const CSprite* sprite, int32_t frame, float originX, float originY, float x, float y,
                         float xscale, float yscale, float angle, uint32_t colour, float alpha) {
    if (sprite == nullptr || sprite->m_pVectorData == nullptr) return 0;
    const VectorData& data = *sprite->m_pVectorData;
    if (data.frames.frames.empty()) return 0;
    // The early returns come before this point; from here on each path must reach RestoreStates.
    const SavedStates saved = SaveStates();
    const int32_t count = static_cast<int32_t>(data.frames.frames.size());
    const VectorFrame& f = data.frames.frames[static_cast<size_t>(Sprite_WrapFrame(frame, count))];

    const uint32_t argb = Colour_ToARGB(colour, alpha);
    // The inner terms are the draw colour with its alpha, read from 0xAARRGGBB. The outer terms
    // are the same red, green and blue, read from 0x00BBGGRR, with alpha 0.
    const ColourTerms terms{{static_cast<int32_t>((argb >> 16) & 0xFF), static_cast<int32_t>((argb >> 8) & 0xFF),
                             static_cast<int32_t>(argb & 0xFF), static_cast<int32_t>(argb >> 24)},
                            {static_cast<int32_t>(colour & 0xFF), static_cast<int32_t>((colour >> 8) & 0xFF),
                             static_cast<int32_t>((colour >> 16) & 0xFF), 0}};
    // An origin of 16 becomes 320 shape units. With xscale 2 and no rotation, shape x 320 lands on
    // x itself and shape x 640 on x + (640 - 320) x 0.1 = x + 32. The origin has to be taken off
    // before scale and rotation, so that both work around it.
    const GRMatrix spriteMatrix =
        Multiply(Multiply(Multiply(Translation(-originX / 0.05f, -originY / 0.05f), Scaling(0.05f * xscale, 0.05f * yscale)),
                          GR_Matrix_RotationZ(angle)),
                 Translation(x, y));
    const bool antiAlias = g_DrawVectorSpriteAA.on;

    std::vector<VectorPoint> inner, outer;
    // The open clips, innermost last. The pointers lead into the frame's placement list, which
    // does not change during the draw.
    std::vector<const VectorPlacement*> clips;
    // Clip shapes count too, once when they are put on and once when they are taken off, so the
    // result can exceed the visible triangles.
    int32_t drawn = 0;
    // Takes off the innermost clip by drawing its shape again with decrement, which undoes its
    // increments pixel by pixel. Matrix and shape must be the same as when it was put on. The clip
    // leaves the list first, so that EndClipWrite sets the reference to the number still open.
    auto popClip = [&]() {
        const VectorPlacement* clip = clips.back();
        clips.pop_back();
        BeginClipWrite(kStencilDecrement);
        drawn += DrawPlacement(data, *clip, spriteMatrix, terms, false, &inner, &outer);
        EndClipWrite(saved, clips.size());
    };
    // Relies on placements sorted by rising depth. A clip with clip depth 5 still holds for a
    // placement at depth 5 and is removed before one at depth 6; the loop stops at the first clip
    // that still holds.
    for (const VectorPlacement& p : f.placements) {
        while (!clips.empty() && clips.back()->clipDepth < p.depth) popClip();
        if (p.clipDepth > 0) {
            clips.push_back(&p);
            BeginClipWrite(kStencilIncrement);
            // Clips are drawn without anti-aliasing: the edge quads would mark pixels outside the
            // shape.
            drawn += DrawPlacement(data, p, spriteMatrix, terms, false, &inner, &outer);
            EndClipWrite(saved, clips.size());
            continue;
        }
        // EndClipWrite leaves the stencil test on even when the last clip is gone, so it is
        // switched off here for unclipped shapes.
        if (clips.empty()) RenderStateCache::SetRenderState(kRS_StencilEnable, 0);
        drawn += DrawPlacement(data, p, spriteMatrix, terms, antiAlias, &inner, &outer);
    }
    while (!clips.empty()) popClip();
    // Runs after the last clip is removed, so the stencil counts are back where they began.
    RestoreStates(saved);
    return drawn;
}

// Finds the first tile that starts at or before the area's left and top edges, then draws whole
// frames row by row until the area is covered. Tiles are not cut at the edges, so they can reach
// beyond the area.
void VectorDraw_Tiled(const CSprite* sprite, int32_t frame, float x, float y, float xscale, float yscale, float areaX,
                      float areaY, float areaWidth, float areaHeight, uint32_t colour, float alpha) {
    if (sprite == nullptr || xscale == 0.0f || yscale == 0.0f) return;
    const float tw = std::fabs(xscale) * static_cast<float>(sprite->m_Width);
    const float th = std::fabs(yscale) * static_cast<float>(sprite->m_Height);
    // Written as a negation so that a size that is not a number is refused as well as 0.
    if (!(tw > 0.0f) || !(th > 0.0f)) return;
    const float ux = SpriteVector_TileOriginOffset(sprite->m_OriginX, sprite->m_Width, xscale);
    const float uy = SpriteVector_TileOriginOffset(sprite->m_OriginY, sprite->m_Height, yscale);
    // The remainder is never negative for a positive period, unlike fmod: -10 over 32 gives -10 +
    // 32 = 22.
    auto wrap = [](float a, float p) { return a - std::floor(a / p) * p; };
    float dx = wrap(x - areaX - ux, tw), dy = wrap(y - areaY - uy, th);
    // A remainder of 22 with 32-wide tiles becomes -10, so the first tile begins left of the area
    // and leaves no gap there.
    if (dx > 0.0f) dx -= tw;
    if (dy > 0.0f) dy -= th;
    // The extra column makes up for that early start. An area 100 wide with 32-wide tiles takes 4
    // + 1 = 5 columns, and from -10 they reach 150.
    const auto columns = static_cast<int64_t>(std::ceil(areaWidth / tw)) + 1;
    const auto rows = static_cast<int64_t>(std::ceil(areaHeight / th)) + 1;
    // Dividing the limit avoids a product that could overflow: with 2000 rows, at most 524 columns
    // pass.
    if (!(columns > 0 && rows > 0) || columns > kMaxTiles / rows) return;  // no area, or tiles too small to draw
    const float ox = static_cast<float>(sprite->m_OriginX), oy = static_cast<float>(sprite->m_OriginY);
    // ux and uy were taken off before the wrap and are added back here, so each tile stands a
    // whole number of tile sizes from the given x, y; they only affect which tile comes first.
    for (int64_t row = 0; row < rows; ++row)
        for (int64_t column = 0; column < columns; ++column)
            VectorDraw_Frame(sprite, frame, ox, oy, ux + areaX + dx + static_cast<float>(column) * tw,
                             uy + areaY + dy + static_cast<float>(row) * th, xscale, yscale, 0.0f, colour, alpha);
}
