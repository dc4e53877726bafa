// CSprite: collision masks, one byte per frame pixel.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Record.h"
#include "Platform/MemoryManager.h"

namespace {

// Bytes of one mask: width x height, 0 for a frame without pixels.
int32_t MaskBytes(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return 0;
    // Widened before the multiplication: 70000 x 70000 is 4,900,000,000, which doesn't fit in 32
    // bits. Such a size gives 0, and the mask then gets no bytes.
    const int64_t size = int64_t{width} * height;
    return size > INT32_MAX ? 0 : static_cast<int32_t>(size);
}

// The frame bitmap's pixel at (x, y); 0 outside it or without pixels.
struct PixelSource {
    // The member defaults are set before this body runs, so a call that writes nothing leaves a
    // source without pixels and At returns 0.
    explicit PixelSource(const CBitmap32* bitmap) { SpriteBitmap_Pixels(bitmap, &width, &height, &pixels); }
    uint32_t At(int32_t x, int32_t y) const {
        // The bitmap may be smaller than the sprite's frame; pixels past its edge read as fully
        // transparent.
        if (pixels == nullptr || x >= width || y >= height) return 0;
        return pixels[int64_t{y} * width + x];
    }
    int32_t width = 0, height = 0;
    const uint32_t* pixels = nullptr;
};

}  // namespace

// The byte blocks go first, as only the array points to them. Pointers obtained from MaskForFrame
// are invalid afterwards.
void CSprite::FreeMasks() {
    for (int32_t i = 0; i < m_MaskCount && m_pMasks != nullptr; ++i) MemoryManager_Free(m_pMasks[i].bytes);
    MemoryManager_Free(m_pMasks);
    m_pMasks = nullptr;
    m_MaskCount = 0;
    m_MasksPresent = false;
}

// Replaces the masks with `count` zero-filled masks of the frame size.
static void AllocateMasks(CSprite* sprite, int32_t count) {
    sprite->FreeMasks();
    if (count <= 0) return;
    sprite->m_pMasks = static_cast<CollisionMask*>(MEM_ALLOC(sizeof(CollisionMask) * static_cast<size_t>(count)));
    sprite->m_MaskCount = count;
    // The size comes from the sprite's current frame, so m_Width and m_Height must be set before
    // any masks are allocated.
    const int32_t bytes = MaskBytes(sprite->m_Width, sprite->m_Height);
    for (int32_t i = 0; i < count; ++i) {
        sprite->m_pMasks[i].byteCount = bytes;
        sprite->m_pMasks[i].bytes = bytes > 0 ? static_cast<uint8_t*>(MEM_ALLOC(static_cast<size_t>(bytes))) : nullptr;
    }
}

// Unpacks masks of one bit a pixel into one byte a pixel. Rows start on a byte boundary: at width
// 10 a row takes 2 bytes, so a 10 x 4 mask takes 8 and mask 2 starts at byte 16. The caller must
// make sure that `bits` holds all `count` masks.
void CSprite::ReadBitMasks(const uint8_t* bits, int32_t count) {
    AllocateMasks(this, count);
    if (bits == nullptr || count <= 0) return;
    const uint64_t rowBytes = (static_cast<uint64_t>(std::max(m_Width, 0)) + 7) / 8;
    const uint64_t packed = SpriteRecord_PackedMaskSize(m_Width, m_Height);
    for (int32_t m = 0; m < count; ++m) {
        CollisionMask& mask = m_pMasks[m];
        if (mask.bytes == nullptr) continue;
        const uint8_t* source = bits + packed * static_cast<uint64_t>(m);
        for (int32_t y = 0; y < m_Height; ++y) {
            const uint8_t* row = source + rowBytes * static_cast<uint64_t>(y);
            uint8_t* out = mask.bytes + int64_t{y} * m_Width;
            // The leftmost pixel is the top bit. Pixel 9 is in byte 1 and is shifted down by 7 - 1
            // = 6.
            for (int32_t x = 0; x < m_Width; ++x) out[x] = (row[x / 8] >> (7 - x % 8)) & 1;
        }
    }
    m_MasksPresent = true;
}

// Fills one mask, either from the bitmap's alpha or from a shape drawn in the sprite's bounding
// box. The mask must have been allocated for the current frame size, and for the drawn shapes the
// box must be set beforehand.
void CSprite::BuildMask(CollisionMask* mask, const CBitmap32* bitmap, int32_t shapeKind, int32_t tolerance) const {
    if (mask == nullptr || mask->bytes == nullptr) return;
    const int32_t w = m_Width, h = m_Height;
    if (shapeKind == MASK_SHAPE_PRECISE) {
        // The alpha byte is compared in place, so any tolerance below 2^24 keeps every visible pixel.
        const PixelSource source(bitmap);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                mask->bytes[int64_t{y} * w + x] = (source.At(x, y) & 0xFF000000u) > static_cast<uint32_t>(tolerance);
        return;
    }

    // The loops below write only solid pixels, so whatever the mask held before has to be cleared.
    std::memset(mask->bytes, 0, static_cast<size_t>(mask->byteCount));
    const int64_t l = m_BBoxLeft, t = m_BBoxTop, r = m_BBoxRight, b = m_BBoxBottom;
    const int64_t cx = (l + r) / 2, cy = (t + b) / 2;
    // The extra half pixel keeps the box's edge pixels inside the radius. For a box from 0 to 10,
    // cx is 5 and rx is 5.5, so pixel 0 lies at -5 / 5.5 = -0.91, still within 1.
    const float rx = static_cast<float>(cx - l) + 0.5f, ry = static_cast<float>(cy - t) + 0.5f;
    // Only box pixels inside the frame are written (a manual box may reach beyond it).
    const int64_t x0 = std::max<int64_t>(l, 0), x1 = std::min<int64_t>(r, w - 1);
    const int64_t y0 = std::max<int64_t>(t, 0), y1 = std::min<int64_t>(b, h - 1);
    if (shapeKind == MASK_SHAPE_ELLIPSE || shapeKind == MASK_SHAPE_DIAMOND) {
        // An inverted box gives a negative radius: left 5 and right 0 make cx 2 and rx -2.5. The
        // mask then stays empty.
        if (!(rx > 0.0f && ry > 0.0f)) return;
    } else if (shapeKind != MASK_SHAPE_RECTANGLE) {
        // An unknown shape leaves the mask cleared.
        return;
    }
    for (int64_t y = y0; y <= y1; ++y) {
        for (int64_t x = x0; x <= x1; ++x) {
            bool solid = true;
            if (shapeKind != MASK_SHAPE_RECTANGLE) {
                // Distances are scaled so that the shape's edge is at 1. In a box from 0 to 10 on
                // both axes, pixel (2, 2) has dx = dy = -0.545: the squares add up to 0.6, solid
                // for the ellipse, but the absolute values add up to 1.09, outside the diamond.
                const float dx = static_cast<float>(x - cx) / rx, dy = static_cast<float>(y - cy) / ry;
                solid = shapeKind == MASK_SHAPE_ELLIPSE ? dx * dx + dy * dy < 1.0f
                                                        : std::fabs(dx) + std::fabs(dy) < 1.0f;
            }
            if (solid) mask->bytes[y * w + x] = 1;
        }
    }
}

void CSprite::BuildDefaultMasks() {
    // Done before the test, so a sprite that doesn't qualify ends up without masks instead of
    // keeping old ones.
    FreeMasks();
    // Masks come only from frame bitmaps.
    if (!m_Precise || !m_Transparent || m_FrameCount == 0 || m_Kind != SPRITE_KIND_BITMAP || UsesContainerEntries())
        return;
    // One mask per frame, even when there are fewer bitmaps; a frame without a bitmap gets an
    // empty mask.
    AllocateMasks(this, m_FrameCount);
    for (int32_t i = 0; i < m_MaskCount; ++i)
        BuildMask(&m_pMasks[i], i < m_BitmapCount ? m_ppBitmaps[i] : nullptr, MASK_SHAPE_PRECISE, 0);
    m_MasksPresent = true;
}

// Rebuilds the bounding box and then the masks, in that order, because BuildMask draws its shapes
// from the box. Modes 0 and 1 take the whole frame, mode 2 takes the given box, and any other mode
// keeps the present one.
void CSprite::BuildCollisionMasks(bool separate, int32_t mode, const SpriteRect& box, int32_t shapeKind,
                                  int32_t tolerance) {
    if (m_Kind == SPRITE_KIND_VECTOR || m_Kind == SPRITE_KIND_SKELETON) return;
    FreeMasks();
    // Such a sprite loses its masks and keeps its bounding box.
    if (UsesContainerEntries()) return;
    AllocateMasks(this, m_FrameCount);

    if (mode == 0 || mode == 1) {
        m_BBoxLeft = m_BBoxTop = 0;
        m_BBoxRight = m_Width - 1;
        m_BBoxBottom = m_Height - 1;
    } else if (mode == 2) {
        // Clamped to the frame: at width 32 a box from -5 to 40 becomes 0 to 31. The inner max
        // keeps the upper limit from falling below 0 for an empty frame, since std::clamp needs an
        // ordered range.
        m_BBoxLeft = std::clamp(box.left, 0, std::max(m_Width - 1, 0));
        m_BBoxRight = std::clamp(box.right, 0, std::max(m_Width - 1, 0));
        m_BBoxTop = std::clamp(box.top, 0, std::max(m_Height - 1, 0));
        m_BBoxBottom = std::clamp(box.bottom, 0, std::max(m_Height - 1, 0));
    }

    for (int32_t i = 0; i < m_MaskCount; ++i) {
        CollisionMask& mask = m_pMasks[i];
        BuildMask(&mask, i < m_BitmapCount ? m_ppBitmaps[i] : nullptr, shapeKind, tolerance);
        if (separate || i == 0 || mask.bytes == nullptr) continue;
        // Shared shape: every later mask also holds what mask 0 holds.
        const CollisionMask& first = m_pMasks[0];
        for (int32_t k = 0; k < mask.byteCount && k < first.byteCount; ++k)
            if (first.bytes[k] != 0) mask.bytes[k] = 1;
    }
    m_MasksPresent = true;
}

// Each run byte holds the pixel value in its top bit and the length less one in the other seven:
// 0x83 is four solid pixels, 0x04 five empty ones. Runs carry on across row ends. Null arrays
// leave the present masks alone, but a sprite that isn't precise loses them.
void CSprite::LoadRunLengthMasks(const uint8_t* const* runs, const int32_t* runByteCounts, int32_t count) {
    if (runs == nullptr || runByteCounts == nullptr) return;
    FreeMasks();
    if (!m_Precise || count <= 0) return;
    AllocateMasks(this, count);
    for (int32_t m = 0; m < count; ++m) {
        CollisionMask& mask = m_pMasks[m];
        if (runs[m] == nullptr || mask.bytes == nullptr) continue;
        int64_t at = 0;
        for (int32_t k = 0; k < runByteCounts[m] && at < mask.byteCount; ++k) {
            const uint8_t run = runs[m][k];
            // The last run is cut to the space left, so it can't write past the mask. If the runs
            // end early, the remaining pixels stay 0.
            const int64_t length = std::min<int64_t>((run & 0x7F) + 1, mask.byteCount - at);
            std::memset(mask.bytes + at, run >> 7, static_cast<size_t>(length));
            at += length;
        }
    }
    m_MasksPresent = true;
}

// The frame is wrapped by the number of masks, not frames, so a sprite with a single mask uses it
// for every frame.
const CollisionMask* CSprite::MaskForFrame(int32_t frame) const {
    if (!HasMasks()) return nullptr;
    return &m_pMasks[Sprite_WrapFrame(frame, m_MaskCount)];
}

// Without a mask the whole frame counts as solid; outside the frame nothing does. A mask that has
// no bytes is solid nowhere.
bool CSprite::SolidAt(const CollisionMask* mask, int64_t u, int64_t v) const {
    if (u < 0 || v < 0 || u >= m_Width || v >= m_Height) return false;
    if (mask == nullptr) return true;
    const int64_t at = v * m_Width + u;
    return mask->bytes != nullptr && at < mask->byteCount && mask->bytes[at] != 0;
}
