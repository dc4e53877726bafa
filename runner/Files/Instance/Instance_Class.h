#pragma once
// CInstance: one instance of an object in a room.
//
// Its value slots hold the game's instance variables; the fields below are
// the built-in state that the built-in variables, the run loop and the
// drawing code read and write directly. Fields named like a built-in variable
// are that variable's storage. Reals are single precision.
//
// Sections: record and lifecycle (Instance_Class.cpp), geometry and motion
// (Instance_Geometry.cpp), paths (Instance_Path.cpp), physics binding
// (Instance_Physics.cpp). Main thread only.

#include <cstddef>
#include <cstdint>

#include "Files/Instance/Instance_List.h"
#include "Files/Instance/Instance_Services.h"
#include "Files/Instance/VxObjectBase.h"
#include "Platform/Hash.h"
#include "Platform/SLinkedList.h"

class IBuffer;

constexpr int32_t kInstanceAlarmCount = 12;
constexpr int32_t kInstanceIdHashBuckets = 512;

// One object instance list holding an instance, and the instance's node in it.
struct InstanceListLink {
    SLinkedList<CInstance>* list;
    SLinkedListNode<CInstance>* node;
};

class CInstance : public VxObjectBase {
public:
    CInstance(float x, float y, int32_t id, int32_t objectIndex, bool addToList);
    ~CInstance() override;
    // Records lie in the instance pool's slots (Instance_Pool.h).
    static void* operator new(size_t size);
    static void operator delete(void* record);

    // --- object, sprite, skeleton ---
    void SetObject(int32_t objectIndex, bool addToList);
    void SetSprite(int32_t spriteIndex);
    int32_t GetFrameCount();  // image_number
    CSkeletonInstance* GetSkeletonInstance();
    void ChangeObject(int32_t objectIndex);
    void CommitObjectChange();
    void CopyFrom(const CInstance* source, bool addToList);
    // Destroyed: the instance waits in every list, skipped, until its room frees it.
    void MarkDestroyed();

    // --- physics ---
    void CreatePhysicsFixture(CRoom* room);
    void RecreatePhysicsFixture(CRoom* room);

    // --- geometry and motion ---
    void SetPosition(float newX, float newY);
    void SetMaskIndex(int32_t index);
    void SetImageXScale(float v);
    void SetImageYScale(float v);
    void SetImageAngle(float v);
    void SetDirection(double d);
    void SetSpeed(float v);
    void SetHSpeed(float v);
    void SetVSpeed(float v);
    void ComputeHVSpeed();
    void ComputeDirectionSpeed();
    void AddMotion(float dir, float spd);
    void ApplyFrictionGravity();
    // Whether the movement phase has anything to do for it: a speed, friction,
    // gravity or a path. One at rest is left alone.
    bool InMotion() const {
        return hspeed != 0.0f || vspeed != 0.0f || friction != 0.0f || gravity != 0.0f || path_index >= 0;
    }
    int32_t GetAlarm(int32_t i) const;
    void SetAlarm(int32_t i, int32_t value);
    void SetPathPosition(float p);
    void SetPathPositionPrevious(float p);
    void SetPathSpeed(float v) { path_speed = v; }
    void StartPath(int32_t path, float pathSpeed, float scale, float orientation, bool relative, int32_t endAction);
    bool AdvancePath();  // true when the path's end was reached while moving

    // --- collisions (Instance_Collision.cpp) ---
    // Box rejects first; sprite masks or skeleton bounds only when precise is asked
    // and the collision sprite is precise.
    bool CollisionPoint(double px, double py, bool precise);
    bool CollisionRectangle(double x1, double y1, double x2, double y2, bool precise);
    bool CollisionEllipse(double x1, double y1, double x2, double y2, bool precise);  // inscribed in the rectangle
    bool CollisionLine(double x1, double y1, double x2, double y2, bool precise);
    // This instance's skeleton state against the other instance.
    bool CollisionSkeleton(CInstance* other, bool precise);

    // --- saved games (Instance_SaveLoad.cpp) ---
    // Writes the instance record; false when the buffer refused a write.
    bool SaveState(IBuffer* buffer);
    // Reads a record into an instance made for the purpose (joining its object's lists
    // when registerInstance is set and it is active). A damaged or short record changes
    // nothing, is reported, and gives false.
    bool LoadState(IBuffer* buffer, bool registerInstance);

    // --- the record ---
    // What the step's and the frame's walks over every instance read comes
    // first, in the record's first two cache lines after its base. The first
    // holds what an event walk and the draw pass read (the flags, the
    // room-list links, the object, depth, sprite and image, the object index
    // and creation serial), so an instance that draws nothing and an event
    // that does not touch them leave the second alone; the second holds
    // position, motion and path, which the pre-pass and movement read. The
    // base ends 4 bytes into the first line: flags no walk reads fill them.
    bool m_BBoxDirty{};
    bool solid{};
    bool persistent{};
    bool m_Carried{};       // persistent instance brought into a new room
    bool visible{};
    bool m_Marked{};        // destroyed, waiting to be deleted
    bool m_Deactivated{};
    bool m_DestroyDone{};
    bool m_CreateDone{};
    bool timeline_running{};
    CInstance* m_pNext{};
    CInstance* m_pPrev{};
    CObject* m_pObject{};
    float depth{};
    int32_t sprite_index{};
    float image_index{};
    int32_t object_index{};
    uint64_t m_CreationSerial{};
    float image_speed{};
    float x{}, y{};
    float xprevious{}, yprevious{};
    float hspeed{}, vspeed{};
    float friction{};
    float gravity{};
    int32_t path_index{};
    float path_position{};
    float path_positionprevious{};
    int32_t id{};
    PhysicsBody* m_pPhysicsBody{};
    CSkeletonInstance* m_pSkeleton{};
    float image_xscale{};
    float image_yscale{};
    float image_angle{};
    float image_alpha{};
    int32_t image_blend{};
    int32_t mask_index{};
    bool m_Precise{};
    float xstart{}, ystart{};
    float direction{};
    float speed{};
    float gravity_direction{};
    int32_t bbox_left{}, bbox_top{}, bbox_right{}, bbox_bottom{};
    int32_t alarm[kInstanceAlarmCount]{};
    float path_speed{};
    float path_scale{};
    float path_orientation{};
    int32_t path_endaction{};
    float m_PathStartX{}, m_PathStartY{};
    int32_t timeline_index{};
    float m_TimelinePrevious{};
    float timeline_position{};
    float timeline_speed{};
    bool timeline_loop{};
    bool m_OutsideRoom{};
    CCode* m_pCreationCode{};
    CObject* m_pPreviousObject{};  // left by an object change not yet committed
    int32_t m_MouseState{};
    int32_t m_LayerId{};
    bool m_OnLayer{};
    float m_SortedDepth{};
    CObject* m_pListedObject{};  // the object whose instance lists hold this instance, or null
    // The object instance lists holding this instance and its nodes there, in
    // the order it joined them (kept by the object module), so leaving a list
    // costs no search of it.
    // The first few live in the instance (an object and one ancestor need
    // three), more in a block of their own.
    static constexpr int32_t kInlineListLinks = 4;
    InstanceListLink m_ListLinksInline[kInlineListLinks]{};
    InstanceListLink* m_pListLinks{};  // null while the inline ones suffice
    int32_t m_ListLinkCount{};
    int32_t m_ListLinkCapacity{};
    InstanceListLink* ListLinks() { return m_pListLinks != nullptr ? m_pListLinks : m_ListLinksInline; }
    // The oldest id-table node holding this instance (the one a search of its
    // bucket finds first), so leaving the table needs no search; the flag
    // says the instance was added again and holds later nodes too.
    PointerHashNode<CInstance>* m_pIdNode{};
    bool m_IdNodeMore{};

private:
    void DisposeSkeleton();
    void TakeObjectFields(const CObject* object);
};

// Set whenever an instance is marked destroyed (MarkDestroyed, a copy or a
// loaded record of a marked one, a marked one activated again); cleared when
// the current room has freed its marked instances. While it is clear, the
// step has nothing to free.
extern bool g_InstanceDestroyedWaiting;

// The bounding box from the collision sprite, position, scale and angle (clears bbox dirty).
void Compute_BoundingBox(CInstance* instance);
// Recomputes when dirty.
inline void Instance_UpdateBoundingBox(CInstance* instance) {
    if (instance->m_BBoxDirty) Compute_BoundingBox(instance);
}

// Whether two instances touch (never an instance with itself, never a marked one).
// Boxes are compared first; the profiler section covers only pairs whose boxes meet.
bool Collision_Instance(CInstance* self, CInstance* other, bool precise);
// Puts an existing skeleton state's posed bounds into the box (when it has them).
void Collision_TakeSkeletonBox(CInstance* instance);
// Brings the box a pair test uses up to date: an existing skeleton state's posed
// bounds (its animation moves them without dirtying the box), else the sprite box
// when dirty. Never makes a skeleton state.
inline void Collision_RefreshBox(CInstance* instance) {
    if (instance->m_pSkeleton != nullptr) Collision_TakeSkeletonBox(instance);
    Instance_UpdateBoundingBox(instance);
}
// Whether two (refreshed) boxes share a pixel: the pair test's first reject.
inline bool Collision_BoxesOverlap(const CInstance* a, const CInstance* b) {
    return int64_t{b->bbox_left} < int64_t{a->bbox_right} + 1 && int64_t{a->bbox_left} < int64_t{b->bbox_right} + 1 &&
           int64_t{b->bbox_top} < int64_t{a->bbox_bottom} + 1 && int64_t{a->bbox_top} < int64_t{b->bbox_bottom} + 1;
}

// --- the instance-id table ---
// An instance is entered under its id; change the id only while it is out of the table.
// A deleted instance leaves the table by itself.
PointerHash<CInstance>* Instance_IdHash();  // 512 buckets, made on first use
CInstance* Instance_FindById(int32_t id);   // negative ids give null
void Instance_AddToIdHash(CInstance* instance);
void Instance_RemoveFromIdHash(CInstance* instance);
// Deletes every instance of the id table and empties it (shutdown).
void CInstance_DeleteAll();
// Releases the id table's buckets (after CInstance_DeleteAll).
void Instance_IdHashFree();

// Rounding used by geometry and motion: nearest integer, halves to even;
// NaN and values outside the 32-bit range give INT32_MIN.
int32_t Instance_Nearest(double v);
