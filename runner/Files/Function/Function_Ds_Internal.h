#pragma once
// Argument and result helpers shared by the DS family's handler files.

#include <cmath>
#include <cstdint>

#include "Files/Code/Code_Arguments.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Numbers.h"
#include "Files/Code/Code_Value.h"
#include "Files/Support/Support_Data_Structures.h"

// A handler of the family (self and other are never read).
#define DS_BUILTIN(Name)                                                                                 \
    void Name([[maybe_unused]] ScriptValue* result, CInstance*, CInstance*, [[maybe_unused]] int32_t argc, \
              [[maybe_unused]] ScriptValue* args)

// Reports the family's common error.
void Ds_ReportMissing();

// False (with the common error) when fewer than `needed` arguments came.
inline bool DsArgs_Enough(int32_t argc, int32_t needed) {
    if (argc >= needed) return true;
    Ds_ReportMissing();
    return false;
}

// An id read with the integer reader (truncated), or rounded to the nearest
// integer. The usual id, a finite real, is read here without the reader's call.
inline int32_t DsArg_Id(const ScriptValue* args, int32_t n) {
    const ScriptValue& v = args[n];
    if (v.Kind() == VALUE_REAL && std::isfinite(v.real)) return Number_TruncateToInt32(v.real);
    return Arg_GetInt32(args, n);
}
inline int32_t DsArg_RoundedId(const ScriptValue* args, int32_t n) {
    const ScriptValue& v = args[n];
    return Number_TruncateToInt32(std::nearbyint(v.Kind() == VALUE_REAL && std::isfinite(v.real) ? v.real
                                                                                                 : Arg_GetReal(args, n)));
}

// The legacy flag of the read built-ins: a third argument above 0 as an integer.
bool DsArg_Legacy(int32_t argc, const ScriptValue* args);

// The structure of an id; the common error and null when there is none.
template <typename T>
T* Ds_Find(DsTable<T>* table, int32_t id) {
    T* structure = DsTable_Get(table, id);
    if (structure == nullptr) Ds_ReportMissing();
    return structure;
}

// The result becomes a copy of the slot (nothing for null).
void Ds_CopyOut(ScriptValue* result, const ScriptValue* slot);
// The same with the nest marks (the top byte of the kind word, and a real's
// mark generation) removed.
void Ds_CopyOutUnmarked(ScriptValue* result, const ScriptValue* slot);
// The result becomes the text (a memory-manager block, freed here).
void Ds_SetText(ScriptValue* result, char* text);
inline void Ds_SetReal(ScriptValue* result, double d) { ScriptValue_SetReal(result, d); }

// The family's parts, registered in this order after ds_set_precision and ds_exists.
void Function_DsStack_Register();
void Function_DsQueue_Register();
void Function_DsList_Register();
void Function_DsPriority_Register();
void Function_DsMap_Register();
void Function_DsGrid_Register();
