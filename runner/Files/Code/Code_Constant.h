#pragma once
// Named constants: one table of (name, value) pairs holding the built-in
// constants of the script library, the platform-service constants, and the
// constants a game or its extension packages define.
//
// Entries are only ever appended. Names may repeat: every lookup walks from
// the last entry back, so a later definition hides an earlier one.
// Main thread only.

#include <cstdint>

#include "Files/Code/Code_Value.h"

// Appends an entry: a copy of the name and a copy-assigned copy of the value
// (a string or array gains a reference).
void Code_Constant_Add(const char* name, const ScriptValue& value);
void Code_Constant_AddReal(const char* name, double value);

// The value of the last constant whose name equals `name` ignoring ASCII
// letter case, or null. The address stays valid until the next addition.
ScriptValue* Code_Constant_FindNoCase(const char* name);

// Asset names first, then constants (exact byte comparison, last first).
// `out` must hold a valid value: it is released and set to the real -1 first.
// Returns false, with `out` at -1, when nothing has the name.
bool Code_Constant_Resolve(const char* name, ScriptValue* out);

// Defines a game or extension constant from its definition texts. The name is
// trimmed and checked ("Constant name %s  is not valid." and false when it is
// not an identifier); the value text is read as a number or a quoted string,
// anything else defines the real 0.
bool Code_Constant_Define(const char* name, const char* valueText);

// An identifier: an ASCII letter or "_", then letters, digits or "_".
bool Code_Constant_IsValidName(const char* name);

// Defines the game's constants from the option chunk's tables (`count` names
// and value texts; an absent text is null), in order. False at the first
// invalid name; the caller ends start-up.
bool Code_Constant_Prepare(int32_t count, const char* const* names, const char* const* valueTexts);

// The built-in constants (414, or 412 in secure mode where dll_cdecl and
// dll_stdcall are left out), then the platform-service constants through the
// installed registrar.
void Code_Constant_RegisterBuiltIns();

// Appends the built-in list alone, in its fixed order (Code_Constant_BuiltIns.cpp).
void Code_Constant_AddBuiltInList(bool secureMode);

// Releases every name and value and both blocks; the table is empty afterwards.
void Code_Constant_Free();

// Walking the table (the global object takes every constant as a property).
int32_t Code_Constant_Count();
const char* Code_Constant_GetName(int32_t index);     // null out of range
ScriptValue* Code_Constant_GetValue(int32_t index);   // null out of range

// --- hooks the asset managers and the platform services install ---

// The asset kinds `Code_Constant_Resolve` asks, in the order it asks them.
// Each table's owner installs its lookup with its loader (objects, sprites,
// timelines, scripts, rooms, fonts, shaders). Stubs until their tables exist:
// sounds, audio, backgrounds and paths find nothing.
enum ConstantAssetKind : int32_t {
    CONSTANT_ASSET_OBJECT,
    CONSTANT_ASSET_SPRITE,
    CONSTANT_ASSET_SOUND,       // legacy sound system
    CONSTANT_ASSET_AUDIO,       // audio assets
    CONSTANT_ASSET_BACKGROUND,
    CONSTANT_ASSET_PATH,
    CONSTANT_ASSET_FONT,
    CONSTANT_ASSET_TIMELINE,
    CONSTANT_ASSET_SCRIPT,
    CONSTANT_ASSET_ROOM,
    CONSTANT_ASSET_SHADER,
    CONSTANT_ASSET_KIND_COUNT,
};

// The index of the first asset of one kind whose name equals `name` byte for
// byte, or -1 (Object_Find, Sprite_Find, Sound_Find ...).
using ConstantAssetFind = int32_t (*)(const char* name);

// Installs the lookup for one kind; null restores the default, which finds nothing.
void Code_Constant_SetAssetFind(ConstantAssetKind kind, ConstantAssetFind find);
// The installed lookup of one kind for the name: an index, or -1.
int32_t Code_Constant_FindAsset(ConstantAssetKind kind, const char* name);

// Installs the registrar of the platform-service constants that
// `Code_Constant_RegisterBuiltIns` calls last; null means none.
void Code_Constant_SetPlatformRegistrar(void (*registrar)());
