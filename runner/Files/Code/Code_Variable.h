#pragma once
// Variable names and ids, the built-in variable registry, the global-declaration
// flags and the run-wide variable state.
//
// A `VariableId` below 10000 is the index of a built-in variable; 100000 + slot
// names every other variable. In native mode (and for containers without
// per-scope tables) one table of names gives the slots; a new-format bytecode
// container brings separate global, instance and local name tables.
//
// Reading and writing variables on instances, targets, the global object and the
// scope chain needs the object records and lives in Files/Instance/Variable_Access.h.
// Main thread only.

#include <cstdint>

#include "Files/Code/Code_HashedName.h"
#include "Files/Code/Code_Value.h"

class IBuffer;
class CInstance;
struct VxObjectBase;

// --- ids and scopes ---
constexpr int32_t kVariableIdSlotBase = 100000;  // id of slot 0
constexpr int32_t kVariableBuiltinLimit = 10000; // ids below are built-in variables
constexpr int32_t kVariableScopeGlobal = -5;
constexpr int32_t kVariableScopeInstance = -1;
constexpr int32_t kVariableScopeBuiltin = -6;
constexpr int32_t kVariableScopeLocal = -7;

// --- built-in variable registry ---

// Getter or setter of a built-in variable: (self, array index or kArrayNoIndex, value).
using BuiltinVariableAccessor = bool (*)(CInstance* self, int32_t index, ScriptValue* value);

constexpr int32_t kBuiltinVariableMax = 500;

struct BuiltinVariableEntry {
    char* name;  // memory-manager copy
    BuiltinVariableAccessor getter;
    BuiltinVariableAccessor setter;  // null: read-only
    uint8_t settable;                // setter present
};

extern BuiltinVariableEntry g_BuiltinVariables[kBuiltinVariableMax];
extern int32_t g_BuiltinVariableCount;
// Moves on whenever an entry is added or the registry emptied (lookups kept elsewhere see it).
extern uint32_t g_BuiltinVariableGeneration;

// Appends an entry; a 501st entry is refused with a message box.
void Variable_BuiltIn_Add(const char* name, BuiltinVariableAccessor getter, BuiltinVariableAccessor setter);
// Index of the first entry with exactly that name, or -1.
int32_t Variable_BuiltIn_Find(const char* name);
// The name, or "<unknown built-in variable>" outside 0 .. count-1.
const char* Variable_BuiltIn_GetName(int32_t index);
// Frees every name, clears the table and frees the global-declaration flags (shutdown).
void Variable_BuiltIn_Free();

// --- names and ids ---

// A built-in variable's index, else the id of the name in the single table (added when new).
int32_t Code_Variable_FindOrAdd(const char* name);
int32_t Code_Variable_AddInstanceName(const char* name);
// 100000 + position in the single table, or -1.
int32_t Code_Variable_Find(const char* name);
// Names in the single table (its slots are 0 .. count-1).
int32_t Code_Variable_SingleCount();
// Sizes the per-scope tables (new-format VARI chunk) and puts them in use in bytecode mode.
void Code_Variable_SetCounts(int32_t globalCount, int32_t instanceCount, int32_t localCount);
// Scope -5 names a global slot, -1 an instance slot (both give 100000 + slot, or -1 for a
// negative slot); -6 gives the built-in variable's index (-1 when unknown); other scopes
// give 100000 + slot without a name.
int32_t Code_Variable_Define(const char* name, int32_t scope, int32_t slot);
// Builds the local-name list from the FUNC chunk's local section. Name offsets are from
// the container start. Reading stops at the end of the section; false when it was cut short.
bool Code_Variable_LoadLocals(const uint8_t* section, int64_t sectionLength, const uint8_t* container,
                              int64_t containerLength);
// Slot in the per-scope global or instance table (empty entries skipped), or -1.
int32_t Code_Variable_FindGlobalSlot(const char* name);
int32_t Code_Variable_FindInstanceSlot(const char* name);
// True when an instance name of the per-scope tables is decimal digits alone.
bool Code_Variable_HasIndexInstanceName();
// The global table for the global object when the object model is off, else the instance table.
int32_t Code_Variable_FindSlot(const VxObjectBase* object, const char* name);
int32_t Code_Variable_FindSlot(const VxObjectBase* object, const HashedName& name);
// The name of an id as seen from a scope (-5 global, -1/-9/-11/instance ids: instance,
// -7/-12: the locals of the code entry `codeName`). "<unknown variable>" when none.
const char* Code_Variable_GetName(const char* codeName, int32_t scope, int32_t id);
// The id a saved instance variable's name maps to (the naming of scope -1), or -1.
int32_t Code_Variable_FindInstanceId(const char* name);
// True while the per-scope tables name the variables (bytecode mode, new-format container).
bool Code_Variable_UsesScopeTables();
// Releases every name table (shutdown, tests).
void Code_Variable_Free();

// --- global-declaration flags ---
extern uint8_t* g_pGlobalDeclaredFlags;  // one byte per variable slot, or null
extern int32_t g_GlobalDeclaredFlagCount;
constexpr int32_t kGlobalDeclaredFlagCount = 10000;

bool Variable_IsGlobalDeclared(int32_t id);
// (Re)allocates the flags: 10000 bytes, all 0.
void Variable_InitGlobalFlags();
// Replaces the flags with `count` cleared bytes (freed when count is 0 or less).
void Variable_ResizeGlobalFlags(int32_t count);

// --- run-wide variable state ---
extern bool g_ObjectModelEnabled;      // game header flag bit 15: the object runtime is on
extern bool g_UnsetVariableOption;     // option bit 22: unset variables read as 12345678.9
extern uint8_t g_VariableNoInstance;   // a read by target found no instance
extern int32_t g_GlobalVariableCount;  // number of global variables of the game
extern int32_t g_InstanceVariableCount;  // value slots of every instance and new object
extern int32_t g_LocalVariableCount;   // largest number of local slots (VARI header)
extern VxObjectBase* g_pGlobalObject;  // holds the global variables, or null
extern VxObjectBase* g_pScopeChain;    // innermost scope object (object model), or null

constexpr double kUnsetVariableValue = 12345678.9;

// Writes a 64-bit integer (low and high words) as buffer data type 12.
void IBuffer_WriteU64(IBuffer* buffer, uint32_t low, uint32_t high);
