/*
 * Manages the life of script objects and the storage behind their named properties.
 * VxObjectBase_Alloc takes an emptied object from a free list or builds one, then registers it in
 * g_ObjectTable; VxObjectBase_Free unregisters it and either pools or deletes it. Property writers
 * first check extensibility along the prototype chain, then get a place from GetPropertySlot,
 * which is a numbered slot or a named member. The table, the free list and its count are plain
 * globals without locks, so all of this must stay on one thread.
 */
#include "Files/Instance/VxObjectBase.h"

#include "Files/Code/Code_Array.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VM_DebugReferences.h"
#include "Files/javascript/JS_Names.h"
#include "Platform/MemoryManager.h"

// An entry keeps its index while registered: growth only lengthens the array and removal leaves a
// null hole, so m_TableIndex stays valid.
ObjectTable g_ObjectTable;
uint32_t g_CollectionStamp = 0;

namespace {

// Linked through m_pPoolNext. Objects in it are plain, already out of the table, and have their
// slots and members emptied.
VxObjectBase* s_pPool = nullptr;  // newest first
int32_t s_PoolCount = 0;

// Prototype chains are walked at most this far (a cycle must not hang the runner).
constexpr int32_t kMaxPrototypeDepth = 4096;

// A pooled object keeps a slot array of up to this many slots (or the
// instance-variable count, when more): what objects are made with. A larger
// one, an Array's element store, goes back to the heap when the object is
// pooled, not whenever (if ever) the object is taken again.
constexpr int32_t kPooledSlotsMost = 4096;

void ReleaseSlot(ScriptValue* slot) { ScriptValue_SetUndefined(slot); }

// Overwrites without releasing, so the slots must be raw memory or hold values that were already
// released.
void InitSlots(ScriptValue* slots, int32_t n, uint32_t kind) {
    for (int32_t i = 0; i < n; ++i) {
        slots[i].v64 = 0;
        slots[i].flags = 0;
        slots[i].kind = kind;
    }
}

}  // namespace

// --- construction ---

VxObjectBase::VxObjectBase(int32_t slotCount, uint32_t defaultKind)
    : m_pSlots(nullptr),
      m_pPoolNext(nullptr),
      m_pOuterScope(nullptr),
      m_SlotCount(0),
      m_SlotCapacity(0),
      m_pMembers(new CVariableList),
      m_MarkStamp(0),
      m_TableIndex(-1),
      m_Kind(VXOBJECT_PLAIN) {
    if (slotCount >= 1) {
        m_pSlots = static_cast<ScriptValue*>(MEM_ALLOC(sizeof(ScriptValue) * static_cast<size_t>(slotCount)));
        InitSlots(m_pSlots, slotCount, defaultKind);
        m_SlotCount = m_SlotCapacity = slotCount;
    }
}

VxObjectBase::~VxObjectBase() {
    // A deleted object must never stay reachable through the table.
    ObjectTable_Remove(this);
    // Goes to the capacity, not the count, because a reused object may use only the front of a
    // longer array. The slots past the count were released when the object was pooled.
    for (int32_t i = 0; i < m_SlotCapacity; ++i) ReleaseSlot(&m_pSlots[i]);
    MemoryManager_Free(m_pSlots);
    m_pSlots = nullptr;
    delete m_pMembers;
    m_pMembers = nullptr;
    m_SlotCount = 0;
}

// --- the object table ---

int32_t ObjectTable_Add(VxObjectBase* object) {
    ObjectTable& t = g_ObjectTable;
    if (t.items == nullptr) {
        t.capacity = kObjectTableInitialCapacity;
        t.items = static_cast<VxObjectBase**>(MEM_ALLOC(sizeof(VxObjectBase*) * static_cast<size_t>(t.capacity)));
        t.count = 0;
        t.searchHint = 0;
    }
    if (t.count >= t.capacity) {
        // Grows 128 to 192 to 288. Growing before the search guarantees a null entry, without
        // which the loop below would never end.
        t.capacity = t.capacity * 3 / 2;
        MemoryManager_ReallocHolder(&t.items, sizeof(VxObjectBase*) * static_cast<size_t>(t.capacity), __FILE__,
                                    __LINE__);
    }
    // The hint is the index last filled or last freed. After a removal that hole is refilled at
    // once; after an add the search steps on from the entry just taken and wraps at the end.
    int32_t i = t.searchHint >= 0 && t.searchHint < t.capacity ? t.searchHint : 0;
    while (t.items[i] != nullptr) i = (i + 1 == t.capacity) ? 0 : i + 1;
    t.items[i] = object;
    ++t.count;
    t.searchHint = i;
    object->m_TableIndex = i;
    return i;
}

void ObjectTable_Remove(VxObjectBase* object) {
    DebugReferences_Forget(object);  // every object's end passes here: the debugger link lets go
    ObjectTable& t = g_ObjectTable;
    int32_t i = object->m_TableIndex;
    // Makes a second removal harmless, which VxObjectBase_Free relies on: it removes the object,
    // and for a non-plain kind the destructor then does so again.
    if (i < 0) return;
    // The entry is cleared only if it still holds this object, so a stale index cannot drop
    // another one.
    if (i < t.capacity && t.items[i] == object) {
        t.items[i] = nullptr;
        --t.count;
        t.searchHint = i;
    }
    object->m_TableIndex = -1;
}

void ObjectTable_Free() {
    MemoryManager_Free(g_ObjectTable.items);
    g_ObjectTable = ObjectTable{};
}

// --- pooled allocation ---

VxObjectBase* VxObjectBase_Alloc(int32_t slotCount, uint32_t defaultKind) {
    VxObjectBase* object = s_pPool;
    if (object != nullptr) {
        s_pPool = object->m_pPoolNext;
        --s_PoolCount;
        object->m_pPoolNext = nullptr;
        int32_t n = slotCount > 0 ? slotCount : 0;
        // The array only grows here. An object pooled with 10 slots and taken for 4 keeps its
        // capacity of 10 and gets a count of 4; taken for 20, it is reallocated. A pooled object
        // may also have a null array with capacity 0.
        if (object->m_SlotCapacity < n) {
            MemoryManager_ReallocHolder(&object->m_pSlots, sizeof(ScriptValue) * static_cast<size_t>(n), __FILE__,
                                        __LINE__);
            object->m_SlotCapacity = n;
        }
        object->m_SlotCount = n;
        InitSlots(object->m_pSlots, n, defaultKind);
        object->m_Kind = VXOBJECT_PLAIN;
    } else {
        object = new VxObjectBase(slotCount, defaultKind);
    }
    object->m_pOuterScope = nullptr;
    ObjectTable_Add(object);
    return object;
}

void VxObjectBase_Free(VxObjectBase* object) {
    if (object == nullptr) return;
    ObjectTable_Remove(object);
    // Only plain objects are pooled, since Alloc hands pooled ones out as plain VxObjectBase
    // objects; other kinds end through the virtual destructor.
    if (object->m_Kind != VXOBJECT_PLAIN) {
        delete object;
        return;
    }
    for (int32_t i = 0; i < object->m_SlotCount; ++i) ReleaseSlot(&object->m_pSlots[i]);
    // Both limits must be exceeded. With 200 instance variables a 5000-slot array is freed, but
    // with 6000 it is kept, as the next ordinary object would need that size again.
    if (object->m_SlotCapacity > kPooledSlotsMost && object->m_SlotCapacity > g_InstanceVariableCount) {
        MemoryManager_Free(object->m_pSlots);
        object->m_pSlots = nullptr;
        object->m_SlotCount = object->m_SlotCapacity = 0;
    }
    if (object->m_pMembers->m_Count > 0) object->m_pMembers->Clear();
    object->m_pOuterScope = nullptr;
    object->m_pPoolNext = s_pPool;
    s_pPool = object;
    ++s_PoolCount;
}

void VxObjectBase_PurgePool() {
    while (s_pPool != nullptr) {
        VxObjectBase* object = s_pPool;
        // The link is read before the delete, which destroys it.
        s_pPool = object->m_pPoolNext;
        delete object;
    }
    s_PoolCount = 0;
}

int32_t VxObjectBase_PoolCount() { return s_PoolCount; }

void ScriptValue_SetNewObject(ScriptValue* value) {
    value->obj = VxObjectBase_Alloc(g_InstanceVariableCount, VALUE_UNSET);
    value->kind = VALUE_OBJECT;
}

VxObjectBase* VM_CreateObject(int32_t slotCount) { return VxObjectBase_Alloc(slotCount, VALUE_UNSET); }

// --- properties ---

ScriptValue* VxObjectBase::GetPropertySlot(const char* name) {
    // The global object numbers its names separately from all other objects, so the same name can
    // map to different slots.
    int32_t slot = this == g_pGlobalObject ? Code_Variable_FindGlobalSlot(name) : Code_Variable_FindInstanceSlot(name);
    // A name can have a slot number this object is too short for: with 10 slots, a name numbered
    // 12 is kept as a member instead.
    if (slot >= 0 && slot < m_SlotCount) return &m_pSlots[slot];
    VariableListEntry* entry = m_pMembers->FindByName(name);
    if (entry == nullptr) entry = m_pMembers->Link(VariableListEntry_NewByName(name));
    return &entry->value;
}

bool JS_IsExtensible(VxObjectBase* object) {
    // The nearest object with a set value decides, so a real 0 on a prototype also closes the
    // objects that inherit from it. An unset value counts as missing. Running out of chain or
    // depth gives true.
    for (int32_t depth = 0; object != nullptr && depth < kMaxPrototypeDepth; ++depth) {
        if (VariableListEntry* e = object->m_pMembers->FindByName(kJSNameExtensible);
            e != nullptr && e->value.Kind() != VALUE_UNSET)
            return !(e->value.Kind() == VALUE_REAL && e->value.real == 0.0);
        VariableListEntry* proto = object->m_pMembers->FindByName(kJSNamePrototype);
        object = (proto != nullptr && proto->value.Kind() == VALUE_OBJECT) ? proto->value.obj : nullptr;
    }
    return true;
}

namespace {

// The storage a writer fills, with its old value released; null on a frozen object.
ScriptValue* WritableProperty(VxObjectBase* object, const char* name) {
    // Checked before the lookup, so a refused write does not create an empty member. Existing
    // properties are refused too, not only new ones.
    if (!JS_IsExtensible(object)) return nullptr;
    ScriptValue* slot = object->GetPropertySlot(name);
    ScriptValue_Free(slot);
    // AddNullProperty sets only the kind and flags, so the payload has to be zeroed here.
    slot->v64 = 0;
    return slot;
}

}  // namespace

void VxObjectBase::AddObjectProperty(const char* name, VxObjectBase* object, uint32_t flags) {
    if (ScriptValue* slot = WritableProperty(this, name)) {
        slot->obj = object;
        slot->kind = VALUE_OBJECT;
        slot->flags = flags;
    }
}

void VxObjectBase::AddBoolProperty(const char* name, bool value, uint32_t flags) {
    // Stored as a real, so a false written under kJSNameExtensible is the real 0 that
    // JS_IsExtensible looks for; later writes through these methods are then refused.
    AddRealProperty(name, value ? 1.0 : 0.0, flags);
}

void VxObjectBase::AddIntProperty(const char* name, int32_t value, uint32_t flags) {
    AddRealProperty(name, static_cast<double>(value), flags);
}

void VxObjectBase::AddRealProperty(const char* name, double value, uint32_t flags) {
    if (ScriptValue* slot = WritableProperty(this, name)) {
        slot->real = value;
        slot->kind = VALUE_REAL;
        slot->flags = flags;
    }
}

void VxObjectBase::AddStringProperty(const char* name, const char* text, uint32_t flags) {
    if (ScriptValue* slot = WritableProperty(this, name)) {
        ScriptValue_InitString(slot, text);
        slot->flags = flags;
    }
}

void VxObjectBase::AddFunctionProperty(const char* name, void* function, uint32_t flags) {
    if (ScriptValue* slot = WritableProperty(this, name)) {
        slot->ptr = function;
        slot->kind = VALUE_PTR;
        slot->flags = flags;
    }
}

void VxObjectBase::AddNullProperty(const char* name, uint32_t flags) {
    if (ScriptValue* slot = WritableProperty(this, name)) {
        slot->kind = VALUE_NULL;
        slot->flags = flags;
    }
}

void VxObjectBase::AddValueProperty(const char* name, const ScriptValue* value, uint32_t flags) {
    // Repeats the check instead of calling WritableProperty, which would free the old value before
    // the new one is copied.
    if (!JS_IsExtensible(this)) return;
    ScriptValue* slot = GetPropertySlot(name);
    // The indexed assignment copies before it releases, so a value that lives inside
    // what the slot holds survives.
    ScriptValue_AssignIndexed(slot, value, kArrayNoIndex);
    slot->flags = flags;
}

// --- member iteration ---

CVariableListIterator CVariableListIterator_Begin(const CVariableList* list) {
    return CVariableListIterator{nullptr, &list->m_Buckets[0], &list->m_Buckets[0] + CVariableList::kBucketCount};
}

void CVariableListIterator_Next(CVariableListIterator* it) {
    // Reads the current entry's link, so that entry must still exist when the walk moves on. At a
    // chain's end the bucket advances first, or the same chain would be walked again.
    if (it->current != nullptr) {
        it->current = it->current->next;
        if (it->current != nullptr) return;
        ++it->bucket;
    }
    // Skips empty buckets. When none is left, current stays null, which marks the end, and further
    // calls leave it so.
    for (; it->bucket < it->end; ++it->bucket) {
        if (*it->bucket != nullptr) {
            it->current = *it->bucket;
            return;
        }
    }
}
