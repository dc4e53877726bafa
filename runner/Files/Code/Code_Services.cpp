/*
 * Holds the run's shared globals and turns each service call into a call through the matching hook
 * in g_RunnerServices. The hook is tested at the moment of the call, so a call made before its
 * subsystem has installed one gets a fixed answer or does nothing. The globals are plain variables
 * without locking, and Code_Services_Reset puts them and the hooks back in one go.
 */
#include "Files/Code/Code_Services.h"

int32_t g_CurrentEventType = 0;
int32_t g_CurrentEventNumber = 0;
int32_t g_CurrentEventObject = 0;
int32_t g_CurrentEventAction = 0;
const char* g_pCurrentShaderName = nullptr;
bool g_CurrentShaderIsPixel = false;

CallStackRecord* g_pCallStackTop = nullptr;

ScriptValue* g_pCurrentArguments = nullptr;
int32_t g_CurrentArgumentCount = 0;

int32_t g_RoomChangeCode = kRoomChangeNone;
bool g_QuitPosted = false;

CodeMode g_CodeMode = CodeMode::Native;

// Value-initialised, so every hook starts null and the functions below give their defaults.
RunnerServices g_RunnerServices{};

namespace {
constexpr const char* kUndefinedName = "<undefined>";
}

void IO_Clear() {
    if (g_RunnerServices.ioClear != nullptr) g_RunnerServices.ioClear();
}

// The flag is set before the hook runs, so it already reads true inside the hook and is set even
// when no window layer is installed.
void Win32_PostQuit() {
    g_QuitPosted = true;
    if (g_RunnerServices.postQuit != nullptr) g_RunnerServices.postQuit();
}

void GR_Display_LeaveFullscreen() {
    if (g_RunnerServices.leaveFullscreen != nullptr) g_RunnerServices.leaveFullscreen();
}

// A hook that returns null also gives "<undefined>", so the result is never null and can go
// straight into a message.
const char* Object_GetName(int32_t index) {
    const char* name = g_RunnerServices.objectGetName != nullptr ? g_RunnerServices.objectGetName(index) : nullptr;
    return name != nullptr ? name : kUndefinedName;
}

const char* TimeLine_GetName(int32_t index) {
    const char* name =
        g_RunnerServices.timeLineGetName != nullptr ? g_RunnerServices.timeLineGetName(index) : nullptr;
    return name != nullptr ? name : kUndefinedName;
}

// An installed hook replaces the default entirely: g_RoomChangeCode is then left for the hook to
// set.
void Game_End() {
    if (g_RunnerServices.gameEnd != nullptr)
        g_RunnerServices.gameEnd();
    else
        g_RoomChangeCode = kRoomChangeEndGame;
}

bool Debug_IsConnected() {
    return g_RunnerServices.debugIsConnected != nullptr && g_RunnerServices.debugIsConnected();
}

void Debug_PauseLoop(const char* errorText) {
    if (g_RunnerServices.debugPauseLoop != nullptr) g_RunnerServices.debugPauseLoop(errorText);
}

// The answer is kept in m_active so that the destructor matches what was done here: if the
// debugger disconnects while the dialog is open, the end hook still runs, and if it connects
// meanwhile, no unmatched end is sent.
DebugModalScope::DebugModalScope() : m_active(Debug_IsConnected() && g_RunnerServices.debugModalBegin != nullptr) {
    if (m_active) g_RunnerServices.debugModalBegin();
}

DebugModalScope::~DebugModalScope() {
    if (m_active && g_RunnerServices.debugModalEnd != nullptr) g_RunnerServices.debugModalEnd();
}

int32_t Script_Find(const char* name) {
    return g_RunnerServices.scriptFind != nullptr ? g_RunnerServices.scriptFind(name) : -1;
}

int32_t Extension_FindFunction(const char* name) {
    return g_RunnerServices.extensionFindFunction != nullptr ? g_RunnerServices.extensionFindFunction(name) : -1;
}

bool Extension_CallFunction(int32_t id, int32_t argc, ScriptValue* args, ScriptValue* result) {
    return g_RunnerServices.extensionCallFunction != nullptr &&
           g_RunnerServices.extensionCallFunction(id, argc, args, result);
}

bool VM_GetRunningFramePosition(ErrorFramePosition* out) {
    return g_RunnerServices.runningFramePosition != nullptr && g_RunnerServices.runningFramePosition(out);
}

void VM_StopFrame(VMFrame* frame) {
    if (frame != nullptr && g_RunnerServices.stopFrame != nullptr) g_RunnerServices.stopFrame(frame);
}

// Drops the hooks as well as the state, so subsystems must install theirs again afterwards. Call
// records are only unlinked, since they live in the frames of the compiled functions.
void Code_Services_Reset() {
    g_CurrentEventType = 0;
    g_CurrentEventNumber = 0;
    g_CurrentEventObject = 0;
    g_CurrentEventAction = 0;
    g_pCurrentShaderName = nullptr;
    g_CurrentShaderIsPixel = false;
    g_pCallStackTop = nullptr;
    g_pCurrentArguments = nullptr;
    g_CurrentArgumentCount = 0;
    g_RoomChangeCode = kRoomChangeNone;
    g_QuitPosted = false;
    g_CodeMode = CodeMode::Native;
    g_RunnerServices = RunnerServices{};
}
