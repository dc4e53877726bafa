/*
 * Reads and writes script variables by number: on one instance, on the instances a target names,
 * on the global object and along the scope chain. It also saves and loads the globals. An id below
 * kVariableBuiltinLimit goes to the built-in table; for a higher one, id minus kVariableIdSlotBase
 * is the slot number, and the member list serves objects without that slot. A read by target takes
 * the first instance that matches, a write goes to all it finds. Loading stages everything in
 * SavedGlobals and touches the globals only after the whole read has succeeded.
 */
#include "Files/Instance/Variable_Access.h"

#include <algorithm>
#include <cstring>

#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Array.h"
#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Numbers.h"
#include "Files/Code/Code_Services.h"
#include "Files/Instance/Instance_Class.h"
#include "Platform/MemoryManager.h"

namespace {

constexpr const char* kUnknownObject = "<unknown_object>";
constexpr int32_t kMaxScopeDepth = 1 << 16;  // an outer-scope cycle must not hang a lookup

bool IsLive(const CInstance* inst) { return !inst->m_Marked && !inst->m_Deactivated; }

bool IsObjectTarget(int32_t target) { return target >= 0 && target <= TARGET_OBJECT_LAST; }

// The value slot of a variable slot number, or null when the object has no such slot.
ScriptValue* SlotOf(VxObjectBase* object, int64_t slot) {
    // The slot number is 64-bit so that id minus kVariableIdSlotBase cannot overflow. An id below
    // the base comes out negative and gives null, which sends the caller to the member list.
    return (object->m_pSlots != nullptr && slot >= 0 && slot < object->m_SlotCount) ? &object->m_pSlots[slot]
                                                                                    : nullptr;
}

CInstance* FirstLiveInRoom() {
    if (g_pRunRoom == nullptr) return nullptr;
    for (CInstance* inst = g_pRunRoom->m_Active.first; inst != nullptr; inst = inst->m_pNext)
        if (IsLive(inst)) return inst;
    return nullptr;
}

CInstance* FirstLiveInQueue(const PointerList<CInstance>& queue, int32_t objectIndex) {
    for (int32_t i = 0; i < queue.count; ++i) {
        CInstance* inst = queue.items[i];
        if (inst != nullptr && inst->object_index == objectIndex && IsLive(inst)) return inst;
    }
    return nullptr;
}

// The object's instances including descendants', then the instances that changed to it
// or were activated during this step.
CInstance* FirstLiveOfObject(int32_t objectIndex) {
    if (CObject* object = ObjectHash_Find(objectIndex)) {
        // A node with a null value ends the walk just as the end of the list does.
        for (SLinkedListNode<CInstance>* node = object->m_InstancesRecursive.first;
             node != nullptr && node->value != nullptr; node = node->next)
            if (IsLive(node->value)) return node->value;
    }
    // The queues are matched on object_index exactly, so an instance that has just changed to a
    // descendant is not found here under the parent's index.
    if (CInstance* inst = FirstLiveInQueue(g_ObjectChangeQueue, objectIndex)) return inst;
    return FirstLiveInQueue(g_ActivationQueue, objectIndex);
}

// Unlike IsLive this does not test m_Deactivated: a deactivated instance that the id lookup finds
// can still be read and written by its id.
CInstance* UnmarkedById(int32_t id) {
    CInstance* inst = Instance_FindById(id);
    return (inst != nullptr && !inst->m_Marked) ? inst : nullptr;
}

// The instance a read by target acts on, or null.
CInstance* ReadTarget(int32_t target) {
    if (target == TARGET_ALL) return FirstLiveInRoom();
    if (target >= TARGET_INSTANCE_FIRST) return UnmarkedById(target);
    if (IsObjectTarget(target)) return FirstLiveOfObject(target);
    return nullptr;
}

// Calls fn on every instance a write by target acts on; false for targets that name none.
template <typename Fn>
bool ForEachWriteTarget(int32_t target, Fn fn) {
    // The return value says whether the target is of a known form, not whether fn ran. No room, or
    // an id without an instance, still gives true, so a caller that cares has to count the calls
    // itself, as Variable_SetOfTarget does.
    if (target == TARGET_ALL) {
        if (g_pRunRoom == nullptr) return true;
        for (CInstance* inst = g_pRunRoom->m_Active.first; inst != nullptr;) {
            // fn can run a built-in setter, which may change the instance's place in the lists, so
            // the next link is read before the call.
            CInstance* next = inst->m_pNext;
            if (IsLive(inst)) fn(inst);
            inst = next;
        }
        return true;
    }
    if (target >= TARGET_INSTANCE_FIRST) {
        if (CInstance* inst = UnmarkedById(target)) fn(inst);
        return true;
    }
    if (IsObjectTarget(target)) {
        if (CObject* object = ObjectHash_Find(target)) {
            for (SLinkedListNode<CInstance>* node = object->m_InstancesRecursive.first;
                 node != nullptr && node->value != nullptr;) {
                // Taken before fn for the same reason as in the room walk.
                SLinkedListNode<CInstance>* next = node->next;
                if (IsLive(node->value)) fn(node->value);
                node = next;
            }
        }
        // Walked by index with count read anew each turn, so the loop stays within the queue when
        // a setter makes it longer or shorter.
        for (int32_t i = 0; i < g_ObjectChangeQueue.count; ++i) {
            CInstance* inst = g_ObjectChangeQueue.items[i];
            if (inst != nullptr && inst->object_index == target && IsLive(inst)) fn(inst);
        }
        return true;
    }
    return false;
}

bool ReadSlot(VxObjectBase* object, int32_t slot, int32_t index, ScriptValue* out) {
    if (ScriptValue* value = SlotOf(object, slot)) return ScriptValue_GetArrayElement(out, value, index);
    // Keeps kVariableIdSlotBase + slot within int32_t. The sum is the variable's id, so slot 5 is
    // looked up under the key that Variable_SetValue uses for id kVariableIdSlotBase + 5.
    if (slot < 0 || slot > INT32_MAX - kVariableIdSlotBase) return false;
    return object->m_pMembers->GetValue(kVariableIdSlotBase + slot, index, out);
}

void WriteSlot(VxObjectBase* object, int32_t slot, int32_t index, const ScriptValue* value) {
    if (ScriptValue* target = SlotOf(object, slot)) {
        ScriptValue_AssignIndexed(target, value, index);
    } else if (slot >= 0 && slot <= INT32_MAX - kVariableIdSlotBase) {
        object->m_pMembers->SetValue(kVariableIdSlotBase + slot, index, value);
    }
}

// A "[[Call_Cpp]]" function object for a built-in function's name; false when the name is none.
bool MakeBuiltinFunctionObject(const char* name, ScriptValue* out) {
    int32_t functionId = -1;
    // A name whose id lies outside 0 to g_BuiltinFunctionCount - 1 is refused before out is
    // touched.
    if (!Code_Function_FindId(name, &functionId) || functionId < 0 || functionId >= g_BuiltinFunctionCount)
        return false;
    BuiltinFunctionHandler handler = nullptr;
    Code_Function_Get(functionId, nullptr, &handler, nullptr, nullptr);
    ScriptValue_SetNewObject(out);
    out->obj->AddFunctionProperty("[[Call_Cpp]]", reinterpret_cast<void*>(handler), 0);
    return true;
}

bool IsAccessorPair(const ScriptValue* value) {
    return value->Kind() == VALUE_OBJECT && value->obj != nullptr && value->obj->m_Kind == VXOBJECT_ACCESSOR_PAIR;
}

// Scope-chain members are keyed by name; an id without a name is keyed by the id itself.
struct ScopeName {
    const char* name;
    int32_t id;
    bool named;
};

// The placeholder text counts as no name. Without that test, all unknown ids would share one
// member keyed "<unknown variable>".
ScopeName NameOfScopeId(int32_t id) {
    const char* name = Code_Variable_GetName(nullptr, -11, id);
    bool named = name != nullptr && std::strcmp(name, "<unknown variable>") != 0;
    return ScopeName{name, id, named};
}

VariableListEntry* FindScopeMember(VxObjectBase* scope, const ScopeName& n) {
    return n.named ? scope->m_pMembers->FindByName(n.name) : scope->m_pMembers->FindById(n.id);
}

// The first set slot or set member along the chain.
ScriptValue* FindInScope(const ScopeName& n, VariableListEntry** outEntry, VxObjectBase** outScope) {
    int64_t slot = static_cast<int64_t>(n.id) - kVariableIdSlotBase;
    int32_t depth = 0;
    for (VxObjectBase* scope = g_pScopeChain; scope != nullptr && depth < kMaxScopeDepth;
         scope = scope->m_pOuterScope, ++depth) {
        // Within a scope the slot comes before the member. An unset one does not end the search,
        // so it never hides a value further out. A null outEntry tells Variable_DeleteInScope that
        // the hit is a slot, not a list entry.
        if (ScriptValue* value = SlotOf(scope, slot); value != nullptr && value->Kind() != VALUE_UNSET) {
            *outEntry = nullptr;
            *outScope = scope;
            return value;
        }
        if (VariableListEntry* e = FindScopeMember(scope, n); e != nullptr && e->value.Kind() != VALUE_UNSET) {
            *outEntry = e;
            *outScope = scope;
            return &e->value;
        }
    }
    return nullptr;
}

// Assigns keeping the target's attribute flags; a target that was unset gets all of them.
void AssignProperty(ScriptValue* target, const ScriptValue* value, int32_t index) {
    // Kind and flags are read first because the assignment may overwrite both. A variable without
    // PROPERTY_CONFIGURABLE therefore still lacks it after a new value is stored.
    bool wasUnset = target->Kind() == VALUE_UNSET;
    uint32_t flags = target->flags;
    ScriptValue_AssignIndexed(target, value, index);
    target->flags = wasUnset ? PROPERTY_ALL : flags;
}

bool WriteInt(IBuffer* buffer, int32_t n) {
    ScriptValue v = ScriptValue_Real(n);
    return buffer->Write(eBuffer_S32, &v) == 0;
}

bool ReadInt(IBuffer* buffer, int32_t* out) {
    ScriptValue v = ScriptValue_Undefined();
    int32_t rc = buffer->Read(eBuffer_S32, &v);
    // A value that is not a real counts as 0. On a failed read *out keeps what it had, and v is
    // freed either way.
    double d = v.Kind() == VALUE_REAL ? v.real : 0.0;
    ScriptValue_Free(&v);
    if (rc != 0) return false;
    *out = Number_TruncateToInt32(d);
    return true;
}

// The number of global variables a save holds: the game's count, within the global object's slots.
int32_t SavedGlobalCount() {
    // Saving writes this count and loading compares against it, so both must compute it here. With
    // 120 game variables and 100 slots it is 100; without a global object or its slots it is 0.
    VxObjectBase* g = g_pGlobalObject;
    if (g == nullptr || g->m_pSlots == nullptr || g_GlobalVariableCount <= 0) return 0;
    return g_GlobalVariableCount < g->m_SlotCount ? g_GlobalVariableCount : g->m_SlotCount;
}

}  // namespace

// --- one instance ---

bool Variable_GetValue(CInstance* instance, int32_t id, int32_t index, ScriptValue* out) {
    // Built-ins are handled before the null check, so their getters receive the instance as given,
    // null included.
    if (id < kVariableBuiltinLimit) {
        if (id < 0 || id >= g_BuiltinVariableCount || g_BuiltinVariables[id].getter == nullptr) return false;
        return g_BuiltinVariables[id].getter(instance, index, out);
    }
    if (instance == nullptr) return false;
    if (ScriptValue* slot = SlotOf(instance, static_cast<int64_t>(id) - kVariableIdSlotBase))
        return ScriptValue_GetArrayElement(out, slot, index);
    return instance->m_pMembers->GetValue(id, index, out);
}

bool Variable_SetValue(CInstance* instance, int32_t id, int32_t index, ScriptValue* value) {
    if (id >= kVariableBuiltinLimit) {
        if (instance == nullptr) return false;
        if (ScriptValue* slot = SlotOf(instance, static_cast<int64_t>(id) - kVariableIdSlotBase))
            ScriptValue_AssignIndexed(slot, value, index);
        else
            instance->m_pMembers->SetValue(id, index, value);
        // A slot or member write always reports true; only built-ins can refuse, when they are not
        // settable, have no setter or their setter returns false.
        return true;
    }
    if (id < 0 || id >= g_BuiltinVariableCount) return false;
    const BuiltinVariableEntry& entry = g_BuiltinVariables[id];
    if (!entry.settable || entry.setter == nullptr) return false;
    return entry.setter(instance, index, value);
}

// --- by target ---

bool Variable_GetOfTarget(int32_t target, int32_t id, int32_t index, ScriptValue* out) {
    // Cleared on each read, so that after a false result the flag tells "no such instance" (1)
    // from "instance found, but no value" (0).
    g_VariableNoInstance = 0;
    CInstance* inst = ReadTarget(target);
    if (inst == nullptr) {
        g_VariableNoInstance = 1;
        return false;
    }
    return Variable_GetValue(inst, id, index, out);
}

bool Variable_GetOfInstanceId(int32_t instanceId, int32_t id, int32_t index, ScriptValue* out) {
    // Smaller numbers become TARGET_NOONE; otherwise an object index passed here would read from
    // that object's first live instance.
    return Variable_GetOfTarget(instanceId >= TARGET_INSTANCE_FIRST ? instanceId : TARGET_NOONE, id, index, out);
}

bool Variable_GetOfObject(int32_t objectIndex, int32_t id, int32_t index, ScriptValue* out) {
    return Variable_GetOfTarget(IsObjectTarget(objectIndex) ? objectIndex : TARGET_NOONE, id, index, out);
}

bool Variable_GetSlotOfTarget(int32_t target, int32_t slot, int32_t index, ScriptValue* out) {
    // Does not touch g_VariableNoInstance, so false may mean no instance or no value.
    CInstance* inst = ReadTarget(target);
    return inst != nullptr && ReadSlot(inst, slot, index, out);
}

bool Variable_GetSlotOfInstanceId(int32_t instanceId, int32_t slot, int32_t index, ScriptValue* out) {
    return instanceId >= TARGET_INSTANCE_FIRST && Variable_GetSlotOfTarget(instanceId, slot, index, out);
}

bool Variable_GetSlotOfObject(int32_t objectIndex, int32_t slot, int32_t index, ScriptValue* out) {
    return IsObjectTarget(objectIndex) && Variable_GetSlotOfTarget(objectIndex, slot, index, out);
}

bool Variable_SetOfTarget(int32_t target, int32_t id, int32_t index, ScriptValue* value) {
    bool result = false;
    bool matched = false;
    // When several instances are written, result is that of the last one. A target of no known
    // form returns false quietly, while a known form that matched nothing raises the error below:
    // object 7 without live instances, for example.
    if (!ForEachWriteTarget(target, [&](CInstance* inst) {
            result = Variable_SetValue(inst, id, index, value);
            matched = true;
        }))
        return false;
    if (!matched) {
        VM_RuntimeError("Unable to find any instance for object index '%d'", target);
        return false;
    }
    return result;
}

bool Variable_SetSlotOfTarget(int32_t target, int32_t slot, int32_t index, const ScriptValue* value) {
    // True even when no instance was there to be written.
    return ForEachWriteTarget(target, [&](CInstance* inst) { WriteSlot(inst, slot, index, value); });
}

const char* Variable_TargetObjectName(int32_t target) {
    if (target == TARGET_ALL) {
        CInstance* inst = FirstLiveInRoom();
        if (inst == nullptr) {
            // Set only for TARGET_ALL without a live instance; the other unresolved targets just
            // give the placeholder name. The flag is not cleared here.
            g_VariableNoInstance = 1;
            return kUnknownObject;
        }
        return Object_GetName(inst->object_index);
    }
    if (IsObjectTarget(target)) return Object_GetName(target);
    if (target >= TARGET_INSTANCE_FIRST) {
        if (CInstance* inst = UnmarkedById(target)) return Object_GetName(inst->object_index);
    }
    return kUnknownObject;
}

// --- the global object ---

bool Variable_GetGlobal(int32_t id, int32_t index, ScriptValue* out) {
    VxObjectBase* g = g_pGlobalObject;
    if (g == nullptr) return false;
    ScriptValue* slot = SlotOf(g, static_cast<int64_t>(id) - kVariableIdSlotBase);
    // Only globals with a slot go through the fallbacks below; without one, the member list's
    // answer by id is final.
    if (slot == nullptr) return g->m_pMembers->GetValue(id, index, out);
    bool result = ScriptValue_GetArrayElement(out, slot, index);
    if (out->Kind() != VALUE_UNSET) return result;
    // Not set in its slot: a member of that name, or a built-in function of that name.
    const char* name = Code_Variable_GetName(nullptr, kVariableScopeGlobal, id);
    if (VariableListEntry* e = g->m_pMembers->FindByName(name)) {
        ScriptValue_AssignIndexed(out, &e->value, kArrayNoIndex);
        return true;
    }
    // Lets a script use a built-in function's name as a value as long as no variable of that name
    // is set.
    if (MakeBuiltinFunctionObject(name, out)) return true;
    return result;
}

void Variable_SetGlobal(int32_t id, int32_t index, const ScriptValue* value) {
    VxObjectBase* g = g_pGlobalObject;
    if (g == nullptr) return;
    // Once the slot holds a set value, Variable_GetGlobal answers from it and no longer reaches a
    // member or built-in function of the same name.
    if (ScriptValue* slot = SlotOf(g, static_cast<int64_t>(id) - kVariableIdSlotBase))
        AssignProperty(slot, value, index);
    else
        g->m_pMembers->SetValue(id, index, value);
}

bool Variable_SaveGlobals(IBuffer* buffer) {
    int32_t count = SavedGlobalCount();
    bool ok = WriteInt(buffer, count);
    // The call stands before "&& ok", so one failed write does not skip the rest. Two globals and
    // three flags give: 2, two values, 3, three integers, with each count and flag stored as s32.
    for (int32_t i = 0; i < count; ++i) ok = ScriptValue_Serialise(&g_pGlobalObject->m_pSlots[i], buffer) && ok;
    ok = WriteInt(buffer, g_GlobalDeclaredFlagCount) && ok;
    for (int32_t i = 0; i < g_GlobalDeclaredFlagCount; ++i)
        ok = WriteInt(buffer, g_pGlobalDeclaredFlags[i] != 0 ? 1 : 0) && ok;
    return ok;
}

SavedGlobalsResult Variable_ReadSavedGlobals(IBuffer* buffer, SavedGlobals* out) {
    // Frees what out already holds, so out must be initialised, not raw memory. After a result
    // other than kRead it may be partly filled, and the caller frees it.
    Variable_FreeSavedGlobals(out);
    int32_t count = 0;
    if (!ReadInt(buffer, &count)) return SavedGlobalsResult::kDamaged;
    // Compared before allocating, so a damaged count cannot ask for more memory than the game's
    // own globals need.
    if (count != SavedGlobalCount()) return SavedGlobalsResult::kFormatChanged;
    if (count > 0) {
        out->values = static_cast<ScriptValue*>(MEM_ALLOC(sizeof(ScriptValue) * static_cast<size_t>(count)));
        // All values are made valid before count is set, so Variable_FreeSavedGlobals can release
        // the whole array even if reading stops at the first one.
        for (int32_t i = 0; i < count; ++i) out->values[i] = ScriptValue_Undefined();
        out->count = count;
    }
    for (int32_t i = 0; i < count; ++i)
        if (!ScriptValue_Deserialise(&out->values[i], buffer)) return SavedGlobalsResult::kDamaged;

    int32_t flags = 0;
    if (!ReadInt(buffer, &flags)) return SavedGlobalsResult::kDamaged;
    // Each stored flag is a 4-byte integer: a count the buffer cannot hold is not a save of this game.
    if (flags < 0 || flags > buffer->ReadableBytes() / 4) return SavedGlobalsResult::kFormatChanged;
    // With 40 readable bytes left, up to 10 flags pass the check above and 11 are refused, which
    // bounds this allocation.
    if (flags > 0) out->flags = static_cast<uint8_t*>(MEM_ALLOC(static_cast<size_t>(flags)));
    out->flagCount = flags;
    for (int32_t i = 0; i < flags; ++i) {
        int32_t v = 0;
        if (!ReadInt(buffer, &v)) return SavedGlobalsResult::kDamaged;
        out->flags[i] = v != 0 ? 1 : 0;
    }
    return SavedGlobalsResult::kRead;
}

void Variable_ApplySavedGlobals(SavedGlobals* saved) {
    const int32_t count = std::min(saved->count, SavedGlobalCount());
    for (int32_t i = 0; i < count; ++i) {
        // The old value is released before the staged one moves in. Variable_FreeSavedGlobals
        // still visits the staged entry afterwards, so the move has to leave it in a state that
        // can be freed.
        ScriptValue_Free(&g_pGlobalObject->m_pSlots[i]);
        ScriptValue_MoveInto(&g_pGlobalObject->m_pSlots[i], &saved->values[i]);
    }
    // Must come before the copy, which needs room for flagCount bytes in g_pGlobalDeclaredFlags.
    // With no flags, saved->flags was never allocated and the copy is skipped.
    Variable_ResizeGlobalFlags(saved->flagCount);
    if (saved->flagCount > 0) memcpy(g_pGlobalDeclaredFlags, saved->flags, static_cast<size_t>(saved->flagCount));
    Variable_FreeSavedGlobals(saved);
}

// The reset at the end makes a second call find nothing to release; Variable_LoadGlobals relies on
// this, since applying has already freed the same record.
void Variable_FreeSavedGlobals(SavedGlobals* saved) {
    for (int32_t i = 0; i < saved->count; ++i) ScriptValue_Free(&saved->values[i]);
    MemoryManager_Free(saved->values);
    MemoryManager_Free(saved->flags);
    *saved = SavedGlobals{};
}

bool Variable_LoadGlobals(IBuffer* buffer) {
    SavedGlobals saved;
    const SavedGlobalsResult read = Variable_ReadSavedGlobals(buffer, &saved);
    if (read == SavedGlobalsResult::kRead) Variable_ApplySavedGlobals(&saved);
    // Releases what a failed read left behind, and does so before the error is raised, so nothing
    // staged is still held if the error does not return here. A damaged save only returns false.
    Variable_FreeSavedGlobals(&saved);
    if (read == SavedGlobalsResult::kFormatChanged) VM_RuntimeError("%s", kSavedGlobalsFormatChanged);
    return read == SavedGlobalsResult::kRead;
}

// --- the scope chain ---

bool Variable_GetInScope(int32_t id, int32_t index, ScriptValue* out) {
    // out must hold a valid value on entry, as it is freed first. It is then unset, and stays so
    // when the lookup finds nothing.
    ScriptValue_Free(out);
    out->v64 = 0;
    out->flags = 0;
    out->kind = VALUE_UNSET;
    ScopeName n = NameOfScopeId(id);
    VariableListEntry* entry = nullptr;
    VxObjectBase* scope = nullptr;
    if (ScriptValue* hit = FindInScope(n, &entry, &scope)) {
        // The getter's result takes the place of the pair and index is not used. Without the hook,
        // the variable still counts as found and out stays unset.
        if (IsAccessorPair(hit)) {
            if (g_InstanceServices.accessorGet != nullptr) g_InstanceServices.accessorGet(hit->obj, out);
            return true;
        }
        ScriptValue_GetArrayElement(out, hit, index);
        return true;
    }
    return n.named && MakeBuiltinFunctionObject(n.name, out);
}

void Variable_SetInScope(int32_t id, int32_t index, const ScriptValue* value) {
    ScopeName n = NameOfScopeId(id);
    VariableListEntry* entry = nullptr;
    VxObjectBase* scope = nullptr;
    // A variable that is set anywhere along the chain is written where it was found; otherwise the
    // innermost scope receives it, in its slot if it has one. With no scope at all the write is
    // dropped.
    ScriptValue* target = FindInScope(n, &entry, &scope);
    if (target == nullptr) {
        VxObjectBase* inner = g_pScopeChain;
        if (inner == nullptr) return;
        target = SlotOf(inner, static_cast<int64_t>(id) - kVariableIdSlotBase);
        if (target == nullptr) {
            // A new member of the innermost scope, under the key the lookups use.
            VariableListEntry* e = FindScopeMember(inner, n);
            // The entry can exist already: FindInScope passes over unset members. Reusing it
            // avoids linking a second entry under the same key.
            if (e == nullptr) {
                e = n.named ? VariableListEntry_NewByName(n.name) : VariableListEntry_NewById(id);
                // Marked unset so that AssignProperty treats it as new and gives it PROPERTY_ALL.
                e->value.kind = VALUE_UNSET;
                inner->m_pMembers->Link(e);
            }
            target = &e->value;
        }
    }
    // A write to an accessor pair goes to its setter and leaves the pair in place; storing the
    // value here would replace the accessor itself.
    if (IsAccessorPair(target)) {
        if (g_InstanceServices.accessorSet != nullptr) g_InstanceServices.accessorSet(target->obj, value);
        return;
    }
    AssignProperty(target, value, index);
}

bool Variable_DeleteInScope(int32_t id, int32_t index) {
    (void)index;
    ScopeName n = NameOfScopeId(id);
    VariableListEntry* entry = nullptr;
    VxObjectBase* scope = nullptr;
    ScriptValue* hit = FindInScope(n, &entry, &scope);
    // Nothing to delete counts as success; false is kept for a variable that lacks
    // PROPERTY_CONFIGURABLE.
    if (hit == nullptr) return true;
    if ((hit->flags & PROPERTY_CONFIGURABLE) == 0) return false;
    if (entry != nullptr) {
        scope->m_pMembers->Remove(entry);
    } else {
        // A slot cannot be unlinked like a list entry, so it is emptied and marked unset. Later
        // lookups pass over it and may find a variable of the same name further out, and a new
        // value written to it gets PROPERTY_ALL again.
        ScriptValue_Free(hit);
        hit->v64 = 0;
        hit->flags = 0;
        hit->kind = VALUE_UNSET;
    }
    return true;
}
