/*
 * Decodes one SPRT record into a SpriteRecord and checks each extent before relying on it.
 * SpriteRecord_Parse turns the container offset into a position in the chunk body, reads the fixed
 * fields, and lets the frame count choose between ParseBitmap and ParseShapes. The result is a set
 * of views and pointers into the game data, not copies, so it is valid only as long as that data
 * stays in memory. Failures come back as a text that completes the caller's error line.
 */
#include "Files/Sprite/Sprite_Record.h"

#include <climits>

#include "Files/Instance/Instance_Services.h"
#include "Files/Runner/TexturePage.h"

namespace {

// Gives 0 when the read fails, so a caller that must tell the two apart checks the range first.
int32_t I32At(const ByteView& body, uint64_t at) {
    int32_t value = 0;
    body.ReadI32(at, &value);
    return value;
}

uint32_t U32At(const ByteView& body, uint64_t at) {
    uint32_t value = 0;
    body.ReadU32(at, &value);
    return value;
}

const char* ParseBitmap(const ByteView& body, uint64_t at, SpriteRecord* out) {
    const uint64_t frames = static_cast<uint64_t>(out->frameCount);
    const uint64_t entriesAt = at + kSpriteRecordFixedSize;
    // The extra 4 bytes are the mask count that follows the frame list, so it is covered even with
    // no frames.
    if (!body.Contains(entriesAt, frames * 4 + 4)) return "its frame list runs past the end of the chunk";
    out->entryOffsets = ByteView{body.data + entriesAt, frames * 4};
    for (uint64_t i = 0; i < frames; ++i) {
        const uint32_t entry = U32At(out->entryOffsets, i * 4);
        // Entry 0 is accepted as a frame without a texture page entry.
        if (entry != 0 && TexturePage_GetEntry(entry) == nullptr)
            return "a frame names a texture page entry outside the game data";
    }

    // With 3 frames the list starts at +60, the mask count is at +72 and the masks begin at +76.
    const uint64_t masksAt = entriesAt + frames * 4 + 4;
    out->maskCount = U32At(body, entriesAt + frames * 4);
    if (out->maskCount == 0) return nullptr;
    // This also keeps the packed size above 0 for the division below.
    if (out->width <= 0 || out->height <= 0) return "it has masks but no pixels";
    if (static_cast<int64_t>(out->width) * out->height > INT32_MAX) return "its masks are too large";
    const uint64_t packed = SpriteRecord_PackedMaskSize(out->width, out->height);
    const uint64_t room = body.size - masksAt;  // masksAt lies inside the body (checked above)
    // Counts the whole masks that fit: 10 x 4 masks pack to 8 bytes, so 20 bytes of room hold 2
    // and a count of 3 is refused.
    if (out->maskCount > room / packed) return "its mask data is shorter than its masks";
    out->maskBits = body.data + masksAt;
    return nullptr;
}

const char* ParseShapes(const ByteView& body, uint64_t at, SpriteRecord* out) {
    if (!body.Contains(at, kSpriteRecordVectorDataAt)) return "it runs past the end of the chunk";
    out->kind = I32At(body, at + 64);
    if (out->kind == kSpriteKindVector) {
        const uint64_t dataAt = at + kSpriteRecordVectorDataAt;
        out->kindData = body.data + dataAt;
        // No length is read for vector data, so the view runs to the end of the chunk and may take
        // in later records.
        out->kindLength = body.size - dataAt;
        return nullptr;
    }
    if (out->kind != kSpriteKindSkeleton) return "its kind is unknown";
    const uint64_t dataAt = at + kSpriteRecordSkeletonDataAt;
    if (!body.Contains(at, kSpriteRecordSkeletonDataAt)) return "it runs past the end of the chunk";
    for (int i = 0; i < 5; ++i) out->skeletonValues[i] = U32At(body, at + kSpriteRecordSkeletonValuesAt + 4ull * i);
    // Only the first three values are lengths; the last two are the page size. Adding in 64 bits
    // keeps large lengths from wrapping to a small sum.
    const uint64_t length = uint64_t{out->skeletonValues[0]} + out->skeletonValues[1] + out->skeletonValues[2];
    if (!body.Contains(dataAt, length)) return "its skeleton data runs past the end of the chunk";
    out->kindData = body.data + dataAt;
    out->kindLength = length;
    return nullptr;
}

}  // namespace

uint64_t SpriteRecord_PackedMaskSize(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return 0;
    return static_cast<uint64_t>(height) * ((static_cast<uint64_t>(width) + 7) / 8);
}

// Clears *out first, so a record can be reused between calls. After a failure some fields may
// already be filled in and none should be used.
const char* SpriteRecord_Parse(const ByteView& container, const ByteView& body, uint32_t offset, SpriteRecord* out) {
    *out = SpriteRecord{};
    if (body.data == nullptr || container.data == nullptr || body.data < container.data ||
        !container.Contains(static_cast<uint64_t>(body.data - container.data), body.size))
        return "the chunk lies outside the game data";
    const uint64_t bodyStart = static_cast<uint64_t>(body.data - container.data);
    // Must come before the subtraction, which is unsigned and would wrap. With a body starting at
    // 1000, offset 1060 gives position 60.
    if (offset < bodyStart) return "it lies before its chunk";
    const uint64_t at = offset - bodyStart;
    if (!body.Contains(at, kSpriteRecordFixedSize)) return "it runs past the end of the chunk";

    // Name offsets count from the container's start, so the string may lie outside this chunk.
    if (!GameData_ReadString(container, U32At(body, at), &out->name))
        return "its name runs past the end of the game data";
    out->width = I32At(body, at + 4);
    out->height = I32At(body, at + 8);
    out->bboxLeft = I32At(body, at + 12);
    out->bboxRight = I32At(body, at + 16);
    out->bboxBottom = I32At(body, at + 20);
    out->bboxTop = I32At(body, at + 24);
    out->transparent = U32At(body, at + 28) != 0;
    out->smooth = U32At(body, at + 32) != 0;
    out->preload = U32At(body, at + 36) != 0;
    out->bboxMode = I32At(body, at + 40);
    out->precise = U32At(body, at + 44) != 0;
    out->originX = I32At(body, at + 48);
    out->originY = I32At(body, at + 52);
    out->frameCount = I32At(body, at + 56);

    // Zero frames still make a bitmap record, and its mask count is read as usual.
    if (out->frameCount >= 0) {
        out->kind = kSpriteKindBitmap;
        return ParseBitmap(body, at, out);
    }
    if (out->frameCount == -1) return ParseShapes(body, at, out);
    return "its frame count is negative";
}
