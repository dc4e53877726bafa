#pragma once
// Drawing switches that scripts set and other drawers read.

// Antialiasing of vector sprites: off at start, level 1.0 (0..1). The
// vector-sprite drawing reads them once vector sprites are drawn.
struct DrawVectorSpriteAA {
    bool on = false;
    float level = 1.0f;
};
extern DrawVectorSpriteAA g_DrawVectorSpriteAA;
