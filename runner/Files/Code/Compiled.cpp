#include "Files/Code/Compiled.h"

#include <cmath>
#include <cstdint>

#include "Files/Code/Code_Array.h"
#include "Files/Code/Code_Conversion.h"
#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Instance/Instance_Class.h"
#include "Files/Instance/Variable_Access.h"
#include "Files/Support/Support_DsGrid.h"
#include "Files/Support/Support_DsTables.h"
#include "Files/Support/Support_DsValues.h"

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

double NumOfAnyKind(const ScriptValue& v) {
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
    // A number into an element of one instance's variable, in place when the
    // store allows it (the instance and its slot found as the general write
    // finds them: an instance id naming an instance not marked for destroying).
    if (target >= TARGET_INSTANCE_FIRST && index != kArrayNoIndex && IsPlainNumber(value)) {
        CInstance* instance = Instance_FindById(target);
        if (instance != nullptr && !instance->m_Marked && instance->m_pSlots != nullptr && slot >= 0 &&
            slot < instance->m_SlotCount) {
            if (ScriptValue* element = NumberElementInPlace(&instance->m_pSlots[slot], index)) {
                CopyPlainNumber(element, value);
                return;
            }
        }
    }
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

void SetElements(Var target, int32_t index, const double* values, int32_t count) {
    ScriptValue* holder = target.Ptr();
    // A run within one existing row of numbers (or undefined values) of an
    // array the target owns is written there at once.
    ScriptValue* first = count > 0 ? NumberElementInPlace(holder, index) : nullptr;
    if (first != nullptr && index / kArrayRowStride == (index + count - 1) / kArrayRowStride &&
        NumberElementInPlace(holder, index + count - 1) != nullptr) {
        bool numbers = true;
        for (int32_t i = 1; i < count - 1; ++i) {
            const ScriptValueKind held = first[i].Kind();
            numbers = numbers && (held == VALUE_REAL || held == VALUE_INT64 || held == VALUE_BOOL ||
                                  held == VALUE_INT32 || held == VALUE_UNDEFINED);
        }
        if (numbers) {
            for (int32_t i = 0; i < count; ++i) first[i] = ScriptValue_Real(values[i]);
            return;
        }
    }
    for (int32_t i = 0; i < count; ++i) {
        if (ScriptValue* element = NumberElementInPlace(holder, index + i)) {
            element->real = values[i];
            element->flags = 0;
            element->kind = VALUE_REAL;
        } else {
            SetElementOfAnyKind(holder, index + i, ScriptValue_Real(values[i]));
        }
    }
}

void SetElementOfAnyKind(ScriptValue* target, int32_t index, const ScriptValue& value) {
    if (index < 0) {
        VM_RuntimeError("array index %d out of range", index);
        return;
    }
    ScriptValue_AssignIndexed(target, &value, index);
}

namespace {

// The cell ds_grid_get and ds_grid_set would reach, read as they read their
// arguments (integers truncated toward zero), or null when they would reach
// none: a grid value that is no real, a coordinate or id out of the int32
// range or not finite, no grid with that id, or a cell outside it.
ScriptValue* ReachableCell(const ScriptValue& grid, double x, double y) {
    auto whole = [](double d, int32_t* out) {
        if (!(d > -2147483649.0 && d < 2147483648.0)) return false;
        *out = static_cast<int32_t>(d);
        return true;
    };
    int32_t id = 0, cx = 0, cy = 0;
    if (grid.Kind() != VALUE_REAL || !whole(grid.real, &id) || !whole(x, &cx) || !whole(y, &cy)) return nullptr;
    const CDS_Grid* cells = DsGrid_Get(id);
    if (cells == nullptr || cells->m_cells == nullptr || static_cast<uint32_t>(cx) >= static_cast<uint32_t>(cells->m_width) ||
        static_cast<uint32_t>(cy) >= static_cast<uint32_t>(cells->m_height))
        return nullptr;
    return cells->GetCell(cx, cy);
}

}  // namespace

const ScriptValue* GridCellsInPlace(const ScriptValue& grid, int32_t width, int32_t height, int32_t* stride) {
    if (width <= 0 || height <= 0) return nullptr;
    const ScriptValue* last = ReachableCell(grid, width - 1, height - 1);
    if (last == nullptr) return nullptr;
    const CDS_Grid* cells = DsGrid_Get(static_cast<int32_t>(grid.real));
    *stride = cells->m_width;
    return cells->m_cells;
}

const ScriptValue& GridCell(Ref getter, CInstance* self, CInstance* other, const ScriptValue& grid, double x, double y,
                            Local& holder) {
    if (const ScriptValue* cell = ReachableCell(grid, x, y)) return *cell;
    holder = Call(getter, self, other, grid, x, y);
    return holder.m_Value;
}

double GridNumber(Ref getter, CInstance* self, CInstance* other, const ScriptValue& grid, double x, double y) {
    if (const ScriptValue* cell = ReachableCell(grid, x, y)) return Num(*cell);
    return Num(Call(getter, self, other, grid, x, y));
}

void GridSetNumber(Ref setter, CInstance* self, CInstance* other, const ScriptValue& grid, double x, double y,
                   double value) {
    if (ScriptValue* cell = ReachableCell(grid, x, y)) {
        const ScriptValue number = ScriptValue_Real(value);
        DsValue_Store(cell, &number);  // the store the built-in makes
        return;
    }
    Call(setter, self, other, grid, x, y, value);
}

const ScriptValue& Argument(int32_t argc, ScriptValue** args, int32_t i) {
    if (args == nullptr || i < 0 || i >= argc || args[i] == nullptr) return s_Undefined;
    return *args[i];
}

}  // namespace Compiled
