#pragma once
// Array objects: a plain object of class "Array" whose elements live in an
// element store (a bare object in its value slot 1: the store's slots are
// the elements, its slot count the length; unset slots are holes). "length"
// is an accessor pair over JS_Array_GetLength and JS_Array_SetLength. The
// prototype's methods belong to the standard objects.

#include "Files/javascript/JS_Object.h"

// The most elements one Array (or argument list) may hold, far past what a
// game needs: every path that grows one (a length written, `new Array(n)`,
// apply, concat, push, splice, slice, unshift, split, element stores) stops
// there with the RangeError below, a script error it can catch, never with
// memory out of proportion to the process. Each checks the bound before it
// allocates (push, splice and unshift before they move anything), sizes the
// storage once when it knows the length it makes, and otherwise grows it by
// half (JS_ArrayStoreGrow), never past the bound: an Array grown to the bound
// takes its elements' bytes.
// Joined texts stop at kJSMaxTextBytes with "Invalid string length". Tests
// lower g_JSMaxElements.
constexpr int64_t kJSDefaultMaxElements = int64_t{1} << 26;
constexpr int64_t kJSMaxTextBytes = int64_t{1} << 30;
extern int64_t g_JSMaxElements;
constexpr const char* kJSInvalidLengthText = "Invalid array length";
constexpr const char* kJSInvalidTextLengthText = "Invalid string length";

// True when an Array may hold n elements; else false with the RangeError thrown.
bool JS_ElementCountAllowed(int64_t n);

// A new Array of n holes (the arguments are not read).
void JS_CreateArrayObject(ScriptValue* result, CInstance* self, CInstance* other, int32_t n, ScriptValue* args);
// The "[[GetOwnProperty]]" of Arrays: an index name reads its element, any other name the default hook.
void JS_ArrayGetOwnProperty(VxObjectBase* object, ScriptValue* result, const char* name);
// Array.prototype.toString: this's "join" when callable, else Object.prototype.toString.
void JS_Array_toString(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
// The "length" accessor: the element count; a new count drops or adds (undefined) elements.
// A shorter count stops above the last element that may not be taken away
// (JS_ElementRemovable): a frozen or sealed Array keeps its elements.
void JS_Array_GetLength(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_Array_SetLength(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);

// True when the value is still the accessor pair over the two natives above
// that an Array's "length" is made with.
bool JS_ArrayLengthIsOwn(const ScriptValue* length);
// [[DefineOwnProperty]] of "length" with a data descriptor, while `length`
// (the Array's own storage of it) is that pair: the attributes are checked
// against the pair's, a value is set as the setter sets it, and the pair
// takes the new attributes. A length left read-only becomes the count as a
// data property, as a length deleted and defined again is. 1 done; rejected
// (also a shorter count stopped by an element that stays, or the RangeError
// of a count past the bound): 2 with the throw flag, else 0.
int32_t JS_ArrayDefineLength(VxObjectBase* array, ScriptValue* length, const ScriptValue* descriptor, bool throwFlag);
