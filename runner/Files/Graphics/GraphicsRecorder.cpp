/*
 * Collects finished 3-D primitives into three growing vertex lists and replays them from device
 * buffers. Recording goes through GraphicsRecorder_AddPrimitive, which unrolls strips and fans so
 * that whole recordings merge into a few plain lists. The arrays in memory stay the master copy;
 * the buffers are built from them during a replay when they are absent. Whatever changes the
 * vertices must therefore release the buffers, or the next replay would show the old content.
 */
#include "Files/Graphics/GraphicsRecorder.h"

#include <cstring>
#include <new>

#include "Files/Graphics/Graphics_TextureValue.h"
#include "Files/Graphics_API/GR_Batch.h"
#include "Files/Graphics_API/Graphics_Flush.h"
#include "Files/Graphics_API/Graphics_States.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Platform/MemoryManager.h"

namespace {

// The vertex must not lie in the list's own array, since growing frees that array before the copy
// is made.
void Append(RecorderList* list, const Vertex3D& a) {
    if (!GraphicsRecorder_Reserve(list, 1)) return;
    // Reserve has already raised the count, so the new slot is the last one.
    list->vertices[list->count - 1] = a;
}

void AppendTriangle(RecorderList* list, const Vertex3D& a, const Vertex3D& b, const Vertex3D& c) {
    // All three are reserved in one call, so a list at its limit refuses the whole triangle and
    // never keeps part of one.
    if (!GraphicsRecorder_Reserve(list, 3)) return;
    Vertex3D* at = list->vertices + list->count - 3;
    at[0] = a;
    at[1] = b;
    at[2] = c;
}

void AppendAll(RecorderList* list, int32_t n, const Vertex3D* vertices) {
    if (n <= 0 || !GraphicsRecorder_Reserve(list, n)) return;
    std::memcpy(list->vertices + list->count - n, vertices, static_cast<size_t>(n) * sizeof(Vertex3D));
}

}  // namespace

GraphicsRecorder* GraphicsRecorder_Create(int64_t textureKey, uint32_t colourMark) {
    void* block = MemoryManager_Alloc(sizeof(GraphicsRecorder), __FILE__, __LINE__, true);
    // The block is raw memory; placement new runs the member defaults. Destroy pairs it with an
    // explicit destructor call and a free.
    GraphicsRecorder* recorder = new (block) GraphicsRecorder();
    recorder->textureKey = textureKey;
    recorder->colourMark = colourMark;
    return recorder;
}

void GraphicsRecorder_Destroy(GraphicsRecorder* recorder) {
    // The links to neighbouring recorders are not touched, so a recorder must be taken out of its
    // model's list before this, or its neighbours keep pointing at freed memory.
    if (recorder == nullptr) return;
    GraphicsRecorder_ReleaseBuffers(recorder);
    for (RecorderList& list : recorder->lists) MemoryManager_Free(list.vertices);
    recorder->~GraphicsRecorder();
    MemoryManager_Free(recorder);
}

bool GraphicsRecorder_Reserve(RecorderList* list, int32_t n) {
    // Shrinking copies into an exact array before the old one is freed. An empty list ends up with
    // no array and capacity 0.
    if (n == -1) {
        if (list->count == list->capacity) return true;
        Vertex3D* fitted = nullptr;
        if (list->count > 0) {
            fitted = static_cast<Vertex3D*>(MemoryManager_Alloc(static_cast<size_t>(list->count) * sizeof(Vertex3D),
                                                                __FILE__, __LINE__, false));
            std::memcpy(fitted, list->vertices, static_cast<size_t>(list->count) * sizeof(Vertex3D));
        }
        MemoryManager_Free(list->vertices);
        list->vertices = fitted;
        list->capacity = list->count;
        return true;
    }
    if (n <= 0) return true;
    // Added in 64 bits, so a count near the limit cannot overflow before it is compared.
    const int64_t wanted = static_cast<int64_t>(list->count) + n;
    if (wanted > kRecorderMaxVertices) return false;
    if (wanted > list->capacity) {
        // With capacity 3, count 3 and n = 3 the capacity becomes 6; three more vertices make it
        // 12.
        int64_t capacity = list->capacity == 0 ? n : list->capacity;
        while (capacity < wanted) capacity *= 2;
        // Doubling may overshoot the limit. Cutting back still leaves room, because wanted was
        // checked against the same limit above.
        if (capacity > kRecorderMaxVertices) capacity = kRecorderMaxVertices;
        auto* grown = static_cast<Vertex3D*>(
            MemoryManager_Alloc(static_cast<size_t>(capacity) * sizeof(Vertex3D), __FILE__, __LINE__, false));
        if (list->count > 0)
            std::memcpy(grown, list->vertices, static_cast<size_t>(list->count) * sizeof(Vertex3D));
        MemoryManager_Free(list->vertices);
        list->vertices = grown;
        list->capacity = static_cast<int32_t>(capacity);
    }
    list->count += n;
    return true;
}

void GraphicsRecorder_AddPrimitive(GraphicsRecorder* recorder, int32_t kind, int32_t n, const Vertex3D* v) {
    if (recorder == nullptr || v == nullptr || n <= 0) return;
    RecorderList* triangles = &recorder->lists[kRecorderTriangles];
    RecorderList* lines = &recorder->lists[kRecorderLines];
    switch (kind) {
        // A trailing vertex without a partner is dropped: five vertices record two lines. The
        // triangle list drops one or two leftovers in the same way, so later primitives stay
        // aligned.
        case GRPT_LINELIST: AppendAll(lines, n - n % 2, v); break;
        case GRPT_LINESTRIP:
            // Each inner vertex is written twice: a strip of 4 becomes 3 lines with 6 vertices.
            for (int32_t i = 0; i + 1 < n; ++i) {
                Append(lines, v[i]);
                Append(lines, v[i + 1]);
            }
            break;
        case GRPT_TRIANGLELIST: AppendAll(triangles, n - n % 3, v); break;
        case GRPT_TRIANGLESTRIP:
            // Odd triangles reversed: every triangle keeps the strip's winding.
            for (int32_t i = 0; i + 2 < n; ++i) {
                if (i % 2 == 0) AppendTriangle(triangles, v[i], v[i + 1], v[i + 2]);
                else AppendTriangle(triangles, v[i + 2], v[i + 1], v[i]);
            }
            break;
        case GRPT_TRIANGLEFAN:
            // A fan of n vertices becomes n - 2 triangles, all sharing the first vertex.
            for (int32_t j = 1; j + 1 < n; ++j) AppendTriangle(triangles, v[0], v[j], v[j + 1]);
            break;
        default: AppendAll(&recorder->lists[kRecorderPoints], n, v); break;
    }
    // What was recorded after a replay reaches the next one.
    GraphicsRecorder_ReleaseBuffers(recorder);
}

void GraphicsRecorder_Recolour(GraphicsRecorder* recorder, uint32_t colour) {
    // An odd mark means that no vertex took the draw colour, so there is nothing to change.
    if (recorder == nullptr || (recorder->colourMark & 1u) != 0) return;
    // Bit 0 is cleared in the new colour too, so that it can serve as the next mark.
    const uint32_t mark = recorder->colourMark, to = colour & ~1u;
    for (RecorderList& list : recorder->lists)
        for (int32_t i = 0; i < list.count; ++i)
            if (list.vertices[i].colour == mark) list.vertices[i].colour = to;
    GraphicsRecorder_ReleaseBuffers(recorder);
    // The mark has to follow the vertices, or the next recolour would search for a colour they no
    // longer have.
    recorder->colourMark = to;
}

void GraphicsRecorder_Draw(GraphicsRecorder* recorder, float x, float y, float z) {
    if (recorder == nullptr) return;
    // Vertices already batched must be drawn with the old world matrix and repeat setting before
    // either changes.
    GraphicsFlush();
    GRMatrix saved, moved;
    GR_Matrix_Get(kMatrixWorld, &saved);
    GRMatrix translation = GR_Matrix_Identity();
    translation.m[3][0] = x;
    translation.m[3][1] = y;
    translation.m[3][2] = z;
    // The translation comes first in the product, so the recording is moved in its own space and
    // then goes through the current world matrix.
    GR_Matrix_Multiply(&moved, translation, saved);
    GR_Matrix_Set(kMatrixWorld, moved);
    GR_InvalidateVisibleArea();
    const bool repeat = GR_GetTextureRepeat();
    GR_SetTextureRepeat(true);
    // The texture is looked up at each replay: a freed one draws untextured, never through a stale pointer.
    TextureValueTarget texture;
    GR_TextureValue_Resolve(recorder->textureKey, &texture);
    // Same order as RecorderListKind, since k indexes both.
    static constexpr GRPrimitive kKinds[kRecorderLists] = {GRPT_TRIANGLELIST, GRPT_LINELIST, GRPT_POINTLIST};
    for (int32_t k = 0; k < kRecorderLists; ++k) {
        RecorderList& list = recorder->lists[k];
        if (list.count <= 0) continue;
        if (list.buffer.handle == 0) {
            // Trims the array to its count before the upload; recording more afterwards makes it
            // grow again.
            GraphicsRecorder_Reserve(&list, -1);
            // Fits 32 bits, because the vertex limit keeps a list below 2 GiB.
            const uint32_t bytes = static_cast<uint32_t>(list.count) * sizeof(Vertex3D);
            if (!GR_VertexBuffer_Create(&list.buffer, kBatchKindNormal, static_cast<uint32_t>(list.count), 0) ||
                !GR_VertexBuffer_Fill(&list.buffer, list.vertices, bytes)) {
                // A buffer that was created but not filled must not be drawn. This list is skipped
                // for this replay and the others still draw.
                GR_VertexBuffer_Release(&list.buffer);
                continue;
            }
        }
        GR_VertexBuffer_Draw(kKinds[k], static_cast<uint32_t>(list.count), GR_TextureValue_Object(texture), &list.buffer);
    }
    // Anything still waiting has to go out while the moved matrix and repeat are in force; only
    // then are the saved values put back.
    GraphicsFlush();
    GR_SetTextureRepeat(repeat);
    GR_Matrix_Set(kMatrixWorld, saved);
    GR_InvalidateVisibleArea();
}

void GraphicsRecorder_ReleaseBuffers(GraphicsRecorder* recorder) {
    if (recorder == nullptr) return;
    for (RecorderList& list : recorder->lists) GR_VertexBuffer_Release(&list.buffer);
}
