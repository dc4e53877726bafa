#pragma once
// Backgrounds drawn as room backgrounds and tiles are: through the
// background's texture page entry when it has one, else through its texture
// slot, with the origin at (0, 0) and no rotation.

#include <cstdint>

class CBackground;

// A part (left, top, width, height) of the background at (x, y), scaled.
bool Background_DrawPart(const CBackground* background, float left, float top, float width, float height, float x,
                         float y, float xscale, float yscale, uint32_t colour, float alpha);
// Copies on the grid through (x, y), spaced by the scaled size, covering the
// region along each tiled axis; a single copy along an axis that is not tiled.
bool Background_DrawTiled(const CBackground* background, float x, float y, float xscale, float yscale, bool htiled,
                          bool vtiled, float left, float top, float width, float height, uint32_t colour, float alpha);

// Hands the frame render the background table's draws (room backgrounds and tiles).
void Background_InstallRoomDrawHooks();
