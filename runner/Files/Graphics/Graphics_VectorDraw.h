#pragma once
// Drawing vector sprites (their data: Files/Sprite/Sprite_Vector.h). Main thread only.
//
// The sprite's matrix is translate(-origin / 0.05) x scale(0.05 x scale) x
// rotate(angle, degrees) x translate(x, y), twips to room pixels. A clip
// placement (clip depth > 0) raises the stencil where its shape lies, the
// placements up to its clip depth draw only there, and the clip is taken
// off again before the first placement deeper than it; every state the draw
// changes is put back afterwards.

#include <cstdint>

class CSprite;

// Draws frame `frame` (wrapped into the frame count); the triangles drawn.
int32_t VectorDraw_Frame(const CSprite* sprite, int32_t frame, float originX, float originY, float x, float y,
                         float xscale, float yscale, float angle, uint32_t colour, float alpha);
// Tiles the frame both ways over the area (x, y, width, height); nothing for a scale of 0.
void VectorDraw_Tiled(const CSprite* sprite, int32_t frame, float x, float y, float xscale, float yscale, float areaX,
                      float areaY, float areaWidth, float areaHeight, uint32_t colour, float alpha);
