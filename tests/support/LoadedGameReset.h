#pragma once
// Test support: frees what loading a game left behind (container, link
// record, object runtime pool, registries, save-area settings, error and run
// state), so the next test loads into a clean runner.

#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Services.h"
#include "Files/Code/Code_Variable.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/Instance/VxObjectBase.h"
#include "Files/Option/Option.h"
#include "Files/Runner/GameData_Chunks.h"
#include "Files/Runner/GameData_LinkRecord.h"
#include "Files/Runner/GameData_Load.h"
#include "Files/Runner/GameData_Services.h"
#include "Files/Variable/Variable_BuiltIn.h"

inline void TestSupport_FreeLoadedGame() {
    GameData_Shutdown();
    GameData_ResetServices();
    GameData_ResetChunkReaders();
    GameData_SetLinkRecordProvider(nullptr);
    if (g_pGlobalObject != nullptr) VxObjectBase_Free(g_pGlobalObject);
    g_pGlobalObject = nullptr;
    // The object runtime's objects the game made (its scripts' function values ...) go with it.
    for (int32_t i = 0; g_ObjectTable.items != nullptr && i < g_ObjectTable.capacity; ++i) {
        VxObjectBase* object = g_ObjectTable.items[i];
        if (object != nullptr && object->m_Kind != VXOBJECT_INSTANCE) VxObjectBase_Free(object);
    }
    VxObjectBase_PurgePool();
    ObjectTable_Free();
    Code_Function_Free();
    Code_Variable_Free();
    Variable_BuiltIn_Free();
    Variable_BuiltIn_FreeWorkingDirectory();
    LoadSave_Reset();
    Error_Reset();
    Code_Services_Reset();
    g_GameOptions.bits = 0;
    g_GlobalVariableCount = g_InstanceVariableCount = 0;
}
