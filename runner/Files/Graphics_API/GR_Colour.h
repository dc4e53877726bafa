#pragma once
// Colour conversions shared by the drawing core, the colour built-ins and
// the particle system. Script colours are 0x00BBGGRR, vertex colours
// 0xAARRGGBB; an HSV triple is three bytes hue, saturation, value, each
// 0..255 (hue scaled from 0..360 degrees).

#include <cstdint>

// 255 above 1, 0 below 0, else trunc(x * 255).
uint8_t GR_Colour_FloatToByte(float x);
// The vertex colour of script colour c with the alpha byte on top.
uint32_t GR_Colour_ToVertex(uint32_t colour, uint32_t alpha);
// alpha << 24 | the colour's low 24 bits (no channel swap).
uint32_t GR_Colour_WithAlpha(uint32_t colour, uint32_t alpha);
// Per channel round(a * (1 - t) + b * t) with ties to even; alpha 0.
// Merge takes 1 - t in single precision, MergeRounded in double.
uint32_t GR_Colour_Merge(uint32_t a, uint32_t b, float t);
uint32_t GR_Colour_MergeRounded(uint32_t a, uint32_t b, double t);
// x, y, z at bytes 0, 1, 2 (Reversed: at 2, 1, 0).
void GR_Colour_MakeTriple(uint8_t* bytes, uint8_t x, uint8_t y, uint8_t z);
void GR_Colour_MakeTripleReversed(uint8_t* bytes, uint8_t x, uint8_t y, uint8_t z);
// byte 0 << 16 | byte 1 << 8 | byte 2.
uint32_t GR_Colour_TripleToInt(const uint8_t* bytes);
// HSV of a script colour, and of 0x00RRGGBB.
void GR_Colour_ToHSV(uint8_t* hsv, uint32_t colour);
void GR_Colour_RGBToHSV(uint8_t* hsv, uint32_t rgb);
// The colour of an HSV triple as bytes blue, green, red.
void GR_Colour_HSVToRGB(uint8_t* bgr, const uint8_t* hsv);
// The script colour of an HSV triple.
uint32_t GR_Colour_FromHSV(const uint8_t* hsv);
