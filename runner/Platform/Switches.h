#pragma once
// Process-wide switches that the command line sets and the platform base reads.
// Tests set them directly.

#include <cstdint>

extern bool g_isHeadless;           // -headless: no standard output, no dialogs
extern const char* g_pOutputFile;   // -output <file>: the output console's log file, or null
extern const char* g_pDebugOutputFile;  // -debugoutput <file>: the trace console's log file, or null
extern int32_t g_SleepMargin;       // -sleepmargin <n>: milliseconds spent spinning at the end of a sleep
extern bool g_SecureMode;           // -steam (or the game header's secure flag): no external libraries
