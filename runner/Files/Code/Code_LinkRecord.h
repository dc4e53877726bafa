#pragma once
// How code entries and scripts reach the compiled game's functions: through
// the code table of the game's link record (Files/Runner/GameData_LinkRecord.h).
//
// The code table lists every compiled function by code index: the scripts
// first, then the object event handlers, then the room creation codes. A
// script entry holds a script function, every other entry a code function;
// the game's container (SCPT records, object events, room instances) says
// which index is which. The table stores each as a plain function pointer;
// the helpers below convert to and from the two real signatures.

#include <cstdint>

#include "Files/Code/Code_Value.h"
#include "Files/Runner/GameData_LinkRecord.h"

class CInstance;

// Events, creation codes and timeline moments.
using CodeFunction = void (*)(CInstance* self, CInstance* other);
// Scripts: the arguments are the caller's values; the script overwrites
// `result` and returns it.
using ScriptFunction = ScriptValue* (*)(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                        ScriptValue** args);

// Code-table entries as the compiled game writes them.
inline CodeTableEntry CodeTable_Code(const char* name, CodeFunction f) {
    return CodeTableEntry{name, reinterpret_cast<void (*)()>(f)};
}
inline CodeTableEntry CodeTable_Script(const char* name, ScriptFunction f) {
    return CodeTableEntry{name, reinterpret_cast<void (*)()>(f)};
}
inline CodeFunction CodeTable_CodeFunction(const CodeTableEntry* entry) {
    return reinterpret_cast<CodeFunction>(entry->function);
}
inline ScriptFunction CodeTable_ScriptFunction(const CodeTableEntry* entry) {
    return reinterpret_cast<ScriptFunction>(entry->function);
}

// The record of the running game (native mode), or null. The game data loader
// sets it once the record is filled; the code entries and scripts read it.
extern GameLinkRecord* g_pGameLinkRecord;

// The code-table entry of a code index, or null when there is no record or the
// index lies outside the table.
const CodeTableEntry* GameLink_GetCodeEntry(int32_t codeIndex);
// Number of entries of the code table (0 without a record).
int32_t GameLink_CodeEntryCount();
