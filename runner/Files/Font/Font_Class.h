#pragma once
// A font: code points to glyphs. A glyph is a rectangle of the font's texture
// (or, for a sprite font, a sprite frame), a pen advance and a horizontal
// offset from the pen.
//
// Four kinds share the one object:
//   - container fonts: glyph records and texture page entry inside the game
//     container (pointed at, never owned);
//   - sprite fonts: one sprite frame per character;
//   - TrueType fonts (font_add): every character measured when the font is
//     made, rasterised on first use into the font's glyph page;
//   - the debug font: the runner's own 256 x 128 picture, drawn with an edge
//     pad of half a pixel.
// Text layout reads advances and the line height; the glyph line drawers
// (Graphics/Graphics_GlyphDraw.cpp) put lines on the screen. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "Files/Runner/TexturePage.h"

class GlyphPage;
struct GlyphPageCell;

// Sixteen bytes of 16-bit fields; `kerningCount` pairs {u16 preceding
// character, s16 amount} follow a container record. Layout and drawing do not
// apply kerning.
struct GlyphInfo {
    uint16_t code;
    int16_t x;       // -1 with y -1: a TrueType glyph not in the glyph page
    int16_t y;
    int16_t width;   // a sprite font's frame index
    int16_t height;
    int16_t advance;
    int16_t offset;
    uint16_t kerningCount;
};
static_assert(sizeof(GlyphInfo) == 16);

// The character every missing one falls back to, when the font has it.
constexpr uint16_t kFontMissingGlyph = 0x25AF;

// The debug font's picture.
constexpr int16_t kDebugFontWidth = 256;
constexpr int16_t kDebugFontHeight = 128;

class CFontPF {
public:
    CFontPF();
    virtual ~CFontPF();
    CFontPF(const CFontPF&) = delete;
    CFontPF& operator=(const CFontPF&) = delete;

    // Frees what the font owns and restores size 12, plain, first 32, last
    // 128, scale 1 x 1, edge pad 0, no sprite, line height 0.
    void Reset();

    // A FONT chunk entry already checked by the reader: `glyphs` point into
    // the container, ascending by code.
    void LoadFromChunk(const char* family, int32_t size, bool bold, bool italic, uint32_t packed, int32_t last,
                       TexturePageEntry* entry, float scaleX, float scaleY, GlyphInfo* const* glyphs,
                       uint32_t glyphCount);
    // A sprite font for the characters of the UTF-8 text (at most one per frame).
    void CreateFromSprite(int32_t sprite, const char* text, bool proportional, int32_t separation);
    // The same for code points: frame j draws codes[j].
    void CreateFromSpriteCodes(int32_t sprite, std::vector<uint16_t> codes, bool proportional, int32_t separation);
    // The debug font: glyph i of the table {x, y, width, height} is code first + i.
    void CreateDebugFont(const uint8_t* table, int32_t first, int32_t last, int32_t textureSlot);
    // A TrueType font read through the save area (Font_TrueType.cpp).
    void CreateFromFile(const char* fileName, int32_t size, bool bold, bool italic, int32_t first, int32_t last);

    // The glyph of the code point, else the U+25AF glyph, else null. A
    // TrueType glyph is rendered into the page when it is not there, and its
    // cell is stamped with the current frame.
    GlyphInfo* FindGlyph(uint32_t code);
    // The same lookup without rendering (measuring never rasterises).
    const GlyphInfo* LookupGlyph(uint32_t code) const;
    int32_t GlyphAdvance(uint32_t code) const;
    // Sum of the advances of a NUL-terminated UTF-16 text; no kerning, no scale.
    int32_t TextWidth(const uint16_t* text) const;
    int32_t LineHeight() const { return m_LineHeight; }

    // --- the glyph line drawers (Graphics/Graphics_GlyphDraw.cpp) ---
    // Colours 0x00BBGGRR, alpha 0 to 1, angles in degrees.
    void DrawString(float x, float y, const uint16_t* text, uint32_t colour, float alpha);
    void DrawStringTransformed(float x, float y, const uint16_t* text, float xscale, float yscale, float angle,
                               uint32_t colour, float alpha);
    void DrawStringColours(float x, float y, const uint16_t* text, uint32_t c1, uint32_t c2, uint32_t c3,
                           uint32_t c4, float alpha);
    void DrawStringColoursTransformed(float x, float y, const uint16_t* text, float xscale, float yscale,
                                      float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float alpha);

    // A white texture from the alpha map (fonts this program builds have none).
    void CreateTexture();
    void FreeTexture();

    const char* GetName() const { return m_Name.c_str(); }
    int32_t GetSize() const { return m_Size; }
    bool GetBold() const { return m_Bold; }
    bool GetItalic() const { return m_Italic; }
    int32_t GetFirst() const { return m_First; }
    int32_t GetLast() const { return m_Last; }
    int32_t GetSprite() const { return m_Sprite; }
    int32_t GetOwnTexture() const { return m_OwnTexture; }
    TexturePageEntry* GetPageEntry() const { return m_pEntry; }
    float GetScaleX() const { return m_ScaleX; }
    float GetScaleY() const { return m_ScaleY; }
    float GetEdgePad() const { return m_EdgePad; }
    int32_t GetGlyphCount() const { return static_cast<int32_t>(m_Glyphs.size()); }
    const GlyphInfo* GetGlyph(int32_t i) const { return m_Glyphs[static_cast<size_t>(i)]; }
    bool IsTrueType() const { return m_pPage != nullptr; }
    GlyphPage* GetGlyphPage() const { return m_pPage; }

private:
    int32_t IndexOf(uint32_t code) const;  // binary search, -1 when absent
    bool LoadFreeType();                   // Font_TrueType.cpp

    std::string m_Name;
    int32_t m_Size = 12;
    bool m_Bold = false;
    bool m_Italic = false;
    int32_t m_CharSet = 0;
    int32_t m_AntiAlias = 0;
    int32_t m_First = 32;
    int32_t m_Last = 128;
    int32_t m_Sprite = -1;
    int32_t m_TextureWidth = 0;
    int32_t m_TextureHeight = 0;
    int32_t m_LineHeight = 0;
    std::vector<uint8_t> m_AlphaMap;  // empty in every font this program builds
    int32_t m_OwnTexture = -1;
    TexturePageEntry* m_pEntry = nullptr;
    TexturePageEntry m_DebugEntry{};     // the debug font's entry of its own
    std::vector<GlyphInfo*> m_Glyphs;    // ascending by code
    std::vector<GlyphInfo> m_OwnGlyphs;  // the records of sprite, debug and TrueType fonts
    float m_ScaleX = 1.0f;
    float m_ScaleY = 1.0f;
    float m_EdgePad = 0.0f;
    std::vector<uint8_t> m_FileData;     // a TrueType font's file, which its face reads
    GlyphPage* m_pPage = nullptr;
    std::vector<GlyphPageCell*> m_Cells;  // per glyph, TrueType fonts only
};
