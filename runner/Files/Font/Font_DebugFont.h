#pragma once
// The debug font's data: a 256 x 128 picture of white glyphs on clear
// pixels and a table of 105 glyph rectangles {x, y, width, height} (one
// unsigned byte each) for the code points 32 to 136. Both are drawn once, on
// first use, from the compact 5 x 8 column bitmaps in Font_DebugFont.cpp.

#include <cstdint>
#include <vector>

constexpr int32_t kDebugFontFirst = 32;
constexpr int32_t kDebugFontLast = 136;
constexpr int32_t kDebugFontGlyphs = kDebugFontLast - kDebugFontFirst + 1;

// Pixels 0xAARRGGBB, rows of 256, top-down.
const std::vector<uint32_t>& Font_DebugFontPicture();
// kDebugFontGlyphs records of four bytes.
const uint8_t* Font_DebugFontGlyphTable();
