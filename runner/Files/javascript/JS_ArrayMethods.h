#pragma once
// The Array standard object: its constructor with "isArray", the prototype's
// methods, and the quicksort with its default comparator that "sort" uses.
//
// Generic methods ("join", "pop", "push", "reverse", "shift", "slice",
// "splice", "toLocaleString") work on any object through "length" and index
// names. Element-store methods ("concat" for its Array items, "sort", the
// callback walks, "indexOf", "lastIndexOf", "unshift") read the Array's store
// directly; on an object without one they act as on an empty Array.

#include "Files/javascript/JS_Object.h"

// The Array prototype and constructor (after the Object prototype exists).
void JS_InitArray();

// Compares two values: below 0, 0 or above 0; -4 the comparator threw, -5 a value did not convert.
using JSSortComparator = int32_t (*)(const void* context, const ScriptValue* a, const ScriptValue* b);
// Sorts values[low..high] in place (not stable); 0, or the first -4 or -5 of the comparator.
int32_t JS_QuickSort(ScriptValue* values, int32_t low, int32_t high, const void* context, JSSortComparator comparator);
// undefined after everything else, then by text, byte for byte.
int32_t JS_SortCompareDefault(const void* context, const ScriptValue* a, const ScriptValue* b);

void JS_Array_construct(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_Array_isArray(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
