// CSprite: mask tests against another sprite, a point, a rectangle, an
// ellipse and a line segment, in room pixels.
//
// A room pixel (px, py) maps into the frame of a sprite placed at (X, Y) with
// origin (ox, oy), scale (sx, sy) and angle A through a = -A * pi / 180:
//   u = (dy sin a + dx cos a) / sx + ox,  v = (dy cos a - dx sin a) / sy + oy
// with dx = px - X, dy = py - Y. The sprite-against-sprite test truncates u
// and v toward zero; the shape tests round them down.

#include <algorithm>
#include <cmath>

#include "Files/Code/Code_Numbers.h"
#include "Files/Sprite/Sprite_Class.h"

namespace {

constexpr int32_t kProfilerEngineSection = 6;
constexpr int32_t kProfilerPreciseCollision = 3;
constexpr float kPi = 3.1415927f;
// Angles in degrees. The shape tests treat a smaller turn than this as none, while the
// sprite-against-sprite test compares its angles with exactly 0.
constexpr float kAngleEpsilon = 0.0001f;

// Leaves the profiler section on every way out.
class ProfilerSection {
public:
    // The result of entering is kept because the destructor may leave only a section that was
    // really entered.
    ProfilerSection() : m_Entered(Instance_ProfilerEnter(kProfilerEngineSection, kProfilerPreciseCollision)) {}
    ~ProfilerSection() {
        if (m_Entered) Instance_ProfilerLeave();
    }
    // A copy would leave the same section a second time when it is destroyed.
    ProfilerSection(const ProfilerSection&) = delete;
    ProfilerSection& operator=(const ProfilerSection&) = delete;

private:
    bool m_Entered;
};

struct Turn {
    float s, c;
};

// The angle is negated because room y grows downward. At 90 degrees s is -1 and c about 0, so a
// pixel 10 above the position (dx 0, dy -10) maps to 10 right of the origin in the frame.
Turn TurnFor(float angle) {
    const float a = -angle * kPi / 180.0f;
    return Turn{std::sin(a), std::cos(a)};
}

// Pixel coordinates; anything beyond a sane range (or NaN) lies outside every frame.
constexpr double kPixelLimit = 1e15;

// Rounds toward zero, so -0.5 becomes column 0 and still counts as inside the frame. NaN fails
// both comparisons and gives -1, which SolidAt takes as outside; the limit also keeps the cast
// within what int64_t can hold.
int64_t TruncatePixel(double d) { return (d > -kPixelLimit && d < kPixelLimit) ? static_cast<int64_t>(d) : -1; }

// Rounds down, so -0.5 becomes -1 and falls outside the frame, unlike TruncatePixel. The range is
// checked after the conversion to single, so a value that turns infinite there also gives -1.
int64_t FloorPixel(double d) {
    const double single = static_cast<double>(Number_ToSingle(d));
    return (single > -kPixelLimit && single < kPixelLimit) ? static_cast<int64_t>(std::floor(single)) : -1;
}

// --- sprite against sprite ---

enum class Mapping { Unit, Scaled, Rotated };

// One sprite as placed for the test.
struct Placement {
    const CSprite* sprite;
    const CollisionMask* mask;
    int64_t x, y;
    // Reciprocals of the scales, worked out once per test so that each pixel needs only a
    // multiplication. A scale of 0 gives an infinite reciprocal, whose products TruncatePixel
    // turns into -1, so such a sprite has no solid pixel.
    float inverseX, inverseY;
    Turn turn;

    // Maps a room pixel into the frame and looks it up. With a scale of 2 and an origin of 8, a
    // pixel 3 left of the position gives -3 * 0.5 + 8 = 6.5, which is column 6.
    bool Solid(Mapping mapping, int64_t px, int64_t py) const {
        const int64_t dx = px - x, dy = py - y;
        int64_t u = 0, v = 0;
        if (mapping == Mapping::Unit) {
            u = dx + sprite->m_OriginX;
            v = dy + sprite->m_OriginY;
        } else {
            const double fdx = static_cast<float>(dx), fdy = static_cast<float>(dy);
            double mu = fdx, mv = fdy;
            if (mapping == Mapping::Rotated) {
                mu = fdy * turn.s + fdx * turn.c;
                mv = fdy * turn.c - fdx * turn.s;
            }
            u = TruncatePixel(mu * inverseX + sprite->m_OriginX);
            v = TruncatePixel(mv * inverseY + sprite->m_OriginY);
        }
        return sprite->SolidAt(mask, u, v);
    }
};

// --- shapes ---

// How the shape tests map room pixels into the frame.
struct ShapeMapping {
    const CSprite* sprite;
    const CollisionMask* mask;
    int64_t x, y;
    float xscale, yscale;
    Turn turn;
    // Also true for a sprite that is only scaled, since SolidRotated handles both.
    bool rotating;  // false: the integer unit mapping

    // dx, dy relative to the sprite's position.
    bool SolidRotated(float dx, float dy) const {
        // Takes offsets as floats because CollisionLine passes points that lie between pixels on
        // one axis.
        const double fdx = dx, fdy = dy;
        const int64_t u = FloorPixel((fdy * turn.s + fdx * turn.c) / xscale + sprite->m_OriginX);
        const int64_t v = FloorPixel((fdy * turn.c - fdx * turn.s) / yscale + sprite->m_OriginY);
        return sprite->SolidAt(mask, u, v);
    }

    bool Solid(int64_t px, int64_t py) const {
        if (!rotating) return sprite->SolidAt(mask, px - x + sprite->m_OriginX, py - y + sprite->m_OriginY);
        return SolidRotated(static_cast<float>(px - x), static_cast<float>(py - y));
    }
};

ShapeMapping MappingFor(const CSprite* sprite, int32_t frame, int32_t x, int32_t y, float xscale, float yscale,
                        float angle) {
    // Only scales of exactly 1 with a negligible angle take the integer mapping, which needs no
    // rounding.
    const bool rotating = xscale != 1.0f || yscale != 1.0f || std::fabs(angle) >= kAngleEpsilon;
    return ShapeMapping{sprite, sprite->MaskForFrame(frame), x, y, xscale, yscale, TurnFor(angle), rotating};
}

// The region shared by the box and a rectangle.
SpriteRect Overlap(const SpriteRect& a, const SpriteRect& b) {
    // When the two do not meet, left exceeds right or top exceeds bottom, and the callers' loops
    // then run zero times.
    return SpriteRect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                      std::min(a.bottom, b.bottom)};
}

}  // namespace

bool CSprite::PreciseCollision(int32_t frame1, const SpriteRect& bbox1, int32_t x1, int32_t y1, float xscale1,
                               float yscale1, float angle1, const CSprite* sprite2, int32_t frame2,
                               const SpriteRect& bbox2, int32_t x2, int32_t y2, float xscale2, float yscale2,
                               float angle2) const {
    // Declared ahead of the early return so that every return below leaves the section.
    ProfilerSection section;
    if (sprite2 == nullptr || m_FrameCount < 1 || sprite2->m_FrameCount < 1) return false;

    // The mask is null for a sprite without masks, and SolidAt then checks only that the pixel is
    // inside the frame.
    const Placement one{this, MaskForFrame(frame1), x1, y1, 1.0f / xscale1, 1.0f / yscale1, TurnFor(angle1)};
    const Placement two{sprite2, sprite2->MaskForFrame(frame2), x2, y2, 1.0f / xscale2, 1.0f / yscale2,
                        TurnFor(angle2)};
    const SpriteRect region = Overlap(bbox1, bbox2);

    Mapping mapping = Mapping::Unit;
    // One mapping serves both sprites, so a single turned sprite sends both through the rotated
    // formula. For the unturned one the sine is 0 and the cosine 1, which reduces it to the scaled
    // mapping.
    if (angle1 != 0.0f || angle2 != 0.0f)
        mapping = Mapping::Rotated;
    else if (one.inverseX != 1.0f || one.inverseY != 1.0f || two.inverseX != 1.0f || two.inverseY != 1.0f)
        mapping = Mapping::Scaled;

    // Both boxes are inclusive. The 64-bit counters let the loops end even when an edge is the
    // largest 32-bit value.
    for (int64_t x = region.left; x <= region.right; ++x)
        for (int64_t y = region.top; y <= region.bottom; ++y)
            if (one.Solid(mapping, x, y) && two.Solid(mapping, x, y)) return true;
    return false;
}

// The box is not used: the point is mapped straight into the frame, and SolidAt rejects it when it
// lands outside.
bool CSprite::CollisionPoint(int32_t frame, const SpriteRect&, int32_t x, int32_t y, float xscale, float yscale,
                             float angle, int32_t px, int32_t py) const {
    if (!HasMasks()) return true;
    if (m_FrameCount < 1) return false;
    const CollisionMask* mask = MaskForFrame(frame);
    // Widened before subtracting, so distant coordinates cannot overflow 32 bits.
    const float dx = static_cast<float>(int64_t{px} - x), dy = static_cast<float>(int64_t{py} - y);
    if (std::fabs(angle) >= kAngleEpsilon) {
        const ShapeMapping mapping{this, mask, x, y, xscale, yscale, TurnFor(angle), true};
        return mapping.SolidRotated(dx, dy);
    }
    const int64_t u = FloorPixel(static_cast<double>(dx) / xscale + m_OriginX);
    const int64_t v = FloorPixel(static_cast<double>(dy) / yscale + m_OriginY);
    return SolidAt(mask, u, v);
}

bool CSprite::CollisionRectangle(int32_t frame, const SpriteRect& bbox, int32_t x, int32_t y, float xscale,
                                 float yscale, float angle, const SpriteRect& rect) const {
    if (!HasMasks()) return true;
    if (m_FrameCount < 1) return false;
    const ShapeMapping mapping = MappingFor(this, frame, x, y, xscale, yscale, angle);
    // Only room pixels in both the instance's box and the rectangle are visited, edges included.
    const SpriteRect region = Overlap(bbox, rect);
    for (int64_t px = region.left; px <= region.right; ++px)
        for (int64_t py = region.top; py <= region.bottom; ++py)
            if (mapping.Solid(px, py)) return true;
    return false;
}

bool CSprite::CollisionEllipse(int32_t frame, const SpriteRect& bbox, int32_t x, int32_t y, float xscale,
                               float yscale, float angle, const SpriteRect& ellipse) const {
    if (!HasMasks()) return true;
    if (m_FrameCount < 1) return false;
    const int64_t l = ellipse.left, t = ellipse.top, r = ellipse.right, b = ellipse.bottom;
    // Integer halves, so an even pixel count leans to the left and top. For left 0 and right 9, cx
    // and rx are both 4: column 8 is on the rim and column 9 is outside.
    const int64_t cx = (l + r) / 2, cy = (t + b) / 2, rx = (r - l) / 2, ry = (b - t) / 2;
    if (rx == 0 || ry == 0) return false;  // no pixel lies inside a flat ellipse
    const ShapeMapping mapping = MappingFor(this, frame, x, y, xscale, yscale, angle);
    const SpriteRect region = Overlap(bbox, ellipse);
    for (int64_t px = region.left; px <= region.right; ++px) {
        for (int64_t py = region.top; py <= region.bottom; ++py) {
            const float dx = static_cast<float>(px - cx) / static_cast<float>(rx);
            const float dy = static_cast<float>(py - cy) / static_cast<float>(ry);
            // The ellipse equation comes first, sparing the mask lookup for pixels in the corners
            // of the region.
            if (dx * dx + dy * dy <= 1.0f && mapping.Solid(px, py)) return true;
        }
    }
    return false;
}

bool CSprite::CollisionLine(int32_t frame, const SpriteRect& bbox, int32_t x, int32_t y, float xscale, float yscale,
                            float angle, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    if (!HasMasks()) return true;
    if (m_FrameCount < 1) return false;
    // A level or upright segment, or a single point, is a rectangle one pixel thick. The ends are
    // sorted because the region needs left <= right and top <= bottom.
    if (x1 == x2 || y1 == y2)
        return CollisionRectangle(frame, bbox, x, y, xscale, yscale, angle,
                                  SpriteRect{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)});

    const ShapeMapping mapping{this, MaskForFrame(frame), x, y, xscale, yscale, TurnFor(angle), true};
    const int64_t spanX = int64_t{x2} - x1, spanY = int64_t{y2} - y1;
    // Steps along the longer axis, so the other coordinate moves by at most one pixel per step and
    // the samples leave no wide gaps.
    if (std::llabs(spanY) <= std::llabs(spanX)) {
        if (x2 < x1) {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        // The divisor is not 0, as equal x values returned above. From (0, 0) to (10, 4) the slope
        // is 0.4, so column 3 is sampled at y 1.2.
        const float slope = static_cast<float>(int64_t{y2} - y1) / static_cast<float>(int64_t{x2} - x1);
        // The box clips the stepping axis only; a sample beyond it on the other axis is left to
        // SolidAt.
        const int64_t from = std::max(bbox.left, x1), to = std::min(bbox.right, x2);
        for (int64_t px = from; px <= to; ++px) {
            const float py = static_cast<float>(y1) + static_cast<float>(px - x1) * slope;
            if (mapping.SolidRotated(static_cast<float>(px - x), py - static_cast<float>(y))) return true;
        }
    } else {
        // The steep case, with the axes exchanged: ends sorted by y, and the slope is x per row.
        if (y2 < y1) {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        const float slope = static_cast<float>(int64_t{x2} - x1) / static_cast<float>(int64_t{y2} - y1);
        const int64_t from = std::max(bbox.top, y1), to = std::min(bbox.bottom, y2);
        for (int64_t py = from; py <= to; ++py) {
            const float px = static_cast<float>(x1) + static_cast<float>(py - y1) * slope;
            if (mapping.SolidRotated(px - static_cast<float>(x), static_cast<float>(py - y))) return true;
        }
    }
    return false;
}
