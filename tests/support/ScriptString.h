#pragma once
// Test support: a script value holding its own copy of a text (the caller
// frees it).

#include "Files/Code/Code_Value.h"

inline ScriptValue MakeString(const char* text) {
    ScriptValue v = ScriptValue_Undefined();
    ScriptValue_SetString(&v, text);
    return v;
}
