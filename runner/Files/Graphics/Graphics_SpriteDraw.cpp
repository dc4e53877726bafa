/*
 * Draws sprites plain, scaled and rotated, stretched, tiled, in part, with four colours or onto
 * four given points. The entry points drop sprites with no frames, wrap the frame number, and then
 * choose a route by the sprite's kind; bitmaps go on to a texture page entry or a texture slot,
 * whichever FrameOf picks. Three of them first bring the visible area up to date and may skip
 * sprites whose bounding radius stays outside it. Failed bitmap draws are written to the console.
 * The current instance is shared state that is handed to skeleton draws.
 */
#include "Files/Graphics/Graphics_SpriteDraw.h"

#include <algorithm>
#include <cmath>

#include "Files/Graphics/Graphics_TextureDraw.h"
#include "Files/Graphics/Graphics_VectorDraw.h"
#include "Files/Graphics_API/GR_Texture.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Platform/Console.h"

namespace {

// Borrowed, never freed here; it stays set until the next SpriteDraw_SetCurrentInstance.
CInstance* s_currentInstance = nullptr;

// The frame's entry when the sprite has entries, else its slot.
struct FrameSource {
    TexturePageEntry* entry;
    int32_t slot;
    // Selects the draw call even if entry is null, so a frame beyond the entry list stays on the
    // entry route and is not mistaken for a slot.
    bool viaEntry;
};

FrameSource FrameOf(const CSprite* sprite, int32_t frame) {
    if (sprite->HasEntries()) {
        return FrameSource{frame < sprite->m_EntryListCount ? sprite->m_ppEntries[frame] : nullptr, -1, true};
    }
    // -1 stands for no texture, when the sprite has no slot list or the frame lies past its end.
    const int32_t slot = sprite->m_pTextures != nullptr && frame < sprite->m_TextureCount ? sprite->m_pTextures[frame]
                                                                                           : -1;
    return FrameSource{nullptr, slot, false};
}

// Must pass before Sprite_WrapFrame, so that the frame count it gets is at least 1, and before
// ReportFailure, which reads the name without a null test on the sprite.
bool Drawable(const CSprite* sprite) { return sprite != nullptr && sprite->m_FrameCount >= 1; }

void ReportFailure(const CSprite* sprite, bool drawn) {
    if (!drawn) TraceConsole->Output("Error attempting to draw sprite %s\n", sprite->m_pName ? sprite->m_pName : "");
}

void RefreshVisibleArea() {
    // The area is recomputed only when marked stale, so a run of sprites under one view need not
    // repeat the work.
    if (g_GRTransform.visible.stale) GR_UpdateVisibleArea();
}

// The scaled, rotated bitmap draw (radians).
void DrawBitmapExt(const CSprite* sprite, int32_t frame, float ox, float oy, float x, float y, float xscale,
                   float yscale, float radians, uint32_t colour, float alpha) {
    const FrameSource f = FrameOf(sprite, frame);
    const bool ok = f.viaEntry ? GR_Texture_DrawTPEExt(f.entry, ox, oy, x, y, xscale, yscale, radians, colour, alpha)
                               : GR_Texture_DrawExt(f.slot, ox, oy, x, y, xscale, yscale, radians, colour, alpha);
    ReportFailure(sprite, ok);
}

bool SurfaceBound() { return GR_RenderTarget_Current(0) != nullptr; }

// A skeleton sprite poses and draws through the skeleton runtime, for the
// instance whose draw is running.
void DrawSkeleton(const CSprite* sprite, int32_t frame, float x, float y, float xscale, float yscale, float angle,
                  uint32_t colour, float alpha) {
    // Without a skeleton or an installed runtime hook nothing is drawn and nothing is reported.
    if (sprite->m_pSkeleton == nullptr || g_SpriteServices.skeletonDraw == nullptr) return;
    g_SpriteServices.skeletonDraw(sprite->m_pSkeleton, frame, x, y, xscale, yscale, angle, colour, alpha,
                                  s_currentInstance);
}

}  // namespace

CInstance* SpriteDraw_CurrentInstance() { return s_currentInstance; }

CInstance* SpriteDraw_SetCurrentInstance(CInstance* instance) {
    // Returning the previous instance lets a nested draw put it back afterwards by passing it in
    // again.
    CInstance* outer = s_currentInstance;
    s_currentInstance = instance;
    return outer;
}

bool Sprite_ReachesVisibleArea(float x, float y, float rx, float ry) {
    // Tests a box around (x, y) against the visible area, where touching counts. With minX 0 and
    // rx 16, x = -16 gives 16 <= 16 and passes, while x = -20 gives 20 and fails. The radii must
    // not be negative, so callers take absolute values of scaled ones.
    const VisibleArea& v = g_GRTransform.visible;
    return static_cast<float>(v.minX) - x <= rx && x - static_cast<float>(v.maxX) <= rx &&
           static_cast<float>(v.minY) - y <= ry && y - static_cast<float>(v.maxY) <= ry;
}

void SpriteDraw(const CSprite* sprite, int32_t frame, float x, float y, float xscale, float yscale, float angle,
                uint32_t colour, float alpha) {
    if (!Drawable(sprite)) return;
    frame = Sprite_WrapFrame(frame, sprite->m_FrameCount);
    RefreshVisibleArea();
    const float radius = static_cast<float>(sprite->m_BoundingRadius);
    // Rotation can turn the longer side any way, so the larger scaled radius serves both axes:
    // radius 10 with scales 3 and -1 gives 30.
    const float r = std::max(std::fabs(radius * xscale), std::fabs(radius * yscale));
    // The test is two-dimensional, so it is left out in 3D mode and under a script's own
    // orthographic projection; skeletons are not culled either.
    const bool cull = !g_GRTransform.mode3D && !g_GRTransform.scriptOrthographic &&
                      sprite->m_Kind != SPRITE_KIND_SKELETON;
    if (cull && !Sprite_ReachesVisibleArea(x, y, r, r)) return;
    if (sprite->m_Kind == SPRITE_KIND_SKELETON) {
        DrawSkeleton(sprite, frame, x, y, xscale, yscale, angle, colour, alpha);
        return;
    }
    if (sprite->m_Kind == SPRITE_KIND_VECTOR) {
        // The vector draw is given the angle in degrees, as it came in; the bitmap route below
        // converts it to radians.
        VectorDraw_Frame(sprite, frame, static_cast<float>(sprite->m_OriginX), static_cast<float>(sprite->m_OriginY), x,
                         y, xscale, yscale, angle, colour, alpha);
        return;
    }
    if (sprite->m_Kind != SPRITE_KIND_BITMAP) return;
    DrawBitmapExt(sprite, frame, static_cast<float>(sprite->m_OriginX), static_cast<float>(sprite->m_OriginY), x, y,
                  xscale, yscale, angle * kGRDegreesToRadians, colour, alpha);
}

void SpriteDrawSimple(const CSprite* sprite, int32_t frame, float x, float y) {
    if (!Drawable(sprite)) return;
    frame = Sprite_WrapFrame(frame, sprite->m_FrameCount);
    RefreshVisibleArea();
    const float r = static_cast<float>(sprite->m_BoundingRadius);
    // Culling is switched off here by a bound surface, whereas SpriteDraw tests for 3D mode; keep
    // this in mind when swapping one call for the other.
    const bool cull = !SurfaceBound() && !g_GRTransform.scriptOrthographic && sprite->m_Kind != SPRITE_KIND_SKELETON;
    if (cull && !Sprite_ReachesVisibleArea(x, y, r, r)) return;
    if (sprite->m_Kind == SPRITE_KIND_SKELETON) {
        DrawSkeleton(sprite, frame, x, y, 1.0f, 1.0f, 0.0f, 0xFFFFFFFFu, 1.0f);
        return;
    }
    if (sprite->m_Kind == SPRITE_KIND_VECTOR) {
        VectorDraw_Frame(sprite, frame, static_cast<float>(sprite->m_OriginX), static_cast<float>(sprite->m_OriginY), x,
                         y, 1.0f, 1.0f, 0.0f, 0xFFFFFFu, 1.0f);
        return;
    }
    if (sprite->m_Kind != SPRITE_KIND_BITMAP) return;
    // The plain texture draws take no origin, so it is subtracted here: x 100 with origin 16
    // starts at 84.
    const float dx = x - static_cast<float>(sprite->m_OriginX);
    const float dy = y - static_cast<float>(sprite->m_OriginY);
    const FrameSource f = FrameOf(sprite, frame);
    ReportFailure(sprite, f.viaEntry ? GR_Texture_DrawTPE(f.entry, dx, dy) : GR_Texture_Draw(f.slot, dx, dy));
}

void Sprite_DrawStretched(const CSprite* sprite, int32_t frame, float x, float y, float width, float height,
                          uint32_t colour, float alpha) {
    // Negated comparisons refuse NaN along with zero and negative sizes; the sprite's own size
    // must be positive because it is divided by below.
    if (!Drawable(sprite) || !(width > 0.0f) || !(height > 0.0f) || sprite->m_Width <= 0 || sprite->m_Height <= 0) {
        return;
    }
    frame = Sprite_WrapFrame(frame, sprite->m_FrameCount);
    if (sprite->m_Kind == SPRITE_KIND_VECTOR) {
        // The origin is passed as 0, so (x, y) is the top left corner. A 32 wide sprite stretched
        // to 96 gets a scale of 3.
        VectorDraw_Frame(sprite, frame, 0.0f, 0.0f, x, y, width / static_cast<float>(sprite->m_Width),
                         height / static_cast<float>(sprite->m_Height), 0.0f, colour, alpha);
        return;
    }
    // Skeletons also stop here, undrawn and without a report.
    if (sprite->m_Kind != SPRITE_KIND_BITMAP) return;
    DrawBitmapExt(sprite, frame, 0.0f, 0.0f, x, y, width / static_cast<float>(sprite->m_Width),
                  height / static_cast<float>(sprite->m_Height), 0.0f, colour, alpha);
}

void Sprite_DrawTiled(const CSprite* sprite, int32_t frame, float x, float y, float xscale, float yscale,
                      bool across, bool down, float areaX, float areaY, float areaWidth, float areaHeight,
                      uint32_t colour, float alpha) {
    if (!Drawable(sprite)) return;
    frame = Sprite_WrapFrame(frame, sprite->m_FrameCount);
    if (sprite->m_Kind == SPRITE_KIND_VECTOR) {
        // A vector sprite always tiles both ways.
        VectorDraw_Tiled(sprite, frame, x, y, xscale, yscale, areaX, areaY, areaWidth, areaHeight, colour, alpha);
        return;
    }
    if (sprite->m_Kind != SPRITE_KIND_BITMAP) return;
    const float ox = static_cast<float>(sprite->m_OriginX), oy = static_cast<float>(sprite->m_OriginY);
    const FrameSource f = FrameOf(sprite, frame);
    // The area rectangle is handed over only on the slot route; the entry route is called without
    // it.
    const bool ok = f.viaEntry ? GR_Texture_DrawTPETiled(f.entry, ox, oy, x, y, xscale, yscale, across, down, colour,
                                                         alpha)
                               : GR_Texture_DrawTiled(f.slot, ox, oy, x, y, xscale, yscale, across, down, areaX,
                                                      areaY, areaWidth, areaHeight, colour, alpha);
    ReportFailure(sprite, ok);
}

void Sprite_DrawPart(const CSprite* sprite, int32_t frame, float left, float top, float width, float height, float x,
                     float y, float xscale, float yscale, uint32_t colour, float alpha) {
    if (!Drawable(sprite) || sprite->m_Kind != SPRITE_KIND_BITMAP) return;
    frame = Sprite_WrapFrame(frame, sprite->m_FrameCount);
    const FrameSource f = FrameOf(sprite, frame);
    // The sprite's origin is not used here, so (x, y) places the part itself, with no rotation.
    const bool ok = f.viaEntry ? GR_Texture_DrawTPEPartExt(f.entry, left, top, width, height, x, y, xscale, yscale,
                                                           0.0f, colour, alpha)
                               : GR_Texture_DrawPartExt(f.slot, left, top, width, height, x, y, xscale, yscale, 0.0f,
                                                        colour, alpha);
    ReportFailure(sprite, ok);
}

void Sprite_DrawGeneral(const CSprite* sprite, int32_t frame, float left, float top, float width, float height,
                        float x, float y, float xscale, float yscale, float angle, uint32_t c1, uint32_t c2,
                        uint32_t c3, uint32_t c4, float alpha) {
    if (!Drawable(sprite) || sprite->m_Kind != SPRITE_KIND_BITMAP) return;
    frame = Sprite_WrapFrame(frame, sprite->m_FrameCount);
    RefreshVisibleArea();
    const float radius = static_cast<float>(sprite->m_BoundingRadius);
    const bool cull = !SurfaceBound() && !g_GRTransform.scriptOrthographic;
    if (cull && !Sprite_ReachesVisibleArea(x, y, std::fabs(radius * xscale), std::fabs(radius * yscale))) return;
    const float radians = angle * kGRDegreesToRadians;
    const FrameSource f = FrameOf(sprite, frame);
    const bool ok = f.viaEntry ? GR_Texture_DrawTPEGeneral(f.entry, left, top, width, height, x, y, xscale, yscale,
                                                           radians, c1, c2, c3, c4, alpha)
                               : GR_Texture_DrawGeneral(f.slot, left, top, width, height, x, y, xscale, yscale,
                                                        radians, c1, c2, c3, c4, alpha);
    ReportFailure(sprite, ok);
}

void Sprite_DrawPos(const CSprite* sprite, int32_t frame, float x1, float y1, float x2, float y2, float x3, float y3,
                    float x4, float y4, uint32_t colour, float alpha) {
    // Sprites held in slots have no four-point draw here, so they are left out without a report.
    if (!Drawable(sprite) || sprite->m_Kind != SPRITE_KIND_BITMAP || !sprite->HasEntries()) return;
    frame = Sprite_WrapFrame(frame, sprite->m_FrameCount);
    const FrameSource f = FrameOf(sprite, frame);
    ReportFailure(sprite, GR_Texture_DrawTPEPos(f.entry, x1, y1, x2, y2, x3, y3, x4, y4, colour, alpha));
}
