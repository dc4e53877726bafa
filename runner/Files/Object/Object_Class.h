#pragma once
// CObject: the class of a game's instances.
//
// An object names what a new instance starts with (sprite, depth, flags,
// physics settings), the parent it inherits events from, and, per event type
// and sub-number, the CEvent that runs. It also keeps two instance lists: its
// own instances, and its own plus every descendant's.
//
// The object table (Object_Main.h) owns the objects; the table is keyed by
// object index. Parents are followed through the table by index, so a deleted
// or missing parent simply ends every walk. Main thread only.

#include <cstdint>

#include "Platform/Hash.h"
#include "Platform/SLinkedList.h"

class CInstance;
class CEvent;
struct ByteView;

constexpr uint32_t kObjectFlagSolid = 1;
constexpr uint32_t kObjectFlagVisible = 2;
constexpr uint32_t kObjectFlagPersistent = 4;

constexpr int32_t kPhysicsShapeCircle = 0;
constexpr int32_t kPhysicsShapeBox = 1;
constexpr int32_t kPhysicsShapePolygon = 2;

// Event lists per object: types 0 to 11.
constexpr int32_t kObjectEventTypeCount = 12;

struct CObjectShapePoint {
    float x;
    float y;
};

// One event type's events, indexed by sub-number; empty slots are null.
struct ObjectEventList {
    int32_t count = 0;
    CEvent** events = nullptr;
};

// The record instances read, plus what the object module keeps.
//
// Contract of the instance operations: every instance is in at most one
// object's lists at a time, and AddInstance / RemoveInstance keep the
// instance's `m_pListedObject` naming that object, so an instance can always
// leave the lists it is in (also when its object changed and the change is not
// yet committed) and never joins the same lists twice. An instance in an
// object's lists is also in the all-instances list of each ancestor reached
// through the table by parent index; SetParent and Object_Delete keep that true.
struct CObject {
    CObject() = default;
    explicit CObject(int32_t index);
    ~CObject();
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;

    uint32_t m_Flags = kObjectFlagVisible;  // bit 0 solid, bit 1 visible, bit 2 persistent
    int32_t m_SpriteIndex = -1;
    int32_t m_Depth = 0;
    int32_t m_ParentIndex = -1;  // negative: no parent
    int32_t m_MaskIndex = -1;
    const char* m_pName = nullptr;  // freed by the object only when m_OwnsName is set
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
    CObjectShapePoint* m_pShapePoints = nullptr;  // freed only when m_OwnsShapePoints is set
    // the parent's record (Object_LinkParents, SetParent); null when none or missing
    CObject* m_pParent = nullptr;
    ObjectEventList m_Events[kObjectEventTypeCount];
    // instance lists
    SLinkedList<CInstance> m_Instances;           // instances of this object, oldest first
    SLinkedList<CInstance> m_InstancesRecursive;  // instances of this object and of its descendants
    bool m_OwnsName = false;
    bool m_OwnsShapePoints = false;

    // Flags 2, sprite -1, depth 0, parent -1, mask -1, no parent record, no
    // name, every event destroyed and every list freed, both instance lists
    // emptied (the instances themselves stay). Physics settings stay.
    void Clear();
    // Fills the object from its OBJT record at `offset` in the container
    // (`version`: the game header's). False when the record or anything it
    // points to lies outside the container.
    bool LoadFromRecord(const ByteView& container, uint32_t offset, int32_t version);
    // A copy of the text; empty or null leaves the object without a name.
    void SetName(const char* text);
    // Takes a memory-manager text as the name without copying.
    void AdoptName(char* text);
    // The shape points become a copy of the given ones (none for count <= 0).
    void SetShapePoints(const CObjectShapePoint* points, int32_t count);
    bool PrepareEvents();

    // The loaded event of this object only. A negative sub-number or a type
    // above 11 reports "Invalid event argument" (fatal) and answers null.
    CEvent* FindEvent(int32_t type, int32_t subtype);
    // With inheritance and, for collisions, the other object's ancestors.
    CEvent* FindEventWithParents(int32_t type, int32_t subtype);
    // Whether the chain has a loaded (type, subtype) event. No argument check
    // beyond staying inside the lists, no collision fallback.
    bool HasEvent(int32_t type, int32_t subtype) const;
    bool IsDescendantOf(int32_t index) const;
    // The loaded event in slot (type, subtype) without any check or report; null when none.
    CEvent* OwnEvent(int32_t type, int32_t subtype) const;

    // A new parent index: instances of this object and its descendants leave
    // the all-instances lists of the old ancestors and join those of the new
    // ones. The parent record is set for an index from 0 to 999,999 that names
    // an object, else null. Cycles are the caller's to refuse.
    void SetParent(int32_t parentIndex);

    // Joins this object's own list, its all-instances list and every ancestor's
    // all-instances list (leaving whatever lists the instance was in before).
    void AddInstance(CInstance* instance);
    // Leaves the same lists.
    void RemoveInstance(CInstance* instance);
    // Frees the list nodes (the instances are not touched).
    void ClearInstanceLists();
};

// Event lookup with inheritance from `object`: its own chain first, then (for
// collisions with an existing object) the chain again for each ancestor of the
// other object, nearest first. *outFoundIndex (when given) receives the index
// of the object of the chain that holds the event. Bad arguments report
// "Invalid event argument" (fatal) and answer null.
CEvent* Object_FindEvent(CObject* object, int32_t type, int32_t subtype, int32_t* outFoundIndex);

// The object table (Object_Init makes it with 512 buckets). Null: no objects.
extern PointerHash<CObject>* g_pObjectHash;
// Changes whenever an event lookup could answer differently: an object
// entered or removed, a parent index changed, an object's events cleared or
// loaded. A walk that keeps what it found asks it first.
extern uint32_t g_ObjectEventsVersion;
CObject* ObjectHash_Find(int32_t index);

// Appends the instance to an object instance list and remembers its node there.
void ObjectList_Join(SLinkedList<CInstance>* list, CInstance* instance);
// Takes the instance's oldest node out of the list (the one the list search
// would find first); nothing when the list does not hold it.
void ObjectList_Leave(SLinkedList<CInstance>* list, CInstance* instance);

// Calls fn(ancestor) for each ancestor of the object, nearest first, following
// parent indices through the table; a parent cycle ends the walk after as many
// steps as there are objects.
template <typename Fn>
void Object_ForEachAncestor(const CObject* object, Fn fn) {
    int32_t guard = g_pObjectHash != nullptr ? g_pObjectHash->count : 0;
    for (CObject* a = object->m_ParentIndex >= 0 ? ObjectHash_Find(object->m_ParentIndex) : nullptr;
         a != nullptr && a != object && guard-- > 0; a = a->m_ParentIndex >= 0 ? ObjectHash_Find(a->m_ParentIndex) : nullptr)
        fn(a);
}
