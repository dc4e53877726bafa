// The glyph line drawers of CFontPF: one laid-out line of UTF-16 text on
// the screen. Texture fonts write six vertices per glyph straight into the
// batch (the plain and transformed drawers) or go through the general
// textured-rectangle draws (the four-colour drawers); sprite fonts draw one
// sprite frame per glyph.

#include <cmath>

#include "Files/Font/Font_Class.h"
#include "Files/Graphics/Graphics_SpriteDraw.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics/Graphics_TextureDraw.h"
#include "Files/Graphics_API/GR_Batch.h"
#include "Files/Graphics_API/GR_Colour.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Runner/TexturePage.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"

namespace {

constexpr uint32_t kMaxLineUnits = 0x40000000u;
constexpr float kUnrotatedBelow = 0.001f;

struct Point {
    float x, y;
};

// Whether a line is drawn at all: not empty and not absurdly long.
bool Drawable(const uint16_t* text) {
    if (text == nullptr || text[0] == 0) return false;
    uint32_t n = 0;
    while (text[n] != 0)
        if (++n >= kMaxLineUnits) return false;
    return true;
}

// The slot a texture font draws from: its page entry's page, else its own texture.
const TextureSlot* FontSlot(const CFontPF& font) {
    const TexturePageEntry* e = font.GetPageEntry();
    return GR_Texture_GetSlot(e != nullptr ? e->page : font.GetOwnTexture());
}

// Corner ids in the low red and blue bits: TL (0,0), TR (0,1), BR (1,0), BL (1,1).
uint32_t WithCorner(uint32_t colour, int32_t corner) {
    static constexpr uint32_t kBits[4] = {0x000000u, 0x000001u, 0x010000u, 0x010001u};
    return (colour & ~0x010001u) | kBits[corner];
}

// Texture rectangle of a glyph in u, v: with a page entry widened by the pad.
struct UV {
    float u0, v0, u1, v1;
};

UV GlyphUV(const CFontPF& font, const GlyphInfo& g, const TextureSlot& slot) {
    const TexturePageEntry* e = font.GetPageEntry();
    if (e == nullptr) {
        return UV{g.x * slot.texelWidth, g.y * slot.texelHeight, (g.x + g.width) * slot.texelWidth,
                  (g.y + g.height) * slot.texelHeight};
    }
    const float p = font.GetEdgePad();
    const float rx = static_cast<float>(e->sourceX + g.x), ry = static_cast<float>(e->sourceY + g.y);
    return UV{(rx - p) * slot.texelWidth, (ry - p) * slot.texelHeight, (rx + g.width + p) * slot.texelWidth,
              (ry + g.height + p) * slot.texelHeight};
}

// Six vertices TL, TR, BR, BR, BL, TL; false when the batch refuses.
bool WriteGlyph(const TextureSlot& slot, const Point (&corner)[4], const UV& uv, uint32_t colour) {
    auto* v = static_cast<BatchVertex24*>(GR_Batch_Alloc(GRPT_TRIANGLELIST, slot.texture, kBatchKindTextured, 6));
    if (v == nullptr) return false;
    const bool ids = GR_TextureDraw_GetCornerIds();
    const float us[4] = {uv.u0, uv.u1, uv.u1, uv.u0};
    const float vs[4] = {uv.v0, uv.v0, uv.v1, uv.v1};
    static constexpr int32_t kOrder[6] = {0, 1, 2, 2, 3, 0};
    for (int32_t i = 0; i < 6; ++i) {
        const int32_t k = kOrder[i];
        v[i] = BatchVertex24{corner[k].x, corner[k].y, g_GRTransform.drawDepth, ids ? WithCorner(colour, k) : colour,
                             us[k], vs[k]};
    }
    return true;
}

const CSprite* FontSprite(const CFontPF& font) {
    return font.GetSprite() >= 0 && Sprite_Exists(font.GetSprite()) ? Sprite_Get(font.GetSprite()) : nullptr;
}

// The blend of a corner colour pair at `done` of `total` advance. A line
// whose advances add up to 0 has no extent to blend over: every glyph takes
// the first colour of each pair.
uint32_t Blend(uint32_t from, uint32_t to, int32_t done, int32_t total) {
    const float t = total != 0 ? static_cast<float>(done) / static_cast<float>(total) : 0.0f;
    return GR_Colour_Merge(from, to, t);
}

}  // namespace

void CFontPF::DrawString(float x, float y, const uint16_t* text, uint32_t colour, float alpha) {
    if (!Drawable(text)) return;
    const float sx = m_ScaleX, sy = m_ScaleY;
    if (const CSprite* sprite = FontSprite(*this)) {
        for (; *text != 0; ++text) {
            const GlyphInfo* g = FindGlyph(*text);
            if (g == nullptr) continue;
            if (g->code != 32) SpriteDraw(sprite, g->width, x + g->offset * sx, y, sx, sy, 0.0f, colour, alpha);
            x += g->advance * sx;
        }
        return;
    }
    if (m_Sprite >= 0) return;  // its sprite is gone
    const uint32_t word = GR_Colour_ToVertex(colour, GR_Colour_FloatToByte(alpha));
    const float p = m_EdgePad;
    for (; *text != 0; ++text) {
        const GlyphInfo* g = FindGlyph(*text);
        if (g == nullptr) continue;
        const TextureSlot* slot = FontSlot(*this);  // looked up per glyph: a glyph page may flush
        if (slot == nullptr) return;
        const float left = x + g->offset * sx;
        const Point corner[4] = {{left - p, y - p},
                                 {left + g->width * sx + p, y - p},
                                 {left + g->width * sx + p, y + g->height * sy + p},
                                 {left - p, y + g->height * sy + p}};
        if (!WriteGlyph(*slot, corner, GlyphUV(*this, *g, *slot), word)) return;
        x += g->advance * sx;
    }
}

void CFontPF::DrawStringTransformed(float x, float y, const uint16_t* text, float xs, float ys, float angle,
                                    uint32_t colour, float alpha) {
    if (!Drawable(text)) return;
    if (std::fabs(angle) < kUnrotatedBelow) {
        const float keepX = m_ScaleX, keepY = m_ScaleY;
        m_ScaleX = xs;
        m_ScaleY = ys;
        DrawString(x, y, text, colour, alpha);
        m_ScaleX = keepX;
        m_ScaleY = keepY;
        return;
    }
    const float r = angle * kGRDegreesToRadians;
    const float s = std::sin(r), c = std::cos(r);
    const CSprite* sprite = FontSprite(*this);
    if (sprite == nullptr && m_Sprite >= 0) return;
    const uint32_t word = GR_Colour_ToVertex(colour, GR_Colour_FloatToByte(alpha));
    const float p = m_EdgePad;
    for (; *text != 0; ++text) {
        const GlyphInfo* g = FindGlyph(*text);
        if (g == nullptr) continue;
        const Point o{x + xs * c * g->offset, y - xs * s * g->offset};
        if (sprite != nullptr) {
            if (g->code != 32) SpriteDraw(sprite, g->width, o.x, o.y, xs, ys, angle, colour, alpha);
        } else {
            const TextureSlot* slot = FontSlot(*this);
            if (slot == nullptr) return;
            const float along = g->width * xs, down = g->height * ys;
            const Point corner[4] = {{o.x - p, o.y - p},
                                     {o.x + along * c - p, o.y - along * s - p},
                                     {o.x + along * c + down * s + p, o.y - along * s + down * c + p},
                                     {o.x + down * s + p, o.y + down * c + p}};
            if (!WriteGlyph(*slot, corner, GlyphUV(*this, *g, *slot), word)) return;
        }
        x += xs * c * g->advance;
        y -= xs * s * g->advance;
    }
}

void CFontPF::DrawStringColours(float x, float y, const uint16_t* text, uint32_t c1, uint32_t c2, uint32_t c3,
                                uint32_t c4, float alpha) {
    DrawStringColoursTransformed(x, y, text, m_ScaleX, m_ScaleY, 0.0f, c1, c2, c3, c4, alpha);
}

void CFontPF::DrawStringColoursTransformed(float x, float y, const uint16_t* text, float xs, float ys, float angle,
                                           uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float alpha) {
    if (!Drawable(text)) return;
    const int32_t total = TextWidth(text);
    const float r = angle * kGRDegreesToRadians;
    const float s = std::sin(r), c = std::cos(r);
    const CSprite* sprite = FontSprite(*this);
    if (sprite == nullptr && m_Sprite >= 0) return;
    int32_t done = 0;
    for (; *text != 0; ++text) {
        GlyphInfo* g = FindGlyph(*text);
        if (g == nullptr) continue;
        const int32_t next = done + g->advance;
        const uint32_t tl = Blend(c1, c2, done, total), tr = Blend(c1, c2, next, total);
        const uint32_t br = Blend(c4, c3, next, total), bl = Blend(c4, c3, done, total);
        const float gx = x + c * g->offset * xs, gy = y - s * g->offset * xs;
        if (sprite != nullptr) {
            if (g->code != 32)
                Sprite_DrawGeneral(sprite, g->width, 0.0f, 0.0f, static_cast<float>(sprite->m_Width),
                                   static_cast<float>(sprite->m_Height), gx, gy, xs, ys, angle, tl, tr, br, bl, alpha);
        } else if (m_pEntry != nullptr) {
            GR_Texture_DrawTPEGeneral(m_pEntry, g->x, g->y, g->width, g->height, gx, gy, xs, ys, r, tl, tr, br, bl,
                                      alpha);
        } else {
            GR_Texture_DrawGeneral(m_OwnTexture, g->x, g->y, g->width, g->height, gx, gy, xs, ys, r, tl, tr, br, bl,
                                   alpha);
        }
        done = next;
        x += c * g->advance * xs;
        y -= s * g->advance * xs;
    }
}
