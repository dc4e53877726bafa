#include "Files/Graphics/Graphics_BackgroundDraw.h"

#include "Files/Background/Background_Class.h"
#include "Files/Background/Background_Main.h"
#include "Files/Graphics/Graphics_Frame.h"
#include "Files/Graphics/Graphics_TextureDraw.h"

bool Background_DrawPart(const CBackground* background, float left, float top, float width, float height, float x,
                         float y, float xscale, float yscale, uint32_t colour, float alpha) {
    if (background == nullptr) return false;
    // The draw functions take the entry as a handle they never change.
    auto* entry = const_cast<TexturePageEntry*>(background->GetPageEntry());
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

void Background_InstallRoomDrawHooks() { g_GRRoomDrawHooks = GRRoomDrawHooks{Exists, DrawTiled, DrawPart}; }
