// CSkeletonInstance's bounds and collision tests. Each poses the skeleton
// (without an instance) and tests the bounding-box polygons as last posed.
// A rectangle wholly inside a polygon touches none of its edges and does not
// collide; a point inside does.

#include <algorithm>
#include <cmath>

#include "Files/Animation/Skeleton_Sprite.h"
#include "Files/Sprite/Sprite_Class.h"

namespace {

constexpr double kDegToRad = 3.14159265358979323846 / 180.0;
// The pixel scans test at most about this many pixels: a huge overlap is
// sampled on a coarser grid rather than scanned for ever.
constexpr int64_t kMaxScannedPixels = int64_t{1} << 22;

// Edges are inclusive, so scans loop with <=; step is the distance between tested pixels on both
// axes.
struct PixelRange {
    int32_t left, top, right, bottom, step;
};

// The whole pixels inside both the bounds' box and the other box; false when they do not meet.
bool Overlap(const SkeletonBounds& b, double left, double top, double right, double bottom, PixelRange* out) {
    // The bounds are widened to whole pixels, floor on the near side and ceil on the far side, so
    // a polygon's partly covered edge pixels are scanned too.
    const double l = std::max<double>(std::floor(b.minX), left), t = std::max<double>(std::floor(b.minY), top);
    const double r = std::min<double>(std::ceil(b.maxX), right), bt = std::min<double>(std::ceil(b.maxY), bottom);
    // Written as a negated test so that a NaN edge also counts as no overlap. The 1e9 limit lets
    // the casts below fit int32 and leaves room for a scan's last += step.
    if (!(l <= r && t <= bt) || std::fabs(l) > 1e9 || std::fabs(r) > 1e9 || std::fabs(t) > 1e9 || std::fabs(bt) > 1e9)
        return false;
    *out = PixelRange{static_cast<int32_t>(l), static_cast<int32_t>(t), static_cast<int32_t>(r),
                      static_cast<int32_t>(bt), 1};
    // The + 1 counts both inclusive edges. An overlap of 4096 by 4096 pixels is four times the
    // limit, and the square root of 4 gives step 2, so 2048 by 2048 pixels are tested.
    const double area = (r - l + 1) * (bt - t + 1);
    if (area > static_cast<double>(kMaxScannedPixels))
        out->step = static_cast<int32_t>(std::ceil(std::sqrt(area / static_cast<double>(kMaxScannedPixels))));
    return true;
}

}  // namespace

// When this returns false the four outputs are left unwritten.
bool CSkeletonInstance::GetBoundingBox(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom, int32_t at,
                                       float x, float y, float xscale, float yscale, float angle) {
    if (!IsValid() || bounds.polygons.empty()) return false;
    SetPose(at, x, y, xscale, yscale, angle, nullptr);
    // Adds a half and cuts toward zero: 10.6 gives 11 and -10.2 gives -9. Values too large for
    // int32 are pinned to two thousand million on their side before the cast.
    auto edge = [](float v) {
        const double e = static_cast<double>(v) + 0.5;
        return std::fabs(e) < 2e9 ? static_cast<int32_t>(e) : (e < 0 ? -2000000000 : 2000000000);
    };
    *left = edge(bounds.minX);
    *top = edge(bounds.minY);
    *right = edge(bounds.maxX);
    *bottom = edge(bounds.maxY);
    return true;
}

// The pose set here stays on the instance after the call, as in the other tests, so bounds no
// longer hold any earlier pose.
bool CSkeletonInstance::CollidePoint(int32_t at, float x, float y, float xscale, float yscale, float angle, float px,
                                     float py) {
    if (!IsValid()) return false;
    SetPose(at, x, y, xscale, yscale, angle, nullptr);
    return SkeletonBounds_ContainsPoint(bounds, px, py);
}

bool CSkeletonInstance::CollideLine(int32_t at, float x, float y, float xscale, float yscale, float angle, float x1,
                                    float y1, float x2, float y2) {
    if (!IsValid()) return false;
    SetPose(at, x, y, xscale, yscale, angle, nullptr);
    return SkeletonBounds_IntersectsSegment(bounds, x1, y1, x2, y2);
}

// Besides the four sides this tests the diagonal from (x1, y1) to (x2, y2), which can meet a
// polygon that lies inside the rectangle and reaches none of its sides.
bool CSkeletonInstance::CollideRectangle(int32_t at, float x, float y, float xscale, float yscale, float angle,
                                         float x1, float y1, float x2, float y2) {
    if (!IsValid()) return false;
    SetPose(at, x, y, xscale, yscale, angle, nullptr);
    return SkeletonBounds_IntersectsSegment(bounds, x1, y1, x2, y2) ||
           SkeletonBounds_IntersectsSegment(bounds, x1, y1, x2, y1) ||
           SkeletonBounds_IntersectsSegment(bounds, x2, y1, x2, y2) ||
           SkeletonBounds_IntersectsSegment(bounds, x2, y2, x1, y2) ||
           SkeletonBounds_IntersectsSegment(bounds, x1, y2, x1, y1);
}

// Leaves both instances posed. Each edge of the other's polygons is tested as a segment against
// this one's bounds, and the first hit ends the search.
bool CSkeletonInstance::CollideSkeleton(int32_t at, float x, float y, float xscale, float yscale, float angle,
                                        CSkeletonInstance* other, int32_t otherFrame, float otherX, float otherY,
                                        float otherXscale, float otherYscale, float otherAngle) {
    if (!IsValid() || other == nullptr || !other->IsValid()) return false;
    SetPose(at, x, y, xscale, yscale, angle, nullptr);
    other->SetPose(otherFrame, otherX, otherY, otherXscale, otherYscale, otherAngle, nullptr);
    for (const std::vector<float>& p : other->bounds.polygons) {
        const size_t n = p.size() / 2;
        for (size_t i = 0; i < n; ++i) {
            // Wraps the last point to the first to close the polygon. An empty polygon has n 0 and
            // never gets here, so there is no modulo by zero.
            const size_t j = (i + 1) % n;
            if (SkeletonBounds_IntersectsSegment(bounds, p[i * 2], p[i * 2 + 1], p[j * 2], p[j * 2 + 1])) return true;
        }
    }
    return false;
}

bool CSkeletonInstance::CollideEllipse(int32_t at, float x, float y, float xscale, float yscale, float angle,
                                       float left, float top, float right, float bottom) {
    if (!IsValid()) return false;
    SetPose(at, x, y, xscale, yscale, angle, nullptr);
    const auto l = static_cast<int64_t>(std::floor(left)), t = static_cast<int64_t>(std::floor(top));
    const auto r = static_cast<int64_t>(std::floor(right)), b = static_cast<int64_t>(std::floor(bottom));
    // Integer halves: a box from 0 to 5 has its centre at 2 and a radius of 2.
    const double cx = static_cast<double>((l + r) / 2), cy = static_cast<double>((t + b) / 2);
    // The floor of 0.5 keeps a box less than two pixels across from dividing by zero below; its
    // centre pixel still passes the ellipse test.
    const double rx = std::max(0.5, static_cast<double>((r - l) / 2)), ry = std::max(0.5, static_cast<double>((b - t) / 2));
    PixelRange range{};
    if (!Overlap(bounds, static_cast<double>(l), static_cast<double>(t), static_cast<double>(r),
                 static_cast<double>(b), &range))
        return false;
    for (int32_t j = range.top; j <= range.bottom; j += range.step) {
        for (int32_t i = range.left; i <= range.right; i += range.step) {
            const double dx = (i - cx) / rx, dy = (j - cy) / ry;
            // The cheap ellipse test comes first, so the polygons are searched only for pixels
            // inside it.
            if (dx * dx + dy * dy <= 1 &&
                SkeletonBounds_ContainsPoint(bounds, static_cast<float>(i), static_cast<float>(j)))
                return true;
        }
    }
    return false;
}

// Takes each scanned pixel back into the sprite's own picture, asks whether it is solid there, and
// only then whether the skeleton's polygons contain it.
bool CSkeletonInstance::CollideSprite(int32_t at, float x, float y, float xscale, float yscale, float angle,
                                      const CSprite* sprite, int32_t otherLeft, int32_t otherTop, int32_t otherRight,
                                      int32_t otherBottom, int32_t imageIndex, float originX, float originY,
                                      float otherXscale, float otherYscale, float otherAngle) {
    if (!IsValid()) return false;
    // Done before the sprite is checked, so the instance is posed anew even when the sprite is
    // null or has no frames.
    SetPose(at, x, y, xscale, yscale, angle, nullptr);
    // Zero scales are turned away because the scan divides by them.
    if (sprite == nullptr || sprite->m_FrameCount <= 0 || otherXscale == 0 || otherYscale == 0) return false;
    const CollisionMask* mask = sprite->HasMasks() ? sprite->MaskForFrame(imageIndex) : nullptr;
    PixelRange range{};
    if (!Overlap(bounds, otherLeft, otherTop, otherRight, otherBottom, &range)) return false;
    const double radians = -static_cast<double>(otherAngle) * kDegToRad;
    const double c = std::cos(radians), s = std::sin(radians);
    for (int32_t j = range.top; j <= range.bottom; j += range.step) {
        for (int32_t i = range.left; i <= range.right; i += range.step) {
            const double dx = i - originX, dy = j - originY;
            // Undoes the rotation, then the scale, then adds the sprite's origin. At angle 90, c
            // is about 0 and s is -1, so a pixel 10 above the origin (dy -10) lands 10 to the
            // right of it in an unscaled sprite.
            const double mx = (dx * c + dy * s) / otherXscale + sprite->m_OriginX;
            const double my = (dy * c - dx * s) / otherYscale + sprite->m_OriginY;
            // The cast below cuts toward zero, so -0.5 becomes column 0; the lower limit is
            // therefore -1 and not 0. The negated form also skips NaN.
            if (!(mx > -1 && my > -1 && mx < sprite->m_Width && my < sprite->m_Height)) continue;
            if (!sprite->SolidAt(mask, static_cast<int64_t>(mx), static_cast<int64_t>(my))) continue;
            if (SkeletonBounds_ContainsPoint(bounds, static_cast<float>(i), static_cast<float>(j))) return true;
        }
    }
    return false;
}
