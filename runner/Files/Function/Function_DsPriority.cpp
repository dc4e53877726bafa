// Priority-queue built-ins.

#include "Files/Code/Code_Arguments.h"
#include "Files/Function/Function_Ds_Internal.h"

namespace {

// Reads argument n as a truncated id, so 2.9 names queue 2. A missing queue has already been
// reported when null comes back, so the handlers test the pointer and add no report of their own.
CDS_Priority* PriorityArg(const ScriptValue* args, int32_t n) {
    return Ds_Find(&g_DsPriorities, DsArg_Id(args, n));
}

DS_BUILTIN(F_DsPriorityCreate) { Ds_SetReal(result, DsTable_New(&g_DsPriorities)); }

DS_BUILTIN(F_DsPriorityDestroy) {
    if (!DsArgs_Enough(argc, 1)) return;
    // Destroying works on the table by id rather than through PriorityArg, so a false return has
    // to be turned into the common error here.
    if (!DsTable_Destroy(&g_DsPriorities, DsArg_Id(args, 0))) Ds_ReportMissing();
}

DS_BUILTIN(F_DsPriorityClear) {
    if (!DsArgs_Enough(argc, 1)) return;
    if (CDS_Priority* p = PriorityArg(args, 0)) p->Clear();
}

// Argument 0 is the destination and argument 1 the source.
DS_BUILTIN(F_DsPriorityCopy) {
    if (!DsArgs_Enough(argc, 2)) return;
    CDS_Priority* p = PriorityArg(args, 0);
    // Stopping here means that two bad ids give one error instead of two, since the source is not
    // looked up without a destination.
    if (p == nullptr) return;
    if (CDS_Priority* source = PriorityArg(args, 1)) p->Copy(source);
}

DS_BUILTIN(F_DsPrioritySize) {
    if (!DsArgs_Enough(argc, 1)) return;
    if (CDS_Priority* p = PriorityArg(args, 0)) Ds_SetReal(result, p->Size());
}

DS_BUILTIN(F_DsPriorityEmpty) {
    if (!DsArgs_Enough(argc, 1)) return;
    if (CDS_Priority* p = PriorityArg(args, 0)) Ds_SetReal(result, p->Empty() ? 1.0 : 0.0);
}

DS_BUILTIN(F_DsPriorityAdd) {
    if (!DsArgs_Enough(argc, 3)) return;
    // The id takes args[0], so the value is args[1] and its priority args[2].
    if (CDS_Priority* p = PriorityArg(args, 0)) p->Add(&args[1], &args[2]);
}

DS_BUILTIN(F_DsPriorityChangePriority) {
    if (!DsArgs_Enough(argc, 3)) return;
    if (CDS_Priority* p = PriorityArg(args, 0)) p->ChangePriority(&args[1], &args[2]);
}

DS_BUILTIN(F_DsPriorityFindPriority) {
    if (!DsArgs_Enough(argc, 2)) return;
    // Ds_CopyOut does nothing for null, so when FindPriority returns null the result keeps what it
    // held before the call.
    if (CDS_Priority* p = PriorityArg(args, 0)) Ds_CopyOut(result, p->FindPriority(&args[1]));
}

DS_BUILTIN(F_DsPriorityDeleteValue) {
    if (!DsArgs_Enough(argc, 2)) return;
    if (CDS_Priority* p = PriorityArg(args, 0)) p->DeleteValue(&args[1]);
}

// DeleteMin fills the result itself, whereas FindMin returns a slot that goes through Ds_CopyOut.
// What a script gets from a queue without entries is therefore decided in a different place for
// the two; the max pair is split the same way.
DS_BUILTIN(F_DsPriorityDeleteMin) {
    if (!DsArgs_Enough(argc, 1)) return;
    if (CDS_Priority* p = PriorityArg(args, 0)) p->DeleteMin(result);
}

DS_BUILTIN(F_DsPriorityFindMin) {
    if (!DsArgs_Enough(argc, 1)) return;
    if (CDS_Priority* p = PriorityArg(args, 0)) Ds_CopyOut(result, p->FindMin());
}

DS_BUILTIN(F_DsPriorityDeleteMax) {
    if (!DsArgs_Enough(argc, 1)) return;
    if (CDS_Priority* p = PriorityArg(args, 0)) p->DeleteMax(result);
}

DS_BUILTIN(F_DsPriorityFindMax) {
    if (!DsArgs_Enough(argc, 1)) return;
    if (CDS_Priority* p = PriorityArg(args, 0)) Ds_CopyOut(result, p->FindMax());
}

DS_BUILTIN(F_DsPriorityWrite) {
    if (!DsArgs_Enough(argc, 1)) return;
    // The id is rounded here, not truncated as in PriorityArg: 2.7 names queue 3 for writing but
    // queue 2 for the other handlers of this file.
    CDS_Priority* p = Ds_Find(&g_DsPriorities, DsArg_RoundedId(args, 0));
    if (p == nullptr) return;
    char* text = nullptr;
    p->Write(&text);
    // Ds_SetText frees the block that Write handed over, so text must not be used or freed after
    // this call.
    Ds_SetText(result, text);
}

DS_BUILTIN(F_DsPriorityRead) {
    if (!DsArgs_Enough(argc, 2)) return;
    CDS_Priority* p = PriorityArg(args, 0);
    if (p == nullptr) return;
    const char* text = Arg_GetString(args, 1);
    // The count is tested first, so args[2] is not read when the optional flag was left out. A
    // missing flag means false.
    const bool legacy = argc > 2 && Arg_GetBool(args, 2);
    // A null text leaves the queue as it was.
    if (text != nullptr) p->Read(text, legacy);
}

}  // namespace

// The handlers are local to this file, so scripts reach them through these entries. The number is
// the argument count; ds_priority_read has -1 because its flag is optional, and its handler checks
// argc for the two required arguments.
void Function_DsPriority_Register() {
    Code_Function_Add("ds_priority_create", F_DsPriorityCreate, 0, false);                   // () -> id
    Code_Function_Add("ds_priority_destroy", F_DsPriorityDestroy, 1, false);                 // (id)
    Code_Function_Add("ds_priority_clear", F_DsPriorityClear, 1, false);                     // (id)
    Code_Function_Add("ds_priority_copy", F_DsPriorityCopy, 2, false);                       // (id, source)
    Code_Function_Add("ds_priority_size", F_DsPrioritySize, 1, false);                       // (id) -> count
    Code_Function_Add("ds_priority_empty", F_DsPriorityEmpty, 1, false);                     // (id) -> 1 or 0
    Code_Function_Add("ds_priority_add", F_DsPriorityAdd, 3, false);                         // (id, value, priority)
    Code_Function_Add("ds_priority_change_priority", F_DsPriorityChangePriority, 3, false);  // (id, value, priority)
    Code_Function_Add("ds_priority_find_priority", F_DsPriorityFindPriority, 2, false);      // (id, value) -> priority
    Code_Function_Add("ds_priority_delete_value", F_DsPriorityDeleteValue, 2, false);        // (id, value)
    Code_Function_Add("ds_priority_delete_min", F_DsPriorityDeleteMin, 1, false);            // (id) -> value
    Code_Function_Add("ds_priority_find_min", F_DsPriorityFindMin, 1, false);                // (id) -> value
    Code_Function_Add("ds_priority_delete_max", F_DsPriorityDeleteMax, 1, false);            // (id) -> value
    Code_Function_Add("ds_priority_find_max", F_DsPriorityFindMax, 1, false);                // (id) -> value
    Code_Function_Add("ds_priority_write", F_DsPriorityWrite, 1, false);                     // (id) -> text
    Code_Function_Add("ds_priority_read", F_DsPriorityRead, -1, false);                      // (id, text [, legacy])
}
