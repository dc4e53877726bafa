#pragma once
// The compiled game's link record: how the runner finds the game that is
// compiled into the executable beside it.
//
// The game fills one `GameLinkRecord` (`Game_FillLinkRecord`). The code table
// lists every compiled function by code index: the scripts first, then the
// object event handlers, then the room creation codes. A script entry holds a
// script function, every other entry a code function; the game's container
// (SCPT records, object events, room instances) says which index is which.
// Fields keep their order; sizes are the natural 64-bit ones.

#include <cstdint>

#include "Files/Code/Code_Value.h"

class CInstance;

// Events, creation codes and timeline moments.
using CodeFunction = void (*)(CInstance* self, CInstance* other);
// Scripts: the arguments are the caller's values; the script overwrites
// `result` and returns it.
using ScriptFunction = ScriptValue* (*)(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                        ScriptValue** args);

struct CodeTableEntry {
    const char* name;  // "pfl_Script_<Name>", "pfl_Object_<object>_<Event>_<n>", "pfl_RoomCC_<room>_<n>_Create"
    union {
        CodeFunction code;
        ScriptFunction script;
    };

    static constexpr CodeTableEntry Code(const char* name, CodeFunction f) {
        CodeTableEntry e{name, {}};
        e.code = f;
        return e;
    }
    static constexpr CodeTableEntry Script(const char* name, ScriptFunction f) {
        CodeTableEntry e{name, {}};
        e.script = f;
        return e;
    }
};

// An entry of the variable-name and built-in-name reference lists. The loader
// writes the id once, before any compiled code runs.
struct NameRef {
    const char* name;
    int32_t id;  // variable id, or built-in function id (-1: no built-in of that name)
};

struct GameLinkRecord {
    const uint8_t* container;       // embedded game container ("FORM" ...), or null
    int64_t containerSize;          // stored FORM length + 8
    int32_t globalVariableCount;    // global slots the compiled code uses
    int32_t instanceVariableCount;  // instance slots the compiled code uses
    int32_t codeEntryCount;         // entries of codeTable
    NameRef** variableRefs;         // null-terminated
    NameRef** builtinRefs;          // null-terminated
    const CodeTableEntry* codeTable;
};

// The record of the running game (native mode), or null. Its owner, the game
// data loader, sets it; the code entries and scripts read it.
extern GameLinkRecord* g_pGameLinkRecord;

// The code-table entry of a code index, or null when there is no record or the
// index lies outside the table.
const CodeTableEntry* GameLink_GetCodeEntry(int32_t codeIndex);
// Number of entries of the code table (0 without a record).
int32_t GameLink_CodeEntryCount();
