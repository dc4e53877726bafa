#pragma once
// The direct forms of five Graphic built-ins that compiled game code calls
// without going through the registry.

#include <cstdint>

class CInstance;

// draw_self for the instance: its sprite, frame (image_index rounded down),
// position, scale, angle, blend and alpha.
void Graphics_DrawSelf(CInstance* self);
// draw_sprite_ext for the instance: a negative frame is its image_index
// (whole part); a sprite index that names no sprite draws nothing, silently.
void Graphics_DrawSpriteExt(CInstance* self, int32_t sprite, int32_t frame, float x, float y, float xscale,
                            float yscale, float angle, uint32_t colour, float alpha);
void Graphics_SetFont(int32_t font);
void Graphics_SetHAlign(int32_t align);
void Graphics_SetVAlign(int32_t align);
