#pragma once
// Textured quads: a rectangle of a texture slot or of a texture page entry
// turned into two triangles (or a fan, for slot tiles) of textured vertices
// in the open batch, with the current draw depth as z. Angles are radians;
// a positive angle turns counter-clockwise on the y-down screen. Colours are
// script colours 0x00BBGGRR with a separate alpha 0 to 1. The results are
// true when something was drawn, false for a missing slot or entry; an empty
// part of an entry (zero wide or high, or outside its kept rectangle) draws
// nothing and gives true: it is no failure.
// Main thread only.

#include <cstdint>

struct TexturePageEntry;

// Degrees of the drawing built-ins to the radians these draws take (pi in single precision).
constexpr float kGRDegreesToRadians = 3.1415927f / 180.0f;

// alpha x 255 truncated and clamped to 0..255 as the top byte, red and blue swapped.
uint32_t Colour_ToARGB(uint32_t colour, float alpha);

// The draw alpha that the plain draws use (the drawing family's
// draw_set_alpha sets it), and the corner-id switch of shader_enable_corner_id.
void GR_TextureDraw_SetAlpha(float alpha);
float GR_TextureDraw_GetAlpha();
void GR_TextureDraw_SetCornerIds(bool on);
bool GR_TextureDraw_GetCornerIds();

// --- the slot family ---
bool GR_Texture_Draw(int32_t slot, float x, float y);
bool GR_Texture_DrawExt(int32_t slot, float ox, float oy, float x, float y, float sx, float sy, float angle,
                        uint32_t colour, float alpha);
bool GR_Texture_DrawPartExt(int32_t slot, float left, float top, float width, float height, float x, float y,
                            float sx, float sy, float angle, uint32_t colour, float alpha);
bool GR_Texture_DrawGeneral(int32_t slot, float left, float top, float width, float height, float x, float y,
                            float sx, float sy, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                            float alpha);
bool GR_Texture_DrawTiled(int32_t slot, float ox, float oy, float x, float y, float sx, float sy, bool across,
                          bool down, float left, float top, float width, float height, uint32_t colour, float alpha);

// --- the page-entry family ---
bool GR_Texture_DrawTPE(TexturePageEntry* entry, float x, float y);
bool GR_Texture_DrawTPEPos(TexturePageEntry* entry, float x1, float y1, float x2, float y2, float x3, float y3,
                           float x4, float y4, uint32_t colour, float alpha);
bool GR_Texture_DrawTPEExt(TexturePageEntry* entry, float ox, float oy, float x, float y, float sx, float sy,
                           float angle, uint32_t colour, float alpha);
bool GR_Texture_DrawTPEPartExt(TexturePageEntry* entry, float left, float top, float width, float height, float x,
                               float y, float sx, float sy, float angle, uint32_t colour, float alpha);
bool GR_Texture_DrawTPEGeneral(TexturePageEntry* entry, float left, float top, float width, float height, float x,
                               float y, float sx, float sy, float angle, uint32_t c1, uint32_t c2, uint32_t c3,
                               uint32_t c4, float alpha);
// Tiles over the view bounds; the four values after `down` are not used.
bool GR_Texture_DrawTPETiled(TexturePageEntry* entry, float ox, float oy, float x, float y, float sx, float sy,
                             bool across, bool down, uint32_t colour, float alpha);

// The splash picture over the fractions (left, top, right, bottom) of a
// window of width x height, as one fan under a y-down orthographic projection.
void GR_Texture_DrawSplash(int32_t slot, float left, float top, float right, float bottom, int32_t width,
                           int32_t height);
