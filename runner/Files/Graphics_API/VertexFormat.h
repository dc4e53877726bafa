#pragma once
// Vertex formats: the element lists that scripts describe their own vertex
// buffers with (vertex_format_begin, one add call per element, then
// vertex_format_end, which answers the id). A format records each element's
// byte offset, type and usage, its stride, and owns the device vertex
// declaration made from them. A batch vertex kind with bit 24 set names a
// format. Main thread only.

#include <cstdint>

#include "Files/Graphics_API/GR_Device.h"

constexpr int32_t kVertexFormatIdBit = 0x1000000;
constexpr int32_t kVertexFormatMaxElements = 32;

// Element types: 1 to 4 floats, 5 colour (0xAARRGGBB), 6 four unsigned bytes.
enum VertexElementType : int32_t {
    kVertexFloat1 = 1,
    kVertexFloat2 = 2,
    kVertexFloat3 = 3,
    kVertexFloat4 = 4,
    kVertexColour = 5,
    kVertexUByte4 = 6,
};
// Element usages 1 to 14 (position, colour, normal, texture coordinate ...).
enum VertexElementUsage : int32_t {
    kUsagePosition = 1,
    kUsageColour = 2,
    kUsageNormal = 3,
    kUsageTextureCoord = 4,
    kUsageBlendWeight = 5,
    kUsageBlendIndices = 6,
    kUsageDepth = 13,
    kUsageSample = 14,
};

struct VertexFormatElement {
    int32_t offset;
    int32_t type;
    int32_t usage;
    uint32_t bit;
};

struct VertexFormat {
    int32_t id;
    int32_t elementCount;
    VertexFormatElement* elements;  // memory manager
    GRHandle declaration;           // 0: none
    uint32_t usageMask;
    int32_t stride;
};

// Bytes of an element type (0 outside 1 to 6).
int32_t VertexFormat_TypeSize(int32_t type);
// Appends an element after the others; returns the new stride.
int32_t VertexFormat_AddElement(VertexFormat* format, int32_t type, int32_t usage, uint32_t bit);
// Into the first empty table entry (the table grows by one when none is); the id follows.
VertexFormat* VertexFormat_Register(VertexFormat* format);
// The device declaration of the elements (usage indices count earlier elements of the same usage).
void VertexFormat_BuildDeclaration(VertexFormat* format);
// The elements of that declaration, end marker included, into out (at least elementCount + 1 entries).
int32_t VertexFormat_DeclarationElements(const VertexFormat* format, GRVertexElement* out);
VertexFormat* VertexFormat_Get(int32_t id);
void VertexFormat_Release(VertexFormat* format);
void VertexFormat_Destroy(VertexFormat* format);
void VertexFormat_FreeAll();
// FreeAll, then nothing under construction (the end of a game).
void VertexFormat_Reset();
// The table's count (tests).
int32_t VertexFormat_Count();

// Reverses the byte order of every element component wider than a byte in
// `count` vertices from `offset`; with wrap the positions wrap around the end
// of the buffer, without it the count is cut to the vertices that fit.
void VertexFormat_ByteSwapVertices(const VertexFormat* format, uint8_t* buffer, int32_t count, int32_t offset,
                                   int32_t bufferSize, bool wrap);

// The nine built-ins (part 1 of the shader family's registration).
void Function_VertexFormat_Register();
