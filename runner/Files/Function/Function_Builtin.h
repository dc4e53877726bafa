#pragma once
// The handler signature of the Game, Interaction, Misc and File families: every
// handler receives the full built-in argument list; the macro names the
// unused ones so each handler reads only what it needs.

#include <cstdint>

#include "Files/Code/Code_Function.h"

#define GAME_BUILTIN(name)                                                                     \
    void name([[maybe_unused]] ScriptValue* result, [[maybe_unused]] CInstance* self,          \
              [[maybe_unused]] CInstance* other, [[maybe_unused]] int32_t argc,                \
              [[maybe_unused]] ScriptValue* args)

// A handler called with fewer arguments than it reads does nothing (no result).
#define GAME_NEED_ARGS(n) \
    if (argc < (n)) return
