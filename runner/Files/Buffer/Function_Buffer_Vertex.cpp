// The buffer built-ins that take vertex data from the graphics layer's
// vertex buffers. The bytes are copied unchanged: vertex data needs no
// reordering on a little-endian platform.

#include <algorithm>

#include "Files/Buffer/Buffer_Table.h"
#include "Files/Buffer/Buffer_Vertex.h"
#include "Files/Buffer/Function_Buffer.h"
#include "Files/Buffer/Function_Buffer_Internal.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Arguments.h"

namespace {

// Shared by the three vertex built-ins and set through Buffer_SetVertexLookup.
BufferVertexLookup s_lookup = nullptr;

bool FindVertexBuffer(int32_t index, BufferVertexSource* out) {
    *out = {};
    // The null test must come first, as it keeps the call from going through a null pointer. The
    // source was cleared above, so a failed search leaves null data and zero counts.
    return s_lookup != nullptr && s_lookup(index, out);
}

// A vertex size of 0, meaning no format, counts as empty too. Callers rely on both factors being
// positive when they compute byte counts.
bool HasVertices(const BufferVertexSource& source) {
    return source.data != nullptr && source.vertexCount > 0 && source.vertexSize > 0;
}

// The checks both create built-ins share, in their order; false after a report.
bool CheckCreate(int32_t argc, const ScriptValue* args, const char* kinds, const char* prefix,
                 BufferVertexSource* source) {
    // Must come first, since the id and the alignment are read below as reals. Both kinds strings
    // put the alignment at argument 2.
    if (!BufferArg_Check(argc, args, kinds, prefix)) return false;
    if (!FindVertexBuffer(BufferArg_Int(args, 0), source)) {
        BufferArg_Report(prefix, "Specified vertex buffer doesn't exist.");
        return false;
    }
    // Tested before the contents, so a frozen vertex buffer that is also empty is reported as
    // frozen.
    if (source->frozen) {
        BufferArg_Report(prefix, "Can't create buffer from frozen vertex buffer.");
        return false;
    }
    if (!HasVertices(*source)) {
        BufferArg_Report(prefix, "Can't create buffer from empty vertex buffer.");
        return false;
    }
    int32_t alignment = BufferArg_Int(args, 2);
    if (alignment < 1 || alignment > kBufferMaxAlignment) {
        BufferArg_Report(prefix, "Illegal alignment size");
        return false;
    }
    return true;
}

// A new buffer holding vertices [first, first + count); the id, with the
// creation error reported when no buffer could be stored.
int32_t CreateFromVertices(const BufferVertexSource& source, int32_t first, int32_t count, int32_t kind,
                           int32_t alignment) {
    // Multiplied in 64 bits: 100,000,000 vertices of 36 bytes make 3,600,000,000, which is more
    // than an int32_t holds.
    int64_t bytes = static_cast<int64_t>(count) * source.vertexSize;
    IBuffer* buffer = nullptr;
    int32_t id = -1;
    // A size over the limit skips the creation, so the buffer stays null, the report below covers
    // this case too, and the id returned is -1.
    if (bytes <= kBufferMaxSize) {
        id = Buffer_Create(static_cast<int32_t>(bytes), kind, alignment);
        buffer = Buffer_Get(id);
    }
    if (buffer == nullptr) {
        BufferArg_Report("buffer_create_from_vertex_buffer: ", "Error occurred created buffer");
        return id;
    }
    // With first 10 and 24 bytes per vertex, the copy starts at byte 240.
    const uint8_t* start = source.data + static_cast<int64_t>(first) * source.vertexSize;
    // The buffer was created with exactly this many bytes, so the copy to offset 0 fits without
    // growing or wrapping, and those flags are false.
    IBuffer_CopyFromMemory(buffer, start, static_cast<int32_t>(bytes), 0, static_cast<int32_t>(bytes), 0, false, false,
                           false);
    return id;
}

}  // namespace

// Replaces any earlier lookup; the next built-in call uses the new one.
void Buffer_SetVertexLookup(BufferVertexLookup lookup) { s_lookup = lookup; }

void F_BUFFER_Create_From_Vertex_Buffer(ScriptValue* result, CInstance*, CInstance*, int32_t argc,
                                        ScriptValue* args) {
    *result = ScriptValue_Real(-1);
    BufferVertexSource source;
    // CheckCreate has filled the source and checked the alignment by the time it returns true.
    if (!CheckCreate(argc, args, "rrr", "buffer_create_from_vertex_buffer: ", &source)) return;
    int32_t id = CreateFromVertices(source, 0, source.vertexCount, BufferArg_Int(args, 1), BufferArg_Int(args, 2));
    *result = ScriptValue_Real(id);
}

void F_BUFFER_Create_From_Vertex_Buffer_Ext(ScriptValue* result, CInstance*, CInstance*, int32_t argc,
                                            ScriptValue* args) {
    *result = ScriptValue_Real(-1);
    const char* prefix = "buffer_create_from_vertex_buffer_ext: ";
    BufferVertexSource source;
    if (!CheckCreate(argc, args, "rrrrr", prefix, &source)) return;
    int32_t first = BufferArg_Int(args, 3);
    int32_t count = BufferArg_Int(args, 4);
    // A count of 0 or less is an error, while one that is too large is cut down further on.
    if (count <= 0) {
        BufferArg_Report(prefix, "Specified number of verts invalid.");
        return;
    }
    if (first < 0 || first >= source.vertexCount) {
        BufferArg_Report(prefix, "Specified start vertex out of range.");
        return;
    }
    // Limits the range to the vertices that exist: with 100 vertices, first 90 and count 50, 10
    // are copied. The start was checked against the vertex count, so at least one vertex remains.
    count = std::min(count, source.vertexCount - first);
    int32_t id = CreateFromVertices(source, first, count, BufferArg_Int(args, 1), BufferArg_Int(args, 2));
    *result = ScriptValue_Real(id);
}

void F_BUFFER_Copy_From_Vertex_Buffer(ScriptValue*, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    const char* prefix = "buffer_copy_from_vertex_buffer: ";
    // Only a minimum: extra arguments are ignored, whereas BufferArg_Check asks for the exact
    // count.
    if (argc < 5) {  // the arguments are read as integers of any kind, but all five must be there
        BufferArg_Report(prefix, "Illegal argument count");
        return;
    }
    int32_t index = Arg_GetInt32(args, 0);
    int32_t first = Arg_GetInt32(args, 1);
    int32_t count = Arg_GetInt32(args, 2);
    int32_t destinationId = Arg_GetInt32(args, 3);
    int32_t destinationOffset = Arg_GetInt32(args, 4);

    BufferVertexSource source;
    if (!FindVertexBuffer(index, &source)) {
        BufferArg_Report(prefix, "Illegal Vertex Buffer Index");
        return;
    }
    if (source.frozen) {
        BufferArg_Report(prefix, "Can't copy from frozen vertex buffer.");
        return;
    }
    if (!HasVertices(source)) {
        BufferArg_Report(prefix, "Can't copy from empty vertex buffer.");
        return;
    }
    if (count <= 0) {
        BufferArg_Report(prefix, "Specified number of verts invalid.");
        return;
    }
    if (first < 0 || first >= source.vertexCount) {
        BufferArg_Report(prefix, "Specified start vertex out of range.");
        return;
    }
    // Looked up after the source checks, so when both ids are wrong only the vertex buffer is
    // reported.
    IBuffer* destination = Buffer_Get(destinationId);
    if (destination == nullptr) {
        BufferArg_Report(prefix, "Illegal Destination Buffer Index");
        return;
    }
    count = std::min(count, source.vertexCount - first);
    int64_t bytes = static_cast<int64_t>(count) * source.vertexSize;
    // Must precede the narrowing casts to int32_t below.
    if (bytes > kBufferMaxSize) return;
    const uint8_t* start = source.data + static_cast<int64_t>(first) * source.vertexSize;
    // A grow buffer may be enlarged to take the data, and so may one of any kind whose size is 0,
    // as it has no room at all. The next flag asks for wrapping and is set only for a wrap buffer.
    bool grow = destination->m_Type == eBuffer_Grow || destination->m_Size == 0;
    IBuffer_CopyFromMemory(destination, start, static_cast<int32_t>(bytes), 0, static_cast<int32_t>(bytes),
                           destinationOffset, grow, destination->m_Type == eBuffer_Wrap, false);
}
