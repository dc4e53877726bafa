#pragma once
// Text layout and drawing: the text state (current font, alignments), the
// layout of a UTF-8 text into lines ('#' breaks, "\#" a literal '#', CR and
// LF breaks, wrapping at a width), measuring, and drawing line by line with
// the current font's glyph line drawers. Every call lays the text out afresh.
//
// The layout font of every operation is the current font when it exists,
// else the debug font. Positions and scales are single-precision, colours
// 0x00BBGGRR, alpha 0 to 1, angles degrees counter-clockwise; a separation
// or width below 0 means the default (the line height; no wrapping).
// Main thread only.

#include <cstdint>
#include <string>

#include "Files/Base/TStringList.h"

class CFontPF;

// The width that means "no wrapping".
constexpr int32_t kTextNoWrap = 10000000;

// A font index that exists, else -1 (the debug font).
void Text_SetFont(int32_t index);
int32_t Text_GetFont();
// 0, 1 and 2 are stored; any other value stores 0.
void Text_SetHAlign(int32_t value);
void Text_SetVAlign(int32_t value);
int32_t Text_GetHAlign();
int32_t Text_GetVAlign();
// Game end: font -1, alignments 0, draw colour black, alpha 1.
void Text_ResetState();
// Shutdown: the debug font goes, then as Text_ResetState.
void Text_Shutdown();
// The font the next operation lays out with.
CFontPF* Text_LayoutFont();

// On UTF-8: '#' becomes CR (13), "\#" becomes '#'. The number of code points written.
int32_t Text_ConvertHashNewlines(std::string* text);
// Fills the list (null text: empty). width < 0: no wrapping.
void Text_SplitLines(const char* text, int32_t width, TStringList* list, const CFontPF* font);

int32_t Text_StringWidth(const char* text, int32_t separation, int32_t width);
int32_t Text_StringHeight(const char* text, int32_t separation, int32_t width);
void Text_Draw(float x, float y, const char* text, int32_t separation, int32_t width);
void Text_DrawTransformed(float x, float y, const char* text, int32_t separation, int32_t width, float xscale,
                          float yscale, float angle);
void Text_DrawColour(float x, float y, const char* text, int32_t separation, int32_t width, uint32_t c1, uint32_t c2,
                     uint32_t c3, uint32_t c4, float alpha);
void Text_DrawTransformedColour(float x, float y, const char* text, int32_t separation, int32_t width, float xscale,
                                float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                                float alpha);
