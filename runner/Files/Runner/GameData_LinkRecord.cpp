#include "Files/Runner/GameData_LinkRecord.h"

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Variable.h"

void GameData_ResolveLinkNames(GameLinkRecord* record) {
    if (record == nullptr) return;
    if (record->variableRefs != nullptr)
        for (NameRef** ref = record->variableRefs; *ref != nullptr; ++ref)
            (*ref)->id = Code_Variable_FindOrAdd((*ref)->name);
    if (record->builtinRefs != nullptr)
        for (NameRef** ref = record->builtinRefs; *ref != nullptr; ++ref)
            if (!Code_Function_FindId((*ref)->name, &(*ref)->id)) Code_Function_ReportUnknownName((*ref)->name);
}
