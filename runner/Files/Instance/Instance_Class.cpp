// The instance record: construction and destruction, binding to an object,
// sprite and skeleton state, object changes, copying, the room's depth-ordered
// lists and the instance-id table.

#include "Files/Instance/Instance_Class.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Files/Code/Code_Numbers.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Instance/Instance_Pool.h"

namespace {

// Maps an id to its instances and may hold several nodes under one id. The bucket array stays null
// until Instance_IdHash makes it, so the functions here that go straight to the table test for
// null first.
PointerHash<CInstance> s_IdHash;  // 512 buckets once made

}  // namespace

bool g_InstanceDestroyedWaiting = false;

// Sets the mark and the global flag together. A marked instance without the flag would wait
// unfreed, because the step sees nothing to do while the flag is clear. Marking twice changes
// nothing more.
void CInstance::MarkDestroyed() {
    m_Marked = true;
    g_InstanceDestroyedWaiting = true;
}

// --- construction and destruction ---

void* CInstance::operator new(size_t /*size*/) {
    // The requested size is ignored and each record gets one pool slot. These checks cover
    // CInstance alone, so a larger derived class would inherit this operator without being
    // measured here.
    static_assert(sizeof(CInstance) <= kInstancePoolRecordMost, "a record fits in a pool slot");
    static_assert(alignof(CInstance) <= 64, "a pool slot is aligned enough for a record");
    return InstancePool_Take();
}

void CInstance::operator delete(void* record) { InstancePool_Give(record); }

// SetObject runs first and supplies sprite, mask, depth and the object's flags; the assignments
// after it must not reset those. With an unknown object index they keep their zero initialisers
// from the class. When addToList is set, AddInstance receives the instance before its id and
// position are filled in.
CInstance::CInstance(float newX, float newY, int32_t newId, int32_t objectIndex, bool addToList)
    : VxObjectBase(g_InstanceVariableCount, VALUE_UNSET) {
    m_CreationSerial = g_EventSerial;
    SetObject(objectIndex, addToList);

    x = newX;
    y = newY;
    id = newId;
    image_index = 0.0f;
    image_speed = 1.0f;
    image_xscale = 1.0f;
    image_yscale = 1.0f;
    image_angle = 0.0f;
    image_alpha = 1.0f;
    image_blend = 0xFFFFFF;
    xstart = xprevious = x;
    ystart = yprevious = y;
    direction = speed = friction = gravity = hspeed = vspeed = 0.0f;
    gravity_direction = 270.0f;
    bbox_left = bbox_top = bbox_right = bbox_bottom = 0;
    m_BBoxDirty = true;
    m_Marked = m_Deactivated = false;
    for (int32_t& a : alarm) a = -1;
    path_index = -1;
    path_position = path_positionprevious = path_speed = path_orientation = 0.0f;
    path_scale = 1.0f;
    path_endaction = 0;
    m_PathStartX = m_PathStartY = 0.0f;
    timeline_index = -1;
    m_TimelinePrevious = timeline_position = 0.0f;
    timeline_speed = 1.0f;
    timeline_running = timeline_loop = false;
    m_OutsideRoom = false;
    m_pCreationCode = nullptr;
    m_pPreviousObject = nullptr;
    m_MouseState = 2;
    m_LayerId = -1;
    m_OnLayer = false;

    // Paired with ObjectTable_Remove at the end of the destructor.
    ObjectTable_Add(this);

    // With the object model on, every per-instance built-in variable becomes an
    // accessor property of the instance.
    if (g_ObjectModelEnabled && g_InstanceServices.createNativeAccessor != nullptr) {
        for (int32_t i = 0; i < g_BuiltinVariableCount; ++i) {
            // Entries without a name are skipped, and so are the ones the service reports as
            // global, since those do not belong to a single instance. Without that service no
            // entry counts as global.
            const BuiltinVariableEntry& entry = g_BuiltinVariables[i];
            if (entry.name == nullptr) continue;
            if (g_InstanceServices.builtinVariableIsGlobal != nullptr &&
                g_InstanceServices.builtinVariableIsGlobal(entry.name))
                continue;
            VxObjectBase* pair = g_InstanceServices.createNativeAccessor(entry.getter, entry.setter);
            AddObjectProperty(entry.name, pair, PROPERTY_ENUMERABLE);
        }
    }
    m_Kind = VXOBJECT_INSTANCE;
}

// Leaves the object's lists first, while the link records that name its nodes still exist, and
// only then frees their block. The room's depth-ordered lists are not touched here, so whoever
// deletes an instance must unlink it from them beforehand.
CInstance::~CInstance() {
    // The lists this instance is in: its object's, or the one it left by an object
    // change that is not yet committed.
    if (m_pListedObject != nullptr) m_pListedObject->RemoveInstance(this);
    MemoryManager_Free(m_pListLinks);
    m_pListLinks = nullptr;
    m_ListLinkCount = m_ListLinkCapacity = 0;
    m_pObject = nullptr;
    m_pPreviousObject = nullptr;
    // No queue, lookup or layer may keep a pointer to a deleted instance.
    if (m_OnLayer && g_InstanceServices.layerRemoveInstance != nullptr) g_InstanceServices.layerRemoveInstance(this);
    InstanceQueue_Remove(&g_ObjectChangeQueue, this);
    InstanceQueue_Remove(&g_ActivationQueue, this);
    InstanceQueue_Remove(&g_DepthResortQueue, this);
    Instance_RemoveFromIdHash(this);

    if (m_pPhysicsBody != nullptr && g_InstanceServices.physicsFreeBody != nullptr)
        g_InstanceServices.physicsFreeBody(m_pPhysicsBody);
    m_pPhysicsBody = nullptr;
    DisposeSkeleton();
    ObjectTable_Remove(this);
}

// Clearing the pointer is what lets GetSkeletonInstance build a new state for the current sprite
// later.
void CInstance::DisposeSkeleton() {
    if (m_pSkeleton != nullptr && g_InstanceServices.skeletonFree != nullptr)
        g_InstanceServices.skeletonFree(m_pSkeleton);
    m_pSkeleton = nullptr;
}

// --- object, sprite, skeleton ---

void CInstance::TakeObjectFields(const CObject* object) {
    // Shared by SetObject and ChangeObject. It copies the object's defaults over the instance's
    // own values, so a depth or visibility set on the instance earlier is lost. List membership is
    // left to the callers.
    mask_index = object->m_MaskIndex;
    depth = static_cast<float>(object->m_Depth);
    solid = (object->m_Flags & kObjectFlagSolid) != 0;
    visible = (object->m_Flags & kObjectFlagVisible) != 0;
    persistent = (object->m_Flags & kObjectFlagPersistent) != 0;
    SetSprite(object->m_SpriteIndex);
    m_BBoxDirty = true;
}

// Switches object at once, unlike ChangeObject, which leaves the lists for a later commit. An
// index of -1 is stored as 0, but the lookup uses the index as passed. If no object is found, the
// instance ends in no object list, with a null m_pObject and its other fields unchanged.
void CInstance::SetObject(int32_t objectIndex, bool addToList) {
    if (m_pListedObject != nullptr) m_pListedObject->RemoveInstance(this);
    m_pObject = nullptr;
    object_index = objectIndex == -1 ? 0 : objectIndex;
    CObject* object = ObjectHash_Find(objectIndex);
    if (object == nullptr) return;
    m_pObject = object;
    if (addToList) object->AddInstance(this);
    TakeObjectFields(object);
}

void CInstance::SetSprite(int32_t spriteIndex) {
    // Must be stored before GetSkeletonInstance is called, which reads sprite_index to decide
    // whether a skeleton is needed.
    sprite_index = spriteIndex;
    InstanceSpriteInfo info{};
    int32_t frames = 0;
    if (Instance_SpriteInfo(spriteIndex, &info)) {
        frames = info.frameCount;
        DisposeSkeleton();
        GetSkeletonInstance();
    }
    m_BBoxDirty = true;
    // Keeps the current frame if the new sprite has it. With 4 frames, 3.9 truncates to 3 and
    // stays, while 4.0 goes back to 0. An unknown sprite counts as 0 frames, so an index
    // truncating to zero or more is reset.
    if (std::trunc(image_index) >= static_cast<float>(frames)) image_index = 0.0f;
}

// Creates the state on first request and returns the same one afterwards. The result is null for a
// sprite that is not a skeleton, for an unknown sprite, or when the create service is not
// installed.
CSkeletonInstance* CInstance::GetSkeletonInstance() {
    if (m_pSkeleton == nullptr && g_InstanceServices.skeletonCreate != nullptr) {
        InstanceSpriteInfo info{};
        if (Instance_SpriteInfo(sprite_index, &info) && info.kind == kSpriteKindSkeleton)
            m_pSkeleton = g_InstanceServices.skeletonCreate(info.skeletonData);
    }
    return m_pSkeleton;
}

int32_t CInstance::GetFrameCount() {
    InstanceSpriteInfo info{};
    if (!Instance_SpriteInfo(sprite_index, &info)) return 0;
    if (info.kind != kSpriteKindSkeleton) return info.frameCount;
    CSkeletonInstance* skeleton = GetSkeletonInstance();
    // A skeleton has no stored frame count, so its animation length is converted to steps at the
    // room speed and rounded: 1.25 seconds at 30 gives 37.5, plus 0.5 is 38. Without a skeleton
    // state or duration service the result is 0.
    double seconds = (skeleton != nullptr && g_InstanceServices.skeletonAnimationDuration != nullptr)
                         ? g_InstanceServices.skeletonAnimationDuration(skeleton)
                         : 0.0;
    double roomSpeed = g_pRunRoom != nullptr ? g_pRunRoom->m_Speed : 30.0;
    return Number_TruncateToInt32(seconds * roomSpeed + 0.5);
}

// Takes the new object's fields immediately but stays in the old object's instance lists until
// CommitObjectChange runs; the queue entry records that this is still due.
void CInstance::ChangeObject(int32_t objectIndex) {
    PointerList_AddUnique(&g_ObjectChangeQueue, this);
    // Only the first change before a commit records the object left. Going from A to B to C keeps
    // A, whose lists still hold the instance; B's never did.
    if (m_pPreviousObject == nullptr) m_pPreviousObject = m_pObject;
    object_index = objectIndex;
    m_pObject = ObjectHash_Find(objectIndex);
    if (m_pObject == nullptr) return;
    TakeObjectFields(m_pObject);
    PointerList_AddUnique(&g_DepthResortQueue, this);
    // The old body goes before a fixture is made for the new object, and the pointer is cleared
    // even if the new object uses no physics.
    if (m_pPhysicsBody != nullptr) {
        if (g_pRunRoom != nullptr && g_InstanceServices.physicsDestroyBody != nullptr)
            g_InstanceServices.physicsDestroyBody(g_pRunRoom->m_pPhysicsWorld, m_pPhysicsBody);
        if (g_InstanceServices.physicsFreeBody != nullptr) g_InstanceServices.physicsFreeBody(m_pPhysicsBody);
        m_pPhysicsBody = nullptr;
    }
    if (m_pObject->m_UsesPhysics) CreatePhysicsFixture(g_pRunRoom);
    m_BBoxDirty = true;
}

namespace {

// Checks that the neighbour points back, because InstanceList_Remove leaves the removed instance's
// own links as they were. An instance with a predecessor passes whichever list it is linked in, so
// the caller rules out deactivated ones first.
bool InstanceList_Contains(const InstanceList* list, const CInstance* instance) {
    return instance->m_pPrev != nullptr ? instance->m_pPrev->m_pNext == instance : list->first == instance;
}

}  // namespace

void CInstance::CommitObjectChange() {
    // If the change found no object, the instance still leaves the old lists here and joins none.
    if (m_pPreviousObject != nullptr) {
        m_pPreviousObject->RemoveInstance(this);
        m_pPreviousObject = nullptr;
    }
    if (m_pObject != nullptr) m_pObject->AddInstance(this);
    if (!m_Deactivated && g_pRunRoom != nullptr && InstanceList_Contains(&g_pRunRoom->m_Active, this)) {
        // Removing and inserting again refreshes m_SortedDepth and moves the instance to the place
        // its new depth calls for.
        InstanceList_Remove(&g_pRunRoom->m_Active, this);
        InstanceList_InsertByDepth(&g_pRunRoom->m_Active, this);
    }
}

// Turns this record into a copy of the source, including its id, but not its physics body, layer
// or room-list links, which belong to the one record. A null source or the instance itself is
// ignored.
void CInstance::CopyFrom(const CInstance* source, bool addToList) {
    if (source == this || source == nullptr) return;
    if (m_pListedObject != nullptr) m_pListedObject->RemoveInstance(this);
    m_pObject = nullptr;
    m_Carried = false;

    // The id table is not updated, so this instance must be out of the table when the copy is
    // made; otherwise its node stays in the bucket of the old id.
    id = source->id;
    sprite_index = source->sprite_index;
    image_index = source->image_index;
    image_speed = source->image_speed;
    image_xscale = source->image_xscale;
    image_yscale = source->image_yscale;
    image_angle = source->image_angle;
    image_alpha = source->image_alpha;
    image_blend = source->image_blend;
    mask_index = source->mask_index;
    depth = source->depth;
    m_Precise = source->m_Precise;
    x = source->x;
    y = source->y;
    xstart = source->xstart;
    ystart = source->ystart;
    xprevious = source->xprevious;
    yprevious = source->yprevious;
    direction = source->direction;
    speed = source->speed;
    friction = source->friction;
    gravity_direction = source->gravity_direction;
    gravity = source->gravity;
    hspeed = source->hspeed;
    vspeed = source->vspeed;
    m_BBoxDirty = source->m_BBoxDirty;
    bbox_left = source->bbox_left;
    bbox_top = source->bbox_top;
    bbox_right = source->bbox_right;
    bbox_bottom = source->bbox_bottom;
    visible = source->visible;
    solid = source->solid;
    persistent = source->persistent;
    object_index = source->object_index;
    m_pObject = source->m_pObject;
    if (addToList && m_pObject != nullptr) m_pObject->AddInstance(this);
    for (int32_t i = 0; i < kInstanceAlarmCount; ++i) alarm[i] = source->alarm[i];

    m_pMembers->CopyFrom(*source->m_pMembers);

    // Slots the two records share (both normally have the game's instance-variable count).
    int32_t n = source->m_SlotCount < m_SlotCount ? source->m_SlotCount : m_SlotCount;
    // Each slot is released and reset to undefined before Assign, so Assign does not start from a
    // value already freed. Slots beyond the shorter count keep what they had: 10 source slots into
    // 8 copies 8.
    for (int32_t i = 0; i < n; ++i) {
        ScriptValue& slot = m_pSlots[i];
        ScriptValue_Free(&slot);
        slot.v64 = 0;
        slot.kind = VALUE_UNDEFINED;
        slot.Assign(source->m_pSlots[i]);
    }

    m_Marked = source->m_Marked;
    // A copied mark needs the same global flag as MarkDestroyed, or the step would not look for
    // this record.
    if (m_Marked) g_InstanceDestroyedWaiting = true;
    m_Deactivated = source->m_Deactivated;
    path_index = source->path_index;
    path_position = source->path_position;
    path_positionprevious = source->path_positionprevious;
    path_speed = source->path_speed;
    path_scale = source->path_scale;
    path_orientation = source->path_orientation;
    path_endaction = source->path_endaction;
    m_PathStartX = source->m_PathStartX;
    m_PathStartY = source->m_PathStartY;
    timeline_index = source->timeline_index;
    m_TimelinePrevious = source->m_TimelinePrevious;
    timeline_position = source->timeline_position;
    timeline_speed = source->timeline_speed;
    timeline_running = source->timeline_running;
    timeline_loop = source->timeline_loop;
    m_pCreationCode = source->m_pCreationCode;
    m_OutsideRoom = source->m_OutsideRoom;

    if (source->m_pSkeleton != nullptr && g_InstanceServices.skeletonCopy != nullptr) {
        DisposeSkeleton();
        m_pSkeleton = g_InstanceServices.skeletonCopy(source->m_pSkeleton);
    }
}

// --- the room's depth-ordered lists ---

namespace {

// Links the instance in front of `at`, or at the end when `at` is null.
void LinkBefore(InstanceList* list, CInstance* instance, CInstance* at) {
    // Going in front of another instance never changes list->last. The conditional on the left
    // picks what pointed at that place: the predecessor's m_pNext, or list->first when there is
    // none.
    if (at != nullptr) {
        instance->m_pNext = at;
        instance->m_pPrev = at->m_pPrev;
        (at->m_pPrev != nullptr ? at->m_pPrev->m_pNext : list->first) = instance;
        at->m_pPrev = instance;
    } else {
        instance->m_pNext = nullptr;
        instance->m_pPrev = list->last;
        (list->last != nullptr ? list->last->m_pNext : list->first) = instance;
        list->last = instance;
    }
}

}  // namespace

// m_SortedDepth is a snapshot of the depth used for sorting, so a later change of depth leaves the
// list's order intact until the instance is inserted again. Equal depths keep arrival order: 10
// put into 0, 10, 20 lands just before 20. The instance must not already be linked in a list.
void InstanceList_InsertByDepth(InstanceList* list, CInstance* instance) {
    ++list->count;
    instance->m_SortedDepth = instance->depth;
    // The list is sorted by sorted depth: when the last one is not deeper, nothing is.
    CInstance* at = nullptr;
    if (list->last != nullptr && list->last->m_SortedDepth > instance->depth) {
        at = list->first;
        while (at != nullptr && !(at->m_SortedDepth > instance->depth)) at = at->m_pNext;
    }
    LinkBefore(list, instance, at);
}

void InstanceList_InsertAllByDepth(InstanceList* list, CInstance* const* instances, int32_t n) {
    // Inserting one at a time puts each instance before the first one of
    // greater depth, so equal depths end in insertion order after those already
    // listed: a stable merge of the list with the batch stably sorted by depth.
    // That holds only while every depth orders (no NaN) and the list is sorted;
    // otherwise, and for small batches, insert one by one.
    std::vector<CInstance*> batch;
    // A negative n would become a huge size in the cast, so it reserves nothing instead.
    batch.reserve(static_cast<size_t>(n > 0 ? n : 0));
    bool mergeable = n > 8;
    for (int32_t i = 0; i < n; ++i) {
        if (instances[i] == nullptr) continue;
        batch.push_back(instances[i]);
        if (std::isnan(instances[i]->depth)) mergeable = false;
    }
    for (CInstance* at = list->first; mergeable && at != nullptr; at = at->m_pNext)
        if (std::isnan(at->m_SortedDepth) || (at->m_pNext != nullptr && at->m_pNext->m_SortedDepth < at->m_SortedDepth))
            mergeable = false;
    if (!mergeable) {
        for (CInstance* instance : batch) InstanceList_InsertByDepth(list, instance);
        return;
    }
    std::stable_sort(batch.begin(), batch.end(), [](const CInstance* a, const CInstance* b) { return a->depth < b->depth; });
    // The cursor is never moved back, because the batch is sorted and no later instance belongs
    // earlier. Merging 5, 10, 10 into 0, 10, 20 puts 5 before the listed 10, then both new tens
    // before 20, in one pass over the list.
    CInstance* at = list->first;
    for (CInstance* instance : batch) {
        ++list->count;
        instance->m_SortedDepth = instance->depth;
        while (at != nullptr && !(at->m_SortedDepth > instance->depth)) at = at->m_pNext;
        LinkBefore(list, instance, at);
    }
}

// Does not check membership: an instance with null links that is not in the list would empty it.
// The result is true in every case, so it says nothing about whether the instance was there.
bool InstanceList_Remove(InstanceList* list, CInstance* instance) {
    (instance->m_pPrev != nullptr ? instance->m_pPrev->m_pNext : list->first) = instance->m_pNext;
    (instance->m_pNext != nullptr ? instance->m_pNext->m_pPrev : list->last) = instance->m_pPrev;
    --list->count;
    return true;
}

// --- the instance-id table ---

PointerHash<CInstance>* Instance_IdHash() {
    if (s_IdHash.buckets == nullptr) PointerHash_Init(&s_IdHash, kInstanceIdHashBuckets);
    return &s_IdHash;
}

// Looks up without creating the table, so a search before the first insertion simply gives null.
CInstance* Instance_FindById(int32_t id) {
    if (id < 0 || s_IdHash.buckets == nullptr) return nullptr;
    return PointerHash_Find(&s_IdHash, id);
}

// Does not look for an earlier entry, so adding twice makes two nodes. The first stays remembered
// in m_pIdNode, and the flag tells DropIdNode to search for another once that one goes.
void Instance_AddToIdHash(CInstance* instance) {
    PointerHashNode<CInstance>* node = PointerHash_Insert(Instance_IdHash(), instance->id, instance);
    if (instance->m_pIdNode == nullptr) instance->m_pIdNode = node;
    else instance->m_IdNodeMore = true;
}

namespace {

// The first node of the instance's bucket that holds it, or null.
PointerHashNode<CInstance>* FindIdNode(const CInstance* instance) {
    // Compares the instance and not the key, since several instances can share an id. The bucket
    // comes from the current id, which must therefore be the one it was entered under; with a mask
    // of 511, id 1000 lies in bucket 488. The table must already exist.
    for (PointerHashNode<CInstance>* node = s_IdHash.buckets[instance->id & s_IdHash.mask].first; node != nullptr;
         node = node->next)
        if (node->value == instance) return node;
    return nullptr;
}

// Takes a node out of the table; its instance forgets it.
void DropIdNode(PointerHashNode<CInstance>* node) {
    CInstance* instance = node->value;
    // Worked out before the unlink, after which the node must not be read. The search for a
    // replacement comes after it, so it cannot find the same node. With two entries, the first
    // drop remembers the second and leaves the flag set; the second drop finds none and clears it.
    const bool remembered = instance != nullptr && instance->m_pIdNode == node;
    PointerHash_Unlink(&s_IdHash, node);
    if (!remembered) return;
    // The instance was added more than once: its next node is the oldest now.
    instance->m_pIdNode = instance->m_IdNodeMore ? FindIdNode(instance) : nullptr;
    if (instance->m_pIdNode == nullptr) instance->m_IdNodeMore = false;
}

// Every instance forgets its nodes (before the table frees them all).
void ForgetIdNodes() {
    // Has to run while the nodes are still there, as the walk reaches the instances through them.
    PointerHashIterator<CInstance> it = PointerHash_Begin(&s_IdHash);
    for (CInstance* instance = PointerHashIterator_Next(&it); instance != nullptr;
         instance = PointerHashIterator_Advance(&it)) {
        instance->m_pIdNode = nullptr;
        instance->m_IdNodeMore = false;
    }
}

}  // namespace

// Takes out one entry per call. An instance that was never entered goes through the bucket search,
// finds nothing and changes nothing.
void Instance_RemoveFromIdHash(CInstance* instance) {
    if (s_IdHash.buckets == nullptr) return;
    // The node holding this very instance: a copy may carry the same id.
    PointerHashNode<CInstance>* node = instance->m_pIdNode != nullptr ? instance->m_pIdNode : FindIdNode(instance);
    if (node != nullptr) DropIdNode(node);
}

void CInstance_DeleteAll() {
    if (s_IdHash.buckets == nullptr) return;
    PointerHashIterator<CInstance> it = PointerHash_Begin(&s_IdHash);
    for (CInstance* instance = PointerHashIterator_Next(&it); instance != nullptr;) {
        int32_t key = it.current->key;
        CInstance* next = PointerHashIterator_Advance(&it);  // step off the node before it goes
        // The first node of the key goes, then its instance.
        PointerHashNode<CInstance>* first = PointerHash_FindNode(&s_IdHash, key);
        CInstance* doomed = first->value;
        // The entry goes before the instance does, because DropIdNode writes to the instance. For
        // one entered once, the destructor's own removal then finds nothing left.
        DropIdNode(first);
        Dispose(doomed, DisposeMode::Delete);
        instance = next;
    }
    ForgetIdNodes();
    PointerHash_Clear(&s_IdHash, DisposeMode::Delete);
}

// The instances forget their nodes first, so none keeps an m_pIdNode into a table that has been
// released.
void Instance_IdHashFree() {
    if (s_IdHash.buckets == nullptr) return;
    ForgetIdNodes();
    PointerHash_Term(&s_IdHash, DisposeMode::Keep);
}
