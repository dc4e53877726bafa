// The skeleton runtime behind the sprite and instance hooks: skeleton
// sprites from SPRT records and ".json" files, their draw, and each
// instance's skeleton state with its bounds and collision tests.

#include "Files/Animation/Skeleton_Services.h"

#include "Files/Animation/Skeleton_Sprite.h"
#include "Files/Instance/Instance_Services.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Sprite/Sprite_Services.h"

namespace {

// The caller owns the returned sprite and gives it back through Free. A sprite that fails to load
// is deleted here, so a half-loaded one never gets out.
CSkeletonSprite* Load(uint8_t* data, uint32_t jsonLength, uint32_t atlasLength, uint32_t pngLength,
                      uint32_t pageWidth, uint32_t pageHeight) {
    auto* sprite = new CSkeletonSprite();
    if (sprite->LoadFromData(data, jsonLength, atlasLength, pngLength, pageWidth, pageHeight)) return sprite;
    delete sprite;
    return nullptr;
}

CSkeletonSprite* LoadFile(const char* path) {
    auto* sprite = new CSkeletonSprite();
    if (sprite->LoadFromFile(path)) return sprite;
    delete sprite;
    return nullptr;
}

void Free(CSkeletonSprite* sprite) { delete sprite; }

void Draw(const CSkeletonSprite* sprite, int32_t frame, float x, float y, float xscale, float yscale, float angle,
          uint32_t colour, float alpha, CInstance* current) {
    sprite->Draw(frame, x, y, xscale, yscale, angle, colour, alpha, current);
}

// The hook passes the sprite untyped, so data must really point to a CSkeletonSprite. A null or
// invalid sprite yields no state, and the new state is built on the sprite passed in.
CSkeletonInstance* Create(void* data) {
    const auto* sprite = static_cast<const CSkeletonSprite*>(data);
    if (sprite == nullptr || !sprite->IsValid()) return nullptr;
    return new CSkeletonInstance(sprite);
}

// The copy starts without a sprite and takes its contents from CopyFrom; the result is a separate
// object for the caller to free.
CSkeletonInstance* Copy(const CSkeletonInstance* source) {
    if (source == nullptr || !source->IsValid()) return nullptr;
    auto* copy = new CSkeletonInstance(nullptr);
    copy->CopyFrom(*source);
    return copy;
}

double Duration(CSkeletonInstance* state) { return state->CurrentDuration(); }

// Poses and shapes hold doubles while the skeleton classes take floats, so coordinates are
// narrowed on the way through.
float F(double v) { return static_cast<float>(v); }

bool BoundingBox(CSkeletonInstance* state, const CollisionPose* p, InstanceRect* out) {
    return state->GetBoundingBox(&out->left, &out->top, &out->right, &out->bottom, p->frame, F(p->x), F(p->y),
                                 F(p->xscale), F(p->yscale), F(p->angle));
}

// The pose places the skeleton and s is the shape tested against it. A point uses only x1 and y1,
// the other kinds use both corners or ends, and an unknown kind counts as no hit.
bool Shape(CSkeletonInstance* state, const CollisionPose* p, const CollisionShape* s) {
    const float x = F(p->x), y = F(p->y), xs = F(p->xscale), ys = F(p->yscale), a = F(p->angle);
    switch (s->kind) {
        case kCollisionShapePoint: return state->CollidePoint(p->frame, x, y, xs, ys, a, F(s->x1), F(s->y1));
        case kCollisionShapeRectangle:
            return state->CollideRectangle(p->frame, x, y, xs, ys, a, F(s->x1), F(s->y1), F(s->x2), F(s->y2));
        case kCollisionShapeEllipse:
            return state->CollideEllipse(p->frame, x, y, xs, ys, a, F(s->x1), F(s->y1), F(s->x2), F(s->y2));
        case kCollisionShapeLine:
            return state->CollideLine(p->frame, x, y, xs, ys, a, F(s->x1), F(s->y1), F(s->x2), F(s->y2));
        default: return false;
    }
}

// The other instance's own skeleton takes precedence when it has one, and then otherSprite and
// o->box are ignored. Otherwise the test runs against its plain sprite, with the box from its pose
// passed along.
bool Against(CSkeletonInstance* state, const CollisionPose* p, CSkeletonInstance* otherState, int32_t otherSprite,
             const CollisionPose* o) {
    const float x = F(p->x), y = F(p->y), xs = F(p->xscale), ys = F(p->yscale), a = F(p->angle);
    if (otherState != nullptr)
        return state->CollideSkeleton(p->frame, x, y, xs, ys, a, otherState, o->frame, F(o->x), F(o->y),
                                      F(o->xscale), F(o->yscale), F(o->angle));
    return state->CollideSprite(p->frame, x, y, xs, ys, a, Sprite_Get(otherSprite), o->box.left, o->box.top,
                                o->box.right, o->box.bottom, o->frame, F(o->x), F(o->y), F(o->xscale),
                                F(o->yscale), F(o->angle));
}

}  // namespace

// The functions above are local to this unit, so the pointers set here are how the sprite and
// instance code reaches them. Sprite loading, freeing and drawing go into one table, per-instance
// state into the other.
void Skeleton_Install() {
    g_SpriteServices.skeletonLoad = Load;
    g_SpriteServices.skeletonLoadFile = LoadFile;
    g_SpriteServices.skeletonFree = Free;
    g_SpriteServices.skeletonDraw = Draw;
    InstanceServices& s = g_InstanceServices;
    s.skeletonCreate = Create;
    s.skeletonCopy = Copy;
    // States made by Create or Copy are released through this hook, not through Free, which takes
    // sprites.
    s.skeletonFree = SkeletonInstance_Delete;
    s.skeletonAnimationDuration = Duration;
    s.skeletonGetBoundingBox = BoundingBox;
    s.skeletonCollisionShape = Shape;
    s.skeletonCollisionInstance = Against;
}
