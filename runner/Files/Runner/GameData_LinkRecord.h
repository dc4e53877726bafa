#pragma once
// The record through which the game compiled into the executable hands itself
// to the loader: its embedded container, its variable counts, the names its
// code uses (resolved to ids by the loader) and its table of code entries.
// Fields keep their order with natural 64-bit sizes.

#include <cstdint>

// One name the compiled code uses; the loader writes its id.
struct NameRef {
    const char* name;  // UTF-8
    int32_t id;        // 0 in the data; variable id or built-in function id after loading
};

// One compiled function; its position in the table is its code index.
struct CodeTableEntry {
    const char* name;      // "pfl_Script_<Name>", "pfl_Object_<object>_<Event>_<n>", "pfl_RoomCC_..."
    void (*function)();    // the native function, cast to its real signature by the caller
};

struct GameLinkRecord {
    uint8_t* container;             // embedded container ("FORM" ...), or null: read a game file
    uint32_t containerSize;         // bytes: the stored FORM length + 8
    int32_t globalVariableCount;    // global slots the compiled code uses
    int32_t instanceVariableCount;  // instance slots the compiled code uses
    int32_t codeEntryCount;         // entries of codeTable
    NameRef** variableRefs;         // null-terminated list, or null
    NameRef** builtinRefs;          // null-terminated list, or null
    CodeTableEntry* codeTable;      // codeEntryCount entries, no terminator
};

// Fills the record (the compiled game's Game_FillLinkRecord) and returns it.
using GameLinkRecordProvider = GameLinkRecord* (*)(GameLinkRecord* record);

// Installs the provider the loader asks first while it locates the game; null
// (the default) means no compiled game: the record stays zero-filled.
void GameData_SetLinkRecordProvider(GameLinkRecordProvider provider);

// The record of the loaded game (allocated by RunnerLoadGame), or null.
GameLinkRecord* GameData_GetLinkRecord();

// Gives every NameRef of both lists its id: variables through
// Code_Variable_FindOrAdd, built-ins through Code_Function_FindId (-1 when
// unknown). Each list ends at its first null pointer; a null list is empty.
// A built-in left at -1 would index outside the built-in table when the
// compiled code calls it: each is logged once by name ("Unknown built-in
// function <name>: calls to it do nothing"), and the count of them is returned.
int32_t GameData_ResolveLinkNames(GameLinkRecord* record);
