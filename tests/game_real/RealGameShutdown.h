#pragma once
// Ends a game started in-process by a test program, as the runner ends
// it at exit: the game end, the services stopped, every table freed.

#include "Files/Code/Code_Statics.h"
#include "Files/Run/Run_Services.h"
#include "Files/Run/Run_Shutdown.h"
#include "Files/Runner/GameData_Load.h"
#include "Linux/CommandLineM.h"
#include "Linux/PlayforgeM.h"
#include "Platform/MemoryManager.h"

inline void RealGame_Shutdown() {
    RunServices_Call(g_RunServices.endGame);
    Runner_StopServices();
    Runner_Shutdown();
    Statics_Shutdown();
    CommandLine_Free();
    GameData_Shutdown();
    MemoryManager_Free(g_pRunnerCommandLine);
    g_pRunnerCommandLine = nullptr;
}
