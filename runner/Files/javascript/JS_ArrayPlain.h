#pragma once
// Writes to plain Arrays without the generic property protocol. A write
// under an index name goes through [[CanPut]] and [[Put]]: name lookups on
// the Array and along its prototype chain, calls of the length accessor,
// the index printed and parsed again. For most Arrays all of that reaches
// nothing but the element store; push, the interpreter's element stores by
// number and split's pieces then write the store directly, with the same
// outcome, and take the generic protocol whenever a condition below fails.
//
// A plain Array is an Array (class "Array") that is extensible, inherits
// from the Array prototype, and keeps no element apart from its store (no
// far index written as a keyed member); and no index-named property stands
// outside an element store on an Array or on the prototypes Arrays inherit
// from (JS_NoteIndexProperty), nor is an instance variable named by an
// index (its slot would be found under that name first).

#include <cstdint>

#include "Files/javascript/JS_Object.h"

// The element store of o when o is a plain Array, else null.
VxObjectBase* JS_PlainArrayStore(VxObjectBase* o);

// True when reading and writing o's "length" through the generic protocol
// would run the Array's own getter and setter, and nothing else: "length" is
// still the accessor pair it was made with (JS_ArrayLengthIsOwn: not deleted,
// replaced or made read-only) and the native depth bound leaves room for the calls.
bool JS_ArrayHasPlainLength(VxObjectBase* o);

// [[Put]] of element k of a plain Array whose store this is, for k at most
// the element count: what the generic protocol writes (an element that is
// not writable stays, an element past the bound raises the RangeError).
// False, with nothing done, when the generic protocol must run instead: k
// past the count, or an element at k that is an accessor.
bool JS_PlainArrayPut(VxObjectBase* store, int64_t k, const ScriptValue* value);
// The interpreter's o[key] = value for a number key: JS_PlainArrayPut when
// o is a plain Array and the key a whole index, else false.
bool JS_PlainArrayPutKey(VxObjectBase* o, const ScriptValue* key, const ScriptValue* value);

// Called where a property is stored under `name` outside an element store.
// An index name on the Array or Object prototype, or on an Array (a member
// that [[CanPut]] finds before the element), ends the plain writes for good,
// until the standard objects are made again. The default [[DefineOwnProperty]]
// leaves Arrays out (onArrays false): it keeps their elements in the store (a
// freeze or seal restricts them there), as their own hook does.
void JS_NoteIndexProperty(VxObjectBase* object, const char* name, bool onArrays = true);
// The standard objects are being made anew: no index-named property stands yet.
void JS_ResetIndexProperties();
