// Mark and sweep over the object table.
//
// Roots: the global object, the current room's active and deactivated
// instances, every other instance still registered (instances of a persistent
// room kept while another room runs, the carry list, a with-loop's collection:
// instances are freed only by the room module, so everything they hold stays
// alive), the scope chain, and the walkers that other subsystems register for
// references they keep outside objects (data structures, running calls).
// Marking follows object and function-reference values in slots and named
// members, the values inside arrays, and the outer-scope link; it runs on an
// explicit work list, so chains of any length cannot exhaust the stack.
// The sweep frees plain objects and accessor pairs; it never frees an instance.

#include <cstring>

#include "Files/Code/Code_Variable.h"
#include "Files/Instance/Instance_Class.h"
#include "Files/Instance/Instance_Services.h"
#include "Files/Instance/VxObjectBase.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

namespace {

struct RootWalker {
    CollectorRootWalker walker;
    void* context;
};

// A fixed table: the walkers are the runtime's own few, for the whole run
// (an allocation here would outlive every game).
constexpr int32_t kMaxCollectorRoots = 64;
RootWalker s_pRoots[kMaxCollectorRoots];
int32_t s_RootCount = 0;

// A growable stack of pointers through the memory manager.
template <typename T>
struct Stack {
    T** items = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;

    void Push(T* p) {
        if (count == capacity) {
            capacity = capacity < 64 ? 64 : capacity * 2;
            MemoryManager_ReallocHolder(&items, sizeof(T*) * static_cast<size_t>(capacity), __FILE__, __LINE__);
        }
        items[count++] = p;
    }
    T* Pop() { return count > 0 ? items[--count] : nullptr; }
    void Free() {
        MemoryManager_Free(items);
        *this = Stack{};
    }
};

// Arrays already visited in this pass (open addressing on the record address).
struct ArraySet {
    ScriptArray** slots = nullptr;
    int32_t capacity = 0;
    int32_t count = 0;

    static uint32_t HashOf(const ScriptArray* a) {
        auto v = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(a));
        return static_cast<uint32_t>((v >> 4) * 0x9E3779B97F4A7C15ull >> 32);
    }
    // True when the array was not in the set yet.
    bool Insert(ScriptArray* a) {
        if ((count + 1) * 2 > capacity) Grow();
        uint32_t mask = static_cast<uint32_t>(capacity - 1);
        for (uint32_t i = HashOf(a) & mask;; i = (i + 1) & mask) {
            if (slots[i] == a) return false;
            if (slots[i] == nullptr) {
                slots[i] = a;
                ++count;
                return true;
            }
        }
    }
    void Grow() {
        ArraySet old = *this;
        capacity = old.capacity == 0 ? 64 : old.capacity * 2;
        count = 0;
        slots = static_cast<ScriptArray**>(MEM_ALLOC(sizeof(ScriptArray*) * static_cast<size_t>(capacity)));
        for (int32_t i = 0; i < old.capacity; ++i)
            if (old.slots[i] != nullptr) Insert(old.slots[i]);
        MemoryManager_Free(old.slots);
    }
    void Free() {
        MemoryManager_Free(slots);
        *this = ArraySet{};
    }
};

// The state of the running mark pass.
struct MarkPass {
    uint8_t* flags = nullptr;
    int32_t length = 0;
    Stack<VxObjectBase> objects;
    Stack<ScriptArray> arrays;
    ArraySet seenArrays;
    bool active = false;
};
MarkPass s_Pass;

// Stamps the object and queues it for scanning; objects reached before are skipped.
void Reach(VxObjectBase* object) {
    if (object == nullptr || object->m_MarkStamp >= g_CollectionStamp) return;
    object->m_MarkStamp = g_CollectionStamp;
    if (object->m_TableIndex >= 0 && object->m_TableIndex < s_Pass.length) s_Pass.flags[object->m_TableIndex] = 1;
    s_Pass.objects.Push(object);
}

void ReachValue(const ScriptValue* value) {
    switch (value->Kind()) {
        case VALUE_OBJECT:
        case VALUE_ACCESSOR:
            if (value->ptr != nullptr) Reach(static_cast<VxObjectBase*>(value->ptr));
            break;
        case VALUE_ARRAY:
            if (value->arr != nullptr && s_Pass.seenArrays.Insert(value->arr)) s_Pass.arrays.Push(value->arr);
            break;
        default:
            break;
    }
}

void ScanObject(VxObjectBase* object) {
    for (int32_t i = 0; i < object->m_SlotCount; ++i) ReachValue(&object->m_pSlots[i]);
    if (object->m_pMembers != nullptr && object->m_pMembers->m_Count > 0)
        for (VariableListEntry* head : object->m_pMembers->m_Buckets)
            for (VariableListEntry* e = head; e != nullptr; e = e->next) ReachValue(&e->value);
    Reach(object->m_pOuterScope);
}

void ScanArray(const ScriptArray* array) {
    for (int32_t r = 0; array->rows != nullptr && r < array->rowCount; ++r) {
        const ScriptArrayRow& row = array->rows[r];
        for (int32_t c = 0; row.items != nullptr && c < row.length; ++c) ReachValue(&row.items[c]);
    }
}

// Empties the work lists.
void Drain() {
    for (;;) {
        if (VxObjectBase* object = s_Pass.objects.Pop()) {
            ScanObject(object);
        } else if (ScriptArray* array = s_Pass.arrays.Pop()) {
            ScanArray(array);
        } else {
            return;
        }
    }
}

void MarkInstanceList(const InstanceList& list) {
    int32_t guard = list.count;
    for (CInstance* inst = list.first; inst != nullptr && guard-- >= 0; inst = inst->m_pNext) Reach(inst);
}

}  // namespace

void VxObjectBase::Mark(uint8_t* flags, int32_t length) {
    // Inside a collection the object joins the running pass; otherwise it gets a
    // pass of its own over the given flags.
    if (s_Pass.active) {
        Reach(this);
        return;
    }
    s_Pass.flags = flags;
    s_Pass.length = length;
    s_Pass.active = true;
    Reach(this);
    Drain();
    s_Pass.objects.Free();
    s_Pass.arrays.Free();
    s_Pass.seenArrays.Free();
    s_Pass = MarkPass{};
}

void VM_MarkObject(VxObjectBase* object) {
    if (s_Pass.active) Reach(object);
}

void VM_MarkValue(const ScriptValue* value) {
    if (s_Pass.active && value != nullptr) ReachValue(value);
}

void VM_AddCollectorRoot(CollectorRootWalker walker, void* context) {
    if (walker == nullptr) return;
    for (int32_t i = 0; i < s_RootCount; ++i)
        if (s_pRoots[i].walker == walker && s_pRoots[i].context == context) return;
    if (s_RootCount == kMaxCollectorRoots) {
        TraceConsole->Output("VM_AddCollectorRoot: the root table is full\n");
        return;
    }
    s_pRoots[s_RootCount++] = RootWalker{walker, context};
}

void VM_RemoveCollectorRoot(CollectorRootWalker walker, void* context) {
    for (int32_t i = 0; i < s_RootCount; ++i) {
        if (s_pRoots[i].walker == walker && s_pRoots[i].context == context) {
            std::memmove(&s_pRoots[i], &s_pRoots[i + 1], sizeof(RootWalker) * static_cast<size_t>(s_RootCount - i - 1));
            --s_RootCount;
            break;
        }
    }
}

bool VM_CollectGarbage(VxObjectBase* testObject) {
    if (!g_ObjectModelEnabled) return false;

    ++g_CollectionStamp;
    int32_t length = g_ObjectTable.capacity;
    s_Pass.flags = length > 0 ? static_cast<uint8_t*>(MEM_ALLOC(static_cast<size_t>(length))) : nullptr;
    s_Pass.length = length;
    s_Pass.active = true;

    Reach(g_pGlobalObject);
    if (CRoom* room = g_pRunRoom) {
        MarkInstanceList(room->m_Active);
        MarkInstanceList(room->m_Deactive);
    }
    Drain();
    // Instances the room lists do not show (persistent rooms, the carry list, queues).
    for (int32_t i = 0; i < length; ++i) {
        VxObjectBase* object = g_ObjectTable.items[i];
        if (object != nullptr && object->m_Kind == VXOBJECT_INSTANCE) Reach(object);
    }
    for (VxObjectBase* scope = g_pScopeChain; scope != nullptr; scope = scope->m_pOuterScope) Reach(scope);
    for (int32_t i = 0; i < s_RootCount; ++i) s_pRoots[i].walker(s_pRoots[i].context);
    Drain();

    bool result = false;
    if (testObject != nullptr) {
        result = testObject->m_MarkStamp != g_CollectionStamp;
    } else {
        for (int32_t i = 0; i < length; ++i) {
            VxObjectBase* object = g_ObjectTable.items[i];
            if (object != nullptr && s_Pass.flags[i] == 0 && object->m_Kind != VXOBJECT_INSTANCE)
                VxObjectBase_Free(object);
        }
    }

    MemoryManager_Free(s_Pass.flags);
    s_Pass.objects.Free();
    s_Pass.arrays.Free();
    s_Pass.seenArrays.Free();
    s_Pass = MarkPass{};
    return result;
}
