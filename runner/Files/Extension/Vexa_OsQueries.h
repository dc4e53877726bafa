#pragma once
// What a game may ask about the machine it runs on: the system, the user's
// language and region, the video adapters, the network, the timer, whether
// the window lost the foreground (the pause event), the fixed facts of mobile
// platforms, the player built-ins that restart the runner with another game,
// the release-mode switch, and the machine identity behind secure saves.

#include <cstdint>

#include "Files/Extension/Vexa_Common.h"

// The platform code written into profile dumps and the game-structure report.
constexpr int32_t kOsTypeCode = 0;  // os_windows: the value the game's data was made for
int32_t Os_GetType();

// The machine identity as a new memory-manager text ("NOT SUPPORTED" when unknown).
char* Os_GetMachineIdText();

// The language code of a primary language identifier, or "--" when the table lacks it.
const char* Os_LanguageCodeForId(int32_t primaryLanguage);
// The language code of an ISO 639 code when the table has it, else "--".
const char* Os_LanguageCode(const char* isoCode);

// The pause event: the window layer requests it when the main window loses
// the foreground to another program; the per-step update turns it into one
// step of os_is_paused = 1.
void PauseEvent_Request();
void PauseEvent_Update();
bool PauseEvent_IsPaused();
void PauseEvent_Reset();

// What these built-ins need of other layers; a null hook gives the default on its line.
struct OsQueryServices {
    bool (*networkConnected)();  // null: a non-loopback interface is up
    // Video adapter i: description and display-device name; false past the last. Null: none.
    bool (*videoAdapter)(int32_t i, const char** description, const char** deviceName);
    void (*setCheckedMode)(bool checked);  // Runner_SetCheckedMode; null: nothing
};
extern OsQueryServices g_OsQueryServices;
void OsQueryServices_Reset();

VEXA_BUILTIN(F_OsGetInfo);             // os_get_info()
VEXA_BUILTIN(F_OsGetLanguage);         // os_get_language()
VEXA_BUILTIN(F_OsGetRegion);           // os_get_region()
VEXA_BUILTIN(F_OsGetConfig);           // os_get_config()
VEXA_BUILTIN(F_GetTimer);              // get_timer()
VEXA_BUILTIN(F_OsIsNetworkConnected);  // os_is_network_connected()
VEXA_BUILTIN(F_OsIsPaused);            // os_is_paused()
VEXA_BUILTIN(F_WindowHasFocus);        // window_has_focus()
VEXA_BUILTIN(F_CodeIsCompiled);        // code_is_compiled()
VEXA_BUILTIN(F_VexaGetPlatform);       // Vexa_GetPlatform()
VEXA_BUILTIN(F_VexaGetDevice);         // Vexa_GetDevice()
VEXA_BUILTIN(F_VexaGetCPUDetails);     // Vexa_GetCPUDetails()
VEXA_BUILTIN(F_DeviceGetTiltX);        // device_get_tilt_x()
VEXA_BUILTIN(F_DeviceGetTiltY);        // device_get_tilt_y()
VEXA_BUILTIN(F_DeviceGetTiltZ);        // device_get_tilt_z()
VEXA_BUILTIN(F_DeviceIsKeypadOpen);    // device_is_keypad_open()
VEXA_BUILTIN(F_PflReleaseMode);        // pfl_release_mode(flag)
VEXA_BUILTIN(F_PlayerLaunchArgs);      // vxg_player_launch_args()
VEXA_BUILTIN(F_PlayerRestarted);       // vxg_player_restarted()
VEXA_BUILTIN(F_PlayerRun);             // vxg_player_run(game, save folder, _, _)
