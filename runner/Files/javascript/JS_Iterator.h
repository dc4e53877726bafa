#pragma once
// The property iterator behind for-in: value slots from slot 2 upward, then
// the elements of an element store, then the named members in bucket order,
// then (when asked) the same for each prototype, skipping names an object
// nearer the start shadows.
//
// The named members are listed from a snapshot of their keys taken when the
// walk reaches the object: a member deleted by the loop's body is skipped
// (its entry may already serve another list), a member still present is
// listed once, and members added meanwhile are not listed.

#include <cstdint>

#include "Files/javascript/JS_Object.h"

struct JSPropertyIterator {
    VxObjectBase* object = nullptr;
    int32_t phase = 0;      // 0 value slots, 1 elements, 2 named members, 3 finished
    int32_t position = 2;   // next slot or element
    uint32_t filterMask = 0;
    uint8_t walkPrototypes = 0;
    uint8_t includeInternal = 0;
    VxObjectBase* startingObject = nullptr;  // for a prototype's iterator: where the walk began
    ScriptValue* keys = nullptr;             // the members' keys when phase 2 began (references held)
    int32_t keyCount = 0;
    int32_t keyCursor = 0;
    JSPropertyIterator* prototypeIterator = nullptr;
    JSPropertyIterator* liveNext = nullptr;  // the list of live iterators the collector marks
    JSPropertyIterator* livePrevious = nullptr;

    void Init(VxObjectBase* object, uint32_t filterMask);
    // The next candidate of this object alone (name: a new string value, value: a borrowed copy); false when done.
    bool Step(ScriptValue* name, ScriptValue* value);
    // The next name to list into *name (a string value); false when the enumeration is over.
    bool Next(ScriptValue* name);
};

// A new iterator (entered in the live list); JS_FreePropertyIterator frees it with its prototype iterators.
JSPropertyIterator* JS_NewPropertyIterator(VxObjectBase* object, uint32_t filterMask, bool walkPrototypes);
void JS_FreePropertyIterator(JSPropertyIterator* iterator);
// The live iterator at that address, or null (a stale or forged value is never followed).
JSPropertyIterator* JS_FindLivePropertyIterator(const void* pointer);
// The objects of every live iterator, for the collector's mark pass.
void JS_MarkPropertyIterators(void* context);
