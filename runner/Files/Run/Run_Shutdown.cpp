/*
 * Carries a run to its end, along one of two paths. A script's or headless run's wish to stop is
 * first recorded as a request, and Runner_EndProcess later acts on it once: it settles the exit
 * status, stops the services, runs the finalisers and leaves through the exit hook or std::exit. A
 * game switch is likewise recorded first, as copied text, and Runner_PrepareGameSwitch later turns
 * it into the command line and restart flag that the entry loop reads. File-level state carries
 * both, so the recording call must come before the acting one.
 */
#include "Files/Run/Run_Shutdown.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Files/Code/Code_Constant.h"
#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Services.h"
#include "Files/Code/Code_Statics.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VM_Debug.h"
#include "Files/Function/Function_File.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/Instance/Instance_Services.h"
#include "Files/Instance/VxObjectBase.h"
#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_Services.h"
#include "Files/Runner/GameData_Load.h"
#include "Files/Runner/GameHeader.h"
#include "Files/Script/Script_Main.h"
#include "Files/Support/Linux/Support_FileM.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Variable/Variable_RunState.h"
#include "Linux/CommonServicesM.h"
#include "Linux/Graphics_DisplayM.h"
#include "Linux/QuitRequestM.h"
#include "Platform/MemoryManager.h"
#include "Platform/Switches.h"

char* g_pRunnerCommandLine = nullptr;
bool g_RunnerRestart = false;
bool g_RunnerFirstRun = true;

namespace {

struct PendingGameSwitch {
    char* gameFile = nullptr;
    char* saveFolder = nullptr;
    char* returnGame = nullptr;
};
PendingGameSwitch s_switch;

bool s_processEnded = false;
bool s_endRequested = false;
int s_exitCode = 0;
void (*s_exitHook)(int code) = nullptr;

// Nulls the caller's pointer along with the free; Runner_GameSwitchPending relies on this, since
// it reads a null game file as no switch.
void FreeText(char** text) {
    MemoryManager_Free(*text);
    *text = nullptr;
}

// Folds empty text into null, so later code needs a single null test to tell whether a value was
// given.
char* CopyOrNull(const char* text) { return text != nullptr && text[0] != '\0' ? MEM_STRDUP(text) : nullptr; }

// A path inside double quotes: the tokenizer has no escape, so a quote in the
// path cannot be carried and is dropped.
std::string Quoted(const char* path) {
    std::string text = "\"";
    for (const char* c = path; *c != '\0'; ++c)
        if (*c != '"') text += *c;
    return text + "\"";
}

// The next pass's command line, cut to the bounded size.
void SetCommandLine(const std::string& text) {
    char line[kSwitchCommandLineSize];
    // At most 4095 bytes of text are kept, the last place being the terminator.
    std::snprintf(line, sizeof line, "%s", text.c_str());
    // The text already sits in the local buffer, so freeing the old command line cannot disturb
    // it.
    FreeText(&g_pRunnerCommandLine);
    g_pRunnerCommandLine = MEM_STRDUP(line);
}

void FreeRoomModule() {
    // A run that ended without ending its game (-headless) still holds its
    // rooms; they go before the instances are deleted, with their own.
    RunServices_Call(g_RunServices.roomStatesFree);
    RunServices_Call(g_RunServices.roomsFree);
    // The rooms were just freed, so the pointer to the current one must not outlive them.
    g_pRunRoom = nullptr;
    g_StepCount = 0;
}

}  // namespace

// --- pending game switch ------------------------------------------------------------

void Runner_RequestGameSwitch(const char* gameFile, const char* saveFolder, const char* returnGame) {
    // The old switch is dropped before the new file is looked at, so a null or empty game file
    // leaves nothing pending.
    Runner_CancelGameSwitch();
    s_switch.gameFile = CopyOrNull(gameFile);
    if (s_switch.gameFile == nullptr) return;
    s_switch.saveFolder = CopyOrNull(saveFolder);
    s_switch.returnGame = CopyOrNull(returnGame);
}

bool Runner_GameSwitchPending() { return s_switch.gameFile != nullptr; }

void Runner_CancelGameSwitch() {
    FreeText(&s_switch.gameFile);
    FreeText(&s_switch.saveFolder);
    FreeText(&s_switch.returnGame);
}

// --- shutdown ----------------------------------------------------------------------------

void Runner_StopServices() {
    RunServices_Call(g_RunServices.ioShutdown);
    RunServices_Call(g_RunServices.soundHardwareQuit);
    // The dump must happen here, while the profiler still holds its data: Runner_Shutdown frees it
    // later.
    if (g_RunServices.profilerFileMode != nullptr && g_RunServices.profilerFileMode())
        RunServices_Call(g_RunServices.profilerDump);
}

void Runner_Shutdown() {
    // What has to be written or closed goes first, before the modules below are torn down.
    RunServices_Call(g_RunServices.achievementsWrite);
    RunServices_Call(g_RunServices.socketsCloseAll);
    RunServices_Call(g_RunServices.steamShutdown);
    RunServices_Call(g_RunServices.highscoreWrite);
    Code_Constant_Free();
    Code_Function_Free();
    Code_Shutdown();
    Code_Variable_Free();
    RunServices_Call(g_RunServices.motionPlanningFree);
    FreeRoomModule();
    Statics_DeleteInstances();
    RunServices_Call(g_RunServices.carryListFree);
    RunServices_Call(g_RunServices.objectListsFree);
    RunServices_Call(g_RunServices.objectsFree);
    RunServices_Call(g_RunServices.particlesFree);
    RunServices_Call(g_RunServices.physicsFree);
    RunServices_Call(g_RunServices.spritesFree);
    Support_DeleteTempFolder();
    RunServices_Call(g_RunServices.vertexFormatsFree);
    GR_Display_PrintFPS();
    RunServices_Call(g_RunServices.backgroundsFree);
    RunServices_Call(g_RunServices.textureSlotsFree);
    Script_Shutdown();
    Variable_BuiltIn_Free();
    RunServices_Call(g_RunServices.fontsFree);
    RunServices_Call(g_RunServices.textShutdown);
    RunServices_Call(g_RunServices.moduleStringsFree);
    File_CloseAllOnExit();
    UnloadGameData();  // the timelines first, through the loader's hook
    RunServices_Call(g_RunServices.soundsLegacyFree);
    RunServices_Call(g_RunServices.profilerFree);
    RunServices_Call(g_RunServices.deviceShutdown);
    RunServices_Call(g_RunServices.windowDestroy);
    GR_Display_Shutdown();
    Win32_GdiplusShutdown();
    // The VM goes last, after the finalisers above have finished.
    VM_Shutdown();
}

void Runner_PrepareGameSwitch() {
    // A pending switch wins over a game to return to. With game file a.win and return game b.win
    // the line becomes -game "a.win" -exit "b.win"; without a return game the -exit part is left
    // out.
    if (Runner_GameSwitchPending()) {
        std::string line = "-game " + Quoted(s_switch.gameFile);
        if (s_switch.returnGame != nullptr) {
            line += " -exit " + Quoted(s_switch.returnGame);
            SetCommandLine(line);
            std::printf("%s\n", g_pRunnerCommandLine);
            std::fflush(stdout);
            g_GameReturnPending = true;
        } else {
            SetCommandLine(line);
            g_GameReturnPending = false;  // the new game has none to return to
        }
        g_RunnerRestart = true;
        // The save area always follows the game's own project name: a game
        // cannot point another game's files at a folder of its choosing.
        Runner_CancelGameSwitch();
    } else if (g_pExitGameFile != nullptr && g_pExitGameFile[0] != '\0') {
        // Clears the finished game's error, which would otherwise turn the next game's clean exit
        // into kExitRuntimeError in Runner_ExitStatus.
        g_ErrorQuitting = false;
        SetCommandLine("-game " + Quoted(g_pExitGameFile));
        g_GameReturnPending = false;
        g_RunnerRestart = true;
        // Freed after its text has gone into the command line, and nulled so that a later call
        // does not return to the same game again.
        FreeText(&g_pExitGameFile);
        // The returning game computes its own save folder from its header.
        LoadSave_SetGame(nullptr, false, nullptr);
    }
}

void Run_ResetGlobals() {
    RunState_ResetGlobals();  // the captions, the working directory, game id, surface none
    FreeText(&g_pRequestedGameFile);
    LoadSave_SetGame(nullptr, false, nullptr);  // the cached bundle folder
    RunServices_Call(g_RunServices.applicationSurfaceReset);
    g_GameId = 0;
    g_HeaderReserved104 = 0;
    g_HeaderOptions = 0;
    // The global object is released before the pool is purged, and the null lets a second call
    // pass over it.
    if (g_pGlobalObject != nullptr) {
        VxObjectBase_Free(g_pGlobalObject);
        g_pGlobalObject = nullptr;
    }
    VxObjectBase_PurgePool();
}

// --- the end of the process --------------------------------------------------------------

void Run_AfterRoomCreationCode() {
    if (g_isHeadless) Runner_RequestProcessEnd(0);
}

void Runner_RequestProcessEnd(int code) {
    // A later request cannot replace the first one's code, and a request made during or after the
    // shutdown is ignored.
    if (s_endRequested || s_processEnded) return;
    s_endRequested = true;
    s_exitCode = code;
}

bool Runner_ProcessEndRequested() { return s_endRequested; }

bool Runner_EndProcessIfRequested() {
    if (s_endRequested) Runner_EndProcess(s_exitCode);
    // With std::exit the call above does not come back; with a hook that returns, true tells the
    // caller to stop running the game.
    return s_processEnded;
}

int Runner_ExitStatus(int code) {
    if (QuitRequest_Pending()) return QuitRequest_ExitCode();  // a quit signal's status holds
    // Only a zero code is replaced: 0 with g_ErrorQuitting set becomes kExitRuntimeError, while 3
    // stays 3.
    return code == 0 && g_ErrorQuitting ? kExitRuntimeError : code;
}

void Runner_EndProcess(int code) {
    if (s_processEnded) return;
    // Set before anything is stopped, so a finaliser that leads back here returns at once instead
    // of shutting down twice.
    s_processEnded = true;
    s_endRequested = false;
    // The status is settled before the modules go, and stored so that Runner_ProcessExitCode
    // reports the final value, not the requested one.
    code = Runner_ExitStatus(code);
    s_exitCode = code;
    QuitRequest_SetShuttingDown(true);
    Runner_StopServices();
    Win32_PostQuit();
    Runner_Shutdown();
    // An exit hook need not flush the streams as std::exit does, so buffered output is pushed out
    // first.
    std::fflush(stdout);
    std::fflush(stderr);
    if (s_exitHook != nullptr) s_exitHook(code);
    else std::exit(code);
    // Only an exit hook that returns gets here: the run stays stopped.
    g_RunStatus = kRunStopped;
    // Withdraws a restart that was already due, so the entry loop does not begin another pass.
    g_RunnerRestart = false;
}

void Runner_SetExitHook(void (*exitHook)(int code)) { s_exitHook = exitHook; }

bool Runner_ProcessEnded() { return s_processEnded; }

int Runner_ProcessExitCode() { return s_exitCode; }

void Runner_ResetProcessEnd() {
    // The exit hook is left installed; it has to be taken out with Runner_SetExitHook(nullptr).
    s_processEnded = false;
    s_endRequested = false;
    s_exitCode = 0;
}
