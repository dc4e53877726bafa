// TrueType fonts: loading through FreeType, the glyph records, and the glyph
// page with its least-recently-used cells.

#include "Files/Font/Font_TrueType.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Files/Font/Font_Class.h"
#include "Files/Font/Font_GlyphPage.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics_API/GR_Device.h"
#include "Files/Graphics_API/GR_Texture.h"
#include "Files/Graphics_API/Graphics_Flush.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

namespace {

// One library serves every face. It is null before the first start and after a failed one.
FT_Library s_library = nullptr;

// Clear pixels are white too, so texture filtering at a glyph's edge changes only the alpha and
// does not mix in a dark colour.
constexpr uint32_t kClearWhite = 0x00FFFFFFu;
constexpr FT_ULong kMaxCodePoint = 0xFFFF;

// FreeType's 26.6 fixed point, rounded up to whole pixels.
int32_t Ceil64(FT_Pos v) {
    // Division truncates towards zero, which already rounds a negative value up, so only positive
    // remainders add one: 65 gives 2, 64 gives 1 and -65 gives -1.
    const FT_Pos q = v / 64;
    return static_cast<int32_t>(v > 0 && v % 64 != 0 ? q + 1 : q);
}

// The font's file: from the save area when it is there, else from the bundle.
uint8_t* ReadFontFile(const char* name, size_t* size) {
    // A save area file hides a bundle file of the same name. The caller releases the buffer with
    // MemoryManager_Free.
    if (LoadSave_SaveFileExists(name)) return LoadSave_ReadSaveFile(name, size);
    if (LoadSave_BundleFileExists(name)) return LoadSave_ReadBundleFile(name, size);
    return nullptr;
}

// The coverage 0..255 of pixel c of a bitmap row; 0 for modes without coverage.
uint32_t CoverageAt(const FT_Bitmap& b, const uint8_t* row, int32_t c) {
    switch (b.pixel_mode) {
        // Eight pixels to a byte, the leftmost in the top bit: pixel 10 is byte 1, shifted right
        // by 7 - 2 = 5.
        case FT_PIXEL_MODE_MONO: return (row[c >> 3] >> (7 - (c & 7))) & 1 ? 255 : 0;
        case FT_PIXEL_MODE_GRAY:
        case FT_PIXEL_MODE_LCD:
        case FT_PIXEL_MODE_LCD_V: return row[c];
        // Four pixels to a byte, their values 0 to 3 stretched to the full range: 2 becomes 2 x
        // 255 / 3 = 170.
        case FT_PIXEL_MODE_GRAY2: return ((row[c >> 2] >> (6 - 2 * (c & 3))) & 3u) * 255 / 3;
        // Two pixels to a byte, the left one in the high half: 9 becomes 9 x 255 / 15 = 153.
        case FT_PIXEL_MODE_GRAY4: return ((row[c >> 1] >> (4 - 4 * (c & 1))) & 15u) * 255 / 15;
        default: return 0;
    }
}

// Metrics are stored in 16-bit fields; a value out of range sticks at the limit and does not wrap
// to the other sign: 40000 becomes 32767.
int16_t Clamp16(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767)); }

}  // namespace

// Reached from Font_Init and again from LoadFreeType. A failure puts the pointer back to null, so
// the next font file tries once more.
void Font_InitFreeType() {
    if (s_library != nullptr) return;
    const FT_Error error = FT_Init_FreeType(&s_library);
    if (error != 0) {
        TraceConsole->Output("Error while initialising FreeType %d\n", error);
        s_library = nullptr;
    }
}

FT_Library Font_FreeTypeLibrary() { return s_library; }

// --- the font ---

void CFontPF::CreateFromFile(const char* fileName, int32_t size, bool bold, bool italic, int32_t first,
                             int32_t last) {
    // Has to come first: it restores the defaults and would wipe the fields set below.
    Reset();
    m_Name = fileName != nullptr ? fileName : "";
    m_Size = size;
    m_Bold = bold;
    m_Italic = italic;
    // The range is only recorded, cut to 0 to 255. LoadFreeType does not consult it and takes the
    // face's characters up to U+FFFF.
    m_First = std::max(first, 0);
    m_Last = std::min(last, 255);
    m_CharSet = 0;
    m_AntiAlias = 3;
    LoadFreeType();
    // A loaded font already has the page's slot as its texture, so this applies when loading
    // produced none.
    if (m_OwnTexture < 0) CreateTexture();
}

// Opens the face, counts its characters, measures each one without rasterising it, then makes the
// page. The page pointer, cells and texture are set on the font only at the very end, so a failure
// leaves it without a page and without glyphs.
bool CFontPF::LoadFreeType() {
    size_t size = 0;
    uint8_t* data = ReadFontFile(m_Name.c_str(), &size);
    if (data == nullptr) {
        TraceConsole->Output("FreeType :: unable to find font file %s\n", m_Name.c_str());
        return false;
    }
    // A memory face reads from this buffer for as long as it lives and makes no copy. The vector
    // must not be resized or freed while the face exists.
    m_FileData.assign(data, data + size);
    MemoryManager_Free(data);
    if (s_library == nullptr) Font_InitFreeType();

    FT_Face face = nullptr;
    FT_Error error = s_library == nullptr ? FT_Err_Invalid_Library_Handle
                                          : FT_New_Memory_Face(s_library, m_FileData.data(),
                                                               static_cast<FT_Long>(m_FileData.size()), 0, &face);
    if (error != 0) {
        TraceConsole->Output("FreeType :: error = %08x(%d) :: Unable to open font file %s\n", error, error,
                             m_Name.c_str());
        return false;
    }
    // The face belongs to a page from here on, so every stop below releases it.
    auto* page = new GlyphPage();
    // Correct only before Init: until then the page does not know the face, so both are released
    // separately. Once Init has run, the page's destructor releases the face and calling this
    // would release it twice.
    auto drop = [&] {
        FT_Done_Face(face);
        delete page;
        m_Glyphs.clear();
        m_OwnGlyphs.clear();
        return false;
    };
    auto fail = [&](const char* what) {
        TraceConsole->Output(what, error, error);
        return drop();
    };
    // Sizes are in 64ths of a point, so 12 becomes 768. Resolution 0 means 72 dpi, where one point
    // is one pixel.
    error = FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(m_Size) * 64, 0, 0);
    if (error != 0) return fail("FreeType :: error = %08x(%d) :: Unable to set font pixel size\n");
    error = FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    if (error != 0) return fail("FreeType :: error = %08x(%d) :: Unable to select unicode font character map\n");

    // Text is 16-bit code points: characters past U+FFFF could never be
    // asked for, and cut to 16 bits they would stand in for other characters.
    FT_UInt index = 0;
    size_t characters = 0;
    for (FT_ULong c = FT_Get_First_Char(face, &index); index != 0; c = FT_Get_Next_Char(face, c, &index))
        if (c <= kMaxCodePoint) ++characters;
    // One more than the count, for the space record in front. The vector gets its final length
    // here because m_Glyphs will hold pointers into it, and growing it later would leave them
    // dangling.
    m_OwnGlyphs.assign(characters + 1, GlyphInfo{});

    const FT_Pos ascender = face->size->metrics.ascender;
    GlyphInfo& space = m_OwnGlyphs[0];
    // Made by hand so that the font has a space even when the face maps none; FT_Get_Char_Index
    // then returns 0 and the advance is that of the face's missing glyph.
    space = GlyphInfo{32, 0, 0, 0, 0, 0, 0, 0};
    if (FT_Load_Glyph(face, FT_Get_Char_Index(face, 32), FT_LOAD_DEFAULT) == 0)
        space.advance = Clamp16(Ceil64(face->glyph->metrics.horiAdvance));

    size_t n = 1;
    // The loop ends when the index comes back as 0, FreeType's sign for no more characters. The
    // bound on n keeps the writes inside the vector sized by the counting pass.
    for (FT_ULong c = FT_Get_First_Char(face, &index); index != 0 && n < m_OwnGlyphs.size();
         c = FT_Get_Next_Char(face, c, &index)) {
        if (c > kMaxCodePoint) continue;
        GlyphInfo& g = m_OwnGlyphs[n++];
        // Position -1, -1 marks the glyph as not yet in the page. If it cannot be loaded, the
        // record stays with zero size and zero advance.
        g = GlyphInfo{static_cast<uint16_t>(c), -1, -1, 0, 0, 0, 0, 0};
        if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0) continue;
        const FT_Glyph_Metrics& m = face->glyph->metrics;
        g.width = Clamp16(Ceil64(m.width));
        // The height runs from the top of the line, not of the glyph, to the glyph's bottom edge.
        // With ascender 768, bearing 512 and height 640 it is 640 - 512 + 768 = 896, or 14 pixels:
        // 4 empty rows, then 10 of glyph.
        g.height = Clamp16(Ceil64(m.height - m.horiBearingY + ascender));
        g.advance = Clamp16(Ceil64(m.horiAdvance));
        g.offset = Clamp16(Ceil64(m.horiBearingX));
    }
    for (GlyphInfo& g : m_OwnGlyphs) m_Glyphs.push_back(&g);
    // IndexOf does a binary search, so the order by code must hold before the first lookup.
    std::sort(m_Glyphs.begin(), m_Glyphs.end(), [](const GlyphInfo* a, const GlyphInfo* b) { return a->code < b->code; });

    // The page is sized from the glyphs as measured, the widest of them
    // giving the cell width: a face's declared maximum may be far wider than
    // any glyph kept. A size at which not even one cell fits the largest
    // page is refused before anything is made.
    m_LineHeight = Ceil64(face->size->metrics.height);
    // Starts at 1 so that a face with only empty glyphs still has a usable cell width. A glyph
    // wider than its advance decides the width: advance 9 and width 11 need 11.
    int32_t cellWidth = 1;
    for (const GlyphInfo& g : m_OwnGlyphs) cellWidth = std::max({cellWidth, int32_t{g.advance}, int32_t{g.width}});
    if (!GlyphPage_Fits(m_LineHeight, cellWidth)) {
        TraceConsole->Output("FreeType :: font size %d is too large for a glyph page\n", m_Size);
        return drop();
    }
    const int32_t side = GlyphPage_SideFor(m_LineHeight, cellWidth);
    // The face is the page's from this call on, even when Init fails, hence the separate clean-up
    // without drop(). The texture slot is freed by hand because the page's destructor leaves it
    // alone.
    if (!page->Init(side, side, face, cellWidth, std::max(m_LineHeight, 1))) {
        GR_Texture_Free(page->TextureSlot());
        delete page;  // releases the face
        m_Glyphs.clear();
        m_OwnGlyphs.clear();
        return false;
    }
    m_pPage = page;
    // Runs parallel to the sorted m_Glyphs; null means the glyph has no cell yet.
    m_Cells.assign(m_Glyphs.size(), nullptr);
    m_OwnTexture = page->TextureSlot();
    m_EdgePad = 0.0f;
    return true;
}

// --- the glyph page ---

int32_t TextureFormat_BytesPerPixel(int32_t format) {
    switch (format) {
        case 6: case 7: case 8: case 10: return 4;
        case 9: case 11: return 2;
        default: return 1;
    }
}

// A line height and width of 150 give an area of 154 x 154 = 23716. Side 512 holds 262144 / 23716
// = 11 cells, too few; side 1024 holds 44 and is chosen. Doubling stops at the largest texture
// size even when 20 is not reached.
int32_t GlyphPage_SideFor(int32_t lineHeight, int32_t maxAdvance) {
    const int64_t area = static_cast<int64_t>(lineHeight + 4) * (maxAdvance + 4);
    int64_t side = kGlyphPageMinSide;
    // Also keeps the division below from dividing by zero.
    if (area <= 0) return static_cast<int32_t>(side);
    while (side * side / area < kGlyphPageMinCells && side < kGRMaxTextureSize) side *= 2;
    return static_cast<int32_t>(side);
}

bool GlyphPage_Fits(int32_t cellHeight, int32_t cellWidth) {
    // Takes off the same 4 pixels of border as the cell count in Init, so both agree on what fits
    // the largest side.
    const int64_t room = kGRMaxTextureSize - 2 * kGlyphCellSpacing;
    return cellWidth > 0 && cellHeight > 0 && cellWidth + kGlyphCellSpacing <= room &&
           cellHeight + kGlyphCellSpacing <= room;
}

GlyphPage::~GlyphPage() {
    FreeCells();
    // The face still reads the font's file bytes, so the page must be deleted before those bytes
    // are released.
    if (m_Face != nullptr) FT_Done_Face(m_Face);
    // The texture slot is the font's own texture, which the font frees.
}

bool GlyphPage::Init(int32_t width, int32_t height, FT_Face face, int32_t cellWidth, int32_t cellHeight) {
    FreeCells();
    m_Face = face;
    m_Slot = GR_Texture_CreateBlank(width, height, false);
    m_pTexture = GR_Texture_GetObject(m_Slot);
    m_Width = width;
    m_Height = height;
    // The system-memory copy: 32-bit pixels (pages are always format 6), cleared to white with alpha 0.
    m_Pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), kClearWhite);
    if (cellWidth > 0 && cellHeight > 0) {
        m_CellWidth = cellWidth;
        m_CellHeight = cellHeight;
    } else if (face != nullptr && face->size != nullptr) {
        m_CellWidth = Ceil64(face->size->metrics.max_advance);
        m_CellHeight = Ceil64(face->size->metrics.height);
    }
    // The texture slot exists already at this point; the caller frees it.
    if (m_CellWidth <= 0 || m_CellHeight <= 0) return false;
    // On a page of side 512, cells of 20 x 24 give 508 / 22 = 23 columns and 508 / 26 = 19 rows,
    // 437 cells in all.
    m_CellCount = ((width - 4) / (m_CellWidth + kGlyphCellSpacing)) * ((height - 4) / (m_CellHeight + kGlyphCellSpacing));
    int32_t x = kGlyphCellSpacing, y = kGlyphCellSpacing;
    for (int32_t i = 0; i < m_CellCount; ++i) {
        auto* cell = new GlyphPageCell();
        cell->x = x;
        cell->y = y;
        // Creation order runs from the most recently used end to the least.
        cell->previous = m_pLast;
        if (m_pLast != nullptr) m_pLast->next = cell;
        else m_pFirst = cell;
        m_pLast = cell;
        x += m_CellWidth + kGlyphCellSpacing;
        // With the same cells the 23rd starts at x 486; the next would start at 508, past 512 - 20
        // = 492, so a new row begins.
        if (x > width - m_CellWidth) {
            x = kGlyphCellSpacing;
            y += m_CellHeight + kGlyphCellSpacing;
        }
    }
    // Sends the cleared page once, so that unused parts of the texture are defined. Without a
    // device this is skipped and Init can still succeed, with the pixels kept in memory.
    if (m_pTexture != nullptr && GRTexture_EnsureDevice(m_pTexture) && g_pGRDevice != nullptr)
        g_pGRDevice->UpdateTexture(m_pTexture->device, 0, 0, std::min(width, m_pTexture->width),
                                   std::min(height, m_pTexture->height), m_Pixels.data(), width);
    return m_CellCount > 0;
}

void GlyphPage::FreeCells() {
    for (GlyphPageCell* cell = m_pFirst; cell != nullptr;) {
        GlyphPageCell* next = cell->next;
        delete cell;
        cell = next;
    }
    m_pFirst = m_pLast = nullptr;
    m_CellCount = 0;
}

void GlyphPage::Unlink(GlyphPageCell* cell) {
    // A missing neighbour means the cell is at an end of the list, so the end pointer moves
    // instead. The cell must go back in through PushFront, or FreeCells will not find it.
    if (cell->previous != nullptr) cell->previous->next = cell->next;
    else m_pFirst = cell->next;
    if (cell->next != nullptr) cell->next->previous = cell->previous;
    else m_pLast = cell->previous;
    cell->next = cell->previous = nullptr;
}

void GlyphPage::PushFront(GlyphPageCell* cell) {
    // Expects a cell that is in no list. In an empty list the cell becomes both ends.
    cell->previous = nullptr;
    cell->next = m_pFirst;
    if (m_pFirst != nullptr) m_pFirst->previous = cell;
    m_pFirst = cell;
    if (m_pLast == nullptr) m_pLast = cell;
}

void GlyphPage::Touch(GlyphPageCell* cell) {
    if (cell == nullptr) return;
    // Numbered before the early return: a cell already in front also needs the new number, because
    // RenderGlyph compares it with m_DrawnUses.
    cell->use = ++m_Uses;
    if (cell == m_pFirst) return;
    Unlink(cell);
    PushFront(cell);
}

void GlyphPage::ClearCell(const GlyphPageCell* cell) {
    // Needed because a new glyph writes only its own bitmap; the rest of the cell would keep
    // showing the old one.
    for (int32_t r = 0; r < m_CellHeight; ++r) {
        const int32_t y = cell->y + r;
        if (y < 0 || y >= m_Height) continue;
        for (int32_t c = 0; c < m_CellWidth && cell->x + c < m_Width; ++c)
            m_Pixels[static_cast<size_t>(y) * static_cast<size_t>(m_Width) + static_cast<size_t>(cell->x + c)] =
                kClearWhite;
    }
}

void GlyphPage::Upload(const GlyphPageCell* cell) {
    if (m_pTexture == nullptr || g_pGRDevice == nullptr || !GRTexture_EnsureDevice(m_pTexture)) return;
    const int32_t w = std::min(m_CellWidth, std::min(m_Width, m_pTexture->width) - cell->x);
    const int32_t h = std::min(m_CellHeight, std::min(m_Height, m_pTexture->height) - cell->y);
    if (w <= 0 || h <= 0) return;
    // Points at the cell's first pixel inside the whole page, with the page width as row step. On
    // a page 512 wide, a cell at 24, 28 starts at 28 x 512 + 24 = 14360.
    const uint32_t* first = m_Pixels.data() + static_cast<size_t>(cell->y) * static_cast<size_t>(m_Width) + cell->x;
    g_pGRDevice->UpdateTexture(m_pTexture->device, cell->x, cell->y, w, h, first, m_Width);
}

GlyphPageCell* GlyphPage::RenderGlyph(GlyphInfo* glyph, uint32_t frame) {
    GlyphPageCell* cell = m_pLast;
    if (cell == nullptr) return nullptr;
    if (cell->glyph != nullptr) {
        // Vertices queued this frame may still sample the old glyph's pixels;
        // as the oldest use, every other cell is queued too: one draw frees them all.
        if (cell->frame == frame && cell->use > m_DrawnUses) {
            GraphicsFlush();
            // With 3 cells used as 1, 2 and 3 in one frame, a fourth glyph finds use 1 above 0,
            // draws the batch and sets this to 3. The fifth glyph takes the cell with use 2, which
            // is not above 3, so no second draw is needed.
            m_DrawnUses = m_Uses;
        }
        // The evicted glyph is marked as absent again, so its stale position is not taken for a
        // cell that now shows another character.
        cell->glyph->x = cell->glyph->y = -1;
    }
    // Has to follow the test above, since it overwrites the use number tested there.
    Touch(cell);
    cell->glyph = glyph;
    glyph->x = static_cast<int16_t>(cell->x);
    glyph->y = static_cast<int16_t>(cell->y);
    ClearCell(cell);

    // The metrics pass kept no bitmaps, so the glyph is loaded again here. If loading or rendering
    // fails, the cell stays clear but is still uploaded and returned.
    if (m_Face != nullptr && FT_Load_Glyph(m_Face, FT_Get_Char_Index(m_Face, glyph->code), FT_LOAD_DEFAULT) == 0 &&
        FT_Render_Glyph(m_Face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
        const FT_Bitmap& b = m_Face->glyph->bitmap;
        // Rows between the top of the line and the glyph: ascender 768 and bearing 512 give 256 /
        // 64 = 4.
        const int32_t top = Ceil64(m_Face->size->metrics.ascender - m_Face->glyph->metrics.horiBearingY);
        // Rows and columns outside the cell are clipped: nothing is written
        // past the cell, whatever the bitmap's size or bearing.
        for (int32_t r = 0; r < static_cast<int32_t>(b.rows); ++r) {
            const int32_t cellRow = top + r;
            if (cellRow < 0 || cellRow >= m_CellHeight || cell->y + cellRow >= m_Height) continue;
            const uint8_t* src = b.buffer + static_cast<ptrdiff_t>(r) * b.pitch;
            uint32_t* dst = m_Pixels.data() + static_cast<size_t>(cell->y + cellRow) * static_cast<size_t>(m_Width) +
                            static_cast<size_t>(cell->x);
            // The bitmap starts at the cell's left edge; the bearing is not applied here because
            // the glyph record carries it as its offset.
            const int32_t columns = std::min({static_cast<int32_t>(b.width), m_CellWidth, m_Width - cell->x});
            // Coverage becomes the alpha of a white pixel, so 128 gives 0x80FFFFFF and the text
            // colour can be multiplied in when drawing.
            for (int32_t c = 0; c < columns; ++c) dst[c] = CoverageAt(b, src, c) << 24 | 0xFFFFFFu;
        }
    }
    // The whole cell is sent, cleared pixels included, so that the old glyph also disappears from
    // the texture.
    Upload(cell);
    return cell;
}
