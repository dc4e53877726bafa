#pragma once
// Value operators, the three-way comparison, equality and the value hash.
//
// The operators serve compiled game code (the interpreter has its own
// instructions). Each writes a new value into `result`, which the caller
// provides fresh: nothing it held is released, and it must not be one of the
// operands. A copy of the left side follows the copy-assignment rules (a
// string or array gains a reference).
//
// Whether a side "is a real" is tested two ways, as each operator says: by the
// whole kind word being 0 (a real carrying a data-structure nest bit does not
// count), or by the kind (low 24 bits) being 0.

#include <cstdint>

#include "Files/Code/Code_Value.h"

// The math epsilon: equality uses it, compiled code passes it to the comparison.
extern double g_MathEpsilon;  // 1e-10 at start
// The data-structure precision: the searches and sorts of the data structures pass it to the comparison.
extern double g_DsPrecision;  // 1e-8 at start

// Sets the math epsilon when x lies in [0, 1); any other value (NaN included) is ignored.
// Returns whether it was taken.
bool Math_SetEpsilon(double x);
// Sets the data-structure precision to |x|.
void Ds_SetPrecision(double x);

// --- arithmetic ---
// v + v: string + string concatenates; a real (whole word 0) left adds; otherwise a copy of the left.
// A string left meeting a number raises "unable to add a number to string".
ScriptValue* ScriptValue_Add(ScriptValue* result, const ScriptValue* left, const ScriptValue* right);
ScriptValue* ScriptValue_AddInt(ScriptValue* result, const ScriptValue* left, int32_t right);
ScriptValue* ScriptValue_AddReal(ScriptValue* result, const ScriptValue* left, double right);
ScriptValue* ScriptValue_IntPlusValue(ScriptValue* result, int32_t left, const ScriptValue* right);
ScriptValue* ScriptValue_RealPlusValue(ScriptValue* result, double left, const ScriptValue* right);
// The subtraction forms never report: a side that is not a real gives the left side unchanged.
ScriptValue* ScriptValue_Sub(ScriptValue* result, const ScriptValue* left, const ScriptValue* right);
ScriptValue* ScriptValue_SubInt(ScriptValue* result, const ScriptValue* left, int32_t right);
ScriptValue* ScriptValue_SubReal(ScriptValue* result, const ScriptValue* left, double right);
ScriptValue* ScriptValue_IntMinusValue(ScriptValue* result, int32_t left, const ScriptValue* right);
ScriptValue* ScriptValue_RealMinusValue(ScriptValue* result, double left, const ScriptValue* right);
// Multiplication and division need a real (kind 0) left side, else the operand type error.
ScriptValue* ScriptValue_Mul(ScriptValue* result, const ScriptValue* left, const ScriptValue* right);
ScriptValue* ScriptValue_MulInt(ScriptValue* result, const ScriptValue* left, int32_t right);
ScriptValue* ScriptValue_MulReal(ScriptValue* result, const ScriptValue* left, double right);
ScriptValue* ScriptValue_RealTimesValue(ScriptValue* result, double left, const ScriptValue* right);
ScriptValue* ScriptValue_Div(ScriptValue* result, const ScriptValue* left, const ScriptValue* right);
ScriptValue* ScriptValue_DivReal(ScriptValue* result, const ScriptValue* left, double right);

// Raises "invalid type for <op> lhs=<left text>, rhs=<right text>".
void ScriptValue_OperandTypeError(const char* operatorText, const ScriptValue* left, const ScriptValue* right);

// --- comparison, equality, hash ---

// Three-way comparison (-1, 0, 1) of compiled code and of the data-structure
// searches. Reals are compared in single precision through their difference
// against epsilon; mismatched kinds give 1 unless the left side is a real.
//
// NOT a strict weak order: equality within epsilon is not transitive, NaN and
// most mixed kinds give 1 both ways round, and an array compares greater than
// itself. Never hand it to std::sort, std::stable_sort, std::set, std::map,
// std::lower_bound or anything else that assumes a consistent ordering (they
// may read out of bounds or loop). Sorts over it must tolerate an inconsistent
// answer, e.g. a plain merge or insertion sort that only ever asks "before?".
int32_t ScriptValue_Compare(const ScriptValue* left, const ScriptValue* right, double epsilon);

// Equality of map keys and variable-list keys; reals within the math epsilon.
bool ScriptValue_Equal(const ScriptValue* a, const ScriptValue* b);

// Hash consistent with ScriptValue_Equal for strings, arrays and integer kinds
// (a string hashes to the CRC32_String of its text).
int32_t ScriptValue_Hash(const ScriptValue* value);
