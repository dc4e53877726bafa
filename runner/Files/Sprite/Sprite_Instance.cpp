// The instance layer's sprite hooks: what an instance reads of its sprite, and
// the mask tests behind its precise collisions.

#include <algorithm>

#include "Files/Code/Code_Numbers.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"

namespace {

// Returns false for an index with no sprite and leaves *out untouched then, so the caller must
// test the result before it reads any field.
bool SpriteInfo(int32_t index, InstanceSpriteInfo* out) {
    const CSprite* sprite = Sprite_Get(index);
    if (sprite == nullptr) return false;
    out->bboxLeft = sprite->m_BBoxLeft;
    out->bboxTop = sprite->m_BBoxTop;
    out->bboxRight = sprite->m_BBoxRight;
    out->bboxBottom = sprite->m_BBoxBottom;
    out->width = sprite->m_Width;
    out->height = sprite->m_Height;
    out->frameCount = sprite->m_FrameCount;
    out->originX = sprite->m_OriginX;
    out->originY = sprite->m_OriginY;
    out->precise = sprite->m_Precise ? 1 : 0;
    out->masksPresent = sprite->m_MasksPresent ? 1 : 0;
    out->kind = sprite->m_Kind;
    // This is the sprite's own pointer, not a copy, so the caller gets no ownership of the
    // skeleton data.
    out->skeletonData = sprite->m_pSkeleton;
    return true;
}

// The instance layer hands whole pixels over as reals.
int32_t Pixel(double v) { return Number_TruncateToInt32(v); }

SpriteRect BoxOf(const CollisionPose& pose) {
    return SpriteRect{pose.box.left, pose.box.top, pose.box.right, pose.box.bottom};
}

// Turns a pose and a shape from the instance layer into the matching mask test of CSprite. A
// missing sprite, pose or shape counts as no hit, as does a shape kind the switch doesn't list.
bool SpriteShape(int32_t index, const CollisionPose* pose, const CollisionShape* shape) {
    const CSprite* sprite = Sprite_Get(index);
    if (sprite == nullptr || pose == nullptr || shape == nullptr) return false;
    const SpriteRect box = BoxOf(*pose);
    // Positions become whole pixels, while scale and angle keep their fractions as floats.
    const int32_t x = Pixel(pose->x), y = Pixel(pose->y);
    const auto xs = static_cast<float>(pose->xscale), ys = static_cast<float>(pose->yscale);
    const auto angle = static_cast<float>(pose->angle);
    const int32_t x1 = Pixel(shape->x1), y1 = Pixel(shape->y1), x2 = Pixel(shape->x2), y2 = Pixel(shape->y2);
    // The shape's corners may come in any order, so they are sorted per axis: (10, 4) and (2, 9)
    // give left 2, top 4, right 10, bottom 9.
    const SpriteRect rect{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    switch (shape->kind) {
        // A point uses the first corner only; x2 and y2 are ignored.
        case kCollisionShapePoint:
            return sprite->CollisionPoint(pose->frame, box, x, y, xs, ys, angle, x1, y1);
        case kCollisionShapeRectangle:
            return sprite->CollisionRectangle(pose->frame, box, x, y, xs, ys, angle, rect);
        case kCollisionShapeEllipse:
            return sprite->CollisionEllipse(pose->frame, box, x, y, xs, ys, angle, rect);
        // A line can't use the sorted rect, which would lose its slope. Whole end points are
        // swapped instead: (8, 1)-(3, 6) becomes (3, 6)-(8, 1), still the same segment, whereas
        // sorting each axis would give the other diagonal.
        case kCollisionShapeLine:
            // The segment's ends go left to right.
            if (x2 < x1) return sprite->CollisionLine(pose->frame, box, x, y, xs, ys, angle, x2, y2, x1, y1);
            return sprite->CollisionLine(pose->frame, box, x, y, xs, ys, angle, x1, y1, x2, y2);
        default:
            return false;
    }
}

// Tests two posed sprites against each other. Both indexes must name a sprite and both poses must
// be given, otherwise the answer is no collision. Each pose is converted the same way as in
// SpriteShape, so both kinds of test place a sprite on the same pixel.
bool SpritePrecise(int32_t index, const CollisionPose* pose, int32_t otherIndex, const CollisionPose* otherPose) {
    const CSprite* sprite = Sprite_Get(index);
    const CSprite* other = Sprite_Get(otherIndex);
    if (sprite == nullptr || other == nullptr || pose == nullptr || otherPose == nullptr) return false;
    return sprite->PreciseCollision(pose->frame, BoxOf(*pose), Pixel(pose->x), Pixel(pose->y),
                                    static_cast<float>(pose->xscale), static_cast<float>(pose->yscale),
                                    static_cast<float>(pose->angle), other, otherPose->frame, BoxOf(*otherPose),
                                    Pixel(otherPose->x), Pixel(otherPose->y), static_cast<float>(otherPose->xscale),
                                    static_cast<float>(otherPose->yscale), static_cast<float>(otherPose->angle));
}

}  // namespace

void Sprite_InstallInstanceServices() {
    g_InstanceServices.spriteGetInfo = SpriteInfo;
    g_InstanceServices.spriteCollisionShape = SpriteShape;
    g_InstanceServices.spritePreciseCollision = SpritePrecise;
}
