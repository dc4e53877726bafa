/*
 * Holds the storage and starting values of the process-wide switches, with no logic of its own.
 * The initialisers are all constants, so the values are in place before any constructor of a
 * global object runs. Pointers start null, which stands for an option that has not been given.
 */
#include "Platform/Switches.h"

bool g_isHeadless = false;
const char* g_pOutputFile = nullptr;
const char* g_pDebugOutputFile = nullptr;
int32_t g_SleepMargin = 10;
bool g_SecureMode = false;

bool g_DebugMode = false;
uint8_t g_OverlayFlags = 0;
bool g_ExtensionCallsOff = false;
bool g_RecordInput = false;
bool g_PlaybackInput = false;
bool g_AudioOff = false;
bool g_ForceWindowed = false;

bool g_TraceCode = false;
char* g_pRequestedGameFile = nullptr;
char* g_pExitGameFile = nullptr;
char* g_pDirectoryOption = nullptr;
char* g_pRecordFile = nullptr;
char* g_pProfileDumpFile = nullptr;
int32_t g_ProfileDumpFrames = 0;
char* g_pLaunchArguments = nullptr;
bool g_SoftwareVertexProcessing = false;
bool g_ManualClears = false;
bool g_NetworkDebug = false;
bool g_VanillaGraphics = false;
bool g_SleepMarginFromCommandLine = false;
int32_t g_VertexBufferMethod = 0;
bool g_VertexBufferMethodFromCommandLine = false;
bool g_CompressTextures = false;
bool g_AlternateSyncMethod = false;

// Stays null until a handler is installed, so test it before calling.
void (*g_pPhysicsInstallAssertHandler)() = nullptr;
