#pragma once
// What instances need of objects, rooms, sprites, paths, the physics world,
// skeleton sprites, layers, the object runtime and the profiler.
//
// Objects and rooms are records whose fields instances read directly; the
// object module (Files/Object/Object_Class.h) and the room module
// (Files/Room/Room_Class.h) own them. The other subsystems are reached
// through hooks in `g_InstanceServices`, each with a safe default while the
// owner has not installed it: no sprite, no path, no physics body, no skeleton
// state, no layers, no accessor properties, no profiling.

#include <cstdint>

#include "Files/Code/Code_Value.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Instance/Instance_List.h"
#include "Files/Object/Object_Class.h"
#include "Files/Room/Room_Class.h"
#include "Platform/Hash.h"
#include "Platform/List.h"
#include "Platform/SLinkedList.h"

class CInstance;
struct VxObjectBase;
struct PhysicsWorld;       // the room's physics world (physics module)
struct PhysicsBody;        // an instance's record in that world (physics module)
struct CSkeletonInstance;  // per-instance skeleton pose and animation state (sprite module)
class CPath;               // a path asset (path module)
class CCode;               // a code entry (creation code)

// --- the run state ---

extern CRoom* g_pRunRoom;        // the current room; null between rooms
extern uint64_t g_EventSerial;   // a new instance takes it as its creation serial
// Step queues the run loop processes (instances appear at most once each).
extern PointerList<CInstance> g_ObjectChangeQueue;  // object changed, not yet in the new object's lists
extern PointerList<CInstance> g_ActivationQueue;    // activation changed this step
extern PointerList<CInstance> g_DepthResortQueue;   // depth changed: re-insert into the room list
// Removes an instance from a queue, keeping the order of the rest.
void InstanceQueue_Remove(PointerList<CInstance>* queue, CInstance* instance);

// --- sprites ---

constexpr int32_t kSpriteKindBitmap = 0;
constexpr int32_t kSpriteKindVector = 1;
constexpr int32_t kSpriteKindSkeleton = 2;

struct InstanceSpriteInfo {
    int32_t bboxLeft, bboxTop, bboxRight, bboxBottom;
    int32_t width, height;
    int32_t frameCount;
    int32_t originX, originY;
    uint8_t precise;       // 1: precise collision
    uint8_t masksPresent;  // the sprite has collision masks
    int32_t kind;          // kSpriteKind...
    void* skeletonData;    // skeleton sprites
};

// --- physics ---

constexpr int32_t kPhysicsFixtureMaxPoints = 8;

// What the instance builds for the physics world: a shape and its settings.
struct PhysicsFixtureDef {
    enum Shape : int32_t { None = 0, Circle = 1, Polygon = 2 };
    int32_t shape = None;
    float radius = 0.0f;
    int32_t pointCount = 0;
    CObjectShapePoint points[kPhysicsFixtureMaxPoints] = {};
    float density = 0.0f;
    float restitution = 0.0f;
    float friction = 0.2f;
    float linearDamping = 0.0f;
    float angularDamping = 0.0f;
    int32_t collisionGroup = 0;
    bool sensor = false;
    bool awake = true;
    bool kinematic = false;
};
// A polygon keeps at most 8 vertices: false beyond.
bool PhysicsFixtureDef_AddPoint(PhysicsFixtureDef* def, float x, float y);

// --- collision masks and skeleton bounds ---

struct InstanceRect {
    int32_t left, top, right, bottom;  // inclusive
};

// How a sprite mask or a skeleton is placed for a test.
struct CollisionPose {
    int32_t frame;
    InstanceRect box;  // the instance's bounding box
    double x, y;
    double xscale, yscale, angle;
};

enum CollisionShapeKind : int32_t {
    kCollisionShapePoint = 0,      // (x1, y1)
    kCollisionShapeRectangle = 1,  // corners (x1, y1) and (x2, y2)
    kCollisionShapeEllipse = 2,    // inscribed in the rectangle (x1, y1) to (x2, y2)
    kCollisionShapeLine = 3,       // from (x1, y1) to (x2, y2)
};

struct CollisionShape {
    int32_t kind;  // CollisionShapeKind
    double x1, y1, x2, y2;
};

// --- hooks ---

struct InstanceServices {
    // Sprite `index`: false (out untouched) when it names no sprite.
    bool (*spriteGetInfo)(int32_t index, InstanceSpriteInfo* out);
    // Paths.
    CPath* (*pathGet)(int32_t index);
    double (*pathGetLength)(CPath* path);
    void (*pathGetPosition)(CPath* path, double fraction, double* x, double* y, double* speed);
    // Physics world.
    float (*physicsWorldScale)(PhysicsWorld* world);
    PhysicsBody* (*physicsAddInstanceFixture)(PhysicsWorld* world, const PhysicsFixtureDef* def, CInstance* instance,
                                              float offsetX, float offsetY);
    void (*physicsDestroyBody)(PhysicsWorld* world, PhysicsBody* body);
    void (*physicsFreeBody)(PhysicsBody* body);
    // Skeleton sprites.
    CSkeletonInstance* (*skeletonCreate)(void* skeletonData);
    CSkeletonInstance* (*skeletonCopy)(const CSkeletonInstance* source);
    void (*skeletonFree)(CSkeletonInstance* state);
    double (*skeletonAnimationDuration)(CSkeletonInstance* state);  // seconds
    // Object runtime: per-instance accessor properties and calling accessor pairs.
    bool (*builtinVariableIsGlobal)(const char* name);
    VxObjectBase* (*createNativeAccessor)(BuiltinVariableAccessor getter, BuiltinVariableAccessor setter);
    bool (*accessorGet)(VxObjectBase* pair, ScriptValue* out);
    void (*accessorSet)(VxObjectBase* pair, const ScriptValue* value);
    // Layers: detaches an instance that is being deleted while on a layer.
    void (*layerRemoveInstance)(CInstance* instance);
    // Profiler.
    bool (*profilerActive)();
    void (*profilerEnter)(int32_t kind, int32_t index);
    void (*profilerLeave)();
    // Collision masks (sprite module). Missing hooks leave the bounding-box answer standing.
    // Whether a set mask pixel of the sprite lies within the shape (true when the sprite
    // has no masks, false when it has no frames).
    bool (*spriteCollisionShape)(int32_t sprite, const CollisionPose* pose, const CollisionShape* shape);
    // Whether set pixels of the two masks overlap.
    bool (*spritePreciseCollision)(int32_t sprite, const CollisionPose* pose, int32_t otherSprite,
                                   const CollisionPose* otherPose);
    // The posed skeleton's bounds (pose.box unused); false when it has none.
    bool (*skeletonGetBoundingBox)(CSkeletonInstance* state, const CollisionPose* pose, InstanceRect* out);
    bool (*skeletonCollisionShape)(CSkeletonInstance* state, const CollisionPose* pose, const CollisionShape* shape);
    // Against another skeleton state when otherState is set, else against otherSprite's mask.
    bool (*skeletonCollisionInstance)(CSkeletonInstance* state, const CollisionPose* pose,
                                      CSkeletonInstance* otherState, int32_t otherSprite,
                                      const CollisionPose* otherPose);
};
extern InstanceServices g_InstanceServices;

// Calls through the hooks with their defaults.
bool Instance_SpriteInfo(int32_t index, InstanceSpriteInfo* out);
CPath* Instance_PathGet(int32_t index);
double Instance_PathLength(CPath* path);
void Instance_PathPosition(CPath* path, double fraction, double* x, double* y, double* speed);
bool Instance_ProfilerActive();
bool Instance_ProfilerEnter(int32_t kind, int32_t index);  // true when entered
void Instance_ProfilerLeave();

// Back to the defaults: hooks, no room, serial 0, empty queues (tests, shutdown).
void Instance_Services_Reset();
