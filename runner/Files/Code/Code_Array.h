#pragma once
// Script arrays: reference-counted two-dimensional arrays of values.
//
// Element (row, column) has the flat index row * 32000 + column; the index
// INT32_MIN (kArrayNoIndex) means the whole value. An array is shared by
// assignment and copied on the first write through a holder that is neither
// its owner nor its only holder.

#include <cstdint>

#include "Files/Code/Code_Value.h"

class IBuffer;

// The last failed element access; the interpreter words its index errors from it.
struct ArrayErrorInfo {
    uint8_t pending;    // 1 after a failure; cleared by the reader
    int32_t row;
    int32_t column;
    int32_t rowCount;   // the array's row count, 0 when there is no array
    int32_t rowLength;  // the addressed row's length, -1 when the row does not exist
};
extern ArrayErrorInfo g_ArrayError;

// Deepest array nesting that is saved and accepted back.
constexpr int32_t kArrayMaxSavedDepth = 512;

// A new record (reference count 1) owned by owner.
ScriptArray* ScriptArray_Create(ScriptValue* owner);
// A one-level copy owned by owner (nested arrays and strings gain a reference); null for null.
ScriptArray* ScriptArray_Copy(const ScriptArray* source, ScriptValue* owner);

// Copies element index of source (or all of source for kArrayNoIndex) into
// result. False, with result the real 0 and g_ArrayError filled, when the
// element does not exist.
bool ScriptValue_GetArrayElement(ScriptValue* result, ScriptValue* source, int32_t index);
// The element's address for writing, making value an array and copying or
// growing it as needed; null when the row or the column is negative.
ScriptValue* ScriptValue_ArrayElementForWrite(ScriptValue* value, int32_t index);
// Stores a copy of source at index of the value's record, growing it.
void ScriptArray_SetElement(ScriptValue* arrayValue, const ScriptValue* source, int32_t index);
// target[index] = source, or target = source for kArrayNoIndex.
void ScriptValue_AssignIndexed(ScriptValue* target, const ScriptValue* source, int32_t index);

// The saved form of a value. False when the buffer refused a write or an
// array nested deeper than kArrayMaxSavedDepth was cut short (saved empty).
bool ScriptValue_Serialise(const ScriptValue* value, IBuffer* buffer);
// Reads a saved value over value (its previous content is released). False
// for damaged or truncated data: value is then undefined and nothing leaks.
bool ScriptValue_Deserialise(ScriptValue* value, IBuffer* buffer);
// Moves a value into a slot whose content was released: the references go
// with it (an array it owns names its new holder) and source becomes undefined.
void ScriptValue_MoveInto(ScriptValue* target, ScriptValue* source);
