#pragma once
// Machine-bound map files: ds_map_secure_save writes a map as base64 JSON
// behind an 80-character header derived from the machine's identity, and
// ds_map_secure_load reads back only files whose header this machine derives.
// A guard against copying saves between machines, not encryption.

#include <string>

#include "Files/Code/Code_Value.h"

class CInstance;

constexpr int kSecureMapHeaderSize = 80;

// The header for a machine identity (80 lower-case hex characters).
std::string DsMap_MachineHeaderFor(const char* identity);
// The header of this machine.
std::string DsMap_MachineHeader();

void F_DsMapSecureSave(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_DsMapSecureLoad(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
