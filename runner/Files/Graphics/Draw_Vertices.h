#pragma once
// The shape files' way into the batcher: room for n plain or textured
// vertices of a primitive type (no texture), and one vertex written at the
// current draw depth. Callers give up quietly when the batcher has no room
// (no device).

#include <cmath>
#include <cstdint>

#include "Files/Graphics/Draw_Colour.h"
#include "Files/Graphics_API/GR_Batch.h"
#include "Files/Graphics_API/GR_Colour.h"
#include "Files/Graphics_API/Graphics_Transform.h"

inline BatchVertex16* Draw_AllocPlain(GRPrimitive type, uint32_t count) {
    return static_cast<BatchVertex16*>(GR_Batch_Alloc(type, nullptr, kBatchKindColour, count));
}

inline BatchVertex24* Draw_AllocTextured(GRPrimitive type, uint32_t count) {
    return static_cast<BatchVertex24*>(GR_Batch_Alloc(type, nullptr, kBatchKindTextured, count));
}

inline void Draw_Put(BatchVertex16* v, float x, float y, uint32_t colour) {
    *v = BatchVertex16{x, y, g_GRTransform.drawDepth, colour};
}

inline void Draw_Put(BatchVertex24* v, float x, float y, uint32_t colour) {
    *v = BatchVertex24{x, y, g_GRTransform.drawDepth, colour, 0.0f, 0.0f};
}

// A script colour with the current alpha, as a vertex colour.
inline uint32_t Draw_VertexColour(uint32_t colour) { return GR_Colour_ToVertex(colour, Draw_CurrentAlphaByte()); }

// A right or bottom edge that is a whole number moves 0.01 further, so that
// rasterisation rounds it onto the pixel it names.
inline float Draw_NudgeWholeEdge(float edge) { return std::floor(edge) == edge ? edge + 0.01f : edge; }
