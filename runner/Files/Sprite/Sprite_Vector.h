#pragma once
// Vector sprites: frames held as placed, pre-tessellated shapes.
//
// The data is a run of 32-bit little-endian slots (an i32, a u32, an f32, or
// a 16-bit index in the low half). Shape coordinates are in twips
// (twentieths of a pixel); bounds are scaled by 0.05 when read.
//
//   header   H (bit 31: a version slot follows; bits 0-30: the byte length T
//            of the shared JPEG tables), [V], the T bytes padded to 4,
//            item count I, I items, one kept slot, frame count F, bounds
//            left, right, top, bottom, mask count M, mask width, mask height,
//            F frames, M masks {byte count L, L run-length bytes padded to 4}.
//   item     kind, id; kind 1 (shape): 4 kept slots, sub-shape count S, S
//            sub-shapes; kind 2 (bitmap): image kind, width, height, data
//            length D, alpha length A, palette length P, then D + A + P bytes
//            padded to 4; any other kind is an empty placeholder.
//   sub-shape  fill count, line count, batch count, the fills (1 solid:
//            colour; 2 gradient: kind, matrix a c tx b d ty, 3 slots, n,
//            n {ratio, colour}; 3 bitmap: repeat mode, bitmap id, matrix,
//            3 slots), one colour per line style, the batches.
//   batch    8 slots {-, fill index, line index, fill vertex count, kept
//            pair count, fill triangle count, line vertex count, line
//            triangle count}, from version 5 {fill edge count, fill edge
//            offset count}, from version 6 {line edge count, line edge offset
//            count}; then the arrays in that order (vertices and offsets 2
//            f32, pairs and edges 2 indices, triangles 3 indices).
//   frame    placement count n, bounds (4 f32), n placements of 25 slots
//            {present, item index, depth, clip depth, colour multipliers
//            RGBA (256 = 1), offsets RGBA, bounds (4), matrix a c tx b d ty,
//            3 slots}.
//
// Colours are stored as the bytes R, G, B, A and kept as 0xAARRGGBB.
//
// The data is outside input: every count is bounded by the slots that remain,
// every index (triangles and edges against their vertices, fill and line
// styles, placements' items, bitmap ids) and every image size is checked, and
// data that fails a check is refused whole with the reason.

#include <cstdint>
#include <vector>

#include "Files/Sprite/Sprite_Services.h"

class CSprite;

enum VectorFillKind : int32_t {
    VECTOR_FILL_NONE = 0,
    VECTOR_FILL_SOLID = 1,
    VECTOR_FILL_GRADIENT = 2,
    VECTOR_FILL_BITMAP = 3,
};

enum VectorGradientKind : int32_t {
    VECTOR_GRADIENT_LINEAR = 0,
    VECTOR_GRADIENT_RADIAL = 1,
};

enum VectorItemKind : int32_t {
    VECTOR_ITEM_EMPTY = 0,
    VECTOR_ITEM_SHAPE = 1,
    VECTOR_ITEM_BITMAP = 2,
};

// A 2-D affine matrix as stored: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct VectorMatrix {
    float a, c, tx, b, d, ty;
};

struct VectorGradientStop {
    int32_t ratio;  // 0-255
    uint32_t colour;
};

struct VectorFill {
    int32_t kind;  // VectorFillKind
    uint32_t colour;
    int32_t gradientKind;
    int32_t repeatMode;
    int32_t bitmapItem;  // the bitmap item's position in the item list, -1 none
    VectorMatrix matrix;
    std::vector<VectorGradientStop> stops;
    int32_t textureSlot;  // the gradient's texture, -1 none
};

struct VectorBatch {
    int32_t fillStyle, lineStyle;  // -1 none
    std::vector<float> fillVertices, lineVertices;          // x, y pairs (twips)
    std::vector<uint16_t> fillTriangles, lineTriangles;     // 3 per triangle
    std::vector<uint16_t> fillEdges, lineEdges;             // 2 per edge
    std::vector<float> fillEdgeOffsets, lineEdgeOffsets;    // x, y per vertex
};

struct VectorSubShape {
    std::vector<VectorFill> fills;
    std::vector<uint32_t> lineColours;
    std::vector<VectorBatch> batches;
};

struct VectorItem {
    int32_t kind = VECTOR_ITEM_EMPTY;  // VectorItemKind
    int32_t id = 0;
    int32_t kept[4] = {0, 0, 0, 0};
    std::vector<VectorSubShape> subShapes;  // shapes
    // Bitmaps: the stored image until its texture is made, then its texture
    // (-1 when the image did not decode) and the decoded size.
    int32_t imageKind = 0;
    std::vector<uint8_t> imageData, alphaData, paletteData;
    int32_t textureSlot = -1;
    int32_t width = 0, height = 0;
};

struct VectorPlacement {
    bool present;
    int32_t item;  // position in the item list
    int32_t depth, clipDepth;
    int32_t multiply[4];  // R, G, B, A; 256 = 1
    int32_t add[4];
    SpriteBoundsF bounds;
    float matrix[16];  // rows (a, b, 0, 0), (c, d, 0, 0), (0, 0, 1, 0), (tx, ty, 0, 1)
};

struct VectorFrame {
    SpriteBoundsF bounds;
    std::vector<VectorPlacement> placements;
};

struct VectorFrameRecord {
    int32_t frameCount = 0;
    SpriteBoundsF bounds{};
    std::vector<VectorFrame> frames;
};

// What the reader makes of the data, before it goes into a sprite.
struct VectorData {
    uint32_t version = 4;
    std::vector<uint8_t> sharedTables;  // JPEG tables that bitmaps of image kind 0 need in front
    std::vector<VectorItem> items;
    int32_t keptValue = 0;
    VectorFrameRecord frames;
    int32_t maskWidth = 0, maskHeight = 0;
    std::vector<std::vector<uint8_t>> masks;  // run-length bytes
};

// Reads the data (at most `length` bytes), making no textures. Null on
// success; otherwise why the data is refused, with `out` left empty.
const char* SpriteVector_Read(const uint8_t* data, uint64_t length, VectorData* out);
// The textures of read data: one per gradient fill, one per bitmap item
// whose image decodes (its stored image is dropped either way; one that does
// not decode is logged and left without a texture).
void SpriteVector_MakeTextures(VectorData* data);
// Releases those textures.
void SpriteVector_FreeTextures(VectorData* data);
// A bitmap item's image as 0xAARRGGBB pixels by its image kind (JPEG after
// the shared tables, JPEG, JPEG with a zlib alpha plane, PNG, GIF, palette
// or raw RGBA); false when it does not decode or its size does not fit its data.
bool SpriteVector_DecodeBitmap(const VectorItem& item, const std::vector<uint8_t>& sharedTables,
                               std::vector<uint32_t>* pixels, int32_t* width, int32_t* height);

// The gradient's colour at a ratio (clamped to 0-255); 0 without stops.
uint32_t SpriteVector_GradientColourAt(const std::vector<VectorGradientStop>& stops, int32_t ratio);
// The pixels of a gradient's texture: 256 x 1 for linear, 64 x 64 for
// radial; empty for any other kind.
std::vector<uint32_t> SpriteVector_GradientPixels(const VectorFill& gradient, int32_t* width, int32_t* height);

// A sprite's vector data, read from a container record or a file. A sprite
// read from a file takes its size, bounding box, origin, precise flag and
// masks from the data; one from the container keeps its record's, unless
// precise. False, with a log line and the sprite as it was, when the data is
// refused.
bool SpriteVector_Load(CSprite* sprite, const uint8_t* data, uint64_t length, int32_t originX, int32_t originY);
// A ".vxs" file from the save area, else the game's folder, loaded into a
// sprite that becomes a vector sprite. False when neither has it or it is refused.
bool SpriteVector_LoadFile(CSprite* sprite, const char* path, int32_t originX, int32_t originY);
// Frees the sprite's vector data and its textures.
void SpriteVector_Free(CSprite* sprite);
// The bounds of a frame, or the overall bounds for -1.
bool SpriteVector_Bounds(const CSprite* sprite, int32_t frame, SpriteBoundsF* out);

// Installs the vector hooks of g_SpriteServices (start-up).
void SpriteVector_Install();

// The tile origin offset of a tiled vector draw: origin times scale, plus the
// tile's extent when the scale is negative.
float SpriteVector_TileOriginOffset(int32_t origin, int32_t extent, float scale);
