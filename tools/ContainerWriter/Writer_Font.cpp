/*
 * Turns one manifest font into a glyph sheet and a table of cells. Writer_RenderFont opens the
 * faces, gathers the wanted code points in a sorted set, renders each into an image of its own,
 * adds kerning, and places the images last, because the sheet's width depends on the widest of
 * them. FreeType gives metrics, advances and kerning in 1/64 pixel, which are rounded to whole
 * pixels here. A failure returns false with a message that names the font, and may leave the
 * output partly filled.
 */
#include "ContainerWriter/Writer_Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <set>

namespace {

constexpr int32_t kSheetWidth = 256;
constexpr int32_t kCellGap = 1;

// One FreeType library and up to two faces, released on every way out.
struct FreeTypeFaces {
    FT_Library library = nullptr;
    FT_Face primary = nullptr;
    FT_Face fallback = nullptr;
    // Faces go before the library: FT_Done_FreeType also frees the faces still open, so a later
    // FT_Done_Face would act on freed memory. The null checks let a render that stopped half way
    // release just what it had opened.
    ~FreeTypeFaces() {
        if (fallback != nullptr) FT_Done_Face(fallback);
        if (primary != nullptr) FT_Done_Face(primary);
        if (library != nullptr) FT_Done_FreeType(library);
    }
};

// False when the file cannot be opened or the size cannot be set. In the second case *face stays
// set, so the caller's FreeTypeFaces still releases it.
bool OpenFace(FT_Library library, const std::string& file, int32_t points, FT_Face* face) {
    if (FT_New_Face(library, file.c_str(), 0, face) != 0) {
        *face = nullptr;
        return false;
    }
    // The size is in 1/64 point, and a width of 0 means the same as the height. At 96 dots per
    // inch 12 points become 12 * 96 / 72 = 16 pixels per em.
    return FT_Set_Char_Size(*face, 0, points * 64, 96, 96) == 0;
}

// Control characters have no glyph in any font: ranges may span them.
bool IsControl(uint32_t code) { return code < 32 || (code >= 127 && code < 160); }

// Saturates where a plain cast would wrap: 40000 becomes 32767, not a negative number.
int16_t Clamp16(long value) { return static_cast<int16_t>(std::clamp<long>(value, INT16_MIN, INT16_MAX)); }

}  // namespace

// Rounds to the nearest pixel, 36 being half the divisor: 11 points are 14.67 pixels, and (1056 +
// 36) / 72 gives 15.
int32_t Writer_FontPixelSize(int32_t points) { return (points * 96 + 36) / 72; }

bool Writer_RenderFont(const ManifestFont& font, RenderedFont* out, std::string* error) {
    const std::string who = "font " + font.name;
    FreeTypeFaces ft;
    if (FT_Init_FreeType(&ft.library) != 0) {
        *error = who + ": FreeType could not start";
        return false;
    }
    if (!OpenFace(ft.library, font.file, font.size, &ft.primary)) {
        *error = who + ": cannot open the font file " + font.file;
        return false;
    }
    if (!font.fallback.empty() && !OpenFace(ft.library, font.fallback, font.size, &ft.fallback)) {
        *error = who + ": cannot open the fallback font file " + font.fallback;
        return false;
    }
    // The manifest's family wins, then the one stored in the font file, which FreeType may leave
    // null, then the asset's own name.
    out->family = !font.family.empty() ? font.family
                  : ft.primary->family_name != nullptr ? ft.primary->family_name
                                                       : font.name;

    // A set, so overlapping ranges yield a character once and the glyphs come out in ascending
    // order of code.
    std::set<uint32_t> codes;
    for (const auto& [first, last] : font.ranges)
        for (uint32_t c = first; c <= last; ++c)
            if (!IsControl(c)) codes.insert(c);

    // The descender is negative below the baseline, so subtracting it adds: ascender 15 and
    // descender -4 make a line of 19 pixels.
    const long ascender = std::lround(ft.primary->size->metrics.ascender / 64.0);
    const long descender = std::lround(ft.primary->size->metrics.descender / 64.0);
    out->lineHeight = static_cast<int32_t>(std::max<long>(1, ascender - descender));

    // Antialias 0 asks for 1-bit bitmaps, any higher value for 8-bit coverage; the copy loop below
    // reads both forms.
    const FT_Int32 loadFlags =
        FT_LOAD_RENDER | (font.antialias > 0 ? FT_LOAD_TARGET_NORMAL : (FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME));

    // Glyph bitmaps first (cells are placed once their widths are known).
    struct Cell {
        RenderedGlyph glyph;
        WriterImage image;
    };
    std::vector<Cell> cells;
    for (uint32_t code : codes) {
        FT_Face face = ft.primary;
        FT_UInt index = FT_Get_Char_Index(face, code);
        // Index 0 is FreeType's "missing glyph". The fallback is asked for each character
        // separately, so one font can mix glyphs of both faces.
        if (index == 0 && ft.fallback != nullptr) {
            face = ft.fallback;
            index = FT_Get_Char_Index(face, code);
        }
        if (index == 0) {
            *error = who + ": no glyph for character U+" + [&] {
                char hex[8];
                snprintf(hex, sizeof hex, "%04X", code);
                return std::string(hex);
            }() + " in " + font.file + (font.fallback.empty() ? "" : " or " + font.fallback);
            return false;
        }
        if (FT_Load_Glyph(face, index, loadFlags) != 0) {
            *error = who + ": FreeType could not render character " + std::to_string(code);
            return false;
        }
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        Cell cell;
        // The cast loses nothing, since the manifest reader refuses ranges past 65535.
        cell.glyph.code = static_cast<uint16_t>(code);
        cell.glyph.advance = Clamp16(std::lround(slot->advance.x / 64.0));
        cell.glyph.offset = Clamp16(slot->bitmap_left);
        cell.glyph.width = Clamp16(bitmap.width);
        cell.glyph.height = static_cast<int16_t>(out->lineHeight);
        // A space has an empty bitmap: its glyph keeps width 0 while its image gets one
        // transparent column, so the cell still takes a place on the sheet.
        cell.image = WriterImage_Make(std::max<int32_t>(1, bitmap.width), out->lineHeight);
        // bitmap_top counts from the baseline up to the bitmap's first row. With ascender 15 and
        // bitmap_top 11 the glyph starts at row 4 of its cell.
        const long top = ascender - slot->bitmap_top;  // the bitmap's first row inside the cell
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            const long y = top + static_cast<long>(row);
            // Rows that reach above or below the line are cut off, as the cell is exactly one line
            // tall.
            if (y < 0 || y >= out->lineHeight) continue;
            for (unsigned col = 0; col < bitmap.width; ++col) {
                // Rows are pitch bytes apart, which can be more than the width. In a 1-bit row the
                // leftmost pixel is the highest bit: column 10 is bit 5 of byte 1.
                const uint8_t* line = bitmap.buffer + static_cast<long>(row) * bitmap.pitch;
                const uint8_t coverage = bitmap.pixel_mode == FT_PIXEL_MODE_MONO
                                             ? ((line[col / 8] >> (7 - col % 8)) & 1 ? 255 : 0)
                                             : line[col];
                uint8_t* pixel = cell.image.At(static_cast<int32_t>(col), static_cast<int32_t>(y));
                pixel[0] = pixel[1] = pixel[2] = 255;
                pixel[3] = coverage;
            }
        }
        cells.push_back(std::move(cell));
    }

    // Kerning pairs from the primary face's kerning table, when it has one.
    if (FT_HAS_KERNING(ft.primary))
        for (Cell& cell : cells) {
            // Pairs are stored with the right-hand glyph, keyed by the character before it. Both
            // are looked up in the primary face, so a character taken from the fallback gets index
            // 0 and no kerning.
            const FT_UInt right = FT_Get_Char_Index(ft.primary, cell.glyph.code);
            if (right == 0) continue;
            for (const Cell& before : cells) {
                const FT_UInt left = FT_Get_Char_Index(ft.primary, before.glyph.code);
                FT_Vector delta{};
                if (left == 0 || FT_Get_Kerning(ft.primary, left, right, FT_KERNING_DEFAULT, &delta) != 0) continue;
                // Amounts under half a pixel round to 0 and are dropped.
                const long amount = std::lround(delta.x / 64.0);
                if (amount != 0) cell.glyph.kerning.emplace_back(before.glyph.code, Clamp16(amount));
            }
        }

    // Cells in rows across a sheet of fixed width (wider only for a wider glyph).
    int32_t sheetWidth = kSheetWidth;
    for (const Cell& cell : cells) sheetWidth = std::max(sheetWidth, cell.image.width);
    int32_t x = 0, y = 0;
    for (Cell& cell : cells) {
        // The gap is not counted in the test, so a cell may end flush with the sheet's edge. Three
        // cells 100 wide on a 256 sheet: x is 0, then 101, and at 202 the third would end at 302,
        // so it opens the next row.
        if (x + cell.image.width > sheetWidth) {
            x = 0;
            y += out->lineHeight + kCellGap;
        }
        cell.glyph.x = static_cast<int16_t>(x);
        cell.glyph.y = static_cast<int16_t>(y);
        x += cell.image.width + kCellGap;
    }
    out->sheet = WriterImage_Make(sheetWidth, std::max(1, y + out->lineHeight));
    out->glyphs.clear();
    for (Cell& cell : cells) {
        WriterImage_Blit(cell.image, 0, 0, cell.image.width, cell.image.height, &out->sheet, cell.glyph.x,
                         cell.glyph.y);
        out->glyphs.push_back(std::move(cell.glyph));
    }
    return true;
}
