/*
 * Turns script calls into operations of the legacy sound layer and the audio CD. A sound handler
 * tests the shared switch, finds the record for the index in the first argument and hands the
 * record's file name and slot handle to the front end, which chooses between music and a loaded
 * sound. Slots are filled on demand: playing goes through GetHandle, which loads, while stop,
 * volume and fade use the handle as it stands. CD handlers only convert arguments and store the
 * answer.
 */
#include "Files/Sound/Function_SoundLegacy.h"

#include "Files/Code/Code_Error.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Sound_Cd.h"
#include "Files/Sound/Sound_Hardware.h"
#include "Files/Sound/Sound_Legacy.h"

namespace {

// Legacy built-ins are silent while audio is off or the new-audio engine runs.
bool LegacyOff() { return Audio_IsOff() || g_Audio.newAudio; }

// The record of the first argument, or the script error and null.
CSoundAsset* SoundArg(const ScriptValue* args, int32_t argc) {
    // An index that was not passed reads as 0, so the call then addresses sound 0.
    CSoundAsset* sound = Sound_Get(SoundArg_Int(args, argc, 0));
    if (sound == nullptr) Error_Report("Sound does not exist.", false);
    return sound;
}

// GetHandle loads the sound at its first play. The volume follows the start as a 1 ms fade to the
// record's volume, which also undoes what an earlier sound_fade left behind.
void Play(const ScriptValue* args, int32_t argc, bool loop) {
    if (LegacyOff()) return;
    CSoundAsset* sound = SoundArg(args, argc);
    if (sound == nullptr) return;
    const int32_t handle = sound->GetHandle();
    SoundLegacy_Play(sound->fileName, handle, loop);
    SoundLegacy_SetVolume(handle, static_cast<float>(sound->volume), 1);
}

// Script truth values are reals, 1.0 or 0.0.
void SetBool(ScriptValue* result, bool value) { ScriptValue_SetReal(result, value ? 1.0 : 0.0); }
void SetInt(ScriptValue* result, int32_t value) { ScriptValue_SetReal(result, value); }

}  // namespace

SOUND_BUILTIN(F_SoundPlay) { Play(args, argc, false); }
SOUND_BUILTIN(F_SoundLoop) { Play(args, argc, true); }

SOUND_BUILTIN(F_SoundStop) {
    const int32_t id = SoundArg_Int(args, argc, 0);
    if (LegacyOff()) return;
    const CSoundAsset* sound = Sound_Get(id);
    if (sound == nullptr) {
        Error_Report("Sound does not exist.", false);
        return;
    }
    SoundLegacy_Stop(sound->fileName, sound->handle);
}

SOUND_BUILTIN(F_SoundStopAll) {
    if (!LegacyOff()) SoundLegacy_StopAll();
}

SOUND_BUILTIN(F_SoundIsPlaying) {
    if (LegacyOff()) return;
    const CSoundAsset* sound = Sound_Get(SoundArg_Int(args, argc, 0));
    // A sound that was never loaded has handle -1, which matches no slot and so answers false
    // unless its file is the current music.
    SetBool(result, sound != nullptr && SoundLegacy_IsPlaying(sound->fileName, sound->handle));
}

SOUND_BUILTIN(F_SoundVolume) {
    if (LegacyOff()) return;
    CSoundAsset* sound = SoundArg(args, argc);
    if (sound == nullptr) return;
    // The record keeps the volume even when the sound is not loaded; loading and playing apply it
    // later.
    sound->volume = SoundArg_Real(args, argc, 1);
    SoundLegacy_SetVolume(sound->handle, static_cast<float>(sound->volume), 1);
}

SOUND_BUILTIN(F_SoundFade) {
    if (LegacyOff()) return;
    const CSoundAsset* sound = SoundArg(args, argc);
    if (sound == nullptr) return;
    // The target is not written to the record, so the next play returns to the record's own
    // volume.
    SoundLegacy_SetVolume(sound->handle, static_cast<float>(SoundArg_Real(args, argc, 1)), SoundArg_Int(args, argc, 2));
}

SOUND_BUILTIN(F_SoundGlobalVolume) {
    if (LegacyOff()) return;
    SoundHardware_SetMasterVolume(static_cast<float>(SoundArg_Real(args, argc, 0)));
}

SOUND_BUILTIN(F_SoundAccepted) {
    if (LegacyOff()) return;
    CSoundAsset* sound = SoundArg(args, argc);
    if (sound == nullptr) return;
    // The values are read and dropped.
    for (int32_t i = 1; i < argc; ++i) SoundArg_Real(args, argc, i);
    sound->GetHandle();
}

SOUND_BUILTIN(F_SoundIgnored) {
    if (LegacyOff()) return;
    // The kind decides the reader, so a text argument is not read as a number.
    if (argc > 0 && args[0].kind == VALUE_STRING) SoundArg_Text(args, argc, 0);
    else SoundArg_Real(args, argc, 0);
}

// --- audio CD and the media control interface ---

SOUND_BUILTIN(F_CdInit) { Cd_Init(); }
SOUND_BUILTIN(F_CdPresent) { SetBool(result, Cd_Present()); }
SOUND_BUILTIN(F_CdNumber) { SetInt(result, Cd_Number()); }
SOUND_BUILTIN(F_CdPlaying) { SetBool(result, Cd_Playing()); }
SOUND_BUILTIN(F_CdPaused) { SetBool(result, Cd_Paused()); }
SOUND_BUILTIN(F_CdTrack) { SetInt(result, Cd_Track()); }
SOUND_BUILTIN(F_CdLength) { SetInt(result, Cd_Length()); }
SOUND_BUILTIN(F_CdTrackLength) { SetInt(result, Cd_TrackLength(SoundArg_Int(args, argc, 0))); }
SOUND_BUILTIN(F_CdPosition) { SetInt(result, Cd_Position()); }
SOUND_BUILTIN(F_CdTrackPosition) { SetInt(result, Cd_TrackPosition()); }
SOUND_BUILTIN(F_CdPlay) { Cd_Play(SoundArg_Int(args, argc, 0), SoundArg_Int(args, argc, 1)); }
SOUND_BUILTIN(F_CdStop) { Cd_Stop(); }
SOUND_BUILTIN(F_CdPause) { Cd_Pause(); }
SOUND_BUILTIN(F_CdResume) { Cd_Resume(); }
SOUND_BUILTIN(F_CdSetPosition) { Cd_SetPosition(SoundArg_Int(args, argc, 0)); }
SOUND_BUILTIN(F_CdSetTrackPosition) { Cd_SetTrackPosition(SoundArg_Int(args, argc, 0)); }
SOUND_BUILTIN(F_CdOpenDoor) { Cd_OpenDoor(); }
SOUND_BUILTIN(F_CdCloseDoor) { Cd_CloseDoor(); }

SOUND_BUILTIN(F_MciCommand) {
    const char* command = SoundArg_Text(args, argc, 0);
    // The reply is a temporary that lives until the end of this statement.
    ScriptValue_SetString(result, Cd_Command(command != nullptr ? command : "").c_str());
}
