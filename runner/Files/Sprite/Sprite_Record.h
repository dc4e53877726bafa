#pragma once
// The SPRT chunk's records, read through bounds-checked views.
//
// Body: u32 count N, then N u32 record offsets (from the container's first
// byte, 0 = an empty slot). A record, every integer little-endian:
//   +0 name offset, +4 width, +8 height, +12 bbox left, +16 right, +20 bottom,
//   +24 top, +28 transparent, +32 smooth, +36 preload, +40 bbox mode,
//   +44 precise, +48 origin x, +52 origin y, +56 frame count F.
// F >= 0 (bitmap): F u32 texture-page-entry offsets, u32 mask count M, then M
// masks of height rows of (width + 7) / 8 bytes, first pixel in the top bit.
// F = -1: +64 kind (1 vector: its data from +72; 2 skeleton: JSON, atlas and
// PNG lengths, page width and height at +72..+88, the data from +92).
//
// A record must lie inside the chunk body with everything it counts; names
// must end inside the container; frame entries must be whole entries inside it.

#include <cstdint>

#include "Files/Runner/GameData_View.h"

constexpr uint32_t kSpriteRecordFixedSize = 60;
constexpr uint32_t kSpriteRecordVectorDataAt = 72;
constexpr uint32_t kSpriteRecordSkeletonValuesAt = 72;
constexpr uint32_t kSpriteRecordSkeletonDataAt = 92;

struct SpriteRecord {
    const char* name;  // null when the record names none
    int32_t width, height;
    int32_t bboxLeft, bboxRight, bboxBottom, bboxTop;
    bool transparent, smooth, preload;
    int32_t bboxMode;
    bool precise;
    int32_t originX, originY;
    int32_t frameCount;  // as stored: -1 for vector and skeleton records
    int32_t kind;        // SpriteKind
    // Bitmap records: F entry offsets (u32 each) and M packed masks.
    ByteView entryOffsets;
    uint32_t maskCount;
    const uint8_t* maskBits;
    // Vector records: the data up to the end of the chunk body.
    // Skeleton records: the JSON text, atlas text and PNG image back to back.
    uint8_t* kindData;
    uint64_t kindLength;
    uint32_t skeletonValues[5];  // JSON length, atlas length, PNG length, page width, page height
};

// Reads the record at a container offset, checked against the body of its
// chunk. Null on success; otherwise why the record cannot be read.
const char* SpriteRecord_Parse(const ByteView& container, const ByteView& body, uint32_t offset, SpriteRecord* out);

// The packed size of one mask: height rows of (width + 7) / 8 bytes (0 for an empty frame).
uint64_t SpriteRecord_PackedMaskSize(int32_t width, int32_t height);
