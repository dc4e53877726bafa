#pragma once
// Argument checks shared by the buffer built-ins.

#include <cstdint>

#include "Files/Code/Code_Value.h"

class IBuffer;

// Reports prefix followed by text as a non-fatal run-time error.
void BufferArg_Report(const char* prefix, const char* text);
// True when argc is the length of kinds and each argument has its kind
// ('r' real, 's' string, '*' any); otherwise reports prefix followed by
// "Illegal argument count" or "Illegal argument type".
bool BufferArg_Check(int32_t argc, const ScriptValue* args, const char* kinds, const char* prefix);
// A real argument truncated toward zero (out of range: the lowest integer).
int32_t BufferArg_Int(const ScriptValue* args, int32_t n);
// The buffer an id argument names, or null after reporting prefix followed
// by "Illegal Buffer Index".
IBuffer* BufferArg_Buffer(const ScriptValue* args, int32_t n, const char* prefix);
// Stores a new buffer in the lowest free slot and returns its id.
int32_t BufferArg_StoreNew(IBuffer* buffer);
