/*
 * Keeps the single run state and brackets a run, releasing the held caption references before
 * either function resets the fields around them.
 */
#include "Files/Variable/Variable_RunState.h"

#include "Files/Code/Code_Value.h"
#include "Files/Variable/Variable_BuiltIn.h"

RunState g_RunState;
const char* g_pGameFilePath = nullptr;

namespace {

void ReleaseCaptions() {
    g_RunState.captionScore = ScriptString_Unref(g_RunState.captionScore);
    g_RunState.captionLives = ScriptString_Unref(g_RunState.captionLives);
    g_RunState.captionHealth = ScriptString_Unref(g_RunState.captionHealth);
}

}  // namespace

void RunState_InitGlobals() {
    // Must precede the assignment below, which overwrites the caption pointers without releasing
    // what they hold.
    ReleaseCaptions();
    g_RunState = RunState{};
    g_RunState.captionHealth = ScriptString_New("Health: ");
}

void RunState_ResetGlobals() {
    ReleaseCaptions();
    Variable_BuiltIn_FreeWorkingDirectory();
    g_RunState.gameId = 0;
    g_RunState.applicationSurface = kApplicationSurfaceNone;
}
