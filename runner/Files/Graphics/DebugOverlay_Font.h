#pragma once
// The debug overlay's own bitmap font, so that the overlay can write before
// and without any game font: a 5 x 7 pixel face for character codes 32 to
// 126 (codes 127 to 136 are blank), drawn white into the runner's built-in
// picture 15 (256 x 128), and the glyph table that says where each
// character lies in that picture.

#include <cstdint>

constexpr int32_t kOverlayFontFirst = 32;
constexpr int32_t kOverlayFontLast = 136;
constexpr int32_t kOverlayFontWidth = 256;   // the picture's size
constexpr int32_t kOverlayFontHeight = 128;

// One glyph: its rectangle in the picture (u, v, width, height in pixels).
struct OverlayGlyph {
    uint8_t u, v, width, height;
};

// The glyph of a code from 32 to 136 (null for other codes).
const OverlayGlyph* DebugOverlay_Glyph(int32_t code);
// The picture's pixel (0xAARRGGBB: white, opaque where the face has ink).
uint32_t DebugOverlay_FontPixel(int32_t x, int32_t y);
