#pragma once
// What the vertex-buffer built-ins of the buffer family need of the vertex
// buffers of the graphics layer. The graphics layer installs its lookup at
// start-up; until then no vertex buffer exists.

#include <cstdint>

struct BufferVertexSource {
    const uint8_t* data;  // the vertex bytes
    int32_t vertexCount;
    int32_t vertexSize;   // bytes per vertex of its format; 0 without a format
    bool frozen;
};

// Fills out for an existing vertex buffer; false when the index names none.
using BufferVertexLookup = bool (*)(int32_t index, BufferVertexSource* out);
// Null removes the lookup.
void Buffer_SetVertexLookup(BufferVertexLookup lookup);
