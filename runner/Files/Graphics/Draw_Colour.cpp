/*
 * Keeps the current colour and alpha in step: the alpha byte is stored on its own and again as the
 * colour's top byte, so a later colour change can reuse it.
 */
#include "Files/Graphics/Draw_Colour.h"

#include "Files/Graphics/Graphics_TextureDraw.h"
#include "Files/Graphics_API/GR_Colour.h"

namespace {

uint32_t s_colour = 0xFF000000u;  // vertex colour with the alpha on top
uint32_t s_alpha = 255;

}  // namespace

void Draw_SetColour(uint32_t colour) { s_colour = GR_Colour_ToVertex(colour, s_alpha); }

void Draw_SetAlpha(float alpha) {
    if (!(alpha >= 0.0f)) alpha = 0.0f;  // NaN counts as below 0
    if (alpha > 1.0f) alpha = 1.0f;
    // Truncation makes 0.5 into 127, so Draw_GetAlpha then returns about 0.498, while the texture
    // draws below receive 0.5 itself.
    s_alpha = static_cast<uint32_t>(alpha * 255.0f);
    s_colour = (s_colour & 0x00FFFFFFu) | (s_alpha << 24);
    GR_TextureDraw_SetAlpha(alpha);  // the plain sprite and texture draws take the same alpha
}

uint32_t Draw_GetColour() {
    // Green and alpha stay in place while the outer bytes trade places: 0xFF112233 comes back as
    // 0xFF332211.
    return (s_colour & 0xFF00FF00u) | ((s_colour & 0xFFu) << 16) | ((s_colour >> 16) & 0xFFu);
}

float Draw_GetAlpha() { return static_cast<float>(s_alpha) / 255.0f; }

uint32_t Draw_MakeColour(int32_t r, int32_t g, int32_t b) {
    return (static_cast<uint32_t>(r) & 0xFF) | ((static_cast<uint32_t>(g) & 0xFF) << 8) |
           ((static_cast<uint32_t>(b) & 0xFF) << 16);
}

uint32_t Draw_CurrentVertexColour() { return s_colour; }
uint32_t Draw_CurrentAlphaByte() { return s_alpha; }

void Draw_ResetColour() {
    s_colour = 0xFF000000u;
    s_alpha = 255;
    GR_TextureDraw_SetAlpha(1.0f);
}
