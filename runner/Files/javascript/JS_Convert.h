#pragma once
// Conversions and comparisons of the object runtime over the runner's value
// kinds: [[DefaultValue]], ToPrimitive, ToString, ToNumber, ToInteger,
// ToUint32, ToInt32, ToBoolean, ToObject, the relational comparison and the
// loose and strict equalities. Codes are JSResult (JS_Object.h).

#include <cmath>
#include <cstdint>

#include "Files/Code/Code_Conversion.h"
#include "Files/javascript/JS_Object.h"

// Hints: VALUE_STRING asks for a string, VALUE_REAL / VALUE_INT32 / VALUE_INT64
// for a number, anything else (kJSNoHint) for none.
constexpr uint32_t kJSNoHint = VALUE_UNSET;

// The NaN the conversions and the standard objects' natives answer.
inline double JS_NaN() { return std::nan(""); }

int32_t JS_Object_DefaultValue(VxObjectBase* object, ScriptValue* result, uint32_t hint);
int32_t F_JS_ToPrimitive(ScriptValue* result, const ScriptValue* value, uint32_t hint);
int32_t JS_ToString(ScriptValue* result, const ScriptValue* value);
int32_t JS_ToNumber(ScriptValue* result, const ScriptValue* value);
double JS_ToInteger(const ScriptValue* value);
int32_t JS_ToUint32(ScriptValue* result, const ScriptValue* value);
int32_t JS_ToInt32(ScriptValue* result, const ScriptValue* value);
// The number of an object for the argument getters (NaN when it has none).
double JS_ObjectToNumber(const ScriptValue* object);

int32_t JS_CompareLess(ScriptValue* result, const ScriptValue* x, const ScriptValue* y, bool leftFirst);
// *result becomes 1.0 or 0.0.
int32_t JS_LooseEquals(double* result, const ScriptValue* x, const ScriptValue* y);
bool JS_StrictEquals(const ScriptValue* a, const ScriptValue* b);
bool JS_ToBoolean(const ScriptValue* value);

// 0 converted (numbers, strings and bools wrapped, objects copied), 1 not.
int32_t F_JS_ToObject(ScriptValue* result, const ScriptValue* value);

// The Object function called: numbers, strings and bools wrapped (each
// constructor given argc), objects copied; 0 converted, 1 for undefined, null and the rest.
int32_t JS_ToObjectForCall(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc,
                           const ScriptValue* value);
// Object.defineProperties' conversion: only objects pass (0); anything else gives 1.
int32_t JS_ToObjectNoWrap(ScriptValue* result, const ScriptValue* value);

// The value text of an object (the text hook of Code_Conversion.h): the
// string its callable "toString" gives, else nothing. An object already being
// printed further out appends nothing, so a cycle ends.
void JS_AppendObjectText(TextBuffer* buffer, VxObjectBase* object);

// -1, 0 or 1 from a script comparator; -5 when it cannot be called or converted, -4 when it threw.
int32_t JS_SortCompareUser(const ScriptValue* comparator, const ScriptValue* x, const ScriptValue* y);
