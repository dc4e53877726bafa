/*
 * Turns each background draw request into one texture draw call, choosing the page entry variant
 * when the background has an entry and the texture slot variant otherwise. A null background draws
 * nothing and gives false; otherwise the result is that of the texture call. The stretched draw
 * only works out scales and goes through the scaled one. At the end, small adapters that take a
 * background index instead of a pointer are put into the frame render's hook record.
 */
#include "Files/Graphics/Graphics_BackgroundDraw.h"

#include "Files/Background/Background_Class.h"
#include "Files/Background/Background_Main.h"
#include "Files/Graphics/Graphics_Frame.h"
#include "Files/Graphics/Graphics_TextureDraw.h"

namespace {

// The draw functions take the entry as a handle they never change.
TexturePageEntry* EntryOf(const CBackground* background) {
    // Null means the background has no page entry, which is how callers choose their path. The
    // pointer is used unchecked here, so a caller has to rule out a null background first.
    return const_cast<TexturePageEntry*>(background->GetPageEntry());
}

}  // namespace

bool Background_Draw(const CBackground* background, float x, float y) {
    if (background == nullptr) return false;
    if (TexturePageEntry* entry = EntryOf(background)) return GR_Texture_DrawTPE(entry, x, y);
    return GR_Texture_Draw(background->GetTextureId(), x, y);
}

bool Background_DrawExt(const CBackground* background, float x, float y, float xscale, float yscale, float angle,
                        uint32_t colour, float alpha) {
    if (background == nullptr) return false;
    // Callers give degrees and the texture draws take radians, so the angle is converted once,
    // ahead of the choice, and both paths turn alike.
    const float radians = angle * kGRDegreesToRadians;
    if (TexturePageEntry* entry = EntryOf(background))
        return GR_Texture_DrawTPEExt(entry, 0.0f, 0.0f, x, y, xscale, yscale, radians, colour, alpha);
    return GR_Texture_DrawExt(background->GetTextureId(), 0.0f, 0.0f, x, y, xscale, yscale, radians, colour, alpha);
}

bool Background_DrawStretched(const CBackground* background, float x, float y, float width, float height,
                              uint32_t colour, float alpha) {
    // Written as !(width > 0) so that a NaN size is refused too, which width <= 0 would let
    // through. The tests on the background's own size keep the divisions below from dividing by
    // zero.
    if (background == nullptr || !(width > 0.0f) || !(height > 0.0f) || background->GetWidth() < 1 ||
        background->GetHeight() < 1) {
        return false;
    }
    // The target size becomes a scale: a background 64 wide drawn 160 wide gets an xscale of 2.5.
    return Background_DrawExt(background, x, y, width / static_cast<float>(background->GetWidth()),
                              height / static_cast<float>(background->GetHeight()), 0.0f, colour, alpha);
}

bool Background_DrawGeneral(const CBackground* background, float left, float top, float width, float height,
                            float x, float y, float xscale, float yscale, float angle, uint32_t c1, uint32_t c2,
                            uint32_t c3, uint32_t c4, float alpha) {
    if (background == nullptr) return false;
    const float radians = angle * kGRDegreesToRadians;
    if (TexturePageEntry* entry = EntryOf(background))
        return GR_Texture_DrawTPEGeneral(entry, left, top, width, height, x, y, xscale, yscale, radians, c1, c2, c3,
                                         c4, alpha);
    return GR_Texture_DrawGeneral(background->GetTextureId(), left, top, width, height, x, y, xscale, yscale, radians,
                                  c1, c2, c3, c4, alpha);
}

bool Background_DrawPart(const CBackground* background, float left, float top, float width, float height, float x,
                         float y, float xscale, float yscale, uint32_t colour, float alpha) {
    if (background == nullptr) return false;
    // The draw functions take the entry as a handle they never change.
    auto* entry = const_cast<TexturePageEntry*>(background->GetPageEntry());
    // The 0.0f before the colour is the rotation in both calls: a part drawn here is never turned.
    if (entry != nullptr)
        return GR_Texture_DrawTPEPartExt(entry, left, top, width, height, x, y, xscale, yscale, 0.0f, colour, alpha);
    return GR_Texture_DrawPartExt(background->GetTextureId(), left, top, width, height, x, y, xscale, yscale, 0.0f,
                                  colour, alpha);
}

bool Background_DrawTiled(const CBackground* background, float x, float y, float xscale, float yscale, bool htiled,
                          bool vtiled, float left, float top, float width, float height, uint32_t colour, float alpha) {
    if (background == nullptr) return false;
    auto* entry = const_cast<TexturePageEntry*>(background->GetPageEntry());
    if (entry != nullptr) return GR_Texture_DrawTPETiled(entry, 0.0f, 0.0f, x, y, xscale, yscale, htiled, vtiled, colour, alpha);
    return GR_Texture_DrawTiled(background->GetTextureId(), 0.0f, 0.0f, x, y, xscale, yscale, htiled, vtiled, left, top,
                                width, height, colour, alpha);
}

namespace {

bool Exists(int32_t index) { return Background_Get(index) != nullptr; }

// The hook returns nothing, so the draw's result is dropped. An index without a background gives a
// null pointer, which Background_DrawTiled turns into no drawing.
void DrawTiled(int32_t index, float x, float y, float xscale, float yscale, bool htiled, bool vtiled, float left,
               float top, float width, float height, uint32_t colour, float alpha) {
    Background_DrawTiled(Background_Get(index), x, y, xscale, yscale, htiled, vtiled, left, top, width, height, colour,
                         alpha);
}

void DrawPart(int32_t index, float left, float top, float width, float height, float x, float y, float xscale,
              float yscale, uint32_t colour, float alpha) {
    Background_DrawPart(Background_Get(index), left, top, width, height, x, y, xscale, yscale, colour, alpha);
}

}  // namespace

// The record is filled by position, so the three functions must stand in the order of its fields.
// Installing again just writes the same three.
void Background_InstallRoomDrawHooks() { g_GRRoomDrawHooks = GRRoomDrawHooks{Exists, DrawTiled, DrawPart}; }
