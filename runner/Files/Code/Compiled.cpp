#include "Files/Code/Compiled.h"

#include <cmath>
#include <cstdint>

#include "Files/Code/Code_Array.h"
#include "Files/Code/Code_Conversion.h"
#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Instance/Instance_Class.h"
#include "Files/Instance/Variable_Access.h"

namespace Compiled {

namespace {

// Stands in for a slot that does not exist, so a bad slot never reaches past an array.
ScriptValue s_DummySlot = ScriptValue_Undefined();
const ScriptValue s_Undefined = ScriptValue_Undefined();

bool IsNumberKind(ScriptValueKind kind) {
    return kind == VALUE_REAL || kind == VALUE_BOOL || kind == VALUE_INT32 || kind == VALUE_INT64;
}

Var SlotOf(VxObjectBase* object, int32_t slot) {
    if (object == nullptr || object->m_pSlots == nullptr || slot < 0 || slot >= object->m_SlotCount) {
        VM_RuntimeError("variable slot %d out of range", slot);
        ScriptValue_SetUndefined(&s_DummySlot);
        return Var(&s_DummySlot);
    }
    return Var(&object->m_pSlots[slot]);
}

}  // namespace

Local& Local::operator=(Local&& o) noexcept {
    if (this != &o) {
        Release();
        m_Value = o.m_Value;
        o.Forget(this);
    }
    return *this;
}

double Num(const ScriptValue& v) {
    switch (v.Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL:
            return v.real;
        case VALUE_INT32:
            return v.v32;
        case VALUE_INT64:
            return static_cast<double>(v.v64);
        case VALUE_UNDEFINED:
        case VALUE_UNSET:
        case VALUE_NULL:
            return 0.0;
        default:
            return ScriptValue_ToReal(&v);
    }
}

int32_t Compare(double a, double b) {
    const double d = a - b;
    if (d < -g_MathEpsilon) return -1;
    if (d > g_MathEpsilon) return 1;
    if (std::isnan(d)) return kUnordered;
    return 0;
}

int32_t Compare(const ScriptValue& a, const ScriptValue& b) {
    if (IsNumberKind(a.Kind()) && IsNumberKind(b.Kind())) return Compare(Num(a), Num(b));
    return ScriptValue_Compare(&a, &b, g_MathEpsilon);
}

double DivReal(double a, double b) {
    const int64_t left = Number_TruncateToInt64(a);
    const int64_t right = Number_TruncateToInt64(b);
    if (right == 0) {
        VM_RuntimeError("div :: Divide by zero");
        return 0.0;
    }
    if (right == -1) return -static_cast<double>(left);  // INT64_MIN / -1 overflows in integers
    return static_cast<double>(left / right);
}

Local Add(const ScriptValue& a, const ScriptValue& b) {
    Local r;
    ScriptValue_Add(r.Ptr(), &a, &b);
    return r;
}

Local Sub(const ScriptValue& a, const ScriptValue& b) {
    Local r;
    ScriptValue_Sub(r.Ptr(), &a, &b);
    return r;
}

Local Mul(const ScriptValue& a, const ScriptValue& b) {
    Local r;
    ScriptValue_Mul(r.Ptr(), &a, &b);
    return r;
}

Local Divide(const ScriptValue& a, const ScriptValue& b) {
    Local r;
    ScriptValue_Div(r.Ptr(), &a, &b);
    return r;
}

Var Slot(CInstance* instance, int32_t slot) { return SlotOf(instance, slot); }

Var Global(int32_t slot) { return SlotOf(g_pGlobalObject, slot); }

Local TargetSlot(int32_t target, int32_t slot, int32_t index) {
    Local r;
    Variable_GetSlotOfTarget(target, slot, index, r.Ptr());
    return r;
}

void SetTargetSlot(int32_t target, int32_t slot, const ScriptValue& value, int32_t index) {
    Variable_SetSlotOfTarget(target, slot, index, &value);
}

Local BuiltinGet(CInstance* instance, Ref variable, int32_t index) {
    Local r;
    Variable_GetValue(instance, variable.id, index, r.Ptr());
    return r;
}

void BuiltinSet(CInstance* instance, Ref variable, const ScriptValue& value, int32_t index) {
    Local copy(value);  // setters take a writable value; the caller's stays as it is
    Variable_SetValue(instance, variable.id, index, copy.Ptr());
}

Local ElementOf(const ScriptValue& array, int32_t index) {
    // Reading may name the array's owner; the elements are not changed.
    ScriptValue* element = const_cast<ScriptValue&>(array).ArrayElementRef(index);
    if (element == nullptr || element == &array) return Local();
    return Local(*element);
}

void SetElementOf(ScriptValue* target, int32_t index, const ScriptValue& value) {
    if (index < 0) {
        VM_RuntimeError("array index %d out of range", index);
        return;
    }
    ScriptValue_AssignIndexed(target, &value, index);
}

const ScriptValue& Argument(int32_t argc, ScriptValue** args, int32_t i) {
    if (args == nullptr || i < 0 || i >= argc || args[i] == nullptr) return s_Undefined;
    return *args[i];
}

}  // namespace Compiled
