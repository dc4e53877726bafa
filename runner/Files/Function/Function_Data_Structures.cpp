// The DS family's registrar, its shared helpers and the two general built-ins.

#include "Files/Function/Function_Data_Structures.h"

#include <cmath>

#include "Files/Code/Code_Arguments.h"
#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Numbers.h"
#include "Files/Code/Code_Operators.h"
#include "Files/Function/Function_Ds_Internal.h"
#include "Platform/MemoryManager.h"

// Gathers what the handlers of all six structure kinds share: reporting a missing id, moving a
// stored slot into a result, and handing over an allocated text. Function_DS_Register adds the two
// built-ins that belong to no single kind first, then runs the registrars kind by kind, so the
// family's order is decided here.
void Ds_ReportMissing() { Error_Report(kDsErrorMissing, false); }

bool DsArg_Legacy(int32_t argc, const ScriptValue* args) { return argc > 2 && Arg_GetInt32(args, 2) > 0; }

void Ds_CopyOut(ScriptValue* result, const ScriptValue* slot) {
    if (slot != nullptr) result->Assign(*slot);
}

void Ds_CopyOutUnmarked(ScriptValue* result, const ScriptValue* slot) {
    if (slot == nullptr) return;
    if (result->Kind() == VALUE_REAL && slot->Kind() == VALUE_REAL) {
        // A real over a real (the usual find): nothing to hold or let go.
        result->v64 = slot->v64;
        // For a shift of n, (1u << n) - 1 keeps bits 0 to n - 1; the generation above them stays
        // behind.
        result->flags = slot->flags & ((1u << kDsGenerationShift) - 1);
        result->kind = VALUE_REAL;
        return;
    }
    result->Assign(*slot);
    // Only the copy loses its mark; the slot in the structure keeps its own.
    result->kind &= kKindMask;
    if (result->Kind() == VALUE_REAL) result->flags &= (1u << kDsGenerationShift) - 1;  // the mark's generation too
}

// Takes over text: it is freed here once the result is set, so the caller must not use or free it
// afterwards.
void Ds_SetText(ScriptValue* result, char* text) {
    ScriptValue_SetString(result, text);
    MemoryManager_Free(text);
}

namespace {

DS_BUILTIN(F_DsSetPrecision) {
    if (!DsArgs_Enough(argc, 1)) return;
    Ds_SetPrecision(Arg_GetReal(args, 0));
}

DS_BUILTIN(F_DsExists) {
    if (!DsArgs_Enough(argc, 2)) return;
    Ds_SetReal(result, Ds_Exists(DsArg_Id(args, 0), DsArg_Id(args, 1)) ? 1.0 : 0.0);
}

}  // namespace

void Function_DS_Register() {
    Code_Function_Add("ds_set_precision", F_DsSetPrecision, 1, false);
    Code_Function_Add("ds_exists", F_DsExists, 2, false);
    Function_DsStack_Register();
    Function_DsQueue_Register();
    Function_DsList_Register();
    Function_DsPriority_Register();
    Function_DsMap_Register();
    Function_DsGrid_Register();
}
