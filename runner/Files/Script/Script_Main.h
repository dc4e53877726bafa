#pragma once
// The script table: one CScript per script index, in the order of the game
// container's SCPT chunk, with the script's name beside it.
//
// Scripts are found by name (Script_Find, also behind the runner-wide lookup
// of Code_Services), called by index from built-ins and engine code
// (Script_Call, which sets the current arguments) and by index from compiled
// code that holds a script in a value (VM_CallScript). Compiled scripts that
// call each other by name call the functions directly. Main thread only.

#include <cstdint>

#include "Files/Code/Code_Value.h"

class CInstance;
class CScript;

// --- loading ---
// Reads the SCPT chunk body: u32 count, count record offsets (0: no script),
// each record {name offset, code index or source-text offset}; offsets are from
// the container start. Offsets outside the container leave the name or text
// out. False only when the scripts would take more memory than the
// container's budget allows (GameData_Charge, logged).
bool SCPT_Load(const uint8_t* body, int64_t length, const uint8_t* container, int64_t containerSize);
// Deletes every script and frees both arrays.
void Script_Reset();
// Prepares every present script in index order. The first that fails shows
// "COMPILATION ERROR in Script: <name>\n<code error text>" as a fatal error and
// gives false.
bool Script_Prepare();
// Deletes every script, frees every name and both arrays (shutdown).
void Script_Shutdown();
// Makes Script_Find of Code_Services answer from this table.
void Script_InstallLookup();

// --- lookups ---
int32_t Script_Count();
bool Script_Exists(int32_t index);
// The name, or "<undefined>" for an index out of range or an empty slot.
const char* Script_GetName(int32_t index);
// Script_Find (Code_Services.h): the first present script whose name equals
// the given one byte for byte, or -1.
// The table Script_Get reads (the loaded scripts, an entry null where a record was missing).
extern CScript** g_pScripts;
extern int32_t g_ScriptCount;
inline CScript* Script_Get(int32_t index) {  // null out of range
    return index >= 0 && index < g_ScriptCount ? g_pScripts[index] : nullptr;
}

// --- calls ---
// Runs script `index` with the first argc values of the list as its current
// arguments. The call consumes its arguments: each is released and left
// undefined. False, with nothing changed, for an index that names no script.
bool Script_Call(int32_t index, CInstance* self, CInstance* other, int32_t argc, ScriptValue* result,
                 ScriptArrayRow* arguments);
// Compiled code's call of a script held in a value: result = the real 0, then
// the script's function (self, other, result, argc, args). The caller keeps
// its arguments; the current arguments stay. An index that names no compiled
// script is reported (non-fatal) and leaves the result 0.
ScriptValue* VM_CallScript(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc, int32_t index,
                           ScriptValue** args);
