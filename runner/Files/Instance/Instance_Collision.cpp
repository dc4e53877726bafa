// Instance collision tests: a point, a rectangle, an ellipse, a line segment
// or another instance against an instance.
//
// Every test rejects on the bounding box first (inclusive integer edges, so a
// box covers the reals from left up to, not including, right + 1) and only
// asks the sprite module's masks or the skeleton's bounds when the caller wants
// a precise answer and the sprite is precise. The collision sprite is the mask
// when one is set, else the sprite. Shapes with a NaN coordinate touch nothing.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "Files/Code/Code_Numbers.h"
#include "Files/Instance/Instance_Class.h"

namespace {

constexpr int32_t kProfilerEngineKind = 6;
constexpr int32_t kProfilerCollisionInstance = 1;

// Leaves the profiler section on every way out.
class ProfilerSection {
public:
    ProfilerSection(int32_t kind, int32_t index) : m_Entered(Instance_ProfilerEnter(kind, index)) {}
    ~ProfilerSection() {
        if (m_Entered) Instance_ProfilerLeave();
    }
    ProfilerSection(const ProfilerSection&) = delete;
    ProfilerSection& operator=(const ProfilerSection&) = delete;

private:
    bool m_Entered;
};

int32_t CollisionSpriteIndex(const CInstance* inst) {
    return inst->mask_index >= 0 ? inst->mask_index : inst->sprite_index;
}

// The collision sprite when it exists and has frames.
bool CollisionSprite(const CInstance* inst, InstanceSpriteInfo* info) {
    return Instance_SpriteInfo(CollisionSpriteIndex(inst), info) && info->frameCount > 0;
}

int32_t Frame(const CInstance* inst) { return Number_TruncateToInt32(inst->image_index); }

InstanceRect Box(const CInstance* inst) {
    return InstanceRect{inst->bbox_left, inst->bbox_top, inst->bbox_right, inst->bbox_bottom};
}

// The pose with the position as it is (skeleton tests) ...
CollisionPose ExactPose(const CInstance* inst) {
    return CollisionPose{Frame(inst), Box(inst), inst->x, inst->y, inst->image_xscale, inst->image_yscale,
                         inst->image_angle};
}

// ... and rounded to whole pixels (mask tests).
CollisionPose PixelPose(const CInstance* inst) {
    CollisionPose pose = ExactPose(inst);
    pose.x = Instance_Nearest(inst->x);
    pose.y = Instance_Nearest(inst->y);
    return pose;
}

// A shape with its coordinates rounded to whole pixels.
CollisionShape PixelShape(int32_t kind, double x1, double y1, double x2, double y2) {
    return CollisionShape{kind, static_cast<double>(Instance_Nearest(x1)), static_cast<double>(Instance_Nearest(y1)),
                          static_cast<double>(Instance_Nearest(x2)), static_cast<double>(Instance_Nearest(y2))};
}

// Without the sprite module's tests the box answer stands.
bool SpriteShape(int32_t sprite, const CollisionPose& pose, const CollisionShape& shape) {
    return g_InstanceServices.spriteCollisionShape == nullptr ||
           g_InstanceServices.spriteCollisionShape(sprite, &pose, &shape);
}

bool SkeletonShape(CSkeletonInstance* state, const CollisionPose& pose, const CollisionShape& shape) {
    return g_InstanceServices.skeletonCollisionShape == nullptr ||
           g_InstanceServices.skeletonCollisionShape(state, &pose, &shape);
}

// Puts the skeleton's posed bounds into the box; on success the box is current and precise.
void TakeSkeletonBox(CInstance* inst, CSkeletonInstance* state) {
    if (state == nullptr || g_InstanceServices.skeletonGetBoundingBox == nullptr) return;
    CollisionPose pose = ExactPose(inst);
    InstanceRect box{};
    if (!g_InstanceServices.skeletonGetBoundingBox(state, &pose, &box)) return;
    inst->bbox_left = box.left;
    inst->bbox_top = box.top;
    inst->bbox_right = box.right;
    inst->bbox_bottom = box.bottom;
    inst->m_BBoxDirty = false;
    inst->m_Precise = true;
}

// Shared preparation of the shape tests: the skeleton's bounds, else the sprite box.
CSkeletonInstance* Prepare(CInstance* inst) {
    CSkeletonInstance* state = inst->GetSkeletonInstance();
    TakeSkeletonBox(inst, state);
    Instance_UpdateBoundingBox(inst);
    return state;
}

// Whether the real interval [lo, hi] meets the box's span [edge, far + 1); false for NaN.
bool SpanMeets(double lo, double hi, int32_t edge, int32_t far) {
    return lo < static_cast<double>(far) + 1.0 && hi >= static_cast<double>(edge);
}

bool AnyNaN(double a, double b, double c, double d) {
    return std::isnan(a) || std::isnan(b) || std::isnan(c) || std::isnan(d);
}

// The rectangle rejects shared by the rectangle, ellipse and line tests.
bool RectangleMeetsBox(const CInstance* inst, double xl, double yl, double xh, double yh) {
    return !inst->m_Marked && SpanMeets(xl, xh, inst->bbox_left, inst->bbox_right) &&
           SpanMeets(yl, yh, inst->bbox_top, inst->bbox_bottom);
}

// Whether (px, py) lies inside the ellipse inscribed in e, halved by integer division.
bool InsideEllipse(const InstanceRect& e, int64_t px, int64_t py) {
    const int64_t cx = (int64_t{e.left} + e.right) / 2, cy = (int64_t{e.top} + e.bottom) / 2;
    const int64_t hx = (int64_t{e.right} - e.left) / 2, hy = (int64_t{e.bottom} - e.top) / 2;
    if (hx == 0 || hy == 0) return false;
    const double dx = static_cast<double>(px - cx) / static_cast<double>(hx);
    const double dy = static_cast<double>(py - cy) / static_cast<double>(hy);
    return dx * dx + dy * dy <= 1.0;
}

}  // namespace

bool CInstance::CollisionPoint(double px, double py, bool precise) {
    CSkeletonInstance* state = Prepare(this);
    if (m_Marked || !SpanMeets(px, px, bbox_left, bbox_right) || !SpanMeets(py, py, bbox_top, bbox_bottom))
        return false;
    InstanceSpriteInfo sprite{};
    if (!CollisionSprite(this, &sprite)) return false;
    if (!precise || sprite.precise == 0) return true;
    if (state != nullptr)
        return SkeletonShape(state, ExactPose(this), CollisionShape{kCollisionShapePoint, px, py, px, py});
    return SpriteShape(CollisionSpriteIndex(this), PixelPose(this), PixelShape(kCollisionShapePoint, px, py, px, py));
}

bool CInstance::CollisionRectangle(double x1, double y1, double x2, double y2, bool precise) {
    CSkeletonInstance* state = Prepare(this);
    if (AnyNaN(x1, y1, x2, y2)) return false;
    const double xl = std::min(x1, x2), xh = std::max(x1, x2), yl = std::min(y1, y2), yh = std::max(y1, y2);
    if (!RectangleMeetsBox(this, xl, yl, xh, yh)) return false;
    // The instance's own flag comes first: without a sprite the box alone answers.
    if (!precise || !m_Precise) return true;
    InstanceSpriteInfo sprite{};
    if (!CollisionSprite(this, &sprite)) return false;
    if (state != nullptr)
        return SkeletonShape(state, ExactPose(this), CollisionShape{kCollisionShapeRectangle, x1, y1, x2, y2});
    return SpriteShape(CollisionSpriteIndex(this), PixelPose(this),
                       PixelShape(kCollisionShapeRectangle, xl, yl, xh, yh));
}

bool CInstance::CollisionEllipse(double x1, double y1, double x2, double y2, bool precise) {
    CSkeletonInstance* state = Prepare(this);
    if (AnyNaN(x1, y1, x2, y2)) return false;
    const double xl = std::min(x1, x2), xh = std::max(x1, x2), yl = std::min(y1, y2), yh = std::max(y1, y2);
    if (!RectangleMeetsBox(this, xl, yl, xh, yh)) return false;
    // No width or height in whole pixels: the rectangle decides.
    if (Instance_Nearest(x1) == Instance_Nearest(x2) || Instance_Nearest(y1) == Instance_Nearest(y2))
        return CollisionRectangle(x1, y1, x2, y2, precise);

    const InstanceRect e{Instance_Nearest(xl), Instance_Nearest(yl), Instance_Nearest(xh), Instance_Nearest(yh)};
    // The rectangle meets the box, so a centre line crossing the box meets it inside the ellipse;
    // otherwise only a box corner can lie inside.
    const double centreX = (x1 + x2) / 2.0, centreY = (y1 + y2) / 2.0;
    bool overlap = (centreX >= bbox_left && centreX <= bbox_right) || (centreY >= bbox_top && centreY <= bbox_bottom) ||
                   InsideEllipse(e, bbox_left, bbox_top) || InsideEllipse(e, bbox_left, bbox_bottom) ||
                   InsideEllipse(e, bbox_right, bbox_top) || InsideEllipse(e, bbox_right, bbox_bottom);
    if (!overlap) return false;
    if (!precise || !m_Precise) return true;

    const CollisionPose pose = PixelPose(this);
    const CollisionShape shape{kCollisionShapeEllipse, static_cast<double>(e.left), static_cast<double>(e.top),
                               static_cast<double>(e.right), static_cast<double>(e.bottom)};
    if (state != nullptr) return SkeletonShape(state, pose, shape);
    InstanceSpriteInfo sprite{};
    if (!CollisionSprite(this, &sprite)) return false;
    return SpriteShape(CollisionSpriteIndex(this), pose, shape);
}

bool CInstance::CollisionLine(double x1, double y1, double x2, double y2, bool precise) {
    CSkeletonInstance* state = Prepare(this);
    if (AnyNaN(x1, y1, x2, y2)) return false;
    if (!RectangleMeetsBox(this, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2))) return false;
    if (x2 < x1) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    // Clip to the box's columns. The rejects above keep x2 - x1 above 0 wherever it divides.
    const double left = bbox_left, rightEdge = static_cast<double>(bbox_right) + 1.0;
    if (left > x1) {
        y1 = (left - x1) * (y2 - y1) / (x2 - x1) + y1;
        x1 = left;
    }
    if (x2 > rightEdge) {
        y2 = (rightEdge - x2) * (y2 - y1) / (x2 - x1) + y2;
        x2 = rightEdge;
    }
    const double top = bbox_top, bottomEdge = static_cast<double>(bbox_bottom) + 1.0;
    if ((top > y1 && top > y2) || (y1 >= bottomEdge && y2 >= bottomEdge)) return false;
    if (!precise || !m_Precise) return true;

    InstanceSpriteInfo sprite{};
    if (!CollisionSprite(this, &sprite)) return false;
    if (state != nullptr)
        return SkeletonShape(state, ExactPose(this), CollisionShape{kCollisionShapeLine, x1, y1, x2, y2});
    return SpriteShape(CollisionSpriteIndex(this), PixelPose(this), PixelShape(kCollisionShapeLine, x1, y1, x2, y2));
}

void Collision_TakeSkeletonBox(CInstance* inst) { TakeSkeletonBox(inst, inst->m_pSkeleton); }

bool Collision_Instance(CInstance* self, CInstance* other, bool precise) {
    if (self == nullptr || other == nullptr || other == self || self->m_Marked || other->m_Marked) return false;
    // The box reject comes before the profiler and any skeleton or mask work: most
    // pairs of a busy room end here.
    Collision_RefreshBox(other);
    Collision_RefreshBox(self);
    if (!Collision_BoxesOverlap(self, other)) return false;
    ProfilerSection section(kProfilerEngineKind, kProfilerCollisionInstance);
    if (self->m_pSkeleton != nullptr) return self->CollisionSkeleton(other, precise);
    if (other->m_pSkeleton != nullptr) return other->CollisionSkeleton(self, precise);

    InstanceSpriteInfo selfSprite{}, otherSprite{};
    if (!CollisionSprite(self, &selfSprite) || !CollisionSprite(other, &otherSprite)) return false;
    if (!precise || (selfSprite.precise == 0 && otherSprite.precise == 0)) return true;
    if (g_InstanceServices.spritePreciseCollision == nullptr) return true;
    const CollisionPose selfPose = PixelPose(self), otherPose = PixelPose(other);
    return g_InstanceServices.spritePreciseCollision(CollisionSpriteIndex(self), &selfPose, CollisionSpriteIndex(other),
                                                     &otherPose);
}

bool CInstance::CollisionSkeleton(CInstance* other, bool precise) {
    if (other == nullptr) return false;
    // Only states that exist take part; a pair test never makes one.
    CSkeletonInstance* state = m_pSkeleton;
    CSkeletonInstance* otherState = other->m_pSkeleton;
    TakeSkeletonBox(this, state);
    TakeSkeletonBox(other, otherState);
    Instance_UpdateBoundingBox(this);
    Instance_UpdateBoundingBox(other);
    if (!Collision_BoxesOverlap(this, other)) return false;

    InstanceSpriteInfo otherSprite{};
    if (!CollisionSprite(other, &otherSprite)) return false;
    InstanceSpriteInfo ownSprite{};
    bool ownPrecise = Instance_SpriteInfo(sprite_index, &ownSprite) && ownSprite.precise != 0;
    if (!precise || (!ownPrecise && otherSprite.precise == 0)) return true;
    if (state == nullptr || g_InstanceServices.skeletonCollisionInstance == nullptr) return true;

    const CollisionPose pose = ExactPose(this), otherPose = ExactPose(other);
    return g_InstanceServices.skeletonCollisionInstance(
        state, &pose, otherState, otherState != nullptr ? -1 : CollisionSpriteIndex(other), &otherPose);
}
