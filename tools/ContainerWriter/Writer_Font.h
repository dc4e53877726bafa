#pragma once
// Renders a font's glyphs with FreeType into one glyph sheet: white pixels
// whose alpha is the coverage. Every glyph's cell is one line tall with the
// glyph on the baseline, so text drawing places cells at the pen's top.
// Characters the font file lacks come from the fallback file.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ContainerWriter/Writer_Image.h"
#include "ContainerWriter/Writer_Manifest.h"

struct RenderedGlyph {
    uint16_t code = 0;
    int16_t x = 0, y = 0, width = 0, height = 0;  // cell on the sheet
    int16_t advance = 0, offset = 0;
    std::vector<std::pair<uint16_t, int16_t>> kerning;  // preceding character, amount
};

struct RenderedFont {
    std::string family;
    WriterImage sheet;
    std::vector<RenderedGlyph> glyphs;  // ascending code points
    int32_t lineHeight = 0;
};

// Pixel size of a font size in points (96 dots per inch).
int32_t Writer_FontPixelSize(int32_t points);

// False with a message naming the font (a file FreeType cannot open, a
// character neither file has).
bool Writer_RenderFont(const ManifestFont& font, RenderedFont* out, std::string* error);
