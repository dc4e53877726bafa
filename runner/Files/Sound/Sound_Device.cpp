/*
 * Ties the audio device to the run: it installs the hooks for the loader and the frame loop, opens
 * the device, replaces a lost one and tears everything down. Sound_Install must run first, since
 * the other steps are reached through the hooks it sets. Teardown follows one rule: whatever uses
 * OpenAL names ends before the device closes. When no device opens, the silent flag is set and the
 * run goes on without sound.
 */
#include "Files/Sound/Sound_Device.h"

#include "Files/Code/Code_Constant.h"
#include "Files/Run/Run_Room.h"
#include "Files/Run/Run_Services.h"
#include "Files/Runner/GameData_Chunks.h"
#include "Files/Sound/AlDevice.h"
#include "Files/Sound/Audio_Debug.h"
#include "Files/Sound/Audio_Emitter.h"
#include "Files/Sound/Audio_Group.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Audio_Stream.h"
#include "Files/Sound/Audio_SyncGroup.h"
#include "Files/Sound/Audio_Tick.h"
#include "Files/Sound/Audio_Voice.h"
#include "Files/Sound/Sound_Hardware.h"
#include "Files/Sound/Sound_Legacy.h"
#include "Platform/Console.h"
#include "Platform/Switches.h"

namespace {

// Set by GoSilent; cleared by Sound_OpenDevice and Sound_Reset.
bool s_silent = false;

void GoSilent(const char* why) {
    s_silent = true;
    TraceConsole->Output("Sound: %s, running without sound\n", why);
}

// The sounds' AL buffers went with the old device.
void ForgetBuffers(AudioAssetTable& table) {
    // The names are only zeroed, not deleted, since they mean nothing on a new device.
    for (std::unique_ptr<AudioAsset>& sound : table)
        if (sound != nullptr && sound->alBuffer > 0) sound->alBuffer = 0;
}

}  // namespace

bool Sound_IsSilent() { return s_silent; }

void Sound_OpenDevice() {
    s_silent = false;
    if (g_AudioOff) {
        TraceConsole->Output("Sound: audio is off (-noaudio), running without sound\n");
    } else if (g_isHeadless) {
        GoSilent("headless run");
    } else if (!AlDevice_Open()) {
        GoSilent("no audio device");
    }
    // The engine's tables are set up in every case, with or without a device.
    Audio_Init();
}

void Sound_Quit() {
    if (AlDevice_IsOpen()) {
        // The legacy sounds go first, because their sources and buffers are deleted only while the
        // device is open.
        SoundHardware_Quit();
        Audio_Shutdown();
        AlDevice_Close();
    }
    Audio_Reset();
}

void Sound_CheckDevice() {
    // The off test comes first, so a run without sound does not query the device.
    if (Audio_IsOff() || AlDevice_IsConnected()) return;
    TraceConsole->Output("Sound: the audio device was disconnected, opening it again\n");
    Sound_ReopenDevice();
}

void Sound_ReopenDevice() {
    if (Audio_IsOff()) return;
    // Threads that call OpenAL end before its context goes.
    SyncGroup_DestroyAll();
    Stream_Shutdown();
    AudioGroup_WaitForLoaders();
    // Emitters let go of their voices before the voice table is emptied.
    Audio_EmittersForgetVoices();
    g_AudioVoices.voices.clear();
    g_Audio.sources.clear();
    ForgetBuffers(g_Audio.assets);
    ForgetBuffers(g_Audio.bufferSounds);
    // The legacy records are dropped without OpenAL calls and load again at their next use.
    SoundHardware_ForgetDevice();
    AlDevice_Close();
    if (!AlDevice_Open()) {
        GoSilent("no audio device");
        return;
    }
    // From here the engine is rebuilt on the new device: the tables first, then the listener, then
    // the sounds.
    Audio_Init();
    Audio_RestoreListenerSettings();
    Audio_PrepareAssets();
    AudioGroup_PrepareLoadedAgain();
}

void Sound_Install() {
    GameData_SetChunkReader(GameData_Tag("SOND"), Audio_Load, ChunkReaderKind::NewAudio);
    GameData_SetChunkReader(GameData_Tag("AGRP"), AudioGroup_Load, ChunkReaderKind::NewAudio);
    GameData_SetChunkReader(GameData_Tag("AUDO"), Audio_ReadContainerWAVs, ChunkReaderKind::NewAudio);
    // Registers the legacy readers for SOND and AUDO as well, beside the NewAudio ones above.
    SoundLegacy_Install();
    g_RunServices.soundLegacyInit = SoundHardware_Init;
    AudioDebug_Install();
    g_RunServices.soundLegacyPrepare = SoundLegacy_Prepare;
    g_RunServices.soundsLegacyFree = SoundLegacy_Reset;
    g_RunServices.soundOpenDevice = Sound_OpenDevice;
    g_RunServices.audioPrepareAssets = Audio_PrepareAssets;
    g_RunServices.soundTick = SoundTick;
    g_RunServices.soundHardwareQuit = Sound_Quit;
    g_RoomRunServices.stopAllSounds = Audio_StopAllImmediately;
    Code_Constant_SetAssetFind(CONSTANT_ASSET_SOUND, Sound_Find);  // legacy sound names too
    Code_Constant_SetAssetFind(CONSTANT_ASSET_AUDIO, Audio_Find);  // sound names as constants and asset queries
}

void Sound_Reset() {
    if (AlDevice_IsOpen()) {
        SoundHardware_Quit();
        AlDevice_Close();
    }
    // Puts volumes and music state back to their defaults, which SoundHardware_Quit does not do.
    SoundHardware_Init();
    Audio_Reset();
    SoundLegacy_Reset();
    g_AudioVoices.nextVoiceId = kAudioVoiceBase + 1;
    s_silent = false;
}
