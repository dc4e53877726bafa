#pragma once
// The Sound family of script built-ins: 135 functions registered in one fixed
// order (the order fixes their built-in indices). Handlers read their
// arguments, apply the family's switches and call the engine:
// - audio_ handlers, except audio_stop_recording, return at once with their
//   result untouched while audio is off;
// - sound_ handlers (the legacy layer) return at once while audio is off or
//   the new-audio engine runs;
// - cd_ handlers and MCI_command have no switch.

#include <cstdint>

void Function_Sound_Register();

// For tests: the registration table, in order.
struct SoundBuiltinInfo {
    const char* name;
    int32_t argumentCount;
};
int32_t Function_Sound_Count();
SoundBuiltinInfo Function_Sound_Info(int32_t index);
