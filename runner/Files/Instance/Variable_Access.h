#pragma once
// Reading and writing variables: on one instance, on a target (all instances,
// an object's instances with those of its descendants, one instance by id), on
// the global object, and along the scope chain of the object model; and the
// saved-game form of the global variables.
//
// Compiled code and the interpreter resolve self and other themselves; the
// by-target forms take -3 (all), 0 .. 99999 (an object index) or 100000 and
// above (an instance id). Main thread only.

#include <cstdint>

#include "Files/Code/Code_Value.h"
#include "Files/Code/Code_Variable.h"

class CInstance;
class IBuffer;

enum InstanceTarget : int32_t {
    TARGET_SELF = -1,
    TARGET_OTHER = -2,
    TARGET_ALL = -3,
    TARGET_NOONE = -4,
    TARGET_GLOBAL = -5,
    TARGET_WITH_SELF = -6,  // self inside with-statements
    TARGET_LOCAL = -7,
    TARGET_OBJECT_LAST = 99999,
    TARGET_INSTANCE_FIRST = 100000,
};

// --- one instance ---
// A built-in variable's getter, else the value slot (or the named member when the
// slot is beyond the instance's slots).
bool Variable_GetValue(CInstance* instance, int32_t id, int32_t index, ScriptValue* out);
// The slot or member (always true), or a built-in's setter (false when read-only).
bool Variable_SetValue(CInstance* instance, int32_t id, int32_t index, ScriptValue* value);

// --- by target ---
// The first live instance of the target. None: false, out untouched, no-instance flag set.
bool Variable_GetOfTarget(int32_t target, int32_t id, int32_t index, ScriptValue* out);
bool Variable_GetOfInstanceId(int32_t instanceId, int32_t id, int32_t index, ScriptValue* out);
bool Variable_GetOfObject(int32_t objectIndex, int32_t id, int32_t index, ScriptValue* out);
// The same search, reading instance-variable slot `slot`; leaves the no-instance flag alone.
bool Variable_GetSlotOfTarget(int32_t target, int32_t slot, int32_t index, ScriptValue* out);
bool Variable_GetSlotOfInstanceId(int32_t instanceId, int32_t slot, int32_t index, ScriptValue* out);
bool Variable_GetSlotOfObject(int32_t objectIndex, int32_t slot, int32_t index, ScriptValue* out);
// Writes every live instance of the target and returns the last setter's result. No
// instance: the fatal error "Unable to find any instance for object index '%d'".
bool Variable_SetOfTarget(int32_t target, int32_t id, int32_t index, ScriptValue* value);
// The same walk on a slot; true for -3, ids and object indices even when nothing matched.
bool Variable_SetSlotOfTarget(int32_t target, int32_t slot, int32_t index, const ScriptValue* value);
// The object name of a target for error texts, or "<unknown_object>".
const char* Variable_TargetObjectName(int32_t target);

// --- the global object ---
bool Variable_GetGlobal(int32_t id, int32_t index, ScriptValue* out);
void Variable_SetGlobal(int32_t id, int32_t index, const ScriptValue* value);
// Saved games: the global variables' values and the global-declaration flags.
bool Variable_SaveGlobals(IBuffer* buffer);
// "Save game format has changed" (fatal) when the stored global count differs or the
// stored flag count cannot be right. False when the data ended or was damaged;
// the globals change only when the whole block was read.
bool Variable_LoadGlobals(IBuffer* buffer);

constexpr const char* kSavedGlobalsFormatChanged = "Save game format has changed";

// The globals block of a saved game read whole before any global changes, so
// that a loader can refuse the save without having touched the game.
struct SavedGlobals {
    int32_t count = 0;
    ScriptValue* values = nullptr;  // count values, owned
    int32_t flagCount = 0;
    uint8_t* flags = nullptr;       // flagCount bytes, 0 or 1, owned
};
enum class SavedGlobalsResult { kRead, kDamaged, kFormatChanged };
// Reads the block into out (replacing what it held); reports nothing.
SavedGlobalsResult Variable_ReadSavedGlobals(IBuffer* buffer, SavedGlobals* out);
// The staged values and flags become the globals'; the staging is emptied.
void Variable_ApplySavedGlobals(SavedGlobals* saved);
void Variable_FreeSavedGlobals(SavedGlobals* saved);

// --- the scope chain (object model) ---
bool Variable_GetInScope(int32_t id, int32_t index, ScriptValue* out);
void Variable_SetInScope(int32_t id, int32_t index, const ScriptValue* value);
bool Variable_DeleteInScope(int32_t id, int32_t index);
