#pragma once
// What the Sound family's handler files share: the handler signature and
// argument readers where an argument a script did not pass reads as 0.

#include <cstdint>

#include "Files/Code/Code_Arguments.h"
#include "Files/Code/Code_Function.h"

#define SOUND_BUILTIN(name)                                                                                   \
    void name([[maybe_unused]] ScriptValue* result, CInstance* /*self*/, CInstance* /*other*/,               \
              [[maybe_unused]] int32_t argc, [[maybe_unused]] ScriptValue* args)

inline int32_t SoundArg_Int(const ScriptValue* args, int32_t argc, int32_t n) {
    return n < argc ? Arg_GetInt32(args, n) : 0;
}
inline double SoundArg_Real(const ScriptValue* args, int32_t argc, int32_t n) {
    return n < argc ? Arg_GetReal(args, n) : 0.0;
}
inline float SoundArg_Float(const ScriptValue* args, int32_t argc, int32_t n) {
    return n < argc ? Arg_GetFloat(args, n) : 0.0f;
}
// A text argument; null when it was not passed or is no text.
inline const char* SoundArg_Text(const ScriptValue* args, int32_t argc, int32_t n) {
    return n < argc ? Arg_GetString(args, n) : nullptr;
}
