#pragma once
// The debug file beside the game file (".vxdebug"): the container's framing
// with the chunks DBGI (per code entry: its source positions), SCPT (per code
// entry: its source text) and INST (instance records for the debugger link).
// Offsets inside it are from the debug file's first byte. Only bytecode code
// entries use it.

#include <cstdint>

struct DebugDataTable {
    uint8_t* entries;  // what follows the count (u32 offsets; INST: its records), or null
    uint32_t count;
};

extern uint8_t* g_pDebugData;  // the whole file (owned), or null
extern uint32_t g_DebugDataSize;
extern DebugDataTable g_DebugInfo;     // DBGI
extern DebugDataTable g_DebugSources;  // SCPT
extern DebugDataTable g_DebugInstances;  // INST

// Takes ownership of data (a memory-manager block) and keeps the three tables.
// A file whose length word does not match its size, or whose chunks or tables
// run past its end, contributes no table. Always true.
bool DebugData_Load(uint8_t* data, uint32_t size);

// Code entry i's debug words: *outWords at its n words, all inside the file.
bool DebugData_GetEntryInfo(uint32_t index, const uint8_t** outWords, uint32_t* outCount);
// Code entry i's source text (a NUL-terminated text inside the file), or null.
const char* DebugData_GetEntrySource(uint32_t index);

// Frees the data and forgets the tables.
void DebugData_Free();
