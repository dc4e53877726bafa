#pragma once
// The fixed-function lights behind the light built-ins: eight device light
// slots (an index addresses slot index AND 7), a directional or point light
// in each, the ambient light and a white material. Whatever was batched
// before a change is drawn with the lights it was batched under. Main thread only.

#include <cstdint>

// Material diffuse, ambient and specular white, emissive 0, power 1; the
// ambient light := the script colour 0x00BBGGRR.
void Light_SetAmbient(uint32_t colour);
// A directional light shining along (dx, dy, dz) with diffuse = the colour's
// bytes (0xAARRGGBB) / 255, alpha 0.
void Light_DefineDirection(int32_t index, float dx, float dy, float dz, uint32_t colour);
// A point light at (x, y, z) with the range, attenuation 1 + d / range (no
// distance term when the range is not positive) and the colour as above.
void Light_DefinePoint(int32_t index, float x, float y, float z, float range, uint32_t colour);
void Light_Enable(int32_t index, bool enable);
