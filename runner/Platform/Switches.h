#pragma once
// Process-wide switches that the command line sets and the platform base reads.
// Tests set them directly.

#include <cstdint>

extern bool g_isHeadless;           // -headless: no standard output, no dialogs
extern const char* g_pOutputFile;   // -output <file>: the output console's log file, or null
extern const char* g_pDebugOutputFile;  // -debugoutput <file>: the trace console's log file, or null
extern int32_t g_SleepMargin;       // -sleepmargin <n>: milliseconds spent spinning at the end of a sleep
extern bool g_SecureMode;           // -steam (or the game header's secure flag): no external libraries

// --- command-line options reset at the start of every parse ---
extern bool g_DebugMode;            // -debug, or "Debug" in options.ini
extern uint8_t g_OverlayFlags;      // debug overlay flags word: 2 by -debug, bit 0x10 by -audiodebug
extern bool g_ExtensionCallsOff;    // -ext: extension calls return 0 without calling the library
extern bool g_RecordInput;          // -record <file>
extern bool g_PlaybackInput;        // -playback <file>
extern bool g_AudioOff;             // -noaudio
extern bool g_ForceWindowed;        // -inawindow: the options' full-screen bit is forced off

// --- command-line options kept between parses ---
extern bool g_TraceCode;            // -trace, or "Trace" in options.ini: the interpreter traces
extern char* g_pRequestedGameFile; // the game file start-up asks for (data.win beside the executable, -game)
extern char* g_pExitGameFile;       // -exit <file>: the game to return to when this one ends
extern char* g_pDirectoryOption;    // -dir <folder>: kept, read by nothing
extern char* g_pRecordFile;         // -record / -playback file (the later option wins)
extern char* g_pProfileDumpFile;    // -profiledump <file> <frames>
extern int32_t g_ProfileDumpFrames;
extern char* g_pLaunchArguments;    // a "pfplayer:" token less its prefix and a final '/'
extern bool g_SoftwareVertexProcessing;  // -software
extern bool g_ManualClears;         // -intel: clears drawn, smaller batch flushes
extern bool g_NetworkDebug;         // -networkdebug
extern bool g_VanillaGraphics;      // -vanillaGFX: no automatic driver workaround
extern bool g_SleepMarginFromCommandLine;  // -sleepmargin given: options.ini keeps off it
extern int32_t g_VertexBufferMethod;       // 0 ring buffer, 1 buffer pool (-multivb), 2 none (-novb)
extern bool g_VertexBufferMethodFromCommandLine;
extern bool g_CompressTextures;     // -compresstextures
extern bool g_AlternateSyncMethod;  // -manualvsync

// Installed by the physics layer: routes the physics library's assertions to
// the error reporter (-debug, "Debug" in options.ini). Null: nothing to route.
extern void (*g_pPhysicsInstallAssertHandler)();
