#include "Platform/Switches.h"

bool g_isHeadless = false;
const char* g_pOutputFile = nullptr;
const char* g_pDebugOutputFile = nullptr;
int32_t g_SleepMargin = 10;
bool g_SecureMode = false;
