#pragma once
// Backgrounds drawn as room backgrounds and tiles are: through the
// background's texture page entry when it has one, else through its texture
// slot, with the origin at (0, 0) and no rotation.

#include <cstdint>

class CBackground;

// The whole background at (x, y), white, with the plain draws' alpha.
bool Background_Draw(const CBackground* background, float x, float y);
// Scaled and turned (degrees counter-clockwise) about its top-left corner.
bool Background_DrawExt(const CBackground* background, float x, float y, float xscale, float yscale, float angle,
                        uint32_t colour, float alpha);
// Nothing when width or height is not above 0 or the background is narrower or lower than 1.
bool Background_DrawStretched(const CBackground* background, float x, float y, float width, float height,
                              uint32_t colour, float alpha);
// A part, scaled and turned (degrees), with corner colours TL, TR, BR, BL.
bool Background_DrawGeneral(const CBackground* background, float left, float top, float width, float height,
                            float x, float y, float xscale, float yscale, float angle, uint32_t c1, uint32_t c2,
                            uint32_t c3, uint32_t c4, float alpha);
// A part (left, top, width, height) of the background at (x, y), scaled.
bool Background_DrawPart(const CBackground* background, float left, float top, float width, float height, float x,
                         float y, float xscale, float yscale, uint32_t colour, float alpha);
// Copies on the grid through (x, y), spaced by the scaled size, covering the
// region along each tiled axis; a single copy along an axis that is not tiled.
bool Background_DrawTiled(const CBackground* background, float x, float y, float xscale, float yscale, bool htiled,
                          bool vtiled, float left, float top, float width, float height, uint32_t colour, float alpha);

// Hands the frame render the background table's draws (room backgrounds and tiles).
void Background_InstallRoomDrawHooks();
