/*
 * Scans the object table and records which objects answer which events, so that callers can go
 * straight to them instead of testing every object. ObjectLists_Build does the full pass: event
 * lookups with inheritance fill an index list per type and sub-number, a flag per draw sub-number
 * and the table of collision pairs. All of it is shared static state that readers see through
 * borrowed pointers, which hold until the next build or ObjectLists_Free. Rebuilding resets the
 * counts but keeps the memory for reuse.
 */
#include "Files/Object/Object_Lists.h"

#include <initializer_list>

#include "Files/Object/Event_Class.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Main.h"
#include "Platform/MemoryManager.h"

namespace {

// Entries added each time an array is full: capacity goes 0, 5, 10, so the sixth append
// reallocates.
constexpr int32_t kListGrowth = 5;
// Virtual-key codes run to 255: the keyboard lists cover every one.
constexpr int32_t kHighestKey = kObjectListSubtypes - 1;

// `count` entries are in use out of `capacity` allocated. The static table starts zeroed, which is
// a valid empty list.
struct IndexList {
    int32_t count;
    int32_t capacity;
    int32_t* indices;
};

IndexList s_Lists[kObjectListTypes][kObjectListSubtypes];
CollisionPair* s_pPairs = nullptr;
int32_t s_PairCount = 0;
int32_t s_PairCapacity = 0;
// Per draw sub-number: some object has its own event; valid once built.
bool s_DrawHandled[kObjectListSubtypes] = {};
bool s_DrawHandledBuilt = false;

// Does not look for duplicates or sort. The builders clear the list first and visit each object
// index once, going up, and that is what keeps the list ascending and unique.
void Append(IndexList* list, int32_t index) {
    if (list->count == list->capacity) {
        list->capacity += kListGrowth;
        MemoryManager_ReallocHolder(&list->indices, sizeof(int32_t) * static_cast<size_t>(list->capacity), __FILE__,
                                    __LINE__);
    }
    list->indices[list->count++] = index;
}

void ClearType(int32_t type) {
    for (IndexList& list : s_Lists[type]) list.count = 0;
}

// Order does not matter: once (3, 7) is listed, (7, 3) counts as listed too.
bool PairListed(int32_t a, int32_t b) {
    for (int32_t k = 0; k < s_PairCount; ++k) {
        const CollisionPair& p = s_pPairs[k];
        if ((p.indexA == a && p.indexB == b) || (p.indexA == b && p.indexB == a)) return true;
    }
    return false;
}

void AppendPair(int32_t a, int32_t b, CObject* objectA, CObject* objectB) {
    if (s_PairCount == s_PairCapacity) {
        s_PairCapacity += kListGrowth;
        MemoryManager_ReallocHolder(&s_pPairs, sizeof(CollisionPair) * static_cast<size_t>(s_PairCapacity), __FILE__,
                                    __LINE__);
    }
    s_pPairs[s_PairCount++] = CollisionPair{a, b, objectA, objectB};
}

}  // namespace

void ObjectLists_BuildForType(int32_t type, int32_t highest) {
    if (type < 0 || type >= kObjectListTypes) return;
    if (highest > kHighestKey) highest = kHighestKey;
    // Empties all 256 sub-numbers of the type, so those above `highest` end up with no objects
    // rather than with entries from an earlier build.
    ClearType(type);
    const int32_t objects = Object_NextIndex();
    for (int32_t sub = 0; sub <= highest; ++sub)
        for (int32_t i = 0; i < objects; ++i)
            if (const CObject* o = ObjectHash_Find(i); o != nullptr && o->HasEvent(type, sub))
                Append(&s_Lists[type][sub], i);
}

// indexA is the object whose lookup succeeded first. If 7 handles 3 but 3 does not handle 7, the
// pass i = 3 finds nothing and i = 7 adds (7, 3). If both handle each other, (3, 7) is added first
// and (7, 3) is skipped. j also takes the value i, which lets an object pair with itself.
void ObjectLists_BuildCollisionPairs() {
    s_PairCount = 0;
    const int32_t objects = Object_NextIndex();
    for (int32_t i = 0; i < objects; ++i) {
        CObject* a = ObjectHash_Find(i);
        if (a == nullptr) continue;
        for (int32_t j = 0; j < objects; ++j) {
            CObject* b = ObjectHash_Find(j);
            // The same lookup that performs the event decides the pair: a handler
            // of i's chain for j or for one of j's ancestors joins i and j.
            if (b == nullptr || a->FindEventWithParents(EVENT_COLLISION, j) == nullptr || PairListed(i, j)) continue;
            AppendPair(i, j, a, b);
        }
    }
}

void ObjectLists_Build() {
    const int32_t objects = Object_NextIndex();
    for (int32_t type : {EVENT_CREATE, EVENT_DESTROY}) {
        ClearType(type);
        for (int32_t i = 0; i < objects; ++i)
            if (CObject* o = ObjectHash_Find(i); o != nullptr && o->FindEventWithParents(type, 0) != nullptr)
                Append(&s_Lists[type][0], i);
    }
    // The second argument is inclusive: 12 covers the alarm sub-numbers 0 to 12, thirteen lists.
    ObjectLists_BuildForType(EVENT_ALARM, 12);
    ObjectLists_BuildForType(EVENT_STEP, 16);
    ObjectLists_BuildForType(EVENT_KEYBOARD, kHighestKey);
    ObjectLists_BuildForType(EVENT_MOUSE, 128);
    ObjectLists_BuildForType(EVENT_OTHER, 128);
    ObjectLists_BuildForType(EVENT_KEYPRESS, kHighestKey);
    ObjectLists_BuildForType(EVENT_KEYRELEASE, kHighestKey);
    // The index lists for collisions stay empty; the pairs built at the end take their place.
    ClearType(EVENT_COLLISION);
    ClearType(EVENT_DRAW);
    for (bool& handled : s_DrawHandled) handled = false;
    for (int32_t i = 0; i < objects; ++i) {
        const CObject* o = ObjectHash_Find(i);
        if (o == nullptr) continue;
        if (o->HasEvent(EVENT_DRAW, 0)) Append(&s_Lists[EVENT_DRAW][0], i);
        // Own events are enough for the flags: an inherited draw event belongs to an ancestor in
        // the table, which this loop visits as well. The second bound keeps `sub` inside
        // s_DrawHandled.
        for (int32_t sub = 0; sub < o->m_Events[EVENT_DRAW].count && sub < kObjectListSubtypes; ++sub)
            if (o->OwnEvent(EVENT_DRAW, sub) != nullptr) s_DrawHandled[sub] = true;
    }
    s_DrawHandledBuilt = true;
    ObjectLists_BuildCollisionPairs();
}

bool ObjectLists_DrawEventHandled(int32_t subtype) {
    // With no build to go by, true is the answer that makes callers skip nothing.
    if (!s_DrawHandledBuilt) return true;
    return subtype >= 0 && subtype < kObjectListSubtypes && s_DrawHandled[subtype];
}

void ObjectLists_Free() {
    for (auto& type : s_Lists)
        for (IndexList& list : type) {
            MemoryManager_Free(list.indices);
            // Zeroing the capacity along with the pointer lets a later build allocate afresh.
            list = IndexList{};
        }
    MemoryManager_Free(s_pPairs);
    s_pPairs = nullptr;
    s_PairCount = s_PairCapacity = 0;
    s_DrawHandledBuilt = false;
}

const int32_t* ObjectLists_Get(int32_t type, int32_t subtype, int32_t* outCount) {
    if (type < 0 || type >= kObjectListTypes || subtype < 0 || subtype >= kObjectListSubtypes) {
        *outCount = 0;
        return nullptr;
    }
    const IndexList& list = s_Lists[type][subtype];
    *outCount = list.count;
    // Null for an empty list even if it still holds memory from an earlier build.
    return list.count > 0 ? list.indices : nullptr;
}

// Go by the count, not the pointer: after a build that found no pairs the array may still be
// allocated.
const CollisionPair* ObjectLists_GetCollisionPairs(int32_t* outCount) {
    *outCount = s_PairCount;
    return s_pPairs;
}

void ObjectLists_ForgetObject(const CObject* object) {
    for (int32_t k = 0; k < s_PairCount; ++k) {
        // Both sides are tested because an object paired with itself appears in both. The entry
        // and its indices stay, so positions in the pair table do not shift.
        if (s_pPairs[k].objectA == object) s_pPairs[k].objectA = nullptr;
        if (s_pPairs[k].objectB == object) s_pPairs[k].objectB = nullptr;
    }
}
