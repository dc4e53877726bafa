// The vertex built-ins: creating, filling, drawing, freezing and counting
// script vertex buffers, with the range-checking and the fast writer sets.

#include <cmath>
#include <cstring>

#include "Files/Buffer/Buffer_Table.h"
#include "Files/Buffer/Buffer_Vertex.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Arguments.h"
#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Value.h"
#include "Files/Graphics/VertexBuffer.h"
#include "Files/Graphics_API/GR_Colour.h"
#include "Files/Graphics_API/VertexFormat.h"

namespace {

// --- argument helpers ---

void Fatal(const char* text) { Error_Report(text, true); }

// Looks at the first argc arguments only, so a caller can check a leading part of the list.
bool AllReal(int32_t argc, const ScriptValue* args) {
    for (int32_t i = 0; i < argc; ++i)
        if (args[i].Kind() != VALUE_REAL) return false;
    return true;
}

// A real toward zero as 64 bits (NaN 0, the far ends held), so that its low bits can be taken.
int64_t Truncate64(double value) {
    // NaN is the one value unequal to itself. It has to be caught first, since converting NaN or
    // an out-of-range double to an integer is undefined.
    if (!(value == value)) return 0;
    // The bound lies a little under 2^63 (about 9.223e18), so whatever passes both tests converts
    // within range.
    if (value >= 9.2e18) return INT64_MAX;
    if (value <= -9.2e18) return INT64_MIN;
    return static_cast<int64_t>(value);
}

// The fraction is dropped before the id is narrowed to 32 bits: 2.9 names buffer 2. Negative ids
// and ids past the table come back from the lookup as null.
int32_t Id(const ScriptValue* args, int32_t n) { return static_cast<int32_t>(Truncate64(args[n].real)); }

// The buffer named by argument 0 when it can be written (known, not frozen).
VertexBuffer* Writable(const ScriptValue* args) {
    // Both writer sets come through here, so neither can reach the null block of a frozen buffer.
    VertexBuffer* buffer = VertexBuffer_Get(Arg_GetInt32(args, 0));
    return buffer != nullptr && !buffer->frozen ? buffer : nullptr;
}

// --- the bytes each writer stores ---

struct Values {
    // The writers copy from f whatever the element type, so encoders that build a word or four
    // bytes copy their bits into f afterwards. Its 16 bytes hold the largest element, four floats.
    float f[4];
    uint32_t word;
    uint8_t bytes[4];
};

// What a writer stores, from its arguments after the buffer.
using Encoder = uint32_t (*)(const ScriptValue* args, Values* out);  // bytes stored

// Argument 0 is the buffer, so the values start at argument 1.
uint32_t Floats(const ScriptValue* args, Values* out, int32_t n) {
    for (int32_t i = 0; i < n; ++i) out->f[i] = static_cast<float>(args[1 + i].real);
    return static_cast<uint32_t>(n) * 4;
}
uint32_t Float1(const ScriptValue* a, Values* o) { return Floats(a, o, 1); }
uint32_t Float2(const ScriptValue* a, Values* o) { return Floats(a, o, 2); }
uint32_t Float3(const ScriptValue* a, Values* o) { return Floats(a, o, 3); }
uint32_t Float4(const ScriptValue* a, Values* o) { return Floats(a, o, 4); }
uint32_t Colour(const ScriptValue* a, Values* o) {
    // Goes through 64 bits because a colour may use the top bit: 4294967295 becomes 0xFFFFFFFF,
    // which a signed 32-bit conversion could not hold.
    const uint32_t colour = static_cast<uint32_t>(Truncate64(a[1].real));
    o->word = GR_Colour_ToVertex(colour, GR_Colour_FloatToByte(static_cast<float>(a[2].real)));
    // Copies the bits, not the value; assigning the word to a float would change it.
    std::memcpy(o->f, &o->word, 4);
    return 4;
}
// Stores the word as the script gave it, alpha included, where the colour writer above takes alpha
// as a separate argument and converts the colour.
uint32_t Argb(const ScriptValue* a, Values* o) {
    o->word = static_cast<uint32_t>(Truncate64(a[1].real));
    std::memcpy(o->f, &o->word, 4);
    return 4;
}
uint32_t UByte4(const ScriptValue* a, Values* o) {
    // Keeps the low eight bits, so values wrap instead of being held at the ends: 256 stores 0,
    // 300 stores 44 and -1 stores 255.
    for (int32_t i = 0; i < 4; ++i) o->bytes[i] = static_cast<uint8_t>(Truncate64(a[1 + i].real) & 0xFF);
    std::memcpy(o->f, o->bytes, 4);
    return 4;
}

// --- the two writer sets ---

struct Writer {
    const char* name;
    // Counts the buffer argument as well: vertex_position has 3, for the buffer, x and y. The
    // checking writer wants exactly this many, the fast one at least this many.
    int32_t argc;
    // The checking writer compares this with the format's elements; the fast writer never looks at
    // it.
    int32_t usage;  // 0: any usage
    int32_t type;
    Encoder encode;
};

// A row's position is its identity: the handler templates take it as their parameter, and
// registering and rebinding pair row i with handler i. A new row needs its index added to
// AllWriters too.
constexpr Writer kWriters[] = {
    {"vertex_position", 3, kUsagePosition, kVertexFloat2, Float2},
    {"vertex_position_3d", 4, kUsagePosition, kVertexFloat3, Float3},
    {"vertex_colour", 3, kUsageColour, kVertexColour, Colour},
    {"vertex_argb", 2, kUsageColour, kVertexColour, Argb},
    {"vertex_texcoord", 3, kUsageTextureCoord, kVertexFloat2, Float2},
    {"vertex_normal", 4, kUsageNormal, kVertexFloat3, Float3},
    {"vertex_float1", 2, 0, kVertexFloat1, Float1},
    {"vertex_float2", 3, 0, kVertexFloat2, Float2},
    {"vertex_float3", 4, 0, kVertexFloat3, Float3},
    {"vertex_float4", 5, 0, kVertexFloat4, Float4},
    {"vertex_ubyte4", 5, 0, kVertexUByte4, UByte4},
};
constexpr int32_t kWriterCount = sizeof kWriters / sizeof kWriters[0];

// The range-checking writer: finds the first free element of the format that
// matches and stores the values where it lies.
void CheckedWrite(const Writer& w, ScriptValue* result, int32_t argc, ScriptValue* args) {
    *result = ScriptValue_Real(0);
    // The result is already set to 0, so each early return below still gives the script a defined
    // value.
    if (argc != w.argc) return Fatal("VERTEX BUILDER: Illegal argument count");
    if (!AllReal(argc, args)) return Fatal("VERTEX BUILDER: Illegal argument type");
    VertexBuffer* buffer = Writable(args);
    if (buffer == nullptr) return Fatal("VERTEX BUILDER: Illegal vertex buffer specified.");
    const VertexFormat* format = buffer->buildFormat;
    // The build format is set by vertex_begin and cleared by vertex_end, so this also stops writes
    // after the end of a build.
    if (format == nullptr) return Fatal("VERTEX BUILDER: Must use vertex_begin() before writing to buffer");
    const uint32_t stride = static_cast<uint32_t>(format->stride);
    // Room for a whole vertex is made at its first element, so the later elements need no check of
    // their own. When the block cannot grow, the write is dropped with the mask still 0, and the
    // next element asks again.
    if (buffer->writtenMask == 0 && !VertexBuffer_EnsureRoom(buffer, stride, stride)) return;
    const VertexFormatElement* element = nullptr;
    bool written = false;
    // Takes the first match not yet written. In a format with two texture coordinates of two
    // floats, the first vertex_texcoord fills the first and the second call fills the second. A
    // third call before the vertex is complete finds both taken and is reported.
    for (int32_t i = 0; i < format->elementCount && element == nullptr; ++i) {
        const VertexFormatElement& e = format->elements[i];
        if (e.type != w.type || (w.usage != 0 && e.usage != w.usage)) continue;
        // Remembers that a match existed but was taken, which selects the error text below.
        if ((buffer->writtenMask & e.bit) != 0) written = true;
        else element = &e;
    }
    if (element == nullptr)
        return Fatal(written ? "VERTEX BUILDER: element already written, must write the whole vertex first\n\n"
                             : "VERTEX BUILDER: Vertex format does not contain selected type.\n\n");
    Values values{};
    const uint32_t bytes = w.encode(args, &values);
    // Placed by the element's own offset, so the elements of a vertex may be written in any order.
    std::memcpy(buffer->data + buffer->writeOffset + element->offset, values.f, bytes);
    buffer->writtenMask |= element->bit;
    // The vertex is complete when the bits of all its elements are set. With bits 1, 2 and 4 the
    // mask might go 2, 3, 7, and at 7 the vertex is counted. Only then does the offset move on by
    // one stride, so until then it marks the start of the vertex.
    if (buffer->writtenMask == format->usageMask) {
        buffer->writtenMask = 0;
        ++buffer->vertexCount;
        buffer->writeOffset += stride;
    }
}

// The fast writer: the next element in the format's order, no element checks;
// a buffer that cannot be written, or a short argument list, writes nothing.
void FastWrite(const Writer& w, ScriptValue* result, int32_t argc, ScriptValue* args) {
    *result = ScriptValue_Real(0);
    // Surplus arguments are ignored here, where the checking writer refuses them.
    if (argc < w.argc) return;
    VertexBuffer* buffer = Writable(args);
    if (buffer == nullptr || buffer->buildFormat == nullptr || buffer->data == nullptr) return;
    const VertexFormat* format = buffer->buildFormat;
    // An index outside the format starts again at its first element, so the element lookup below
    // stays inside the format.
    if (buffer->elementIndex < 0 || buffer->elementIndex >= format->elementCount) buffer->elementIndex = 0;
    // The size comes from the format's element, not from the writer. If vertex_float3 is called
    // where the format has two floats, 12 bytes are stored but the offset moves by 8, and the next
    // write covers the extra 4. The following elements therefore keep their places.
    const uint32_t elementSize =
        static_cast<uint32_t>(VertexFormat_TypeSize(format->elements[buffer->elementIndex].type));
    Values values{};
    const uint32_t bytes = w.encode(args, &values);
    // Asks for the larger of the two sizes: the copy may exceed the element, and the offset may
    // move further than the copy reaches.
    if (!VertexBuffer_EnsureRoom(buffer, bytes > elementSize ? bytes : elementSize,
                                 static_cast<uint32_t>(format->stride)))
        return;
    std::memcpy(buffer->data + buffer->writeOffset, values.f, bytes);
    buffer->writeOffset += elementSize;
    // The vertex counts once its last element is stored. The written mask is not touched, so
    // vertex_end does not notice a vertex the fast set left half written; such a vertex is just
    // not counted.
    if (++buffer->elementIndex >= buffer->elementCount) {
        ++buffer->vertexCount;
        buffer->elementIndex = 0;
    }
}

// A handler receives only the script's arguments and cannot be told which writer it is, so each
// row of the table gets its own function with the row number built in.
template <int32_t N>
void F_CheckedWriter(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    CheckedWrite(kWriters[N], result, argc, args);
}
template <int32_t N>
void F_FastWriter(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    FastWrite(kWriters[N], result, argc, args);
}

// Expands the row numbers into two arrays of handlers in the same order, so one index selects the
// same writer in either set.
template <int32_t... N>
struct WriterHandlers {
    static constexpr BuiltinFunctionHandler checked[] = {F_CheckedWriter<N>...};
    static constexpr BuiltinFunctionHandler fast[] = {F_FastWriter<N>...};
};
using AllWriters = WriterHandlers<0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10>;
// Stops the build when a row was added to the writers but its number was not added to AllWriters.
static_assert(sizeof AllWriters::checked / sizeof AllWriters::checked[0] == kWriterCount);

// --- creating and deleting ---

void F_VertexCreateBuffer(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue*) {
    *result = ScriptValue_Real(-1);
    // The result stays -1, which is no valid id.
    if (argc != 0) return Fatal("vertex_create_buffer: Illegal argument count");
    *result = ScriptValue_Real(VertexBuffer_Create(kVertexBufferDefaultBytes));
}

void F_VertexCreateBufferExt(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    *result = ScriptValue_Real(-1);
    if (argc != 1) return Fatal("vertex_create_buffer: Illegal argument count");
    if (!AllReal(argc, args)) return Fatal("vertex_create_buffer: Illegal argument type");
    // Compared as 64 bits before narrowing: 2147483648 is one over the limit and is refused rather
    // than wrapped. Anything under 256, negative sizes and NaN included, is raised to 256.
    const int64_t size = Truncate64(args[0].real);
    const int32_t id = size > kVertexBufferMaxBytes
                           ? -1
                           : VertexBuffer_Create(size < kVertexBufferMinBytes ? kVertexBufferMinBytes
                                                                             : static_cast<uint32_t>(size));
    if (id < 0) return Fatal("vertex_create_buffer_ext: could not create vertex buffer");
    *result = ScriptValue_Real(id);
}

void F_VertexDeleteBuffer(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    *result = ScriptValue_Real(-1);
    if (argc != 1) return Fatal("vertex_delete_buffer: Illegal argument count");
    if (!AllReal(argc, args)) return Fatal("vertex_delete_buffer: Illegal argument type");
    // An id that was already deleted is reported as invalid, unless a newer buffer has taken it
    // over. The result is -1 whether or not the delete worked.
    if (!VertexBuffer_Delete(Id(args, 0))) Fatal("vertex_delete_buffer: Invalid vertex buffer specified");
}

// The new vertex buffer's fields for `bytes` bytes of vertices in the format.
void Finish(VertexBuffer* buffer, const VertexFormat* format, uint32_t bytes, int32_t vertices) {
    // Leaves the buffer as vertex_end would: it can be submitted or frozen at once. Writing to it
    // needs a vertex_begin first, which starts over from the beginning of the block.
    buffer->format = format;
    buffer->buildFormat = nullptr;
    buffer->writtenMask = 0;
    buffer->elementIndex = 0;
    buffer->elementCount = format->elementCount;
    buffer->writeOffset = bytes;
    buffer->vertexCount = vertices;
}

void F_VertexCreateBufferFromBuffer(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    *result = ScriptValue_Real(-1);
    if (argc != 2) return Fatal("vertex_create_buffer_from_buffer: Illegal argument count");
    if (!AllReal(argc, args)) return Fatal("vertex_create_buffer_from_buffer: Illegal argument type");
    IBuffer* source = Buffer_Get(Id(args, 0));
    if (source == nullptr) return Fatal("vertex_create_buffer_from_buffer: specified buffer doesn't exists");
    const VertexFormat* format = VertexFormat_Get(Id(args, 1));
    // The stride divides the byte count below, so it must not be 0.
    if (format == nullptr || format->stride <= 0)
        return Fatal("vertex_create_buffer_from_buffer: specified vertex format doesn't exist");
    // Takes the bytes in use, not the full size of the source.
    const uint32_t used = source->m_UsedSize > 0 ? static_cast<uint32_t>(source->m_UsedSize) : 0;
    // The block has at least 256 bytes; those past the copied ones stay zero.
    const int32_t id = VertexBuffer_Create(used > kVertexBufferMinBytes ? used : kVertexBufferMinBytes);
    // A failed create gives -1, which the lookup turns into null, so one test covers both.
    VertexBuffer* buffer = VertexBuffer_Get(id);
    if (buffer == nullptr) return Fatal("vertex_create_buffer_from_buffer: could not create vertex buffer");
    if (used > 0) std::memcpy(buffer->data, source->m_pData, used);
    // Rounds down: 100 bytes with a stride of 24 make 4 vertices. The last 4 bytes are copied but
    // belong to no vertex.
    Finish(buffer, format, used, static_cast<int32_t>(used / static_cast<uint32_t>(format->stride)));
    *result = ScriptValue_Real(id);
}

void F_VertexCreateBufferFromBufferExt(ScriptValue* result, CInstance*, CInstance*, int32_t argc,
                                       ScriptValue* args) {
    *result = ScriptValue_Real(-1);
    if (argc != 4) return Fatal("vertex_create_buffer_from_buffer_ext: Illegal argument count");
    if (!AllReal(argc, args)) return Fatal("vertex_create_buffer_from_buffer_ext: Illegal argument type");
    IBuffer* source = Buffer_Get(Id(args, 0));
    if (source == nullptr) return Fatal("vertex_create_buffer_from_buffer_ext: specified buffer doesn't exists");
    const VertexFormat* format = VertexFormat_Get(Id(args, 1));
    if (format == nullptr || format->stride <= 0)
        return Fatal("vertex_create_buffer_from_buffer_ext: specified vertex format doesn't exist");
    const int64_t offset = Truncate64(args[2].real), count = Truncate64(args[3].real);
    // A source without a block counts as empty, so only a request for 0 bytes passes the test
    // below.
    const int64_t sourceSize = source->m_pData != nullptr ? source->m_Size : 0;
    const bool wraps = source->m_Type == eBuffer_Wrap;
    // The vertices must come from the source: a count that overflows or asks
    // for more bytes than the source holds (after the offset, unless it wraps) makes nothing.
    const int64_t size = count >= 0 && count <= kVertexBufferMaxBytes ? count * format->stride : -1;
    // A size of -1 marks a refused count. The offset is subtracted from the source size rather
    // than added to the request, so a huge offset cannot overflow. With 100 bytes, a stride of 20
    // and an offset of 40, 3 vertices need 60 and fit, while 4 need 80 and do not.
    const bool fits = size >= 0 && size <= kVertexBufferMaxBytes &&
                      (wraps ? size <= sourceSize : offset >= 0 && offset <= sourceSize && size <= sourceSize - offset);
    const int32_t id = fits ? VertexBuffer_Create(static_cast<uint32_t>(size)) : -1;
    VertexBuffer* buffer = VertexBuffer_Get(id);
    if (buffer == nullptr) return Fatal("vertex_create_buffer_from_buffer_ext: could not create vertex buffer");
    int64_t from = offset;
    // The remainder of a negative number is negative, hence the second step: for an offset of -10
    // in 100 bytes, -10 becomes 90.
    if (wraps && sourceSize > 0) from = ((offset % sourceSize) + sourceSize) % sourceSize;
    // Each run stops at the end of the source and the next starts at 0. For 60 bytes from offset
    // 90 of 100, it copies 10 and then 50. A source that does not wrap was checked to hold
    // everything after the offset, so one run is enough. A size of 0 copies nothing.
    for (int64_t copied = 0; copied < size;) {
        const int64_t run = size - copied < sourceSize - from ? size - copied : sourceSize - from;
        std::memcpy(buffer->data + copied, source->m_pData + from, static_cast<size_t>(run));
        copied += run;
        from = 0;
    }
    Finish(buffer, format, static_cast<uint32_t>(size), static_cast<int32_t>(count));
    *result = ScriptValue_Real(id);
}

// --- building ---

void F_VertexBegin(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    *result = ScriptValue_Real(0);
    if (argc != 2) return Fatal("vertex_begin: Illegal argument count");
    if (!AllReal(argc, args)) return Fatal("vertex_begin: Illegal argument type");
    VertexBuffer* buffer = VertexBuffer_Get(Id(args, 0));
    // Freezing cannot be undone by beginning again; the script has to make a new buffer.
    if (buffer == nullptr || buffer->frozen) return Fatal("vertex_begin: Illegal vertex buffer specified.");
    const VertexFormat* format = VertexFormat_Get(Id(args, 1));
    if (format == nullptr) return Fatal("vertex_create_buffer: Illegal vertex format specified");
    // Starts over for both writer sets, whichever is bound. The block keeps its size and old
    // bytes, and the new vertices overwrite them from the start. The finished format also stays
    // until vertex_end, so until then the new count stands beside the previous format.
    buffer->writtenMask = 0;
    buffer->writeOffset = 0;
    buffer->vertexCount = 0;
    buffer->elementIndex = 0;
    buffer->buildFormat = format;
    buffer->elementCount = format->elementCount;
}

void F_VertexEnd(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    *result = ScriptValue_Real(0);
    if (argc != 1) return Fatal("vertex_end: Illegal argument count");
    if (!AllReal(argc, args)) return Fatal("vertex_end: Illegal argument type");
    VertexBuffer* buffer = VertexBuffer_Get(Id(args, 0));
    if (buffer == nullptr || buffer->frozen) return Fatal("vertex_end: Illegal vertex buffer specified.");
    // Bits still set mean a vertex was begun but not completed. The build stays open, so the
    // script can write the missing elements and end it again.
    if (buffer->writtenMask != 0) return Fatal("vertex_end: Must finish writing vertex before end.");
    // Passing the format on is what finishes the contents: submitting needs the finished format,
    // and freezing needs the build format to be null.
    buffer->format = buffer->buildFormat;
    buffer->buildFormat = nullptr;
}

// --- drawing and freezing ---

bool IsTextureKind(const ScriptValue& v) {
    // A texture may be given as a number or as a handle, so the other argument check, for reals
    // alone, would be too strict here.
    const uint32_t kind = v.Kind();
    return kind == VALUE_REAL || kind == VALUE_PTR || kind == VALUE_INT32 || kind == VALUE_INT64;
}

void F_VertexSubmitChecked(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    *result = ScriptValue_Real(-1);
    if (argc != 3) return Fatal("vertex_submit: Illegal argument count");
    // Only the buffer and the primitive type have to be reals; the texture has its own test.
    if (!AllReal(2, args) || !IsTextureKind(args[2])) return Fatal("vertex_submit: Illegal argument type");
    const VertexBuffer* buffer = VertexBuffer_Get(Id(args, 0));
    if (buffer == nullptr) return Fatal("vertex_submit: Illegal vertex buffer specified.");
    if (buffer->format == nullptr) return Fatal("vertex_submit: Must finish with vertex_end() before submitting.");
    // Checked before it is narrowed to 32 bits, as 4294967297 would otherwise turn into 1 and
    // pass.
    const int64_t type = Truncate64(args[1].real);
    if (type < 1 || type > 5) return Fatal("vertex_submit: Primitive type error.");
    VertexBuffer_Submit(static_cast<int32_t>(type), Arg_GetNumberOrPointer(args, 2), buffer);
}

void F_VertexSubmitFast(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    *result = ScriptValue_Real(-1);
    if (argc < 3) return;
    // Needs no tests here: the submit itself ignores an unknown buffer, one without a finished
    // format and a type out of range, and draws nothing.
    VertexBuffer_Submit(Arg_GetInt32(args, 1), Arg_GetNumberOrPointer(args, 2), VertexBuffer_Get(Arg_GetInt32(args, 0)));
}

void F_VertexFreezeChecked(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    *result = ScriptValue_Real(-1);
    if (argc != 1) return Fatal("vertex_freeze: Illegal argument count");
    if (!AllReal(argc, args)) return Fatal("vertex_freeze: Illegal argument type");
    VertexBuffer* buffer = VertexBuffer_Get(Id(args, 0));
    if (buffer == nullptr || buffer->frozen) return Fatal("vertex_freeze: Illegal vertex buffer specified.");
    // During a build the count and the finished format may belong to different contents, so there
    // is nothing settled to copy to the device.
    if (buffer->buildFormat != nullptr) return Fatal("vertex_freeze: must end the vertex builder first");
    // The outcome is not passed to the script. If the device buffer cannot be made, the buffer
    // stays unfrozen and is still drawn by copying from its block.
    VertexBuffer_Freeze(buffer);
}

void F_VertexFreezeFast(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    *result = ScriptValue_Real(-1);
    if (argc < 1) return;
    VertexBuffer* buffer = VertexBuffer_Get(Arg_GetInt32(args, 0));
    // A buffer that is already frozen is turned away inside the freeze, so only the open build is
    // tested here.
    if (buffer != nullptr && buffer->buildFormat == nullptr) VertexBuffer_Freeze(buffer);
}

// --- queries ---

void F_VertexGetNumber(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    *result = ScriptValue_Real(0);
    if (argc != 1) return Fatal("vertex_get_number: Illegal argument count");
    if (!AllReal(argc, args)) return Fatal("vertex_get_number: Illegal argument type");
    // Counts complete vertices only. In the middle of a build it gives the number written so far.
    const VertexBuffer* buffer = VertexBuffer_Get(Id(args, 0));
    if (buffer == nullptr) return Fatal("vertex_get_number: specified vertex buffer doesn't exists");
    *result = ScriptValue_Real(buffer->vertexCount);
}

// The size is that of the whole block, not of the bytes written: a new default buffer gives 32768
// while still empty. A frozen buffer gives the size its block had.
void F_VertexGetBufferSize(ScriptValue* result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    *result = ScriptValue_Real(-1);
    const VertexBuffer* buffer = VertexBuffer_Get(Arg_GetInt32(args, 0));
    if (buffer == nullptr) return VM_RuntimeError("Vertex Buffer index is out of range");
    *result = ScriptValue_Real(buffer->capacity);
}

// The buffer family's view of a vertex buffer (buffer_create_from_vertex_buffer ...).
bool LookUpVertices(int32_t index, BufferVertexSource* out) {
    const VertexBuffer* buffer = VertexBuffer_Get(index);
    if (buffer == nullptr) return false;
    // Lends the block without copying it. The pointer holds only until the buffer grows, is frozen
    // or is deleted, and it is null for a frozen buffer.
    out->data = buffer->data;
    // Gives the clamped count, so count times vertex size stays inside the block even while a
    // build in another format is open.
    out->vertexCount = static_cast<int32_t>(VertexBuffer_ReadableVertices(buffer));
    out->vertexSize = buffer->format != nullptr ? buffer->format->stride : 0;
    out->frozen = buffer->frozen;
    return true;
}

}  // namespace

void Function_VertexBuffer_Register() {
    Code_Function_Add("vertex_create_buffer", F_VertexCreateBuffer, 0, false);              // () -> id
    Code_Function_Add("vertex_create_buffer_ext", F_VertexCreateBufferExt, 1, false);       // (size) -> id
    Code_Function_Add("vertex_delete_buffer", F_VertexDeleteBuffer, 1, false);              // (buffer)
    Code_Function_Add("vertex_begin", F_VertexBegin, 2, false);                             // (buffer, format)
    Code_Function_Add("vertex_end", F_VertexEnd, 1, false);                                 // (buffer)
    // Each name is registered with its checking handler and the argument count from its row.
    for (int32_t i = 0; i < kWriterCount; ++i)                                              // (buffer, values...)
        Code_Function_Add(kWriters[i].name, AllWriters::checked[i], kWriters[i].argc, false);
    Code_Function_Add("vertex_submit", F_VertexSubmitChecked, 3, false);                    // (buffer, type, texture)
    Code_Function_Add("vertex_freeze", F_VertexFreezeChecked, 1, false);                    // (buffer)
    Code_Function_Add("vertex_get_number", F_VertexGetNumber, 1, false);                    // (buffer) -> vertices
    Code_Function_Add("vertex_get_buffer_size", F_VertexGetBufferSize, 1, false);           // (buffer) -> bytes
    Code_Function_Add("vertex_create_buffer_from_buffer", F_VertexCreateBufferFromBuffer, 2, false);  // (buffer, format)
    Code_Function_Add("vertex_create_buffer_from_buffer_ext", F_VertexCreateBufferFromBufferExt, 4,
                      false);  // (buffer, format, offset, count)
    // Lets the buffer family read vertex buffers through a function, without knowing their table.
    Buffer_SetVertexLookup(LookUpVertices);
}

// Swaps handlers by name, so the names have to be registered first. The two writer sets track a
// vertex in different fields, the mask and the element index, and move the write offset at
// different moments. Switching in the middle of a build would therefore mix two positions; switch
// between builds, as vertex_begin resets both.
void VertexBuffer_BindHandlers(bool rangeChecking) {
    for (int32_t i = 0; i < kWriterCount; ++i)
        Code_Function_ReplaceHandler(kWriters[i].name, rangeChecking ? AllWriters::checked[i] : AllWriters::fast[i]);
    // Submitting and freezing are the only other built-ins with a fast form; creating, beginning,
    // ending and the queries keep one handler in both modes.
    Code_Function_ReplaceHandler("vertex_submit", rangeChecking ? F_VertexSubmitChecked : F_VertexSubmitFast);
    Code_Function_ReplaceHandler("vertex_freeze", rangeChecking ? F_VertexFreezeChecked : F_VertexFreezeFast);
}
