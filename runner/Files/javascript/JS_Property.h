#pragma once
// Property operations of the object runtime, named after the internal
// methods they implement: own-property reads through the nearest
// "[[GetOwnProperty]]" hook, chain reads, [[Get]] with getter calls,
// [[CanPut]] / [[Put]], [[DefineOwnProperty]], [[Delete]], descriptors, and
// the element paths of Array and Arguments objects.
//
// A descriptor is one property value: payload and kind are the value (an
// accessor pair for an accessor descriptor), the flags word the attributes.
// Reads write into a caller's value, releasing what it held; a missing
// property reads as unset (not undefined).

#include <cstdint>

#include "Files/javascript/JS_Object.h"

// Index names of the element paths: every character a decimal digit (the
// empty name passes and reads as index 0). The index saturates at INT32_MAX.
bool JS_IsIndexName(const char* name, int32_t* index);

// The nearest "[[GetOwnProperty]]" hook's answer; JS_GetOwnPropertyDefault's when the chain has none.
void JS_GetOwnProperty(VxObjectBase* object, ScriptValue* result, const char* name);
void JS_GetOwnPropertyDefault(VxObjectBase* object, ScriptValue* result, const char* name);
void JS_GetProperty(VxObjectBase* object, ScriptValue* result, const char* name);
void JS_Get(VxObjectBase* object, ScriptValue* result, const char* name);
// What a read of object's property hands on when it found *result: an
// accessor pair becomes its getter's result (object as this; undefined
// without a getter), anything else stays.
void JS_ReadThroughAccessor(VxObjectBase* object, ScriptValue* result);
bool JS_CanPut(VxObjectBase* object, const char* name);
void JS_Put(VxObjectBase* object, const ScriptValue* value, const char* name, bool throwFlag);
int32_t JS_DefineOwnProperty(VxObjectBase* object, const char* name, const ScriptValue* descriptor, bool throwFlag);
int32_t JS_DefineOwnPropertyDefault(VxObjectBase* object, const char* name, const ScriptValue* descriptor,
                                    bool throwFlag);
void JS_DeleteDefault(VxObjectBase* object, ScriptValue* result, const char* name, bool throwFlag);
// Runs the nearest "[[Delete]]" hook (JS_DeleteDefault when none); result becomes a bool.
void JS_Delete(VxObjectBase* object, ScriptValue* result, const char* name, bool throwFlag);

// 0 converted, 1 not an object or conflicting fields.
int32_t JS_ToPropertyDescriptor(ScriptValue* descriptor, const ScriptValue* object);
void JS_FromPropertyDescriptor(ScriptValue* result, const ScriptValue* descriptor);
bool JS_SameValue(const ScriptValue* a, const ScriptValue* b);

// --- element paths ---

// A numeric key (real, int32 or int64) holding a whole index from 0 to INT32_MAX.
bool JS_KeyIndex(const ScriptValue* key, int32_t* index);
// The element store of an Array or Arguments object (its slot 1), or null.
VxObjectBase* JS_ElementStore(const VxObjectBase* object);
bool JS_GetArrayElement(const ScriptValue* object, const ScriptValue* key, ScriptValue* result);
bool JS_PutArrayElement(const ScriptValue* object, const ScriptValue* key, const ScriptValue* value);
bool JS_ArrayStoreSet(VxObjectBase* store, int32_t index, const ScriptValue* value);
// Raises the store's capacity to at least n slots (added slots unset); the count stays.
void JS_ArrayStoreReserve(VxObjectBase* store, int32_t capacity);
// The growth of a store that must hold n slots: half as much again as it
// has (capped at the element bound), or n when that is more. The count stays.
void JS_ArrayStoreGrow(VxObjectBase* store, int32_t n);
// Whether a delete or a shorter length may take the element away: a hole or
// an undefined element (which the attribute checks take for a missing one)
// always, any other only while it is configurable.
inline bool JS_ElementRemovable(const ScriptValue& element) {
    const ScriptValueKind k = element.Kind();
    return k == VALUE_UNSET || k == VALUE_UNDEFINED || (element.flags & PROPERTY_CONFIGURABLE) != 0;
}
// An index name goes to the element store, refused as any property refuses a
// define (a new element on an Array that is not extensible, a new value or
// attributes that an element not configurable may not take); an element that
// passes is stored as [[Put]] stores it (configurable and writable), except
// one not configurable, which takes the descriptor's attributes. "length",
// while it is the Array's own accessor, goes to JS_ArrayDefineLength; other
// names to the default.
int32_t JS_ArrayDefineOwnProperty(VxObjectBase* object, const char* name, const ScriptValue* descriptor,
                                  bool throwFlag);
void JS_ArrayPut(VxObjectBase* object, const ScriptValue* value, const char* name);
void JS_ArgumentsGetOwnProperty(VxObjectBase* object, ScriptValue* result, const char* name);
void JS_ArgumentsPut(VxObjectBase* object, const ScriptValue* value, const char* name);
