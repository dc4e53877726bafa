#pragma once
// A sprite's draw operations: pick the frame (wrapped into the frame count),
// cull draws that cannot reach the visible area, and hand bitmap frames to
// the textured-quad forms, through the frame's texture page entry when the
// sprite has entries, else through its texture slot; a skeleton sprite (never
// culled) poses and draws through the skeleton runtime's hook (SpriteDraw and
// SpriteDrawSimple; the other forms draw bitmap frames only). Colours are 0x00BBGGRR,
// alpha 0 to 1, angles in degrees, positions in room coordinates. A failed
// quad writes "Error attempting to draw sprite %s\n" to the trace console
// and drawing goes on. Nothing is drawn for a sprite without frames.
// Main thread only.

#include <cstdint>

class CInstance;
class CSprite;

// The instance whose draw is running (the room's instance drawing and
// draw_self set it); null outside an instance draw. A skeleton sprite drawn
// meanwhile poses that instance's own skeleton state.
CInstance* SpriteDraw_CurrentInstance();
// Sets it and gives back the one it replaces (to be put back afterwards).
CInstance* SpriteDraw_SetCurrentInstance(CInstance* instance);

void SpriteDraw(const CSprite* sprite, int32_t frame, float x, float y, float xscale, float yscale, float angle,
                uint32_t colour, float alpha);
// The frame at (x - origin x, y - origin y), white, with the current draw alpha.
void SpriteDrawSimple(const CSprite* sprite, int32_t frame, float x, float y);
void Sprite_DrawStretched(const CSprite* sprite, int32_t frame, float x, float y, float width, float height,
                          uint32_t colour, float alpha);
// Repeats the scaled frame along each flagged axis so that it covers the area.
void Sprite_DrawTiled(const CSprite* sprite, int32_t frame, float x, float y, float xscale, float yscale,
                      bool across, bool down, float areaX, float areaY, float areaWidth, float areaHeight,
                      uint32_t colour, float alpha);
void Sprite_DrawPart(const CSprite* sprite, int32_t frame, float left, float top, float width, float height, float x,
                     float y, float xscale, float yscale, uint32_t colour, float alpha);
void Sprite_DrawGeneral(const CSprite* sprite, int32_t frame, float left, float top, float width, float height,
                        float x, float y, float xscale, float yscale, float angle, uint32_t c1, uint32_t c2,
                        uint32_t c3, uint32_t c4, float alpha);
// Only for a sprite with frame entries; a sprite of slots draws nothing.
void Sprite_DrawPos(const CSprite* sprite, int32_t frame, float x1, float y1, float x2, float y2, float x3, float y3,
                    float x4, float y4, uint32_t colour, float alpha);

// Whether a point at (x, y) with reach r can touch the visible area.
bool Sprite_ReachesVisibleArea(float x, float y, float rx, float ry);
