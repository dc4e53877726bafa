// CSprite: bounding radius, bounding box and the precise flag.

#include <algorithm>
#include <cmath>

#include "Files/Code/Code_Numbers.h"
#include "Files/Sprite/Sprite_Class.h"

namespace {

// One origin-to-corner distance from single-precision squares, rounded up.
double CornerDistanceCeil(int64_t dx, int64_t dy) {
    const float fx = static_cast<float>(dx), fy = static_cast<float>(dy);
    return std::ceil(static_cast<double>(std::sqrt(fx * fx + fy * fy)));
}

}  // namespace

// Takes the farthest of the four corners from the origin. A 10 by 10 sprite with origin (3, 4) has
// corner distances 5, 9, 7 and 10 after rounding up, so the radius is 10. The 64-bit copies keep w
// - ox from overflowing with extreme origins.
int32_t CSprite::BoundingRadius(int32_t originX, int32_t originY, int32_t width, int32_t height) {
    const int64_t ox = originX, oy = originY, w = width, h = height;
    const double radius = std::max({CornerDistanceCeil(ox, oy), CornerDistanceCeil(w - ox, oy),
                                    CornerDistanceCeil(ox, h - oy), CornerDistanceCeil(w - ox, h - oy)});
    // Converting a double beyond the int32 range is undefined, so large radii stop at INT32_MAX.
    return radius >= 2147483647.0 ? INT32_MAX : static_cast<int32_t>(radius);
}

void CSprite::ComputeBounds() {
    // Updated before the manual-mode return, because the radius depends on size and origin and not
    // on the box.
    m_BoundingRadius = BoundingRadius(m_OriginX, m_OriginY, m_Width, m_Height);
    if (m_BBoxMode == SPRITE_BBOX_MANUAL) return;

    SpriteBoundsF vector{};
    if (m_Kind == SPRITE_KIND_VECTOR && g_SpriteServices.vectorBounds != nullptr &&
        g_SpriteServices.vectorBounds(this, -1, &vector)) {
        m_BBoxLeft = Number_TruncateToInt32(vector.left);
        m_BBoxRight = Number_TruncateToInt32(vector.right);
        m_BBoxTop = Number_TruncateToInt32(vector.top);
        m_BBoxBottom = Number_TruncateToInt32(vector.bottom);
        return;
    }
    if (m_FrameCount == 0) {
        m_BBoxLeft = m_BBoxTop = m_BBoxRight = m_BBoxBottom = 0;
        return;
    }
    if (m_BBoxMode == SPRITE_BBOX_FULL || !m_Transparent) {
        m_BBoxLeft = m_BBoxTop = 0;
        // Box edges are inclusive: a width of 16 gives 0 to 15.
        m_BBoxRight = m_Width - 1;
        m_BBoxBottom = m_Height - 1;
        return;
    }
    // Opaque pixels can only be measured on frame bitmaps: frames on texture
    // pages keep the box the container gave.
    if (m_Kind != SPRITE_KIND_BITMAP || m_BitmapCount == 0) return;
    // Starts inverted so that the first measured frame replaces it: with width 16, left 15 and
    // right 0 become 4 and 9 for a frame opaque from 4 to 9. Later frames can only widen the box.
    int32_t left = m_Width - 1, top = m_Height - 1, right = 0, bottom = 0;
    for (int32_t i = 0; i < m_BitmapCount; ++i) {
        int32_t l = 0, t = 0, r = 0, b = 0;
        if (!SpriteBitmap_OpaqueBounds(m_ppBitmaps[i], &l, &t, &r, &b)) continue;
        left = std::min(left, l);
        top = std::min(top, t);
        right = std::max(right, r);
        bottom = std::max(bottom, b);
    }
    m_BBoxLeft = left;
    m_BBoxTop = top;
    m_BBoxRight = right;
    m_BBoxBottom = bottom;
}

void CSprite::SetBoundingBoxMode(int32_t mode) {
    // The unsigned cast turns negative modes into huge values, so one comparison rejects both ends
    // of the range.
    if (static_cast<uint32_t>(mode) > SPRITE_BBOX_MANUAL || mode == m_BBoxMode) return;
    m_BBoxMode = mode;
    // Switching to manual keeps the current box as the starting point, since ComputeBounds returns
    // before touching it.
    ComputeBounds();
}

void CSprite::SetBoundingBox(const SpriteRect& box) {
    if (m_BBoxMode != SPRITE_BBOX_MANUAL) return;
    m_BBoxLeft = box.left;
    m_BBoxTop = box.top;
    m_BBoxRight = box.right;
    m_BBoxBottom = box.bottom;
}

void CSprite::SetPrecise(bool precise) {
    if (precise == m_Precise) return;
    m_Precise = precise;
    // Masks depend on the precise flag, so a real change rebuilds them for bitmap sprites.
    if (m_Kind == SPRITE_KIND_BITMAP) BuildDefaultMasks();
}
