#pragma once
// Single typed values through a buffer, for writers and readers of records
// (saved games and their parts): a number as any numeric data type, a text as
// a string. Each says whether the buffer took or gave the value.

#include "Files/Buffer/IBuffer.h"

// Writes the number as the data type at the position.
inline bool Buffer_PutNumber(IBuffer* buffer, int32_t type, double number) {
    ScriptValue v = ScriptValue_Real(number);
    return buffer->Write(type, &v) == 0;
}

// Writes the text (null as the empty text) as a string.
inline bool Buffer_PutText(IBuffer* buffer, const char* text) {
    ScriptValue v = ScriptValue_Undefined();
    ScriptValue_SetString(&v, text != nullptr ? text : "");
    const bool ok = buffer->Write(eBuffer_String, &v) == 0;
    ScriptValue_Free(&v);
    return ok;
}

// Reads a number of the data type; false (and 0) when the read failed.
inline bool Buffer_GetNumber(IBuffer* buffer, int32_t type, double* out) {
    ScriptValue v = ScriptValue_Undefined();
    const bool ok = buffer->Read(type, &v) == 0 && v.Kind() == VALUE_REAL;
    *out = ok ? v.real : 0.0;
    ScriptValue_Free(&v);
    return ok;
}
