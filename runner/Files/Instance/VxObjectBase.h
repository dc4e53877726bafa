#pragma once
// VxObjectBase: the base of every object that scripts can hold (instances,
// layers, the global object, locals objects, object-runtime objects).
//
// An object keeps named values in two stores: a fixed array of value slots
// (one per variable slot) and a list of named members. Plain objects come
// from a free pool and are entered in the runner-wide object table, which
// the collector (VxObjectBase_Collect.cpp) sweeps. Main thread only.

#include <cstdint>

#include "Files/Code/Code_Value.h"
#include "Files/Code/Code_VariableList.h"

// The empty root of the class tree.
class CInstanceBase {
public:
    virtual ~CInstanceBase() = default;
};

enum VxObjectKind : int32_t {
    VXOBJECT_PLAIN = 0,         // script object: pooled and collected
    VXOBJECT_INSTANCE = 1,      // a CInstance
    VXOBJECT_ACCESSOR_PAIR = 2, // getter (slot 0) and setter (slot 1) of one accessor property
};

// Property attribute bits of a value's flags word.
enum PropertyAttributes : uint32_t {
    PROPERTY_ENUMERABLE = 1,
    PROPERTY_CONFIGURABLE = 2,
    PROPERTY_WRITABLE = 4,
    PROPERTY_ALL = 7,
};

struct VxObjectBase : public CInstanceBase {
    // n value slots of kind k (payload 0); n < 1 gives no slot array.
    VxObjectBase(int32_t slotCount, uint32_t defaultKind);
    ~VxObjectBase() override;
    VxObjectBase(const VxObjectBase&) = delete;
    VxObjectBase& operator=(const VxObjectBase&) = delete;

    // The storage of a named property: its value slot when the name has a slot below the
    // slot count, else its named member (made, holding the real 0, when missing).
    ScriptValue* GetPropertySlot(const char* name);

    // Internal-property writers: nothing at all on an object that is not extensible;
    // otherwise the old value is released, the new one stored and its flags word set.
    void AddObjectProperty(const char* name, VxObjectBase* object, uint32_t flags);
    void AddBoolProperty(const char* name, bool value, uint32_t flags);
    void AddIntProperty(const char* name, int32_t value, uint32_t flags);
    void AddRealProperty(const char* name, double value, uint32_t flags);
    void AddStringProperty(const char* name, const char* text, uint32_t flags);
    void AddFunctionProperty(const char* name, void* function, uint32_t flags);
    void AddNullProperty(const char* name, uint32_t flags);
    void AddValueProperty(const char* name, const ScriptValue* value, uint32_t flags);

    // Marks this object and everything reachable from it in the current collection.
    void Mark(uint8_t* flags, int32_t length);

    ScriptValue* m_pSlots;          // slot-capacity values, or null
    VxObjectBase* m_pPoolNext;      // next pooled object (while pooled)
    VxObjectBase* m_pOuterScope;    // enclosing scope object for variable resolution, or null
    int32_t m_SlotCount;            // slots in use
    int32_t m_SlotCapacity;         // slots the array holds
    CVariableList* m_pMembers;      // named members; always present
    uint32_t m_MarkStamp;           // collection stamp of the last mark pass that reached it
    int32_t m_TableIndex;           // position in the object table, -1 when not registered
    int32_t m_Kind;                 // VxObjectKind
};

// --- the object table ---
struct ObjectTable {
    VxObjectBase** items = nullptr;  // made with 128 null entries on first use
    int32_t capacity = 0;
    int32_t count = 0;
    int32_t searchHint = 0;
};
extern ObjectTable g_ObjectTable;
constexpr int32_t kObjectTableInitialCapacity = 128;

// Enters the object (growing the table by half when full) and returns its index.
int32_t ObjectTable_Add(VxObjectBase* object);
// Takes the object out of the table; nothing when it is not in it.
void ObjectTable_Remove(VxObjectBase* object);
// Releases the table's array (shutdown, tests); every object must be gone.
void ObjectTable_Free();

// --- pooled allocation ---
extern uint32_t g_CollectionStamp;

// A registered plain object with n slots of kind k, from the pool when it holds one.
VxObjectBase* VxObjectBase_Alloc(int32_t slotCount, uint32_t defaultKind);
// Leaves the table; a plain object is emptied and pooled, any other kind deleted.
void VxObjectBase_Free(VxObjectBase* object);
// Deletes every pooled object.
void VxObjectBase_PurgePool();
int32_t VxObjectBase_PoolCount();

// The object value of a fresh value: a new object with the game's instance-variable slot
// count, every slot unset. The previous payload is not released; flags are kept.
void ScriptValue_SetNewObject(ScriptValue* value);
// A locals object: n unset slots, no outer scope.
VxObjectBase* VM_CreateObject(int32_t slotCount);

// "[[Extensible]]" along the prototype chain: false only for a found real 0.
bool JS_IsExtensible(VxObjectBase* object);

// --- walking the named members (bucket order, then chain order) ---
struct CVariableListIterator {
    VariableListEntry* current;
    VariableListEntry* const* bucket;  // the bucket head the walk stands in
    VariableListEntry* const* end;     // one past the last bucket head
};
// An iterator standing before the first member; call Next to reach it.
CVariableListIterator CVariableListIterator_Begin(const CVariableList* list);
void CVariableListIterator_Next(CVariableListIterator* it);

// --- collection (VxObjectBase_Collect.cpp) ---

// Marks from the global object, the current room's instances, every other live instance,
// the scope chain and the registered root walkers. With a test object: true when nothing
// reached it, nothing freed. Without: frees every unreached object that is not an
// instance; false. Nothing at all (false) while the object model is off.
bool VM_CollectGarbage(VxObjectBase* testObject);

// Subsystems that hold object references outside objects (data structures, the
// interpreter's stack and frames, ...) register a walker that reports them during a
// mark pass with VM_MarkValue / VM_MarkObject.
using CollectorRootWalker = void (*)(void* context);
void VM_AddCollectorRoot(CollectorRootWalker walker, void* context);
void VM_RemoveCollectorRoot(CollectorRootWalker walker, void* context);
void VM_MarkObject(VxObjectBase* object);
void VM_MarkValue(const ScriptValue* value);
