#pragma once
// The script-built primitive of draw_primitive_begin / draw_vertex /
// draw_primitive_end: up to 1001 textured vertices collected between a begin
// and an end, then handed to the batcher as one primitive. The vertices stay
// after the end, so a second end without a begin draws them again. Paths are
// drawn through it as line strips. Main thread only.

#include <cstdint>

#include "Files/Graphics/Graphics_TextureValue.h"

class CPath;

constexpr int32_t kDrawPrimitiveMaxVertices = 1001;
// Texture arguments up to this value (and negatives other than -1) that name
// no live texture slot are refused; larger ones are texture-page entry handles.
constexpr int64_t kDrawLastSlotLikeTexture = kTextureValueLastSlot;

// type: 1 point list .. 6 triangle fan (others draw nothing at the end).
// texture: -1 none, a live texture slot id, or a texture-page entry handle;
// anything else is the fatal "Illegal texture supplied.".
void Draw_PrimitiveBegin(int32_t type, int64_t texture);
// In the current colour, u = v = 0.
void Draw_AddVertex(float x, float y);
// In a script colour with its own alpha (0..1), u = v = 0.
void Draw_AddVertexColour(float x, float y, uint32_t colour, float alpha);
// u, v as given, or mapped into the page entry's rectangle when the texture is one.
void Draw_AddVertexTexture(float x, float y, float u, float v);
void Draw_AddVertexTextureColour(float x, float y, float u, float v, uint32_t colour, float alpha);
void Draw_PrimitiveEnd();
// Vertices collected since the last begin (tests and the debug overlay).
int32_t Draw_PrimitiveVertexCount();

// The path as a line strip of one segment per 4 pixels of its length (none
// below 2 pixels; at most 1000 segments, longer ones for a longer path) in
// the current colour:
// shifted by (x, y) when absolute, else so that it starts at (x, y).
void Draw_Path(const CPath& path, float x, float y, bool absolute);
