#pragma once
// The toolkit the compiled game's functions are written with.
//
// Every compiled function has the same shape:
//
//   ScriptValue* pfl_Script_AddScore(CInstance* self, CInstance* other, ScriptValue* result,
//                                    int32_t argc, ScriptValue** args) {
//       CODE_FRAME("pfl_Script_AddScore");      // call-stack record, popped on every way out
//       static Compiled::Scratch scratch_;      // receives the results nobody uses
//       Local total;                            // undefined; released on every way out
//       LINE(2); total = Slot(self, kSlotScore) + ARG(0);
//       LINE(3); Call(scratch_, g_ref_show_debug_message, self, other, "score ", total);
//       LINE(4); WITH(kObjectScorePanel) { LINE(5); Slot(self, kSlotShown) = total; }
//       LINE(6); return Return(result, total);
//   }
//
// Event handlers, creation codes and timeline moments are the same without
// result, argc and args. Game files say `using namespace Compiled;`; the names
// `frame_`, `self`, `other`, `argc` and `args` are what the macros expect.
//
// At a glance: Local (an owned value), Var (a slot written in place: Slot,
// Global), the operators + - * / += ... == < ... on values, Eq/Lt/... on
// plain numbers, Div, Mod, Cond, Num, Int; Element/SetElement/SetElements for arrays;
// BuiltinGet/BuiltinSet for built-in variables; Call (built-ins by reference
// id), CallScript (compiled scripts), CallScriptIndex (a script held in a
// value); GridCell/GridNumber/GridSetNumber/GridCellsInPlace (grid cells
// read and written in place); WITH(target) or
// `for (CInstance* i : With(target, self, other))`.
//
// Number rules of the script language: reals are equal within the math
// epsilon (|a - b| <= epsilon), a < b when a - b < -epsilon; values of other
// kinds compare through ScriptValue_Compare; a condition holds when its value
// is greater than 0.5; div truncates both sides to 64-bit integers; mod is the
// floating remainder.

#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_LinkRecord.h"
#include "Files/Code/Code_Numbers.h"
#include "Files/Code/Code_Operators.h"
#include "Files/Code/Code_Services.h"
#include "Files/Code/Code_Value.h"
#include "Files/Code/Code_With.h"
#include "Files/Script/Script_Main.h"

class CInstance;

namespace Compiled {

// --- the call-stack record ---

class Frame {
public:
    explicit Frame(const char* codeName) : m_Record{g_pCallStackTop, codeName, -1} { g_pCallStackTop = &m_Record; }
    ~Frame() { g_pCallStackTop = m_Record.previous; }
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    void Line(int32_t line) { m_Record.line = line; }

    CallStackRecord m_Record;
};

#define CODE_FRAME(name) ::Compiled::Frame frame_(name)
#define LINE(n) frame_.Line(n)

// --- values ---

class Var;

// Makes v the string of a copy of text. The copy is taken before v lets go of
// what it held, so a text that lives inside v itself is safe.
inline void AssignText(ScriptValue* v, const char* text) {
    ScriptString* record = ScriptString_New(text);
    if (v->NeedsRelease()) ScriptValue_Free(v);
    v->flags = 0;
    v->kind = VALUE_STRING;
    v->str = record;
}

// A value the function owns: undefined at first, released on every way out.
// Its smallest members are inlined in unoptimised code too (as ScriptValue::Kind).
class Local {
public:
    [[gnu::always_inline]] Local() : m_Value(ScriptValue_Undefined()) {}
    [[gnu::always_inline]] Local(double d) : m_Value(ScriptValue_Real(d)) {}
    template <std::integral T>
    Local(T n) : m_Value(ScriptValue_Real(static_cast<double>(n))) {}
    Local(const char* text) : m_Value(ScriptValue_Undefined()) { ScriptValue_SetString(&m_Value, text); }
    Local(const ScriptValue& v) : m_Value(ScriptValue_Undefined()) { m_Value.Assign(v); }
    Local(const Local& o) : Local(o.m_Value) {}
    Local(const Var& v);
    Local(Local&& o) noexcept : m_Value(o.m_Value) { o.Forget(this); }
    [[gnu::always_inline]] ~Local() { Release(); }

    Local& operator=(const Local& o) { m_Value.Assign(o.m_Value); return *this; }
    Local& operator=(Local&& o) noexcept;
    Local& operator=(const ScriptValue& v) { m_Value.Assign(v); return *this; }
    Local& operator=(double d) { ScriptValue_SetReal(&m_Value, d); return *this; }
    template <std::integral T>
    Local& operator=(T n) { return *this = static_cast<double>(n); }
    Local& operator=(const char* text) { AssignText(&m_Value, text); return *this; }

    ScriptValue* Ptr() { return &m_Value; }
    const ScriptValue* Ptr() const { return &m_Value; }
    operator const ScriptValue&() const { return m_Value; }
    explicit operator bool() const;  // the condition rule

    ScriptValue m_Value;

private:
    [[gnu::always_inline]] void Release() {
        // A real (the common case) never owns anything.
        if (m_Value.Kind() != VALUE_REAL && m_Value.NeedsRelease()) ScriptValue_Free(&m_Value);
    }
    // Hands the payload over to `to`: this value becomes undefined and an array follows its owner.
    void Forget(Local* to) {
        if (to->m_Value.Kind() == VALUE_ARRAY && to->m_Value.arr != nullptr && to->m_Value.arr->owner == &m_Value)
            to->m_Value.arr->owner = &to->m_Value;
        m_Value = ScriptValue_Undefined();
    }
};

// A variable slot of an instance or of the global object, written in place.
class Var {
public:
    explicit Var(ScriptValue* slot) : m_pSlot(slot) {}
    Var(const Var&) = default;

    Var& operator=(const Var& o) { m_pSlot->Assign(*o.m_pSlot); return *this; }
    Var& operator=(const Local& v) { m_pSlot->Assign(v.m_Value); return *this; }
    Var& operator=(const ScriptValue& v) { m_pSlot->Assign(v); return *this; }
    Var& operator=(double d) { ScriptValue_SetReal(m_pSlot, d); return *this; }
    template <std::integral T>
    Var& operator=(T n) { return *this = static_cast<double>(n); }
    Var& operator=(const char* text) { AssignText(m_pSlot, text); return *this; }

    ScriptValue* Ptr() const { return m_pSlot; }
    operator const ScriptValue&() const { return *m_pSlot; }
    explicit operator bool() const;

private:
    ScriptValue* m_pSlot;
};

// The per-function value for results nobody reads: `static Compiled::Scratch scratch_;`.
// Released at exit when it holds something.
class Scratch {
public:
    Scratch() : m_Value(ScriptValue_Undefined()) {}
    ~Scratch() {
        if (m_Value.NeedsRelease()) ScriptValue_Free(&m_Value);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    ScriptValue* Ptr() { return &m_Value; }

    ScriptValue m_Value;
};

template <typename T>
concept ValueLike = std::same_as<std::remove_cvref_t<T>, Local> || std::same_as<std::remove_cvref_t<T>, Var> ||
                    std::same_as<std::remove_cvref_t<T>, ScriptValue>;
template <typename T>
concept NumberLike = std::is_arithmetic_v<std::remove_cvref_t<T>>;

inline const ScriptValue& ValueOf(const ScriptValue& v) { return v; }
inline const ScriptValue& ValueOf(const Local& v) { return v.m_Value; }
inline const ScriptValue& ValueOf(const Var& v) { return *v.Ptr(); }
inline Local::Local(const Var& v) : Local(*v.Ptr()) {}

template <typename T>
concept TextLike = std::convertible_to<const T&, const char*>;

// The value behind an operand; numbers and texts become a temporary in
// holder, a Local of the caller's own that is still undefined (a number is
// written over it directly, with nothing to release).
template <typename T>
const ScriptValue& AsValue(const T& v, Local& holder) {
    if constexpr (ValueLike<T>) {
        return ValueOf(v);
    } else if constexpr (NumberLike<T>) {
        holder.m_Value = ScriptValue_Real(static_cast<double>(v));
        return holder.m_Value;
    } else {
        holder = Local(v);
        return holder.m_Value;
    }
}

// --- numbers ---

// A value as a real: reals, bools and integers directly, other kinds through the value conversion.
double NumOfAnyKind(const ScriptValue& v);
[[gnu::always_inline]] inline double Num(const ScriptValue& v) { return v.Kind() == VALUE_REAL ? v.real : NumOfAnyKind(v); }
inline double Num(const Local& v) { return Num(v.m_Value); }
inline double Num(const Var& v) { return Num(*v.Ptr()); }
inline double Num(double d) { return d; }
// Truncated toward zero (the lowest int32 for NaN and out-of-range values).
template <typename T>
int32_t Int(const T& v) { return Number_TruncateToInt32(Num(v)); }

template <typename T>
bool Cond(const T& v) { return Num(v) > 0.5; }
inline Local::operator bool() const { return Cond(*this); }
inline Var::operator bool() const { return Cond(*this); }

// Comparison under the number rules: -1, 0 or 1, or kUnordered when a real
// side is NaN (then only "not equal" holds).
constexpr int32_t kUnordered = 2;
int32_t Compare(const ScriptValue& a, const ScriptValue& b);
inline int32_t Compare(double a, double b) {
    const double d = a - b;
    if (d < -g_MathEpsilon) return -1;
    if (d > g_MathEpsilon) return 1;
    if (std::isnan(d)) return kUnordered;
    return 0;
}
template <typename A, typename B>
int32_t CompareAny(const A& a, const B& b) {
    if constexpr (NumberLike<A> && NumberLike<B>) {
        return Compare(static_cast<double>(a), static_cast<double>(b));
    } else {
        Local ha, hb;
        return Compare(AsValue(a, ha), AsValue(b, hb));
    }
}
template <typename A, typename B> bool Eq(const A& a, const B& b) { return CompareAny(a, b) == 0; }
template <typename A, typename B> bool Ne(const A& a, const B& b) { return CompareAny(a, b) != 0; }
template <typename A, typename B> bool Lt(const A& a, const B& b) { return CompareAny(a, b) == -1; }
template <typename A, typename B> bool Le(const A& a, const B& b) { const int32_t c = CompareAny(a, b); return c == -1 || c == 0; }
template <typename A, typename B> bool Gt(const A& a, const B& b) { return CompareAny(a, b) == 1; }
template <typename A, typename B> bool Ge(const A& a, const B& b) { const int32_t c = CompareAny(a, b); return c == 1 || c == 0; }

// div: both sides truncated to 64-bit integers, the quotient truncated. A zero
// divisor is the run-time error "div :: Divide by zero" and gives 0.
double DivReal(double a, double b);
template <typename A, typename B> double Div(const A& a, const B& b) { return DivReal(Num(a), Num(b)); }
// mod: the floating remainder (sign of the left side).
template <typename A, typename B> double Mod(const A& a, const B& b) { return std::fmod(Num(a), Num(b)); }

// --- operators on values (at least one side a value) ---

template <typename T>
concept Operand = ValueLike<T> || NumberLike<T> || TextLike<T>;
template <typename A, typename B>
concept MixedOperands = (ValueLike<A> || ValueLike<B>) && Operand<A> && Operand<B>;

// The value operators (string + string joins; a real side is converted as the operators say).
Local Add(const ScriptValue& a, const ScriptValue& b);
Local Sub(const ScriptValue& a, const ScriptValue& b);
Local Mul(const ScriptValue& a, const ScriptValue& b);
Local Divide(const ScriptValue& a, const ScriptValue& b);

#define COMPILED_BINARY_OPERATOR(op, fn)                          \
    template <typename A, typename B>                             \
        requires MixedOperands<A, B>                              \
    Local operator op(const A& a, const B& b) {                   \
        Local ha, hb;                                             \
        return fn(AsValue(a, ha), AsValue(b, hb));                \
    }
COMPILED_BINARY_OPERATOR(+, Add)
COMPILED_BINARY_OPERATOR(-, Sub)
COMPILED_BINARY_OPERATOR(*, Mul)
COMPILED_BINARY_OPERATOR(/, Divide)
#undef COMPILED_BINARY_OPERATOR

template <ValueLike A>
Local operator-(const A& a) { return Local(-Num(a)); }

// Compound assignment: `total += 1;`, `Slot(self, kSlotScore) -= penalty;`.
#define COMPILED_COMPOUND_OPERATOR(op)                                            \
    template <typename T>                                                         \
        requires Operand<T>                                                       \
    Local& operator op##=(Local& a, const T& b) {                                 \
        a = a op b;                                                               \
        return a;                                                                 \
    }                                                                             \
    template <typename T>                                                         \
        requires Operand<T>                                                       \
    Var operator op##=(Var a, const T& b) {                                       \
        a = a op b;                                                               \
        return a;                                                                 \
    }
COMPILED_COMPOUND_OPERATOR(+)
COMPILED_COMPOUND_OPERATOR(-)
COMPILED_COMPOUND_OPERATOR(*)
COMPILED_COMPOUND_OPERATOR(/)
#undef COMPILED_COMPOUND_OPERATOR

template <typename A, typename B> requires MixedOperands<A, B>
bool operator==(const A& a, const B& b) { return Eq(a, b); }
template <typename A, typename B> requires MixedOperands<A, B>
bool operator<(const A& a, const B& b) { return Lt(a, b); }
template <typename A, typename B> requires MixedOperands<A, B>
bool operator<=(const A& a, const B& b) { return Le(a, b); }
template <typename A, typename B> requires MixedOperands<A, B>
bool operator>(const A& a, const B& b) { return Gt(a, b); }
template <typename A, typename B> requires MixedOperands<A, B>
bool operator>=(const A& a, const B& b) { return Ge(a, b); }

// --- variables ---

// Self's (or any instance's) variable slot; the global object's slot. A slot the
// object does not have is the run-time error "variable slot <n> out of range"
// and gives a dummy value.
Var Slot(CInstance* instance, int32_t slot);
Var Global(int32_t slot);
// An instance variable of a target (an instance id, or an object index meaning its first instance).
Local TargetSlot(int32_t target, int32_t slot, int32_t index = kArrayNoIndex);
// Writes the slot of every instance of the target.
void SetTargetSlot(int32_t target, int32_t slot, const ScriptValue& value, int32_t index = kArrayNoIndex);

// --- arrays ---

// Element `index` (row * 32000 + column) of an array value. A value that is no
// array, or an index outside it, is the run-time error of array reads and gives undefined.
Local ElementOf(const ScriptValue& array, int32_t index);
template <ValueLike T, typename I>
Local Element(const T& array, const I& index) { return ElementOf(ValueOf(array), Int(index)); }
// Writes element `index` of a variable or local, making it an array and growing it as needed.
void SetElementOfAnyKind(ScriptValue* target, int32_t index, const ScriptValue& value);
// The element a number may be written over in place, or null: an existing
// element that holds a number or is undefined, of an array the target owns
// (so no copy on write is due).
inline ScriptValue* NumberElementInPlace(ScriptValue* target, int32_t index) {
    ScriptArray* record = target->arr;
    if (index < 0 || target->Kind() != VALUE_ARRAY || record == nullptr || record->owner != target) return nullptr;
    const int32_t row = index / kArrayRowStride, column = index % kArrayRowStride;
    if (row >= record->rowCount || column >= record->rows[row].length) return nullptr;
    ScriptValue* element = &record->rows[row].items[column];
    const ScriptValueKind held = element->Kind();
    const bool number = held == VALUE_REAL || held == VALUE_INT64 || held == VALUE_BOOL || held == VALUE_INT32;
    return number || held == VALUE_UNDEFINED ? element : nullptr;
}
// A real, 64-bit integer or bool: the general store copies it whole too.
inline bool IsPlainNumber(const ScriptValue& value) {
    const ScriptValueKind kind = value.Kind();
    return kind == VALUE_REAL || kind == VALUE_INT64 || kind == VALUE_BOOL;
}
// The copy, field by field: a value just built in two halves reads back at once.
inline void CopyPlainNumber(ScriptValue* element, const ScriptValue& value) {
    element->v64 = value.v64;
    element->flags = value.flags;
    element->kind = value.kind;
}
inline void SetElementOf(ScriptValue* target, int32_t index, const ScriptValue& value) {
    if (IsPlainNumber(value)) {
        if (ScriptValue* element = NumberElementInPlace(target, index)) {
            CopyPlainNumber(element, value);
            return;
        }
    }
    SetElementOfAnyKind(target, index, value);
}
template <typename I, typename T>
void SetElement(Var target, const I& index, const T& value) {
    Local h;
    SetElementOf(target.Ptr(), Int(index), AsValue(value, h));
}
template <typename I, typename T>
void SetElement(Local& target, const I& index, const T& value) {
    Local h;
    SetElementOf(target.Ptr(), Int(index), AsValue(value, h));
}
// Writes count numbers to the elements from `index` on in one row, as count
// SetElement calls in turn would.
void SetElements(Var target, int32_t index, const double* values, int32_t count);

// A reference id from the link record (variable or built-in), or a plain id.
struct Ref {
    Ref(int32_t i) : id(i) {}
    Ref(const NameRef& r) : id(r.id) {}
    int32_t id;
};

// A built-in variable of an instance (getter / setter); index is the element, or none.
Local BuiltinGet(CInstance* instance, Ref variable, int32_t index = kArrayNoIndex);
void BuiltinSet(CInstance* instance, Ref variable, const ScriptValue& value, int32_t index = kArrayNoIndex);
inline void BuiltinSet(CInstance* instance, Ref variable, double value, int32_t index = kArrayNoIndex) {
    BuiltinSet(instance, variable, Local(value).m_Value, index);
}

// --- calls ---

// One argument of a call: a pointer to the caller's value, or to a temporary
// made from a number or a text.
class ArgSlot {
public:
    ArgSlot(const Local& v) : m_pValue(const_cast<ScriptValue*>(&v.m_Value)) {}
    ArgSlot(const Var& v) : m_pValue(v.Ptr()) {}
    ArgSlot(const ScriptValue& v) : m_pValue(const_cast<ScriptValue*>(&v)) {}
    ArgSlot(double d) : m_Temp(d), m_pValue(&m_Temp.m_Value) {}
    template <std::integral T>
    ArgSlot(T n) : m_Temp(n), m_pValue(&m_Temp.m_Value) {}
    ArgSlot(const char* text) : m_Temp(text), m_pValue(&m_Temp.m_Value) {}
    ArgSlot(const ArgSlot&) = delete;
    ArgSlot& operator=(const ArgSlot&) = delete;

    ScriptValue* Ptr() const { return m_pValue; }

private:
    Local m_Temp;
    ScriptValue* m_pValue;
};

// Calls fn(pointers, count) with the arguments' pointers.
template <typename Fn, typename... A>
decltype(auto) WithArgumentPointers(Fn&& fn, const A&... a) {
    if constexpr (sizeof...(A) == 0) {
        return fn(static_cast<ScriptValue**>(nullptr), 0);
    } else {
        const ArgSlot slots[] = {ArgSlot(a)...};
        ScriptValue* pointers[sizeof...(A)];
        for (size_t i = 0; i < sizeof...(A); ++i) pointers[i] = slots[i].Ptr();
        return fn(pointers, static_cast<int32_t>(sizeof...(A)));
    }
}

// A built-in by reference id: `Local r = Call(g_ref_string_length, self, other, text);`
template <typename... A>
Local Call(Ref builtin, CInstance* self, CInstance* other, const A&... a) {
    Local result;
    WithArgumentPointers([&](ScriptValue** p, int32_t n) { VM_CallBuiltin(self, other, result.Ptr(), n, builtin.id, p); },
                         a...);
    return result;
}
// The same, the result going to the function's scratch value.
template <typename... A>
void Call(Scratch& scratch, Ref builtin, CInstance* self, CInstance* other, const A&... a) {
    WithArgumentPointers([&](ScriptValue** p, int32_t n) { VM_CallBuiltin(self, other, scratch.Ptr(), n, builtin.id, p); },
                         a...);
}

// A compiled script called directly; its result starts as the real 0.
template <typename... A>
Local CallScript(ScriptFunction script, CInstance* self, CInstance* other, const A&... a) {
    Local result(0.0);
    WithArgumentPointers([&](ScriptValue** p, int32_t n) { script(self, other, result.Ptr(), n, p); }, a...);
    return result;
}
// A script whose index a value holds (VM_CallScript): a bad index is reported and gives 0.
template <typename I, typename... A>
Local CallScriptIndex(const I& index, CInstance* self, CInstance* other, const A&... a) {
    Local result;
    const int32_t i = Int(index);
    WithArgumentPointers([&](ScriptValue** p, int32_t n) { VM_CallScript(self, other, result.Ptr(), n, i, p); }, a...);
    return result;
}

// A script's own argument i; undefined beyond the count it was given.
const ScriptValue& Argument(int32_t argc, ScriptValue** args, int32_t i);
#define ARG(i) ::Compiled::Argument(argc, args, (i))

// `return Return(result, value);` — the script's result becomes a copy of value.
template <typename T>
ScriptValue* Return(ScriptValue* result, const T& value) {
    if constexpr (ValueLike<T>)
        result->Assign(ValueOf(value));
    else if constexpr (NumberLike<T>)
        ScriptValue_SetReal(result, static_cast<double>(value));
    else
        AssignText(result, value);
    return result;
}

// --- grid cells ---

// ds_grid_get(grid, x, y) with its common case read in place: when the grid
// value is a real naming a grid that has the cell (the id and the coordinates
// truncated as the built-in reads them), that cell itself; anything else runs
// the built-in (`getter`, the game's reference to ds_grid_get), with its
// reports, into `holder`, which is returned. The cell is borrowed: read it
// before the grid can change.
const ScriptValue& GridCell(Ref getter, CInstance* self, CInstance* other, const ScriptValue& grid, double x, double y,
                            Local& holder);
// The same as a number (Num of the cell or of the built-in's result).
double GridNumber(Ref getter, CInstance* self, CInstance* other, const ScriptValue& grid, double x, double y);
// ds_grid_set(grid, x, y, value) of a number, stored in place under the same
// rule; anything else runs the built-in (`setter`).
void GridSetNumber(Ref setter, CInstance* self, CInstance* other, const ScriptValue& grid, double x, double y,
                   double value);
// The cells of a grid for reading many in place: when the grid value is a
// real naming a grid of at least width x height cells, its cell array, cell
// (x, y) being cells[x + y * *stride] for x < width and y < height; null
// otherwise (then each cell is read through GridCell, for the built-in's path).
const ScriptValue* GridCellsInPlace(const ScriptValue& grid, int32_t width, int32_t height, int32_t* stride);

// --- with-loops ---

// `for (CInstance* i : With(target, self, other)) { ... }` runs the body with
// self = each instance of the target and other = the previous self; break,
// continue and return work as in any loop, and self and other are back when
// the loop is left.
class With {
public:
    With(int32_t target, CInstance*& self, CInstance*& other) : m_Self(self), m_Other(other) {
        m_Count = VM_WithBegin(&m_Collector, &self, &other, target);
    }
    template <typename T>
        requires(!std::same_as<T, int32_t>)
    With(const T& target, CInstance*& self, CInstance*& other) : With(Int(target), self, other) {}
    ~With() { VM_WithEnd(&m_Collector, &m_Self, &m_Other); }
    With(const With&) = delete;
    With& operator=(const With&) = delete;

    struct End {};
    class Iterator {
    public:
        Iterator(With* with, bool done) : m_pWith(with), m_Done(done) {}
        CInstance* operator*() const { return m_pWith->m_Self; }
        Iterator& operator++() {
            m_Done = !VM_WithNext(&m_pWith->m_Collector, &m_pWith->m_Self);
            return *this;
        }
        bool operator!=(End) const { return !m_Done; }

    private:
        With* m_pWith;
        bool m_Done;
    };
    Iterator begin() { return Iterator(this, m_Count <= 0); }
    End end() { return End{}; }
    int32_t Count() const { return m_Count; }

private:
    WithCollector m_Collector{};
    CInstance*& m_Self;
    CInstance*& m_Other;
    int32_t m_Count = 0;
};

#define WITH(target) for ([[maybe_unused]] CInstance * with_instance_ : ::Compiled::With((target), self, other))

}  // namespace Compiled
