// Pushes, pops, dup and the discard of the interpreter: everything that moves
// values between the value stack and variables, constants and other items.
//
// Sections: helpers; constants and short pushes; variable pushes; variable
// pops; pop.e and dup (raw rearrangements); popz and break.

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "Files/Code/Code_Array.h"
#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Services.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/Code_VariableList.h"
#include "Files/Code/VM_Debug.h"
#include "Files/Code/VM_Handlers.h"
#include "Files/Code/VM_Member.h"
#include "Files/Instance/Instance_Class.h"
#include "Files/Instance/Variable_Access.h"
#include "Files/Instance/VxObjectBase.h"
#include "Files/Variable/Variable_BuiltIn.h"

namespace {

// Negative targets handled beside the TARGET_ names. A push with -8 tries the local slot and falls
// back to self, while a pop with -8 stays in the locals whenever the frame has them. -12 walks the
// frame's scope chain outward. -14 reads as an unset value, and a pop to it fails as an invalid
// object.
constexpr int32_t kTargetLocalsOrSelf = -8;
constexpr int32_t kTargetScope = -11;
constexpr int32_t kTargetFrameScopes = -12;
constexpr int32_t kTargetUnset = -14;
// The next two stand where a pop's second type would be, so DoPop takes no value item from the
// stack for them. A delete pushes a result instead, and a declare leaves nothing behind.
constexpr uint32_t kValueTypeDelete = 8;   // pop.v: delete instead of storing
constexpr uint32_t kValueTypeDeclare = 9;  // pop.v: declare a local

// --- helpers ---

ScriptValue Unset() {
    // Unset means that nothing was found or stored, which differs from undefined, a value a
    // variable can hold. Reads start from this and test Kind() afterwards to learn whether a
    // lookup filled it in.
    ScriptValue v;
    v.v64 = 0;
    v.flags = 0;
    v.kind = VALUE_UNSET;
    return v;
}

// One decoded operand, shared by the push and pop paths. `bits` keeps the raw word because DoPop
// still needs its strip flag after the index and target are resolved.
struct Reference {
    int32_t id;
    int32_t index;   // kArrayNoIndex: the whole value
    int32_t target;
    uint32_t bits;
};

// Reads a variable reference and pops the index and target items it names
// (the index lies above the target). False when one is not an int32 item.
bool TakeReference(VMFrame* f, uint8_t** sp, uint32_t word, const uint8_t* operand, Reference* out, const char* who) {
    // An instruction without an operand word behaves as if it named id -1 with the target in the
    // argument and no index, so nothing is popped for it here.
    uint32_t bits = kVMRefTargetInArg | kVMRefNoIndex;
    int32_t id = -1;
    if (VM_HasOperand(VM_Opcode(word))) {
        bits = VM_ReadWord(operand);
        id = static_cast<int32_t>(bits & kVMRefIdMask);
    }
    *out = Reference{id, kArrayNoIndex, 0, bits};
    // The stack grows downward, so a pop adds to sp. With both items present, index 2 at sp and
    // the target at sp + 4, the two pops move sp up by 8. Clearing the tags keeps the freed words
    // from passing for live items.
    if ((bits & kVMRefNoIndex) == 0) {
        if (!VM_Expect(f, *sp, kVMTagInt32, who)) return false;
        out->index = VM_GetI32(*sp);
        VM_Tag(f, *sp) = kVMTagNone;
        *sp += 4;
    }
    // Held in 64 bits because the relative form adds TARGET_INSTANCE_FIRST to a number that may
    // already be near INT32_MAX. The sum is clamped below instead of wrapping round to a negative
    // number, which would select one of the special targets.
    int64_t target = VM_SignedArgument(word);
    if ((bits & kVMRefTargetInArg) == 0) {
        if (!VM_Expect(f, *sp, kVMTagInt32, who)) return false;
        target = VM_GetI32(*sp);
        VM_Tag(f, *sp) = kVMTagNone;
        *sp += 4;
    }
    if ((bits & kVMRefRelative) != 0) target += TARGET_INSTANCE_FIRST;
    out->target = target > INT32_MAX ? INT32_MAX : static_cast<int32_t>(target);
    return true;
}

// The name of a variable as its target sees it (for messages).
const char* VariableName(const VMFrame* f, int32_t target, int32_t id) {
    // Instance scope is the default. For TARGET_WITH_SELF the choice repeats the
    // Variable_IsGlobalDeclared test of the push and the store, so the message names the variable
    // that was really accessed. -8 is named as a local even when the read fell back to self.
    int32_t scope = kVariableScopeInstance;
    if (target == TARGET_GLOBAL || (target == TARGET_WITH_SELF && Variable_IsGlobalDeclared(id)))
        scope = kVariableScopeGlobal;
    else if (target == TARGET_LOCAL || target == kTargetLocalsOrSelf || target == kTargetFrameScopes)
        scope = kVariableScopeLocal;
    return Code_Variable_GetName(VM_FrameCodeName(f), scope, id);
}

// The value slot of variable `id` in an object; null, after the run failed,
// when the object has no such slot.
ScriptValue* CheckedSlot(VMFrame* f, VxObjectBase* object, int32_t id, const char* who, const char* whose) {
    // Ids count up from kVariableIdSlotBase, so the base itself is slot 0. With 3 slots, base + 2
    // is the last id accepted and base + 3 fails. An id below the base, such as the -1 of an
    // instruction without an operand, gives a negative slot and is refused by the same test.
    const int64_t slot = static_cast<int64_t>(id) - kVariableIdSlotBase;
    if (object != nullptr && object->m_pSlots != nullptr && slot >= 0 && slot < object->m_SlotCount)
        return &object->m_pSlots[slot];
    // A missing object is reported as one with 0 slots. Callers must return without touching the
    // variable after a null, since the failure has already been raised here.
    VM_Fail(f, "%s :: variable slot %lld lies outside the %d slots of %s, in %s at 0x%08x", who,
            static_cast<long long>(slot), object != nullptr ? object->m_SlotCount : 0, whose, VM_FrameName(f),
            f->currentOffset);
    return nullptr;
}

// Tells the two storage forms of a locals object apart: a slot array indexed by id, or named
// entries in m_pMembers. ReadLocal and StoreLocal both choose by this test, so a local is written
// where it will be read.
bool HasSlots(const VxObjectBase* object) {
    return object != nullptr && object->m_pSlots != nullptr && object->m_SlotCount > 0;
}

// The slot of an object when it lies in range, else null (no report).
ScriptValue* SlotInRange(VxObjectBase* object, int32_t id) {
    // Unlike CheckedSlot this dereferences `object` at once, so callers test for null first. A
    // null result is no error here: the scope walks take it as a sign to look in the members or
    // further out.
    const int64_t slot = static_cast<int64_t>(id) - kVariableIdSlotBase;
    return object->m_pSlots != nullptr && slot >= 0 && slot < object->m_SlotCount ? &object->m_pSlots[slot] : nullptr;
}

// Pushes a 16-byte value (its references move onto the stack); null, the
// value released, when the stack cannot grow.
uint8_t* PushValueOrNull(VMFrame* f, uint8_t* sp, ScriptValue value) {
    // Ownership of `value` passes to this function in both outcomes, so a caller must not free it
    // afterwards. VM_Reserve may move the stack while growing it, which makes the returned pointer
    // the one to go on with.
    uint8_t* const at = VM_Reserve(f, sp, 16);
    if (at != nullptr)
        VM_PutValue(f, at, value);
    else
        ScriptValue_Free(&value);
    return at;
}

// Items of a rearrangement: [from, from + bytes) holds whole items of this call.
bool WholeItems(VMFrame* f, const uint8_t* from, int64_t bytes, bool itemsOnly) {
    // stackTop is the high end of the stack, so the difference is the number of bytes held from
    // `from` upward. Zero bytes count as whole, while a negative size is refused.
    if (bytes < 0 || bytes > f->stackTop - from) return false;
    const uint8_t* const end = from + bytes;
    // Walks item by item using the size of each tag. Eight bytes that begin with a 16-byte value
    // fail, because the step lands past `end` and moving or dropping them would split the value.
    for (const uint8_t* p = from; p < end;) {
        const uint8_t tag = VM_Tag(f, p);
        // Depends on the order of the tag constants: the ordinary items must lie between
        // kVMTagDouble and kVMTagString. kVMTagEnv is judged apart, since it may be moved over by
        // pop.e but not discarded.
        const bool item = tag >= kVMTagDouble && tag <= kVMTagString;
        if (!item && (itemsOnly || tag != kVMTagEnv)) return false;
        p += VM_TagSize(tag);
        if (p > end) return false;
    }
    return true;
}

// A copy of an item for dup: values and strings gain a reference.
void CopyItem(VMFrame* f, uint8_t* to, const uint8_t* from, uint8_t tag) {
    // Values and strings need more than their bytes, because both copies will later be released
    // separately. VM_PutValue and VM_PutI32 take the new item's tag into account, while the plain
    // copy at the end has to set it by hand.
    const int32_t size = VM_TagSize(tag);
    if (tag == kVMTagValue) {
        VM_PutValue(f, to, VM_CopyValue(VM_GetValue(from)));
        return;
    }
    if (tag == kVMTagString) {
        // The copy gets a handle of its own to the same text record. Copying the handle number
        // would let the release of one item take the string away from the other. A null record
        // still produces a handle, so the item count stays right.
        ScriptString* record = VM_StringHandleGet(static_cast<uint32_t>(VM_GetI32(from)));
        if (record != nullptr) ++record->refCount;
        VM_PutI32(f, to, static_cast<int32_t>(VM_StringHandleNew(record)), kVMTagString);
        return;
    }
    std::memmove(to, from, static_cast<size_t>(size));
    VM_Tag(f, to) = tag;
}

}  // namespace

// --- constants and short pushes ---

namespace {

// An entry of the string table of the watch being evaluated, as a new record;
// null for an index past the table.
ScriptString* VM_WatchString(uint32_t index) {
    const VMWatchStrings& w = g_VMWatchStrings;
    return index < w.count && w.texts[index] != nullptr ? ScriptString_New(w.texts[index]) : nullptr;
}

// A string-table entry as a new record; null for an index past the table.
ScriptString* StringConstant(uint32_t index) {
    const char* const text = Code_StringConstant(index);
    return text != nullptr ? ScriptString_New(text) : nullptr;
}

uint8_t* VariablePush(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f);

}  // namespace

// Returns the new top of the stack, or the old sp when nothing was pushed. Variables go to
// VariablePush, shorts come from the instruction's own argument, and the other types are taken
// from the operand that follows the instruction.
uint8_t* DoPush(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f) {
    const uint32_t type = VM_FirstType(word);
    if (type == eVMType_Variable) return VariablePush(word, sp, operand, f);
    if (type == eVMType_Short) {
        uint8_t* const at = VM_Reserve(f, sp, 4);
        if (at != nullptr) VM_PutI32(f, at, VM_SignedArgument(word));
        return at != nullptr ? at : sp;
    }
    const int32_t size = VM_StackItemSize(type);
    if (size == 0 && type != eVMType_DebugString) return sp;  // types 8 to 14 push nothing
    // Tested before the operand is read: without the operand flag, the bytes there are not a
    // constant of this instruction.
    if (!VM_HasOperand(VM_Opcode(word))) {
        VM_Fail(f, "Push :: Execution Error - Instruction malformed");
        return sp;
    }
    // A debug string is an index into the watch's table instead of the game's, but it ends up as
    // an ordinary string item. That is why it is let through the size test above and reserves the
    // size of eVMType_String.
    const bool watchString = type == eVMType_DebugString;
    uint8_t* const at = VM_Reserve(f, sp, watchString ? VM_StackItemSize(eVMType_String) : size);
    if (at == nullptr) return sp;
    if (type == eVMType_String || watchString) {
        const uint32_t index = VM_ReadWord(operand);
        // An index past the table gives a null record, which still gets a handle and is pushed.
        // The instruction leaves one string item either way, and the run does not fail here.
        const uint32_t handle = VM_StringHandleNew(watchString ? VM_WatchString(index) : StringConstant(index));
        VM_PutI32(f, at, static_cast<int32_t>(handle), kVMTagString);
        return at;
    }
    // Copied as bytes because code is laid out in 4-byte words, so an 8-byte constant need not be
    // aligned for a direct read. The tag comes from the type, as memcpy writes the item alone.
    std::memcpy(at, operand, static_cast<size_t>(size));
    VM_Tag(f, at) = VM_TagOfType(type);
    return at;
}

// The short case of DoPush as a handler of its own, without the type tests. The operand parameter
// is unused because the number is the signed argument of the word.
uint8_t* DoPushShort(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* f) {
    uint8_t* const at = VM_Reserve(f, sp, 4);
    if (at == nullptr) return sp;
    VM_PutI32(f, at, VM_SignedArgument(word));
    return at;
}

namespace {

// push.l and push.g: a copy of the object's slot; an unset one is reported after the push.
uint8_t* PushSlot(VMFrame* f, uint8_t* sp, const uint8_t* operand, VxObjectBase* object, int32_t scope,
                  const char* who) {
    // The id comes straight from the operand, and no index or target item is popped, so these
    // handlers push the variable's whole value.
    const bool local = scope == kVariableScopeLocal;
    const int32_t id = static_cast<int32_t>(VM_ReadWord(operand) & kVMRefIdMask);
    const ScriptValue* slot = CheckedSlot(f, object, id, who, local ? "the locals" : "the global object");
    if (slot == nullptr) return sp;
    // The copy is made before the stack may grow. `slot` points into the object and not into the
    // stack, so it can still be examined after the push.
    uint8_t* const at = PushValueOrNull(f, sp, VM_CopyValue(*slot));
    if (at == nullptr) return sp;
    // Reported after the copy is on the stack, so a failed read leaves one value item just as a
    // good one does.
    if (slot->Kind() == VALUE_UNSET)
        VM_Fail(f, "%s variable %s(%d, %d) not set before reading it.", local ? "local" : "global",
                Code_Variable_GetName(VM_FrameCodeName(f), scope, id), id, kArrayNoIndex);
    return at;
}

}  // namespace

// Reads the slot array directly. Unlike ReadLocal it does not consult named members, so a frame
// without a locals object, or with one that has no slots, fails in CheckedSlot.
uint8_t* DoPushLocal(uint32_t, uint8_t* sp, const uint8_t* operand, VMFrame* f) {
    return PushSlot(f, sp, operand, f->locals, kVariableScopeLocal, "DoPushLocal");
}

// The same read against the global object, whose ids use the same slot base as the locals.
uint8_t* DoPushGlobal(uint32_t, uint8_t* sp, const uint8_t* operand, VMFrame* f) {
    return PushSlot(f, sp, operand, g_pGlobalObject, kVariableScopeGlobal, "DoPushGlobal");
}

// A real 0.0 is pushed first and replaced once the getter has answered. An index out of range, a
// missing self or a built-in without a getter therefore all leave exactly one value item. A real
// holds no reference, so overwriting it loses nothing.
uint8_t* DoPushBuiltin(uint32_t, uint8_t* sp, const uint8_t* operand, VMFrame* f) {
    const int32_t index = static_cast<int32_t>(VM_ReadWord(operand) & kVMRefIdMask);
    uint8_t* const at = PushValueOrNull(f, sp, ScriptValue_Real(0.0));
    if (at == nullptr) return sp;
    if (index >= g_BuiltinVariableCount) {
        VM_Fail(f, "DoPushBuiltin :: variable index is out of range %d max is %d", index, g_BuiltinVariableCount);
        return at;
    }
    // The instance variables are read from self: there must be one.
    CInstance* instance = nullptr;
    // Built-ins are ordered with the instance variables first. An index at or above this count is
    // read with a null instance, so it works in code that no instance runs.
    if (index < kBuiltinInstanceVariableCount) {
        instance = f->self;
        if (instance == nullptr) {
            VM_Fail(f, "DoPushBuiltin :: %s is an instance variable and no instance runs %s",
                    Variable_BuiltIn_GetName(index), VM_FrameName(f));
            return at;
        }
    }
    const BuiltinVariableAccessor getter = g_BuiltinVariables[index].getter;
    if (getter != nullptr) {
        ScriptValue value = ScriptValue_Real(0.0);
        getter(instance, kArrayNoIndex, &value);
        VM_PutValue(f, at, value);
    }
    return at;
}

// --- variable pushes ---

namespace {

// False without a reported failure means that there are no locals or no such element, and
// VariablePush then words the message. A slot out of range has already failed the run in
// CheckedSlot, which VariablePush notices through f->aborting.
bool ReadLocal(VMFrame* f, const Reference& r, ScriptValue* out, const char* who) {
    VxObjectBase* const locals = f->locals;
    if (locals == nullptr) return false;
    if (!HasSlots(locals)) return locals->m_pMembers->GetValue(r.id, r.index, out);
    ScriptValue* const slot = CheckedSlot(f, locals, r.id, who, "the locals");
    return slot != nullptr && ScriptValue_GetArrayElement(out, slot, r.index);
}

// -12: the locals, then each outer scope, until one holds the variable.
void ReadFrameScopes(VMFrame* f, const Reference& r, ScriptValue* out) {
    // The depth limit ends the walk even if the chain of outer scopes is very long or loops back
    // on itself. When no scope has the variable, `out` keeps the unset value the caller put there.
    int32_t depth = 0;
    for (VxObjectBase* scope = f->locals; scope != nullptr && depth < kVMMaxScopeDepth;
         scope = scope->m_pOuterScope, ++depth) {
        if (ScriptValue* slot = SlotInRange(scope, r.id)) ScriptValue_GetArrayElement(out, slot, r.index);
        // A slot that exists but is unset does not hide a named member of the same scope. The
        // members are asked before the walk moves outward, so the innermost scope with a set value
        // wins.
        if (out->Kind() == VALUE_UNSET && scope->m_pMembers->HasId(r.id))
            scope->m_pMembers->GetValue(r.id, r.index, out);
        if (out->Kind() != VALUE_UNSET) return;
    }
}

// Items leave the stack in a fixed order: index, target, then the operands of a member target.
// After that the value is read and pushed, and problems are reported last, so most failed reads
// still leave one value item where the next instruction expects it.
uint8_t* VariablePush(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f) {
    Reference r;
    if (!TakeReference(f, &sp, word, operand, &r, "Push")) return sp;
    if (VM_IsMemberTarget(r.target)) {
        VMMemberOperands ops;
        if (!VM_MemberTakeOperands(f, &sp, r.target, &ops, "Push")) return sp;
        ScriptValue result = Unset();
        // Starts as true and VM_MemberRead may clear it. The result is pushed before the report in
        // either case.
        bool found = true;
        VM_MemberRead(f, sp, VMVariableRef{r.id, r.index, r.target}, &ops, &result, &found);
        uint8_t* const at = PushValueOrNull(f, sp, result);
        if (at == nullptr) return sp;
        if (!found)
            VM_Fail(f, "Push :: Execution Error - Variable Get %d.%s(%d, %d)", r.target,
                    VariableName(f, r.target, r.id), r.id, r.index);
        return at;
    }
    ScriptValue result = Unset();
    // Both globals carry details out of the Variable_ calls. They are cleared first so that a
    // leftover from an earlier access cannot pick the wrong message below.
    g_VariableNoInstance = 0;
    g_ArrayError.pending = 0;
    bool found = false;
    bool noInstance = false;
    switch (r.target) {
        case TARGET_SELF: found = Variable_GetValue(f->self, r.id, r.index, &result); break;
        case TARGET_OTHER: found = Variable_GetValue(f->other, r.id, r.index, &result); break;
        case TARGET_GLOBAL: found = Variable_GetGlobal(r.id, r.index, &result); break;
        case TARGET_WITH_SELF:
            found = Variable_IsGlobalDeclared(r.id) ? Variable_GetGlobal(r.id, r.index, &result)
                                                    : Variable_GetValue(f->self, r.id, r.index, &result);
            break;
        case TARGET_LOCAL: found = ReadLocal(f, r, &result, "Push"); break;
        // The local counts when its slot is in range and the element exists and is set. Otherwise
        // self is asked for the same id and index.
        case kTargetLocalsOrSelf: {
            ScriptValue* slot = r.id >= kVariableIdSlotBase && f->locals != nullptr ? SlotInRange(f->locals, r.id)
                                                                                    : nullptr;
            if (slot != nullptr && ScriptValue_GetArrayElement(&result, slot, r.index) &&
                result.Kind() != VALUE_UNSET) {
                found = true;
                break;
            }
            // Everything from the local attempt is dropped before the fallback. For example,
            // reading index 5 of a 3-element local may leave a pending array error, which would
            // otherwise be reported against self's variable.
            ScriptValue_Free(&result);
            result = Unset();
            g_ArrayError.pending = 0;
            found = Variable_GetValue(f->self, r.id, r.index, &result);
            break;
        }
        // No lookup takes place. The flag makes the reports below speak of a missing instance when
        // the object model is on; with it off, the unset result is reported first.
        case TARGET_NOONE: g_VariableNoInstance = 1; break;
        case kTargetScope: found = Variable_GetInScope(r.id, r.index, &result); break;
        // Marked as found even if no scope had the variable, so a miss shows up as an unset value
        // and follows the rule for those below.
        case kTargetFrameScopes:
            ReadFrameScopes(f, r, &result);
            found = true;
            break;
        case kTargetUnset: found = true; break;
        default:
            found = Variable_GetOfTarget(r.target, r.id, r.index, &result);
            // An array error takes precedence: the instance existed and only the index was wrong,
            // so the missing-instance message is reserved for reads with no such error pending.
            noInstance = !found && g_ArrayError.pending == 0 && g_VariableNoInstance != 0;
            break;
    }
    // The failure is already reported, so the result is freed and nothing is pushed.
    if (f->aborting) {  // a slot check failed
        ScriptValue_Free(&result);
        return sp;
    }
    uint8_t* const at = PushValueOrNull(f, sp, result);
    if (at == nullptr) return sp;
    // The references in `result` now belong to the stack, but the local copy still tells the kind.
    // With the object model on, an unset value is passed along without a report, and DoPop or
    // DoPopNull throws a ReferenceError if it is stored or discarded.
    const bool unset = result.Kind() == VALUE_UNSET && !g_ObjectModelEnabled;
    if (found && !noInstance && !unset) {
        g_ArrayError.pending = 0;
        return at;
    }
    const char* name = VariableName(f, r.target, r.id);  // only the reports need it
    if (noInstance) {
        VM_Fail(f, "Unable to find any instance for object index '%d' name '%s'", r.target, Object_GetName(r.target));
    } else if (unset) {
        // Reads through self are reported with the running instance's id when there is one, which
        // says more than the target code.
        const int32_t owner = r.target == TARGET_SELF && f->self != nullptr ? f->self->id : r.target;
        VM_Fail(f, "Variable %s.%s(%d, %d) not set before reading it.", Variable_TargetObjectName(owner), name, r.id,
                r.index);
    } else if (!found) {
        const ArrayErrorInfo e = g_ArrayError;
        if (e.pending != 0)
            VM_Fail(f, "Push :: Execution Error - Variable Index [%d,%d] out of range [%d,%d] - %d.%s(%d,%d)", e.row,
                    e.column, e.rowCount, e.rowLength, r.target, name, r.id, r.index);
        else if (g_VariableNoInstance != 0)
            VM_Fail(f, "Unable to find any instance for object index '%d' name '%s'", r.target,
                    Object_GetName(r.target));
        else
            VM_Fail(f, "Push :: Execution Error - Variable Get %d.%s(%d, %d)",
                    r.target == TARGET_SELF && f->self != nullptr ? f->self->id : r.target, name, r.id, r.index);
    }
    g_ArrayError.pending = 0;
    return at;
}

}  // namespace

// --- variable pops ---

namespace {

// Takes the value item of a pop by its data type: numbers become reals, a
// bool item a bool, a string item a string value. The item is read as the
// declared type: int32 and bool items are both one plain 4-byte word, so
// either type reads the other. False (the run failed) for an item of another
// size or kind, or a type pops do not take.
bool TakeValueItem(VMFrame* f, uint8_t** sp, uint32_t type, ScriptValue* out) {
    // Takes the item off the stack and hands its references to `out`, so the tag is cleared
    // without a release. An int32 item 5 becomes the real 5.0, and an int64 beyond 2^53 in size
    // may be rounded.
    const uint8_t tag = VM_TagOfType(type);
    const bool taken = type == eVMType_Double || type == eVMType_Int32 || type == eVMType_Int64 ||
                       type == eVMType_Bool || type == eVMType_Variable || type == eVMType_String;
    if (!taken) {
        VM_Fail(f, "Pop :: Execution Engine");
        return false;
    }
    const uint8_t held = VM_Tag(f, *sp);
    // Lets int32 and bool stand in for one another, as the declared type decides the result: an
    // int32 item taken as a bool becomes a bool value. Other mismatches go to VM_Expect, which
    // fails the run before the item is read.
    const bool plainWord = (tag == kVMTagInt32 || tag == kVMTagBool) && (held == kVMTagInt32 || held == kVMTagBool);
    if (!plainWord && !VM_Expect(f, *sp, tag, "Pop")) return false;
    switch (tag) {
        case kVMTagDouble: *out = ScriptValue_Real(VM_GetF64(*sp)); break;
        case kVMTagInt32: *out = ScriptValue_Real(VM_GetI32(*sp)); break;
        case kVMTagInt64: *out = ScriptValue_Real(static_cast<double>(VM_GetI64(*sp))); break;
        default: *out = VM_TakeItemAsValue(f, *sp, tag); break;
    }
    VM_Tag(f, *sp) = kVMTagNone;
    *sp += VM_TagSize(tag);
    return true;
}

// The outcome of a store: done, failed (the "set failed" reports), or the run already failed.
enum class Store { Done, Failed, Stopped };

// A frame without locals drops the value and counts as done. For a locals object with slots, a
// delete leaves the slot alone and answers whether it already held undefined. For one with named
// members, a delete does nothing and the answer stays false.
Store StoreLocal(VMFrame* f, const Reference& r, ScriptValue* value, bool deleting, bool* deleted) {
    VxObjectBase* const locals = f->locals;
    if (locals == nullptr) return Store::Done;
    if (!HasSlots(locals)) {
        if (!deleting) locals->m_pMembers->SetValue(r.id, r.index, value);
        return Store::Done;
    }
    ScriptValue* const slot = CheckedSlot(f, locals, r.id, "Pop", "the locals");
    if (slot == nullptr) return Store::Stopped;
    if (deleting)
        *deleted = slot->Kind() == VALUE_UNDEFINED;
    else
        ScriptValue_AssignIndexed(slot, value, r.index);
    return Store::Done;
}

// -12: the first scope, from the locals outward, that holds the variable takes the value.
Store StoreFrameScopes(VMFrame* f, const Reference& r, ScriptValue* value, bool deleting, bool* deleted) {
    int32_t depth = 0;
    if (f->locals == nullptr) return Store::Done;
    for (VxObjectBase* scope = f->locals; scope != nullptr && depth < kVMMaxScopeDepth;
         scope = scope->m_pOuterScope, ++depth) {
        // An unset slot does not hold the variable, so the search goes on to the scope's members
        // and then outward. If the locals' slot is unset and an outer scope has a set one, the
        // outer variable takes the value.
        if (ScriptValue* slot = SlotInRange(scope, r.id); slot != nullptr && slot->Kind() != VALUE_UNSET) {
            if (!deleting) {
                // Without PROPERTY_CONFIGURABLE a delete still ends here, with the slot untouched
                // and `deleted` false, so an outer variable of the same id is not deleted in its
                // place.
                ScriptValue_AssignIndexed(slot, value, r.index);
            } else if ((slot->flags & PROPERTY_CONFIGURABLE) != 0) {
                ScriptValue_SetUndefined(slot);
                *deleted = true;
            }
            return Store::Done;
        }
        if (VariableListEntry* e = scope->m_pMembers->FindById(r.id)) {
            if (deleting)
                *deleted = e->value.Kind() == VALUE_UNDEFINED;
            else
                scope->m_pMembers->SetValue(r.id, r.index, value);
            return Store::Done;
        }
    }
    // A store that found no holder fails and is reported as a failed set, as this target does not
    // create variables. Deleting something absent is no error and answers false.
    return deleting ? Store::Done : Store::Failed;
}

// declare (-12): the local slot, or the named member, becomes undefined.
void Declare(VMFrame* f, const Reference& r) {
    // Undefined instead of unset is what makes the declaration count: StoreFrameScopes then stops
    // at this scope and does not write to an outer variable of the same id. Slot 0, and targets
    // other than -12, are left as they are.
    VxObjectBase* const locals = f->locals;
    if (r.target != kTargetFrameScopes || locals == nullptr || r.id == kVariableIdSlotBase) return;
    if (ScriptValue* slot = SlotInRange(locals, r.id)) {
        ScriptValue_SetUndefined(slot);
    } else {
        const ScriptValue undefined = ScriptValue_Undefined();
        locals->m_pMembers->SetValue(r.id, kArrayNoIndex, &undefined);
    }
}

Store StoreValue(VMFrame* f, const Reference& r, ScriptValue* value, bool deleting, bool* deleted) {
    const int32_t t = r.target;
    // Delete is meaningful for these targets alone; with another one the instruction is refused
    // before anything is written.
    const bool supportsDelete = t == TARGET_LOCAL || t == kTargetScope || t == kTargetFrameScopes;
    if (deleting && !supportsDelete) {
        VM_Fail(f, "Pop :: Execution Error - Instruction malformed");
        return Store::Stopped;
    }
    // Non-negative targets name objects or instances and share one setter. The switch below deals
    // with the negative codes.
    if (t >= 0) return Variable_SetOfTarget(t, r.id, r.index, value) ? Store::Done : Store::Failed;
    switch (t) {
        case TARGET_SELF: return Variable_SetValue(f->self, r.id, r.index, value) ? Store::Done : Store::Failed;
        case TARGET_OTHER: return Variable_SetValue(f->other, r.id, r.index, value) ? Store::Done : Store::Failed;
        case TARGET_GLOBAL: Variable_SetGlobal(r.id, r.index, value); return Store::Done;
        case TARGET_WITH_SELF:
            if (Variable_IsGlobalDeclared(r.id)) {
                Variable_SetGlobal(r.id, r.index, value);
                return Store::Done;
            }
            return Variable_SetValue(f->self, r.id, r.index, value) ? Store::Done : Store::Failed;
        case TARGET_LOCAL: return StoreLocal(f, r, value, deleting, deleted);
        // Once a locals object exists the value goes to its slot or the run stops. There is no
        // fallback to self as in the push, so an id outside the slots is an error here.
        case kTargetLocalsOrSelf: {
            if (f->locals == nullptr)
                return Variable_SetValue(f->self, r.id, r.index, value) ? Store::Done : Store::Failed;
            ScriptValue* const slot = CheckedSlot(f, f->locals, r.id, "Pop", "the locals");
            if (slot == nullptr) return Store::Stopped;
            ScriptValue_AssignIndexed(slot, value, r.index);
            return Store::Done;
        }
        case kTargetScope:
            if (deleting)
                *deleted = Variable_DeleteInScope(r.id, r.index);
            else
                Variable_SetInScope(r.id, r.index, value);
            return Store::Done;
        case kTargetFrameScopes: return StoreFrameScopes(f, r, value, deleting, deleted);
        default:
            VM_Fail(f, "Pop :: Execution Error - Variable references invalid object (%d).%s", t,
                    VariableName(f, t, r.id));
            return Store::Stopped;
    }
}

uint8_t* PopSwap(uint32_t word, uint8_t* sp, VMFrame* f);

}  // namespace

// Takes the reference and the value from the stack in the order the form dictates, then stores,
// deletes or declares. `value` is owned here from the moment it is taken, so the early exits that
// may hold one free it, and those that hold member operands release them.
uint8_t* DoPop(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f) {
    const uint32_t type = VM_FirstType(word);
    if (type == eVMType_Short) return PopSwap(word, sp, f);
    if (type != eVMType_Int32 && type != eVMType_Variable) {
        VM_Fail(f, "Pop :: Execution Error - Instruction malformed");
        return sp;
    }
    const uint32_t valueType = VM_SecondType(word);
    const bool deleting = type == eVMType_Variable && valueType == kValueTypeDelete;
    const bool declaring = type == eVMType_Variable && valueType == kValueTypeDeclare;
    // Deletes and declares never fill this in, so freeing or clearing it stays harmless on their
    // paths.
    ScriptValue value = Unset();
    Reference r;
    // The .i form has the value on top of the reference's items, the .v form beneath them.
    if (type == eVMType_Int32 && !TakeValueItem(f, &sp, valueType, &value)) return sp;
    if (!TakeReference(f, &sp, word, operand, &r, "Pop")) {
        ScriptValue_Free(&value);
        return sp;
    }
    VMMemberOperands ops;
    const bool member = VM_IsMemberTarget(r.target);
    if (member && !VM_MemberTakeOperands(f, &sp, r.target, &ops, "Pop")) {
        ScriptValue_Free(&value);
        return sp;
    }
    if (type == eVMType_Variable && !deleting && !declaring && !TakeValueItem(f, &sp, valueType, &value)) {
        if (member) VM_MemberRelease(&ops);
        return sp;
    }
    // A declare does not go through VM_MemberWrite, so operands already taken for a member target
    // have to be released here.
    if (member && declaring) VM_MemberRelease(&ops);
    if (declaring) {
        Declare(f, r);
        return sp;
    }
    // Removes the flag that StoreFrameScopes looks for in a slot before it agrees to delete the
    // variable.
    if ((r.bits & kVMRefStrip) != 0) value.flags &= ~static_cast<uint32_t>(PROPERTY_CONFIGURABLE);
    // An unset value can reach this point because pushes let it through while the object model is
    // on. Storing it would make the variable look as if it had never been set, so the store
    // becomes a ReferenceError. Deletes are exempt, as their value is unset by design.
    if (g_ObjectModelEnabled && value.Kind() == VALUE_UNSET && !deleting) {
        if (member) VM_MemberRelease(&ops);
        char text[512];
        std::snprintf(text, sizeof text, "Attempting to set variable %s to an invalid value",
                      VariableName(f, r.target, r.id));
        VM_Throw(f, "ReferenceError", text);
        return sp;
    }

    if (member) {
        ScriptValue deleteResult = ScriptValue_Undefined();
        // `value` is cleared whatever the outcome. Only a successful delete has a result to push,
        // and a plain store leaves the stack as it is after its operands were taken.
        const bool stored = VM_MemberWrite(f, sp, VMVariableRef{r.id, r.index, r.target}, &ops, &value, deleting,
                                           &deleteResult);
        ScriptValue_SetUndefined(&value);
        if (!stored || !deleting) return sp;
        uint8_t* const at = PushValueOrNull(f, sp, deleteResult);
        return at != nullptr ? at : sp;
    }

    g_ArrayError.pending = 0;
    bool deleted = false;
    const Store store = StoreValue(f, r, &value, deleting, &deleted);
    // Reported only when nothing else has been: a stopped run or a fatal error raised during the
    // store already has its message.
    if (store == Store::Failed && !f->aborting && !g_ErrorQuitting) {
        const ArrayErrorInfo e = g_ArrayError;
        const char* name = VariableName(f, r.target, r.id);
        if (e.pending != 0)
            VM_Fail(f, "Pop :: Execution Error - Variable Index [%d,%d] out of range [%d,%d] - %d.%s(%d,%d)", e.row,
                    e.column, e.rowCount, e.rowLength, r.target, name, r.id, r.index);
        else
            VM_Fail(f, "Pop :: Execution Error - Variable set failed %s - read only variable?", name);
    }
    g_ArrayError.pending = 0;
    ScriptValue_SetUndefined(&value);
    if (g_ErrorQuitting) VM_Abort(f);  // a store reported a fatal error
    // A delete is an expression with a result, so a bool goes onto the stack. An ordinary store
    // ends with its operands gone and nothing in their place.
    if (!deleting || f->aborting) return sp;
    uint8_t* const at = PushValueOrNull(f, sp, ScriptValue_Bool(deleted));
    return at != nullptr ? at : sp;
}

// --- pop.e and dup ---

namespace {

// pop.e: the top item (of the second data type) goes beneath the h bytes
// under it; then the stack pointer moves by four times the signed byte in
// bits 8-15 (only upward: the items it passes are released).
uint8_t* PopSwap(uint32_t word, uint8_t* sp, VMFrame* f) {
    // For example, an argument of 0x0404 with a 16-byte value type gives s = 16, h = 16 and move =
    // 16. With A on top of B, the swap puts B on top, and the move then releases B and leaves A.
    // The pair together drops the value under the top one.
    const uint8_t tag = VM_TagOfType(VM_SecondType(word));
    const int32_t s = VM_TagSize(tag);
    const int32_t h = 4 * static_cast<int8_t>(word & 0xFF);
    const int32_t move = 4 * static_cast<int8_t>((word >> 8) & 0xFF);
    if (s > 0 && !VM_Expect(f, sp, tag, "Pop")) return sp;
    const auto refuse = [&] {
        VM_Fail(f, "Pop :: Execution Error - pop.e of %d bytes beneath %d, then %d, leaves the items of %s at 0x%08x",
                h, s, move, VM_FrameName(f), f->currentOffset);
        return sp;
    };
    // Also catches a negative h. The items passed over must be whole, or the swap would leave tags
    // in the middle of an item; environment records are allowed, since they are moved and not
    // dropped.
    if (!WholeItems(f, sp + s, h, false)) return refuse();
    if (s > 0 && h > 0) {
        // 16 bytes hold the largest item. Tags live in an array of their own with one byte per
        // 4-byte word, so the same rotation is done twice: s and h bytes of data, then s / 4 and h
        // / 4 tags.
        uint8_t saved[16];
        uint8_t savedTags[4];
        uint8_t* const tags = &VM_Tag(f, sp);
        std::memcpy(saved, sp, static_cast<size_t>(s));
        std::memcpy(savedTags, tags, static_cast<size_t>(s / 4));
        std::memmove(sp, sp + s, static_cast<size_t>(h));
        std::memmove(tags, tags + s / 4, static_cast<size_t>(h / 4));
        std::memcpy(sp + h, saved, static_cast<size_t>(s));
        std::memcpy(tags + h / 4, savedTags, static_cast<size_t>(s / 4));
    }
    // Checked after the swap, because the items to drop are those now at the top. Here environment
    // records are refused, as releasing one would break the state it holds.
    if (move < 0 || !WholeItems(f, sp, move, true)) return refuse();
    VM_ReleaseItems(f, sp, sp + move);
    return sp + move;
}

// dup swap: the top a values and the b values beneath them change places.
uint8_t* DupSwap(uint32_t word, uint8_t* sp, VMFrame* f) {
    const uint32_t type = VM_FirstType(word);
    if (type != eVMType_Variable) {
        VM_Fail(f, "Argument type %d currently unhandled by DoDup swap mode", static_cast<int32_t>(type));
        return sp;
    }
    // With a = 1 and b = 2, the values X, Y, Z from the top down become Y, Z, X. Both counts fit
    // in 4 bits, which bounds the saved block below at 15 values.
    const int32_t a = static_cast<int32_t>((word >> 4) & 0xF);
    const int32_t b = static_cast<int32_t>(word & 0xF);
    // Checking the whole range first means a wrong item leaves the stack unchanged. The moves
    // afterwards are raw bytes: each value still exists once, so no reference count changes.
    for (int32_t i = 0; i < a + b; ++i)
        if (!VM_Expect(f, sp + 16 * i, kVMTagValue, "DoDup")) return sp;
    uint8_t saved[16 * 15];
    std::memcpy(saved, sp, 16 * static_cast<size_t>(a));
    std::memmove(sp, sp + 16 * a, 16 * static_cast<size_t>(b));
    std::memcpy(sp + 16 * b, saved, 16 * static_cast<size_t>(a));
    return sp;  // every item is a value: the tags stay
}

}  // namespace

// Argument 1 copies the top two items in order, so A, B becomes A, B, A, B. Argument 0x8002 copies
// just the third item from the top. A type with no stack size does nothing.
uint8_t* DoDup(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* f) {
    const uint32_t argument = VM_Argument(word);
    // Bits 8-14 with bit 15 clear select the swap form; bit 15 the item n below the top.
    if ((argument & 0x7F00) != 0 && (argument & 0x8000) == 0) return DupSwap(word, sp, f);
    const uint32_t type = VM_FirstType(word);
    const uint8_t tag = VM_TagOfType(type);
    const int32_t size = VM_TagSize(tag);
    if (size == 0) return sp;
    const int32_t n = static_cast<int32_t>(argument & 0x7FFF);
    const bool single = (argument & 0x8000) != 0;
    // Items above a single source are checked too, since its position is computed as n times the
    // size and holds only if they all have this type.
    for (int32_t i = 0; i <= n; ++i)
        if (!VM_Expect(f, sp + static_cast<int64_t>(size) * i, tag, "DoDup")) return sp;
    const int64_t count = single ? 1 : n + 1;
    // Growing the stack may move it, so the source is remembered as a distance from the stack's
    // end and turned back into a pointer after VM_Reserve. The copies land below the old top and
    // cannot overlap their source.
    const int64_t sourceFromEnd = VM_FromEnd(f, sp + (single ? static_cast<int64_t>(size) * n : 0));
    uint8_t* const at = VM_Reserve(f, sp, static_cast<int32_t>(size * count));
    if (at == nullptr) return sp;
    const uint8_t* const source = VM_AtFromEnd(f, sourceFromEnd);
    for (int64_t i = 0; i < count; ++i) CopyItem(f, at + size * i, source + size * i, tag);
    return at;
}

// --- popz and break ---

namespace {

// Shares the popz handler's entry. Codes other than 0 and kVMBreakArrayCheck are ignored and leave
// the stack alone.
uint8_t* DoBreak(uint32_t word, uint8_t* sp, VMFrame* f) {
    const uint32_t code = VM_Argument(word);
    if (code == 0) {
        // A breakpoint or a pause: served only while a debugger is connected.
        if (!VM_DebugBreak(f)) VM_NotAvailable(f, "DoBreak", "a breakpoint");
        return sp;
    }
    if (code != kVMBreakArrayCheck) return sp;
    // The index is inspected and stays on the stack for the instruction that uses it. Accepted
    // values run from 0 to kArrayRowStride - 1.
    if (!VM_Expect(f, sp, kVMTagInt32, "DoBreak")) return sp;
    const int32_t index = VM_GetI32(sp);
    if (index < 0)
        VM_Fail(f, "Array index must be +'ve");
    else if (index >= kArrayRowStride)
        VM_Fail(f, "Array index must be < %d", kArrayRowStride);
    return sp;
}

}  // namespace

// Serves both popz and break, told apart by the opcode. A type without a stack item has nothing to
// discard and is ignored.
uint8_t* DoPopNull(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* f) {
    if (VM_Opcode(word) == eVMOp_Break) return DoBreak(word, sp, f);
    const uint8_t tag = VM_TagOfType(VM_FirstType(word));
    if (tag == kVMTagNone) return sp;
    if (!VM_Expect(f, sp, tag, "DoPopNull")) return sp;
    // Read before the release, while the item is still intact. The throw waits until the item is
    // gone and sp has moved, so the value is not left on the stack when the error is raised.
    const bool unset = tag == kVMTagValue && VM_GetValue(sp).Kind() == VALUE_UNSET;
    VM_ReleaseItem(sp, tag);
    VM_Tag(f, sp) = kVMTagNone;
    sp += VM_TagSize(tag);
    if (unset) VM_Throw(f, "ReferenceError", "DoPopNull : Could not find variable");
    return sp;
}
