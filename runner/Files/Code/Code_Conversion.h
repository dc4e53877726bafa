#pragma once
// Value conversions to numbers and the printable text of any value.

#include <cstdint>

#include "Files/Code/Code_Value.h"

// A growable, always NUL-terminated text: base is a memory-manager block
// (or null before the first append), end points at the terminating NUL.
struct TextBuffer {
    char* base = nullptr;
    char* end = nullptr;
    int32_t capacity = 0;
};

void TextBuffer_Append(TextBuffer* buffer, const char* text);
void TextBuffer_Free(TextBuffer* buffer);

// Appends the value's text: reals as integers when exact, else with two
// decimals; arrays as "{ { 1,2 },  }"; cycles are cut by visit stamps.
void ScriptValue_AppendText(TextBuffer* buffer, const ScriptValue* value);

// The value as a number without any report: reals and bools as they are, the
// integer kinds widened, every other kind 0 (for code that never raises errors).
inline double ScriptValue_NumberOrZero(const ScriptValue* value) {
    switch (value->Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL:
            return value->real;
        case VALUE_INT32:
            return value->v32;
        case VALUE_INT64:
            return static_cast<double>(value->v64);
        default:
            return 0.0;
    }
}

// The three number conversions behind `real`, `int64` and `ptr`. A wrong kind
// is reported as "%s argument incorrect type" with the running built-in's name.
// A text becomes a real through the shared number reader (Code_NumberReader.h):
// a number beyond the range of a double is +-infinity. Pointers convert with
// their whole pointer-sized address, never cut to 32 bits: a real holds every
// user-space address exactly, and a cut address would point somewhere else.
double ScriptValue_ToReal(const ScriptValue* value);
int64_t ScriptValue_ToInt64(const ScriptValue* value);
intptr_t ScriptValue_ToPointer(const ScriptValue* value);

// The text stamps that stop cycles in arrays and objects: a record whose
// stamp is at least the start stamp was already visited in this outermost call.
int32_t Text_StartStamp();
int32_t Text_StampCounter();

// Objects print through their "toString"; the object runtime installs this.
// It appends the object's text (or nothing) and manages the object's stamp.
using ObjectTextHook = void (*)(TextBuffer* buffer, VxObjectBase* object);
void Text_SetObjectHook(ObjectTextHook hook);
