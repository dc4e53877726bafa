#pragma once
// The built-in variables: names such as `x`, `room_speed` or `argument0` that
// read and write engine state instead of a variable slot.
//
// `Variable_BuiltIn_Init` fills the built-in variable registry
// (Files/Code/Code_Variable.h) in a fixed order, so each name's id is fixed:
// ids 0 to 82 are registered by `Variable_BuiltIn_RegisterInstance` (`x` = 0
// ... `webgl_enabled` = 82), ids 83 to 205 by `Variable_BuiltIn_RegisterGlobal`
// (`argument_relative` = 83 ... `browser_height` = 205). The registry itself
// is freed by `Variable_BuiltIn_Free`.
//
// Accessor conventions (the families in Variable_*.cpp follow them):
// - getters give reals (single-precision fields read back exactly as stored);
//   colours stored as 32-bit words read unsigned where the family says so;
// - setters take the value's payload as a real unless the variable takes text;
// - integers round to the nearest, halves to even; instance setters narrow to
//   single precision first, global setters round the double; outside the
//   32-bit range gives -2147483648;
// - an index outside an array variable's range addresses element 0, unless the
//   family says otherwise;
// - a variable without a setter is read-only (the registry refuses the write).
// Main thread only.

#include <cstdint>

constexpr int32_t kBuiltinInstanceVariableCount = 83;
constexpr int32_t kBuiltinGlobalVariableCount = 123;
constexpr int32_t kBuiltinVariableCount = kBuiltinInstanceVariableCount + kBuiltinGlobalVariableCount;  // 206

// Empties the registry, then registers the instance and the global variables.
// Also lets the object model ask which names are global.
void Variable_BuiltIn_Init();
void Variable_BuiltIn_RegisterInstance();
void Variable_BuiltIn_RegisterGlobal();

// Whether a registered name is exposed on the global object rather than on
// each instance when the object model is on (exact, case-sensitive).
bool Variable_BuiltIn_IsGlobal(const char* name);
// The sorted global-name list (for the object model and tests).
const char* const* Variable_BuiltIn_GlobalNames(int32_t* count);

// Fixes working_directory from the game file path (g_pGameFilePath) the first
// time it is called with working_directory unset: the folder up to and
// including the path's last '/' (else last '\'), or "" when the path has no
// separator beyond its first character.
void Variable_BuiltIn_InitWorkingDirectory();
// working_directory, "" while unset.
const char* Variable_BuiltIn_GetWorkingDirectory();
// Forgets working_directory (end of a run).
void Variable_BuiltIn_FreeWorkingDirectory();
