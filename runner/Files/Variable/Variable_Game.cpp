// Read-only global built-in variables about the running game and its machine:
// the game's id and names, its folders, the clock and calendar, and fixed
// platform answers. Also keeps working_directory, fixed once the game file is
// located.

#include <cstring>

#include "Files/IO/Linux/LoadSave.h"
#include "Files/Support/Linux/Support_FileM.h"
#include "Files/Variable/Variable_Accessors.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Variable/Variable_RunState.h"
#include "Files/Variable/Variable_Services.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Platform/Timing.h"

namespace {

char* s_pWorkingDirectory = nullptr;  // memory-manager text, or null until the game file is located

constexpr int kPwdRuleWidth = 73;

void WritePwdRule() {
    char rule[kPwdRuleWidth + 2];
    std::memset(rule, '#', kPwdRuleWidth);
    rule[kPwdRuleWidth] = '\n';
    rule[kPwdRuleWidth + 1] = '\0';
    TraceConsole->Output("%s", rule);
}

bool GetText(const char* text, ScriptValue* value) { return ScriptValue_SetString(value, text != nullptr ? text : ""); }

// One field of the calendar time, asked anew for each read.
bool GetCalendar(int tm::*field, int offset, ScriptValue* value) {
    struct tm now{};
    VariableServices_CurrentTm(&now);
    return Variable_ResultReal(value, static_cast<double>(now.*field) + offset);
}

}  // namespace

// --- working directory ---

void Variable_BuiltIn_InitWorkingDirectory() {
    if (s_pWorkingDirectory != nullptr || g_pGameFilePath == nullptr) return;
    const char* path = g_pGameFilePath;
    const char* separator = std::strrchr(path, '/');
    if (separator == nullptr) separator = std::strrchr(path, '\\');
    if (separator == nullptr || separator == path) {
        s_pWorkingDirectory = MEM_STRDUP("");
        return;
    }
    auto length = static_cast<size_t>(separator - path) + 1;  // keeps the separator
    s_pWorkingDirectory = static_cast<char*>(MEM_ALLOC(length + 1));
    std::memcpy(s_pWorkingDirectory, path, length);
    s_pWorkingDirectory[length] = '\0';
    WritePwdRule();
    TraceConsole->Output("####!!!!$$$$$$ pwd - %s\n", s_pWorkingDirectory);
    WritePwdRule();
}

const char* Variable_BuiltIn_GetWorkingDirectory() { return s_pWorkingDirectory != nullptr ? s_pWorkingDirectory : ""; }

void Variable_BuiltIn_FreeWorkingDirectory() {
    MemoryManager_Free(s_pWorkingDirectory);
    s_pWorkingDirectory = nullptr;
}

// --- identity ---

VARIABLE_ACCESSOR(GV_GameId) { return Variable_ResultReal(value, g_RunState.gameId); }
VARIABLE_ACCESSOR(GV_GameGuid) { return GetText("", value); }
VARIABLE_ACCESSOR(GV_GameDisplayName) { return GetText(g_RunState.displayName, value); }
VARIABLE_ACCESSOR(GV_GameProjectName) { return GetText(g_RunState.projectName, value); }
// Bit 0 of the game header's first word turns debugging off.
VARIABLE_ACCESSOR(GV_DebugMode) {
    ScriptValue_SetUndefined(value);
    return Variable_ResultReal(value, (g_RunState.headerFlags & 1u) == 0 ? 1.0 : 0.0);
}

// --- folders ---

// The save area: the per-user data folder, the project name and a trailing '/'.
VARIABLE_ACCESSOR(GV_GameSaveId) { return GetText(LoadSave_GetSavePrePend(), value); }
VARIABLE_ACCESSOR(GV_WorkingDirectory) { return GetText(Variable_BuiltIn_GetWorkingDirectory(), value); }
VARIABLE_ACCESSOR(GV_TempDirectory) { return GetText(Support_GetTempDirectory(), value); }
// The executable's folder without a trailing separator.
VARIABLE_ACCESSOR(GV_ProgramDirectory) {
    char* folder = Support_FileDirectory(VariableServices_ExePath());
    size_t length = std::strlen(folder);
    if (length > 0 && (folder[length - 1] == '/' || folder[length - 1] == '\\')) folder[length - 1] = '\0';
    ScriptValue_SetString(value, folder);
    MemoryManager_Free(folder);
    return true;
}

// --- clock and calendar ---

// Milliseconds since the clock started.
VARIABLE_ACCESSOR(GV_CurrentTime) { return Variable_ResultReal(value, static_cast<double>(Timing_Time() / 1000)); }
VARIABLE_ACCESSOR(GV_CurrentYear) { return GetCalendar(&tm::tm_year, 1900, value); }
VARIABLE_ACCESSOR(GV_CurrentMonth) { return GetCalendar(&tm::tm_mon, 1, value); }
VARIABLE_ACCESSOR(GV_CurrentDay) { return GetCalendar(&tm::tm_mday, 0, value); }
VARIABLE_ACCESSOR(GV_CurrentWeekday) { return GetCalendar(&tm::tm_wday, 0, value); }
VARIABLE_ACCESSOR(GV_CurrentHour) { return GetCalendar(&tm::tm_hour, 0, value); }
VARIABLE_ACCESSOR(GV_CurrentMinute) { return GetCalendar(&tm::tm_min, 0, value); }
VARIABLE_ACCESSOR(GV_CurrentSecond) { return GetCalendar(&tm::tm_sec, 0, value); }

// --- platform ---

VARIABLE_ACCESSOR(GV_OsType) { return Variable_ResultReal(value, 0.0); }
VARIABLE_ACCESSOR(GV_OsDevice) { return Variable_ResultReal(value, -1.0); }
VARIABLE_ACCESSOR(GV_OsVersion) { return Variable_ResultReal(value, VariableServices_OsVersion()); }
VARIABLE_ACCESSOR(GV_OsBrowser) { return Variable_ResultReal(value, -1.0); }
VARIABLE_ACCESSOR(GV_BrowserWidth) { return Variable_ResultReal(value, g_RunState.backBufferWidth); }
VARIABLE_ACCESSOR(GV_BrowserHeight) { return Variable_ResultReal(value, g_RunState.backBufferHeight); }
