// The interpreter's member and argument-scope variables of the object
// runtime: target -9 (a member of the object value under the reference),
// -10 (a member by a key value) and -13 (an argument slot of an enclosing
// call), read and written through the property operations.

#include <cstdio>

#include "Files/Code/Code_Variable.h"
#include "Files/Code/VM_Handlers.h"
#include "Files/Code/VM_Member.h"
#include "Files/Instance/Variable_Access.h"
#include "Files/javascript/JS_ArrayPlain.h"
#include "Files/javascript/JS_Call.h"
#include "Files/javascript/JS_Convert.h"
#include "Files/javascript/JS_Exception.h"
#include "Files/javascript/JS_Property.h"

namespace {

constexpr int32_t kTargetMember = -9;

const char* MemberName(const VMFrame* f, int32_t id) {
    return Code_Variable_GetName(VM_FrameCodeName(f), kTargetMember, id);
}

// Takes the value item at *sp off the stack (its references move to the caller).
bool TakeValue(VMFrame* f, uint8_t** sp, ScriptValue* out, const char* who) {
    if (!VM_Expect(f, *sp, kVMTagValue, who)) return false;
    *out = VM_GetValue(*sp);
    VM_Tag(f, *sp) = kVMTagNone;
    *sp += 16;
    return true;
}

// The object a base value stands for: an object as it is, a primitive wrapped
// (*converted holds the wrapper). Null after the error thrown for undefined,
// unset and what cannot be converted; *pushed is what the failed read leaves.
VxObjectBase* BaseObject(VMFrame* f, const VMVariableRef& r, const ScriptValue& base, ScriptValue* converted,
                         ScriptValue* pushed) {
    if (base.Kind() == VALUE_OBJECT && base.obj != nullptr) return base.obj;
    if (base.Kind() == VALUE_UNDEFINED || base.Kind() == VALUE_UNSET) {
        char text[512];
        std::snprintf(text, sizeof text, "Variable %s.%s(%d, %d) cannot be resolved.",
                      Variable_TargetObjectName(r.target), MemberName(f, r.id), r.id, r.index);
        if (base.Kind() == VALUE_UNDEFINED) {
            JS_ThrowTypeError(text);
        } else {
            JS_ThrowReferenceError(text);
            *pushed = ScriptValue_Undefined();
        }
        return nullptr;
    }
    if (F_JS_ToObject(converted, &base) != 0 || converted->obj == nullptr) {
        JS_ThrowTypeError("unable to convert to object");
        return nullptr;
    }
    return converted->obj;
}

// The own storage of a member read by name: the named member, else the slot the id names.
ScriptValue* OwnMember(VxObjectBase* object, const char* name, int32_t id) {
    if (VariableListEntry* e = object->m_pMembers->FindByName(name)) return &e->value;
    const int64_t slot = static_cast<int64_t>(id) - kVariableIdSlotBase;
    if (object->m_pSlots != nullptr && slot >= 0 && slot < object->m_SlotCount) return &object->m_pSlots[slot];
    return nullptr;
}

// The arguments store of the call `depth` scopes out from the frame's locals, or null.
VxObjectBase* ArgumentStore(VMFrame* f, int32_t depth, bool* scopeFound) {
    VxObjectBase* scope = f->locals;
    for (int32_t i = 0; i < depth && scope != nullptr && i < kVMMaxScopeDepth; ++i) scope = scope->m_pOuterScope;
    *scopeFound = scope != nullptr;
    if (scope == nullptr || scope->m_pSlots == nullptr || scope->m_SlotCount < 1) return nullptr;
    return JS_ElementStore(JS_AsObject(scope->m_pSlots[0]));
}

// Runs a property operation that may call script code with the frame's stack open to the collector.
template <typename Op>
void CallingOut(VMFrame* f, uint8_t* sp, Op op) {
    uint8_t* const saved = f->calloutSp;
    f->calloutSp = sp;
    op();
    f->calloutSp = saved;
    g_pVMCurrentFrame = f;
}

}  // namespace

bool VM_IsMemberTarget(int32_t target) { return target == -9 || target == -10 || target == -13; }

bool VM_MemberTakeOperands(VMFrame* f, uint8_t** sp, int32_t target, VMMemberOperands* out, const char* who) {
    out->base = JS_UnsetValue();
    out->key = JS_UnsetValue();
    if (target == -13) return true;
    if (!TakeValue(f, sp, &out->base, who)) return false;
    if (target == kTargetMember || TakeValue(f, sp, &out->key, who)) return true;
    ScriptValue_Free(&out->base);
    out->base = JS_UnsetValue();
    return false;
}

void VM_MemberRelease(VMMemberOperands* ops) {
    ScriptValue_Free(&ops->base);
    ScriptValue_Free(&ops->key);
    ops->base = ops->key = JS_UnsetValue();
}

void VM_MemberRead(VMFrame* f, uint8_t* sp, const VMVariableRef& r, VMMemberOperands* ops, ScriptValue* result,
                   bool* found) {
    *found = true;
    if (r.target == -13) {
        bool scopeFound = false;
        VxObjectBase* store = ArgumentStore(f, (r.id >> 8) & 0xFF, &scopeFound);
        const int32_t slot = r.id & 0xFF;
        *found = scopeFound;
        if (store != nullptr && slot < store->m_SlotCount)
            JS_Assign(result, store->m_pSlots[slot]);
        else if (scopeFound)
            *result = ScriptValue_Undefined();  // past the arguments
        return;
    }
    const ScriptValue& base = ops->base;
    const ScriptValue& key = ops->key;
    ScriptValue converted = JS_UnsetValue();
    VxObjectBase* object = BaseObject(f, r, base, &converted, result);
    if (object != nullptr) {
        CallingOut(f, sp, [&] {
            const ScriptValue objectValue = JS_ObjectValue(object);
            if (r.target == kTargetMember) {
                const char* name = MemberName(f, r.id);
                int32_t depth = 0;
                for (VxObjectBase* o = object; o != nullptr && result->Kind() == VALUE_UNSET && depth < kJSMaxChainDepth;
                     o = JS_GetPrototypeObject(o), ++depth) {
                    if (ScriptValue* own = OwnMember(o, name, r.id)) JS_Assign(result, *own);
                }
                JS_ReadThroughAccessor(object, result);  // "this" is the object read, not the prototype
            } else if (JS_HasClass(object, "Array") && JS_GetArrayElement(&objectValue, &key, result)) {
                JS_ReadThroughAccessor(object, result);  // an element, or a member keyed by the value
            } else {
                ScriptValue text = JS_UnsetValue();
                if (JS_ToString(&text, &key) == JS_DONE) JS_Get(object, result, JS_TextOf(&text));
                ScriptValue_Free(&text);
            }
        });
        if (result->Kind() == VALUE_UNSET) *result = ScriptValue_Undefined();
    }
    ScriptValue_Free(&converted);
    ScriptValue_Free(&ops->base);
    ScriptValue_Free(&ops->key);
}

bool VM_MemberWrite(VMFrame* f, uint8_t* sp, const VMVariableRef& r, VMMemberOperands* ops, ScriptValue* value,
                    bool deleting, ScriptValue* deleteResult) {
    if (r.target == -13) {
        bool scopeFound = false;
        VxObjectBase* store = ArgumentStore(f, (r.id >> 8) & 0xFF, &scopeFound);
        const int32_t slot = r.id & 0xFF;
        if (deleting) {
            *deleteResult = ScriptValue_Bool(false);
        } else if (!scopeFound) {
            VM_Fail(f, "Unable to find any instance for argument scope '%d / %d'", slot, (r.id >> 8) & 0xFF);
            return false;
        } else if (store != nullptr && slot < store->m_SlotCount) {
            JS_Assign(&store->m_pSlots[slot], *value);  // past the arguments nothing is stored
        }
        return true;
    }
    const ScriptValue& key = ops->key;
    VxObjectBase* object = JS_AsObject(ops->base);
    if (deleting) *deleteResult = r.target == kTargetMember ? ScriptValue_Real(0.0) : ScriptValue_Undefined();
    if (object != nullptr) {
        CallingOut(f, sp, [&] {
            // An element of a plain Array by number: stored as [[Put]] of its index name would store it.
            if (!deleting && r.target != kTargetMember && JS_PlainArrayPutKey(object, &key, value)) return;
            ScriptValue text = JS_UnsetValue();
            const char* name = nullptr;
            if (r.target == kTargetMember) {
                name = MemberName(f, r.id);
            } else if (JS_ToString(&text, &key) == JS_DONE) {
                name = JS_TextOf(&text);
            } else if (!g_JSException.pending) {
                JS_ThrowTypeError("could not convert array-style access key to a string");
            }
            if (name == nullptr) {
            } else if (deleting) {
                JS_Delete(object, deleteResult, name, false);
            } else if (r.target != kTargetMember) {
                JS_Put(object, value, name, false);
            } else {
                VM_MemberStore(object, name, r.id, value);
            }
            ScriptValue_Free(&text);
        });
    }
    ScriptValue_Free(&ops->base);
    ScriptValue_Free(&ops->key);
    return true;
}

void VM_MemberStore(VxObjectBase* object, const char* name, int32_t id, const ScriptValue* value) {
    const int64_t slot = static_cast<int64_t>(id) - kVariableIdSlotBase;
    ScriptValue* target = object->m_pSlots != nullptr && slot >= 0 && slot < object->m_SlotCount &&
                                  object->m_pSlots[slot].Kind() != VALUE_UNSET
                              ? &object->m_pSlots[slot]
                              : nullptr;
    VariableListEntry* member = target == nullptr ? object->m_pMembers->FindByName(name) : nullptr;
    if (member != nullptr) target = &member->value;
    if (target != nullptr && JS_IsAccessorPair(target)) {
        const ScriptValue pair = *target;
        JS_CallSetter(object, value, &pair);
        return;
    }
    if (!JS_CanPut(object, name)) return;
    if (target != nullptr) {
        if ((target->flags & PROPERTY_WRITABLE) == 0) return;
        const uint32_t attributes = target->flags & kValueFlagAttributes;
        JS_Assign(target, *value);
        target->flags = (target->flags & ~kValueFlagAttributes) | attributes;
        return;
    }
    // A new member is made only on an extensible object.
    if (!JS_IsExtensible(object)) return;
    JS_NoteIndexProperty(object, name);
    member = object->m_pMembers->Link(VariableListEntry_NewByName(name));
    JS_Assign(&member->value, *value);
    member->value.flags = (member->value.flags & ~kValueFlagAttributes) | PROPERTY_ALL;
}
