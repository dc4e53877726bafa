#pragma once
// The current draw colour and alpha that every shape, sprite and text draw
// reads. The colour is kept as a vertex colour 0xAARRGGBB with the current
// alpha in its top byte; scripts speak 0x00BBGGRR. Main thread only.

#include <cstdint>

// Current colour := the vertex colour of the script colour with the current alpha.
void Draw_SetColour(uint32_t colour);
// Clamps to 0..1, alpha byte := trunc(alpha * 255), replaces the colour's top byte.
void Draw_SetAlpha(float alpha);
// The current colour with red and blue swapped back; the alpha byte stays on top.
uint32_t Draw_GetColour();
// The current alpha byte / 255.
float Draw_GetAlpha();
// (r & 0xFF) | (g & 0xFF) << 8 | (b & 0xFF) << 16.
uint32_t Draw_MakeColour(int32_t r, int32_t g, int32_t b);

// The current colour as a vertex colour, and the alpha byte on its own.
uint32_t Draw_CurrentVertexColour();
uint32_t Draw_CurrentAlphaByte();

// Back to opaque black (start-up and tests).
void Draw_ResetColour();
