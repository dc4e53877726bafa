/*
 * Gathers the instances a with-loop will visit into a private array, then hands them out one at a
 * time. VM_WithBegin saves self and other, sorts the target into a case and sets self to the first
 * instance to visit; VM_WithNext walks a cursor backwards through the array for the rest, and
 * VM_WithEnd frees the array and restores both pointers. Object targets are first gathered in one
 * shared list, which drops duplicates and is copied out before the body runs.
 */
#include "Files/Code/Code_With.h"

#include "Files/Instance/Instance_Class.h"
#include "Files/Instance/Variable_Access.h"
#include "Platform/MemoryManager.h"

// Adds the instance to the with-collect list unless it is there; true when it already was.
bool VM_CollectorAddNew(CInstance* instance);

namespace {

PointerList<CInstance> s_WithCollect;

bool Visitable(const CInstance* instance) { return !instance->m_Marked && !instance->m_Deactivated; }

CInstance** NewArray(int32_t n) { return static_cast<CInstance**>(MEM_ALLOC(sizeof(CInstance*) * static_cast<size_t>(n))); }

// A one-instance loop: the sentinel alone, self already set by the caller.
int32_t BeginSingle(WithCollector* c) {
    c->instances = NewArray(1);
    c->cursor = c->instances + 1;
    return 1;
}

// Spreads n instances over a new array: {null, first .. last-but-one}; self = the last.
int32_t BeginMany(WithCollector* c, CInstance** self, CInstance** other, CInstance* const* collected, int32_t n) {
    // The last instance goes straight into self, so n slots hold slot 0 plus the other n - 1. With
    // A, B, C collected, self is C, slots 1 and 2 hold A and B, and VM_WithNext yields B, then A.
    c->instances = NewArray(n);
    for (int32_t i = 1; i < n; ++i) c->instances[i] = collected[i - 1];
    c->cursor = c->instances + n;
    *other = c->savedSelf;
    *self = collected[n - 1];
    return n;
}

// Matches the object index exactly, so a queued instance of a descendant object is not picked up
// here.
void CollectQueue(const PointerList<CInstance>& queue, int32_t objectIndex) {
    for (int32_t i = 0; i < queue.count; ++i) {
        CInstance* instance = queue.items[i];
        if (instance != nullptr && instance->object_index == objectIndex && Visitable(instance))
            VM_CollectorAddNew(instance);
    }
}

int32_t BeginAll(WithCollector* c, CInstance** self, CInstance** other) {
    if (g_pRunRoom == nullptr) return 0;
    int32_t n = 0;
    for (CInstance* i = g_pRunRoom->m_Active.first; i != nullptr; i = i->m_pNext)
        if (Visitable(i)) ++n;
    if (n == 0) return 0;
    c->instances = NewArray(n);
    *other = c->savedSelf;
    // Each qualifying instance shifts in: the previous one moves into the array.
    CInstance** slot = c->instances;
    // Starting from null makes the first store write the sentinel into slot 0; the last instance
    // is never stored and ends up in self.
    CInstance* pending = nullptr;
    // Must apply the same test as the counting walk above, since the array has exactly n slots.
    for (CInstance* i = g_pRunRoom->m_Active.first; i != nullptr; i = i->m_pNext) {
        if (!Visitable(i)) continue;
        *slot++ = pending;
        pending = i;
    }
    *self = pending;
    c->cursor = c->instances + n;
    return n;
}

int32_t BeginObject(WithCollector* c, CInstance** self, CInstance** other, int32_t objectIndex) {
    CObject* object = ObjectHash_Find(objectIndex);
    if (object == nullptr) return 0;
    PointerList<CInstance>* list = VM_WithCollectList();
    PointerList_Clear(list);
    for (SLinkedListNode<CInstance>* node = object->m_InstancesRecursive.first; node != nullptr; node = node->next) {
        if (node->value == nullptr) break;
        if (Visitable(node->value)) VM_CollectorAddNew(node->value);
    }
    // An instance already found through the object is not added twice; one found only in a queue
    // lands later in the list and so is visited earlier.
    CollectQueue(g_ObjectChangeQueue, objectIndex);
    CollectQueue(g_ActivationQueue, objectIndex);
    const int32_t n = list->count;
    if (n > 0) BeginMany(c, self, other, list->items, n);
    // The array now holds its own copy of the pointers, so a nested with-loop in the body can
    // reuse the shared list.
    PointerList_Clear(list);
    return n;
}

}  // namespace

PointerList<CInstance>* VM_WithCollectList() {
    if (s_WithCollect.items == nullptr) PointerList_Init(&s_WithCollect);
    return &s_WithCollect;
}

bool VM_CollectorAddNew(CInstance* instance) {
    PointerList<CInstance>* list = VM_WithCollectList();
    // An unchanged count after the unique add means the instance was already present.
    const int32_t before = list->count;
    PointerList_AddUnique(list, instance);
    return list->count == before;
}

void VM_WithCollectListFree() { PointerList_Term(&s_WithCollect); }

int32_t VM_WithBegin(WithCollector* c, CInstance** self, CInstance** other, int32_t target) {
    // Saved before any early return, so VM_WithEnd can restore both even when the count is 0 or
    // -1.
    c->savedSelf = *self;
    c->savedOther = *other;
    c->instances = nullptr;
    c->cursor = nullptr;

    switch (target) {
        case TARGET_SELF:
        case TARGET_WITH_SELF:
            *other = c->savedSelf;
            return BeginSingle(c);
        case TARGET_OTHER:
            *self = c->savedOther;
            *other = c->savedSelf;
            return BeginSingle(c);
        case TARGET_ALL:
            return BeginAll(c, self, other);
        case TARGET_NOONE:
        case TARGET_GLOBAL:
        case TARGET_LOCAL:
            return -1;
        default:
            break;
    }
    if (target < 0) return 0;
    if (target >= TARGET_INSTANCE_FIRST) {
        CInstance* instance = Instance_FindById(target);
        if (instance == nullptr || !Visitable(instance)) return 0;
        *self = instance;
        *other = c->savedSelf;
        return BeginSingle(c);
    }
    return BeginObject(c, self, other, target);
}

bool VM_WithNext(WithCollector* c, CInstance** self) {
    // The cursor never steps below the sentinel, so asking again after the end stays false.
    if (c->instances == nullptr || c->cursor == c->instances) return false;
    --c->cursor;
    if (*c->cursor == nullptr) return false;
    *self = *c->cursor;
    return true;
}

void VM_WithEnd(WithCollector* c, CInstance** self, CInstance** other) {
    MemoryManager_Free(c->instances);
    c->instances = nullptr;
    c->cursor = nullptr;
    *self = c->savedSelf;
    *other = c->savedOther;
}
