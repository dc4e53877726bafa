#pragma once
// The graphics recorder: what the immediate-mode 3-D functions drew while a
// model recorded them, as three vertex lists (triangles, lines, points;
// strips and fans unrolled), turned into device vertex buffers on the first
// replay after recording or recolouring and replayed translated with at most
// three draw calls. 3-D models keep one recorder per texture. Main thread only.
//
// Colour mark: the draw colour (bit 0 cleared) the recording took, or 1 when
// none of its vertices took the draw colour. Vertices that took it have bit 0
// clear, vertices with their own colour have it set, so a recolour changes
// only the former.

#include <cstdint>

#include "Files/Graphics/Graphics_3D.h"
#include "Files/Graphics_API/GR_VertexBuffer.h"

enum RecorderListKind : int32_t { kRecorderTriangles = 0, kRecorderLines = 1, kRecorderPoints = 2, kRecorderLists = 3 };

struct RecorderList {
    Vertex3D* vertices = nullptr;  // memory manager
    PooledVertexBuffer buffer;     // made on the first replay
    int32_t count = 0;
    int32_t capacity = 0;
};

struct GraphicsRecorder {
    GraphicsRecorder* next = nullptr;      // the model's list of recorders
    GraphicsRecorder* previous = nullptr;
    uint32_t colourMark = 1;
    int64_t textureKey = -1;               // the texture value the model was drawn with
    RecorderList lists[kRecorderLists];
};

// The most vertices one list holds (36 bytes each: 2 GiB).
constexpr int32_t kRecorderMaxVertices = 0x7FFFFFFF / 36;

GraphicsRecorder* GraphicsRecorder_Create(int64_t textureKey, uint32_t colourMark);
// Releases the buffers and frees the lists and the recorder.
void GraphicsRecorder_Destroy(GraphicsRecorder* recorder);
// n = -1: the list's array shrinks to exactly its count. n > 0: room for n
// more vertices (from capacity 0 the capacity becomes n, then doubles until
// they fit), and the count grows by n; the caller writes them at the old
// count. False, changing nothing, when the list would pass its limit.
bool GraphicsRecorder_Reserve(RecorderList* list, int32_t n);
// Appends a finished primitive of the kind (1 point list .. 6 triangle fan;
// others as points) of n vertices; strips and fans become lists.
void GraphicsRecorder_AddPrimitive(GraphicsRecorder* recorder, int32_t kind, int32_t n, const Vertex3D* vertices);
// Vertices that took the draw colour take `colour` (bit 0 cleared), when the mark is not 1.
void GraphicsRecorder_Recolour(GraphicsRecorder* recorder, uint32_t colour);
// Replays the recording with the world matrix translated by (x, y, z) and texture repeat on.
void GraphicsRecorder_Draw(GraphicsRecorder* recorder, float x, float y, float z);
// Releases the device buffers (rebuilt at the next replay).
void GraphicsRecorder_ReleaseBuffers(GraphicsRecorder* recorder);
