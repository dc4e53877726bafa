#pragma once
// The built-in function registry: one table of every script-visible built-in.
//
// Families register their entries once at start-up, so an entry's index is
// fixed by registration order and never changes while the table lives.
// Compiled code and the interpreter call built-ins by index through
// `VM_CallBuiltin`; `Code_Function_FindId` maps a name onto the one number
// space of callables:
//   built-in            table index (0 up)
//   script              100000 + script index
//   extension function  500000 + extension function index
//   "script_execute"    499999, in bytecode mode only
//   unknown             -1
// A script shadows an extension function, which shadows a built-in.

#include <cstdint>

#include "Files/Code/Code_Value.h"

class CInstance;

// The handler finds `result` undefined and writes its result there. The
// arguments are `argc` contiguous values it only reads (borrowed: it must not
// release them, nor keep them without adding its own reference). The passed
// count is not checked against the entry's: each handler checks its arguments.
using BuiltinFunctionHandler = void (*)(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc,
                                        ScriptValue* args);

constexpr int32_t kBuiltinNameSize = 64;     // NUL included: names have at most 63 characters
constexpr int32_t kBuiltinTableGrowth = 500; // entries added whenever the table is full

constexpr int32_t kFunctionIdScriptBase = 100000;
constexpr int32_t kFunctionIdExtensionBase = 500000;
constexpr int32_t kFunctionIdScriptExecute = 499999;

struct BuiltinFunctionEntry {
    char name[kBuiltinNameSize];  // compared byte for byte, case-sensitive
    BuiltinFunctionHandler handler;
    int32_t argumentCount;  // -1: any number; also the "length" of the built-in's function object
    uint8_t flag;           // as the family passes it; only reported by Code_Function_Get
    int32_t reserved;       // -1 at registration
};

// The table (read-only outside this module).
extern BuiltinFunctionEntry* g_pBuiltinFunctions;
extern int32_t g_BuiltinFunctionCount;
extern int32_t g_BuiltinFunctionCapacity;

// The entry of the built-in being called (or last called); the argument
// getters read its name for their error texts. Null before the first call.
extern BuiltinFunctionEntry* g_pCurrentBuiltin;

// Appends an entry and returns the new entry count (the entry's index + 1).
// No duplicate check: lookups return the first entry of a name. A name longer
// than 63 characters is cut to 63.
int32_t Code_Function_Add(const char* name, BuiltinFunctionHandler handler, int32_t argumentCount, bool flag);

// For 0 <= index < count fills the outputs (any may be null); otherwise leaves them untouched.
void Code_Function_Get(int32_t index, BuiltinFunctionEntry** outEntry, BuiltinFunctionHandler* outHandler,
                       int32_t* outArgumentCount, int32_t* outFlag);

// Gives the first entry with exactly that name a new handler; nothing when none.
void Code_Function_ReplaceHandler(const char* name, BuiltinFunctionHandler handler);

// Name -> FunctionId (see above). Null or empty names, and unknown ones, give false and -1.
bool Code_Function_FindId(const char* name, int32_t* outId);

// Logs a built-in name the game's code refers to but no built-in has, once
// per name: "Unknown built-in function <name>: calls to it do nothing".
void Code_Function_ReportUnknownName(const char* name);

// Releases the table and forgets what was reported as missing (shutdown).
void Code_Function_Free();

// Calls built-in `index` on behalf of compiled code: sets the current
// built-in, releases the result and makes it undefined, copies the pointed-to
// arguments bit for bit (no reference counting) into a contiguous array and
// calls the handler. Returns `result`. An index outside the table calls
// nothing and leaves `result` undefined; the first call of each such index is
// logged on the output console.
ScriptValue* VM_CallBuiltin(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc, int32_t index,
                            ScriptValue** args);
