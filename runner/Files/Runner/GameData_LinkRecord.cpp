/*
 * Writes ids into the link record's name references in place, variables first, then built-ins, and
 * counts the built-ins left unresolved.
 */
#include "Files/Runner/GameData_LinkRecord.h"

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Variable.h"
#include "Platform/Console.h"

int32_t GameData_ResolveLinkNames(GameLinkRecord* record) {
    if (record == nullptr) return 0;
    if (record->variableRefs != nullptr)
        for (NameRef** ref = record->variableRefs; *ref != nullptr; ++ref)
            (*ref)->id = Code_Variable_FindOrAdd((*ref)->name);
    int32_t unknown = 0;
    if (record->builtinRefs != nullptr)
        for (NameRef** ref = record->builtinRefs; *ref != nullptr; ++ref) {
            // A negative id counts as unknown even when the lookup succeeds; -1 then replaces
            // whatever the lookup wrote.
            if (Code_Function_FindId((*ref)->name, &(*ref)->id) && (*ref)->id >= 0) continue;
            (*ref)->id = -1;
            Code_Function_ReportUnknownName((*ref)->name);
            ++unknown;
        }
    return unknown;
}
