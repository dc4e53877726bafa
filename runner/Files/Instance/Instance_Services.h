#pragma once
// What instances need of objects, rooms, sprites, paths, the physics world,
// skeleton sprites, the object runtime and the profiler.
//
// Objects and rooms are records whose fields instances read directly; the
// object and room modules own them and add the rest of their fields. The
// other subsystems are reached through hooks in `g_InstanceServices`, each
// with a safe default while the owner has not installed it: no sprite, no
// path, no physics body, no skeleton state, no accessor properties, no
// profiling.

#include <cstdint>

#include "Files/Code/Code_Value.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Instance/Instance_List.h"
#include "Platform/Hash.h"
#include "Platform/List.h"
#include "Platform/SLinkedList.h"

class CInstance;
struct VxObjectBase;
struct PhysicsWorld;       // the room's physics world (physics module)
struct PhysicsBody;        // an instance's record in that world (physics module)
struct CSkeletonInstance;  // per-instance skeleton pose and animation state (sprite module)
struct CPath;              // a path asset (path module)
class CCode;               // a code entry (creation code)

// --- objects ---

constexpr uint32_t kObjectFlagSolid = 1;
constexpr uint32_t kObjectFlagVisible = 2;
constexpr uint32_t kObjectFlagPersistent = 4;

constexpr int32_t kPhysicsShapeCircle = 0;
constexpr int32_t kPhysicsShapeBox = 1;
constexpr int32_t kPhysicsShapePolygon = 2;

struct CObjectShapePoint {
    float x;
    float y;
};

// The object record as far as instances read it.
//
// Contract of the two instance operations: every instance is in at most one
// object's lists at a time, and those operations keep the instance's
// `m_pListedObject` naming that object, so an instance can always leave the
// lists it is in (also when its object changed and the change is not yet
// committed) and never joins the same lists twice.
struct CObject {
    uint32_t m_Flags = kObjectFlagVisible;  // bit 0 solid, bit 1 visible, bit 2 persistent
    int32_t m_SpriteIndex = -1;
    int32_t m_Depth = 0;
    int32_t m_ParentIndex = -1;  // negative: no parent
    int32_t m_MaskIndex = -1;
    const char* m_pName = nullptr;
    int32_t m_Index = 0;
    // physics settings
    bool m_UsesPhysics = false;
    bool m_Sensor = false;
    int32_t m_PhysicsShape = kPhysicsShapeCircle;
    int32_t m_CollisionGroup = 0;
    float m_Density = 0.5f;
    float m_Restitution = 0.1f;
    float m_LinearDamping = 0.1f;
    float m_AngularDamping = 0.1f;
    float m_Friction = 0.2f;
    bool m_Awake = true;
    bool m_Kinematic = false;
    int32_t m_ShapePointCount = 0;
    CObjectShapePoint* m_pShapePoints = nullptr;
    // instance lists
    SLinkedList<CInstance> m_Instances;           // instances of this object, oldest first
    SLinkedList<CInstance> m_InstancesRecursive;  // instances of this object and of its descendants

    // Joins this object's own list, its all-instances list and every ancestor's
    // all-instances list (leaving whatever lists the instance was in before).
    void AddInstance(CInstance* instance);
    // Leaves the same lists.
    void RemoveInstance(CInstance* instance);
    // Frees the list nodes (the instances are not touched).
    void ClearInstanceLists();
};

// The object table (the object module makes it with 512 buckets). Null: no objects.
extern PointerHash<CObject>* g_pObjectHash;
CObject* ObjectHash_Find(int32_t index);

// --- rooms and the run state ---

constexpr int32_t kRoomBackgroundCount = 8;
constexpr int32_t kRoomViewCount = 8;

// One of a room's background slots (colours 0x00BBGGRR).
struct RoomBackground {
    uint8_t visible;
    uint8_t foreground;
    int32_t index;  // background asset shown
    float x, y;
    uint8_t htiled, vtiled;
    float hspeed, vspeed;
    float xscale, yscale;
    int32_t blend;
    float alpha;
};

// One of a room's views: a room rectangle drawn into a window port.
struct RoomView {
    uint8_t visible;
    float xview, yview, wview, hview;  // room coordinates
    int32_t xport, yport, wport, hport;  // window pixels
    float angle;  // degrees
    int32_t hborder, vborder;
    int32_t hspeed, vspeed;
    int32_t object;  // followed object
    int32_t surfaceId;
};

struct CRoom {
    int32_t m_Speed = 30;
    InstanceList m_Active;     // active instances, by depth
    InstanceList m_Deactive;   // deactivated instances
    PhysicsWorld* m_pPhysicsWorld = nullptr;
    // Settings the built-in variables read and write; the room module owns the
    // caption text and the slot records.
    char* m_pCaption = nullptr;  // memory-manager text, or null
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    uint8_t m_Persistent = 0;
    int32_t m_BackgroundColour = 0;
    uint8_t m_ShowColour = 0;
    RoomBackground* m_pBackgrounds[kRoomBackgroundCount] = {};
    uint8_t m_ViewsEnabled = 0;
    RoomView* m_pViews[kRoomViewCount] = {};
};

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
bool Instance_ProfilerEnter(int32_t kind, int32_t index);  // true when entered
void Instance_ProfilerLeave();

// Back to the defaults: hooks, no room, serial 0, empty queues (tests, shutdown).
void Instance_Services_Reset();
