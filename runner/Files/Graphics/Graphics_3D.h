#pragma once
// Immediate-mode 3-D drawing: d3d_primitive_begin, the vertex built-ins and
// d3d_primitive_end collect full 3-D vertices (position, normal, colour,
// texture coordinates; the batcher's 36-byte kind) in a fixed store of 1,000,
// and each finished primitive goes to the batcher, or to the graphics
// recorder a model installs while it records. A primitive longer than the
// store is handed on in pieces that join up (strips and fans keep the
// vertices they go on from). The shapes (block, cylinder, cone, ellipsoid,
// wall, floor) tessellate into the same store with texture repeat on.
//
// Vertex colours: a vertex without a colour of its own takes the current draw
// colour with bit 0 cleared, one with its own colour gets bit 0 set, so that
// a recording can tell which vertices to recolour. Main thread only.

#include <cstdint>

struct GraphicsRecorder;

// One vertex of the store (the batcher's kind 36).
struct Vertex3D {
    float x, y, z;
    float nx, ny, nz;
    uint32_t colour;  // 0xAARRGGBB
    float u, v;
};
static_assert(sizeof(Vertex3D) == 36);

constexpr int32_t kPrimitive3DStoreSize = 1000;

// kind: 1 point list .. 6 triangle fan; others collect nothing that is drawn.
// texture: -1, a used texture slot or a live texture-page entry handle;
// anything else draws untextured.
void GR_3D_PrimitiveBegin(int32_t kind, int64_t texture);
void GR_3D_Vertex(float x, float y, float z);
void GR_3D_VertexColour(float x, float y, float z, int32_t colour, float alpha);
void GR_3D_VertexTexture(float x, float y, float z, float u, float v);
void GR_3D_VertexTextureColour(float x, float y, float z, float u, float v, int32_t colour, float alpha);
void GR_3D_VertexNormal(float x, float y, float z, float nx, float ny, float nz);
void GR_3D_VertexNormalColour(float x, float y, float z, float nx, float ny, float nz, int32_t colour, float alpha);
void GR_3D_VertexNormalTexture(float x, float y, float z, float nx, float ny, float nz, float u, float v);
void GR_3D_VertexNormalTextureColour(float x, float y, float z, float nx, float ny, float nz, float u, float v,
                                     int32_t colour, float alpha);
// Hands the collected vertices on; the count stays (the next begin resets it).
void GR_3D_PrimitiveEnd();
// Hands on a full store and keeps what the kind needs to go on.
void GR_3D_FlushContinue();

void GR_3D_DrawBlock(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float hrepeat,
                     float vrepeat);
void GR_3D_DrawCylinder(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float hrepeat,
                        float vrepeat, bool closed, int32_t steps);
void GR_3D_DrawCone(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float hrepeat,
                    float vrepeat, bool closed, int32_t steps);
void GR_3D_DrawEllipsoid(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float hrepeat,
                         float vrepeat, int32_t steps);
void GR_3D_DrawWall(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float hrepeat,
                    float vrepeat);
void GR_3D_DrawFloor(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float hrepeat,
                     float vrepeat);

// The recorder finished primitives go to instead of the batcher (null: the batcher).
void GR_3D_SetCaptureTarget(GraphicsRecorder* recorder);
GraphicsRecorder* GR_3D_CaptureTarget();
// Whether a vertex taking the draw colour was added since the capture target was set.
bool GR_3D_UsedDrawColour();
// Vertices collected since the last begin (tests).
int32_t GR_3D_VertexCount();
// The store at its start (tests, start of a run).
void GR_3D_ResetState();
