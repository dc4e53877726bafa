#pragma once
// What the Graphic family's files share: the short argument readers their
// entries call many times a line, the colour that leaves a picture untinted,
// and the registration of an entry.

#include <cstdint>

#include "Files/Code/Code_Arguments.h"
#include "Files/Code/Code_Function.h"

namespace GraphicsBuiltins {

// The blend colour of a picture drawn as it is.
constexpr uint32_t kWhite = 0xFFFFFF;

// Argument n as a single (Arg_GetFloat: a text is refused).
inline float F(const ScriptValue* args, int32_t n) { return Arg_GetFloat(args, n); }
// Argument n as a real (a text gives its number), then as a single.
inline float Single(const ScriptValue* args, int32_t n) { return static_cast<float>(Arg_GetReal(args, n)); }
// A colour argument: its 32-bit integer as the colour word.
inline uint32_t Colour(const ScriptValue* args, int32_t n) { return static_cast<uint32_t>(Arg_GetInt32(args, n)); }

// Registers an entry that is not a pure function of its arguments.
inline void Add(const char* name, BuiltinFunctionHandler handler, int32_t argc) {
    Code_Function_Add(name, handler, argc, false);
}

}  // namespace GraphicsBuiltins
