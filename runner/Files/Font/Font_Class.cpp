/*
 * Builds fonts from game data, from a sprite's frames or from a built-in table, and finds and
 * measures their glyphs. Each builder starts with Reset and fills m_Glyphs, pointers sorted by
 * character code, which IndexOf searches by halving. The glyphs themselves lie in m_OwnGlyphs when
 * the font made them, and elsewhere when they came from game data. LookupGlyph only reads and
 * serves measuring, while FindGlyph may also render a missing glyph onto the page and marks its
 * cell as used in this frame.
 */
#include "Files/Font/Font_Class.h"

#include <algorithm>

#include "Files/Font/Font_GlyphPage.h"
#include "Files/Font/Font_Main.h"
#include "Files/Function/Function_Utf8.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics_API/GR_Batch.h"
#include "Files/Runner/TexturePage.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"

CFontPF::CFontPF() = default;

CFontPF::~CFontPF() { Reset(); }

// Returns the font to its empty state. The builders rely on these defaults: the line height must
// be 0 because two of them only raise it, and LoadFromChunk leaves the character set and
// anti-aliasing alone when their bytes are 0.
void CFontPF::Reset() {
    m_Name.clear();
    m_FileData.clear();
    m_FileData.shrink_to_fit();
    m_Cells.clear();
    // The page's texture is the font's own texture: freed once, here.
    FreeTexture();
    delete m_pPage;  // releases the face
    m_pPage = nullptr;
    m_AlphaMap.clear();
    m_Glyphs.clear();
    m_OwnGlyphs.clear();
    m_pEntry = nullptr;
    m_Size = 12;
    m_Bold = m_Italic = false;
    m_CharSet = 0;
    m_AntiAlias = 0;
    m_First = 32;
    m_Last = 128;
    m_ScaleX = m_ScaleY = 1.0f;
    m_EdgePad = 0.0f;
    m_Sprite = -1;
    m_TextureWidth = m_TextureHeight = 0;
    m_LineHeight = 0;
}

void CFontPF::LoadFromChunk(const char* family, int32_t size, bool bold, bool italic, uint32_t packed, int32_t last,
                            TexturePageEntry* entry, float scaleX, float scaleY, GlyphInfo* const* glyphs,
                            uint32_t glyphCount) {
    Reset();
    m_pEntry = entry;
    m_TextureWidth = entry != nullptr ? entry->sourceWidth : 0;
    m_TextureHeight = entry != nullptr ? entry->sourceHeight : 0;
    m_Size = size;
    m_Bold = bold;
    m_Italic = italic;
    // The low 16 bits are the first character, the next 8 the character set and the top 8 the
    // anti-aliasing level plus one. 0x03010020 gives first 32, character set 1 and level 2. A zero
    // byte keeps the default from Reset.
    m_First = static_cast<int32_t>(packed & 0xFFFF);
    if (((packed >> 16) & 0xFF) != 0) m_CharSet = static_cast<int32_t>((packed >> 16) & 0xFF);
    if (((packed >> 24) & 0xFF) != 0) m_AntiAlias = static_cast<int32_t>((packed >> 24) & 0xFF) - 1;
    m_Last = last;
    m_ScaleX = scaleX;
    m_ScaleY = scaleY;
    // Only the pointers are taken over, so the glyph records must outlive the font. They are not
    // sorted here and have to arrive in rising code order for IndexOf to work.
    m_Glyphs.assign(glyphs, glyphs + glyphCount);
    for (const GlyphInfo* g : m_Glyphs) m_LineHeight = std::max<int32_t>(m_LineHeight, g->height);
    m_Name = family != nullptr ? family : "";
}

void CFontPF::CreateFromSprite(int32_t spriteIndex, const char* text, bool proportional, int32_t separation) {
    std::vector<uint16_t> codes;
    const char* cursor = text != nullptr ? text : "";
    while (*cursor != '\0') codes.push_back(Utf8_Decode(&cursor));
    CreateFromSpriteCodes(spriteIndex, std::move(codes), proportional, separation);
}

void CFontPF::CreateFromSpriteCodes(int32_t spriteIndex, std::vector<uint16_t> codes, bool proportional,
                                    int32_t separation) {
    Reset();
    // Reset has already run, so an unknown sprite leaves an empty font.
    if (!Sprite_Exists(spriteIndex)) return;
    const CSprite* sprite = Sprite_Get(spriteIndex);
    m_Sprite = spriteIndex;
    // Codes beyond the last frame have no picture and are dropped: five codes on a sprite of three
    // frames leave three.
    if (static_cast<int64_t>(codes.size()) > sprite->m_FrameCount) codes.resize(static_cast<size_t>(std::max(sprite->m_FrameCount, 0)));
    // The space is added after the cut, so it cannot be cut off itself. It also ensures at least
    // one glyph, which m_Glyphs.front() below needs.
    const bool addSpace = std::find(codes.begin(), codes.end(), uint16_t{32}) == codes.end();
    if (addSpace) codes.push_back(32);

    // Sized once, before any pointers into it are taken; growing it later would leave m_Glyphs
    // pointing at freed memory.
    m_OwnGlyphs.resize(codes.size());
    int16_t widest = 0;
    for (size_t j = 0; j < codes.size(); ++j) {
        GlyphInfo& g = m_OwnGlyphs[j];
        const auto frame = static_cast<int32_t>(j);
        // The fixed-width case, also kept for a frame whose page entry is null.
        int32_t advance = separation + sprite->m_Width;
        int32_t offset = 0;
        if (frame < sprite->m_FrameCount && proportional) {
            // The frame's horizontal extent: its page entry's kept rectangle,
            // else the opaque pixels of its bitmap (an inclusive rectangle).
            const TexturePageEntry* e =
                sprite->HasEntries() && frame < sprite->m_EntryListCount ? sprite->m_ppEntries[frame] : nullptr;
            if (e != nullptr) {
                // With separation 1, a kept width of 10 and 3 empty columns on the left, the
                // advance is 11 and the offset -3, which moves the glyph back over the empty
                // columns.
                advance = separation + e->sourceWidth;
                offset = -e->targetX;
            } else if (!sprite->HasEntries()) {
                const SpriteRect b = sprite->GetFrameBounds(frame);
                // Both edges belong to the rectangle, hence the + 1: left 3 and right 12 are 10
                // columns.
                advance = separation + (b.right - b.left + 1);
                offset = -b.left;
            }
        }
        // The fourth value is the frame number here, where CreateDebugFont puts r[2].
        g = GlyphInfo{codes[j], 0, 0, static_cast<int16_t>(frame), static_cast<int16_t>(sprite->m_Height),
                      static_cast<int16_t>(advance), static_cast<int16_t>(offset), 0};
        if (!(addSpace && j + 1 == codes.size())) widest = std::max(widest, g.advance);
    }
    // An added space is as wide as the widest real glyph, and was left out of that measurement
    // itself. With no other glyph its advance is 0.
    if (addSpace) m_OwnGlyphs.back().advance = widest;
    m_LineHeight = sprite->m_Height;
    for (GlyphInfo& g : m_OwnGlyphs) m_Glyphs.push_back(&g);
    std::sort(m_Glyphs.begin(), m_Glyphs.end(), [](const GlyphInfo* a, const GlyphInfo* b) { return a->code < b->code; });
    m_First = m_Glyphs.front()->code;
    // Derived from the number of glyphs, not from the highest code.
    m_Last = m_First + static_cast<int32_t>(m_Glyphs.size());
}

void CFontPF::CreateDebugFont(const uint8_t* table, int32_t first, int32_t last, int32_t textureSlot) {
    Reset();
    m_Name = "debug";
    m_Size = 10;
    m_AntiAlias = 3;
    m_EdgePad = 0.5f;
    m_First = first;
    m_Last = last;
    // Both ends are included: 32 to 127 makes 96 glyphs, and table must hold four bytes for each.
    m_OwnGlyphs.resize(static_cast<size_t>(last - first + 1));
    for (size_t i = 0; i < m_OwnGlyphs.size(); ++i) {
        const uint8_t* r = table + 4 * i;
        m_OwnGlyphs[i] = GlyphInfo{static_cast<uint16_t>(first + static_cast<int32_t>(i)), r[0], r[1], r[2], r[3],
                                   r[2], 0, 0};
        m_LineHeight = std::max<int32_t>(m_LineHeight, r[3]);
        // Codes rise with i, so the list is already in the order IndexOf needs.
        m_Glyphs.push_back(&m_OwnGlyphs[i]);
    }
    m_DebugEntry = TexturePageEntry{0, 0, kDebugFontWidth, kDebugFontHeight, 0, 0, kDebugFontWidth, kDebugFontHeight,
                                    kDebugFontWidth, kDebugFontHeight, static_cast<int16_t>(textureSlot)};
    // Points at a member of this object, so there is nothing to free.
    m_pEntry = &m_DebugEntry;
    m_TextureWidth = kDebugFontWidth;
    m_TextureHeight = kDebugFontHeight;
}

int32_t CFontPF::IndexOf(uint32_t code) const {
    const auto c = static_cast<uint16_t>(code);
    size_t lo = 0, hi = m_Glyphs.size();
    // The range is lo up to but not including hi. Looking for 66 in 32, 65, 66 tries index 1,
    // moves lo to 2 and finds it there. A null entry ends the search as not found.
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        const GlyphInfo* g = m_Glyphs[mid];
        if (g == nullptr) return -1;
        if (g->code == c) return static_cast<int32_t>(mid);
        if (g->code < c) lo = mid + 1;
        else hi = mid;
    }
    return -1;
}

const GlyphInfo* CFontPF::LookupGlyph(uint32_t code) const {
    int32_t i = IndexOf(code);
    if (i < 0 && static_cast<uint16_t>(code) != kFontMissingGlyph) i = IndexOf(kFontMissingGlyph);
    return i < 0 ? nullptr : m_Glyphs[static_cast<size_t>(i)];
}

GlyphInfo* CFontPF::FindGlyph(uint32_t code) {
    int32_t i = IndexOf(code);
    if (i < 0 && static_cast<uint16_t>(code) != kFontMissingGlyph) i = IndexOf(kFontMissingGlyph);
    if (i < 0) return nullptr;
    GlyphInfo* g = m_Glyphs[static_cast<size_t>(i)];
    if (m_pPage != nullptr && static_cast<size_t>(i) < m_Cells.size()) {
        const auto frame = static_cast<uint32_t>(GR_Batch_FrameNumber());
        // m_Cells runs parallel to m_Glyphs. The reference lets a newly rendered cell be stored
        // back in its place.
        GlyphPageCell*& cell = m_Cells[static_cast<size_t>(i)];
        // A position of -1, -1 marks a glyph that is not on the page at present.
        if (g->x == -1 && g->y == -1) {
            cell = m_pPage->RenderGlyph(g, frame);
        } else if (cell != nullptr && cell->glyph == g) {
            m_pPage->Touch(cell);
        }
        // RenderGlyph may give no cell, hence the test.
        if (cell != nullptr) cell->frame = frame;
    }
    return g;
}

int32_t CFontPF::GlyphAdvance(uint32_t code) const {
    const GlyphInfo* g = LookupGlyph(code);
    return g != nullptr ? g->advance : 0;
}

int32_t CFontPF::TextWidth(const uint16_t* text) const {
    if (text == nullptr) return 0;
    int32_t width = 0;
    for (; *text != 0; ++text) width += GlyphAdvance(*text);
    return width;
}

void CFontPF::CreateTexture() {
    if (m_pPage != nullptr) return;  // a TrueType font's texture is its glyph page
    // Drops the earlier texture first, so calling this again does not leak one.
    FreeTexture();
    if (m_Sprite >= 0 || m_Name.empty() || m_AlphaMap.empty()) return;
    // The map must hold one byte per pixel, 8192 for 128 by 64, or the upload would read past its
    // end. The factors are widened before multiplying.
    if (static_cast<size_t>(m_TextureWidth) * static_cast<size_t>(m_TextureHeight) > m_AlphaMap.size()) return;
    m_OwnTexture = GR_Texture_CreateFromAlpha(m_TextureWidth, m_TextureHeight, m_AlphaMap.data());
}

void CFontPF::FreeTexture() {
    if (m_OwnTexture >= 0) GR_Texture_Free(m_OwnTexture);
    // -1 means no texture, and 0 is a usable number. Setting it here makes a second call do
    // nothing.
    m_OwnTexture = -1;
}
