/*
 * Plays legacy sounds through OpenAL and music through the media player, and fades both. A sound
 * is loaded once into a buffer shared by its sources; playing picks the next source and sets its
 * gain from the sound's volume times the master volume. Setting a volume only records a fade,
 * which the tick then carries out frame by frame. There is one music track with one volume, kept
 * in the global state, and a null sound stands for it in SoundHardware_SetVolume.
 */
#include "Files/Sound/Sound_Hardware.h"

#include <AL/alut.h>

#include <algorithm>

#include "Files/Sound/AlDevice.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Audio_Voice.h"
#include "Files/Sound/Sound_Legacy.h"
#include "Files/Sound/Sound_MciMedia.h"
#include "Files/Sound/Sound_Mp3.h"
#include "Platform/Console.h"

SoundHardwareState g_SoundHardware;

namespace {

// Logs an OpenAL error (and freealut's, when it has one); the caller goes on.
void ReportErrors() {
    // Reading the error also clears it, so that it is not blamed on a later call.
    const ALenum error = AlCall(alGetError);
    if (error == AL_NO_ERROR) return;
    TraceConsole->Output("AL Error : %08x(%d)\n", static_cast<uint32_t>(error), error);
    const ALenum alutError = AlCall(alutGetError);
    if (alutError != ALUT_ERROR_NO_ERROR) TraceConsole->Output("ALUT Error : %s\n", AlCall(alutGetErrorString, alutError));
}

ALint State(ALuint source) {
    // Stays 0, which is not a playing state, if the query fails.
    ALint state = 0;
    AlCall(alGetSourcei, source, static_cast<ALenum>(AL_SOURCE_STATE), &state);
    return state;
}

// Frames of a fade over `milliseconds` at the room's speed (30 without a room), at least 1.
int32_t FadeFrames(int32_t milliseconds) { return Audio_FadeFrames(milliseconds, Audio_RoomSpeed()); }

// One frame of a fade; its last frame lands on the target itself.
void FadeVolumeStep(float* volume, float step, int32_t* frames, float target) {
    // Fading from 1 to 0 in 4 frames has step -0.25 and gives 0.75, 0.5 and 0.25; the fourth frame
    // takes the target, so rounding errors in the steps do not remain. The result is held between
    // 0 and 1 even when the target lies outside.
    --*frames;
    *volume = std::clamp(*frames > 0 ? *volume + step : target, 0.0f, 1.0f);
}

bool TextEndsWith(const std::string& text, const char* ending) {
    const std::string e = ending;
    // The length test must come first, as the subtraction would wrap for a text shorter than the
    // ending.
    return text.size() >= e.size() && text.compare(text.size() - e.size(), e.size(), e) == 0;
}

void PlayMusic(const std::string& name, bool loop) {
    // The old music stops before the new name is stored, because stopping clears the name and the
    // flag.
    if (g_SoundHardware.musicPlaying) SoundHardware_StopMusic();
    g_SoundHardware.musicFile = name;
    g_SoundHardware.musicPlaying = true;
    Mp3_Play(name.c_str(), loop);
    // The music volume belongs to the player, not to the file, so a level reached by an earlier
    // fade carries over to the next file.
    Mp3_SetVolume(g_SoundHardware.mp3Volume);
}

}  // namespace

HardwareSound* SoundHardware_Load(const uint8_t* data, uint32_t size) {
    if (Audio_IsOff() || data == nullptr) return nullptr;
    // freealut is handed only images that hold what they claim.
    if (const char* why = Audio_CheckWav(data, size)) {
        TraceConsole->Output("ALUT error on load %08x(%d) : %s\n", static_cast<uint32_t>(ALUT_ERROR_UNSUPPORTED_FILE_TYPE),
                             ALUT_ERROR_UNSUPPORTED_FILE_TYPE, why);
        return nullptr;
    }
    // Old errors are cleared so that the checks below concern this load only.
    AlCall(alGetError);
    AlCall(alutGetError);
    const ALuint buffer = AlCall(alutCreateBufferFromFileImage, static_cast<const ALvoid*>(data), static_cast<ALsizei>(size));
    const ALenum alutError = AlCall(alutGetError);
    if (alutError != ALUT_ERROR_NO_ERROR || buffer == 0) {
        TraceConsole->Output("ALUT error on load %08x(%d) : %s\n", static_cast<uint32_t>(alutError), alutError,
                             AlCall(alutGetErrorString, alutError));
        return nullptr;
    }
    auto* sound = new HardwareSound;
    sound->buffer = buffer;
    AlCall(alGenSources, kHardwareSources, sound->sources);
    const ALenum error = AlCall(alGetError);
    if (error != AL_NO_ERROR) {
        TraceConsole->Output("AL error on load %08x(%d)\n", static_cast<uint32_t>(error), error);
        // No record owns the buffer for good yet, so it is deleted here together with the
        // half-made sound.
        AlCall(alDeleteBuffers, 1, &buffer);
        delete sound;
        return nullptr;
    }
    // Binding once at load means a play only has to set gain and looping.
    for (ALuint source : sound->sources) AlCall(alSourcei, source, static_cast<ALenum>(AL_BUFFER), static_cast<ALint>(buffer));
    ReportErrors();
    return sound;
}

void SoundHardware_Free(HardwareSound* sound) {
    if (sound == nullptr) return;
    // Without a usable device only the record is deleted.
    if (AlDevice_IsOpen() && !Audio_IsOff()) {
        AlCall(alSourceStopv, kHardwareSources, sound->sources);
        // Sources go before the buffer, since OpenAL refuses to delete a buffer that a source
        // still holds.
        AlCall(alDeleteSources, kHardwareSources, sound->sources);
        AlCall(alDeleteBuffers, 1, &sound->buffer);
    }
    delete sound;
}

void SoundHardware_Play(HardwareSound* sound, bool loop) {
    if (Audio_IsOff() || sound == nullptr) return;
    const ALuint source = sound->sources[sound->next];
    // The index runs 0, 1, 2, 3 and back to 0, so a fifth play takes source 0 again and restarts
    // it if it still sounds.
    sound->next = (sound->next + 1) % kHardwareSources;
    // The gain is taken at this moment; a fade still running goes on from the tick.
    AlCall(alSourcef, source, static_cast<ALenum>(AL_GAIN), sound->volume * g_SoundHardware.masterVolume);
    ReportErrors();
    AlCall(alSourcei, source, static_cast<ALenum>(AL_LOOPING), loop ? AL_TRUE : AL_FALSE);
    ReportErrors();
    AlCall(alSourcePlay, source);
    ReportErrors();
}

void SoundHardware_Stop(HardwareSound* sound) {
    if (Audio_IsOff() || sound == nullptr) return;
    // All sources are stopped, as overlapping plays may be sounding on several.
    for (ALuint source : sound->sources) AlCall(alSourceStop, source);
    ReportErrors();
}

// True while at least one of the sound's sources plays.
bool SoundHardware_Playing(const HardwareSound* sound) {
    if (Audio_IsOff() || sound == nullptr) return false;
    for (ALuint source : sound->sources)
        if (State(source) == AL_PLAYING) return true;
    return false;
}

void SoundHardware_SetVolume(HardwareSound* sound, float volume, int32_t milliseconds) {
    if (Audio_IsOff()) return;
    // At least 1, so the divisions below are sound even for 0 ms.
    const int32_t frames = FadeFrames(milliseconds);
    if (sound == nullptr) {
        g_SoundHardware.mp3FadeStep = (volume - g_SoundHardware.mp3Volume) / static_cast<float>(frames);
        g_SoundHardware.mp3FadeFrames = frames;
        g_SoundHardware.mp3FadeTarget = volume;
        return;
    }
    // The fade starts from the present volume and replaces one in progress. From 0.2 to 1.0 in 8
    // frames the step is 0.1. Nothing is heard until the next tick.
    sound->fadeStep = (volume - sound->volume) / static_cast<float>(frames);
    sound->fadeFrames = frames;
    sound->fadeTarget = volume;
}

void SoundHardware_SetMasterVolume(float volume) {
    if (Audio_IsOff()) return;
    // Sends nothing to OpenAL; sources pick the value up when their gain is next set.
    g_SoundHardware.masterVolume = volume;
}

std::string SoundHardware_MidiToMp3(const std::string& name) {
    // The two endings cannot be confused: a name ending in .midi does not end in .mid. The test is
    // case-sensitive.
    if (TextEndsWith(name, ".mid")) return name.substr(0, name.size() - 4) + ".mp3";
    if (TextEndsWith(name, ".midi")) return name.substr(0, name.size() - 5) + ".mp3";
    return name;
}

void SoundHardware_PlayMP3(const char* name, bool loop) {
    if (Audio_IsOff() || name == nullptr) return;
    PlayMusic(name, loop);
}

void SoundHardware_PlayMIDI(const char* name, bool loop) {
    if (Audio_IsOff() || name == nullptr) return;
    PlayMusic(SoundHardware_MidiToMp3(name), loop);
}

// Safe to call with no music set; the player is then simply told to stop.
void SoundHardware_StopMusic() {
    if (Audio_IsOff()) return;
    g_SoundHardware.musicFile.clear();
    g_SoundHardware.musicPlaying = false;
    Mp3_Stop();
}

bool SoundHardware_PlayingMP3() {
    if (Audio_IsOff()) return false;
    return Mp3_IsPlaying();
}

void SoundHardware_Tick() {
    if (Audio_IsOff()) return;
    Audio_CheckError("SoundHardware::Tick");
    for (int32_t i = 0; i < SoundLegacy_SlotCount(); ++i) {
        const LegacySoundSlot* slot = SoundLegacy_Slot(i);
        HardwareSound* sound = slot->hardware;
        // Skips free slots, slots without a hardware sound such as music, and sounds with no fade
        // running.
        if (!slot->inUse || sound == nullptr || sound->fadeFrames <= 0) continue;
        FadeVolumeStep(&sound->volume, sound->fadeStep, &sound->fadeFrames, sound->fadeTarget);
        // Idle sources are left alone, since a play sets their gain afresh.
        for (ALuint source : sound->sources)
            if (State(source) == AL_PLAYING)
                AlCall(alSourcef, source, static_cast<ALenum>(AL_GAIN), sound->volume * g_SoundHardware.masterVolume);
    }
    // The music fades here once per frame, however many music slots exist.
    if (g_SoundHardware.mp3FadeFrames > 0) {
        FadeVolumeStep(&g_SoundHardware.mp3Volume, g_SoundHardware.mp3FadeStep, &g_SoundHardware.mp3FadeFrames,
                 g_SoundHardware.mp3FadeTarget);
        Mp3_SetVolume(g_SoundHardware.mp3Volume);
    }
    // Runs every frame, whether or not a fade is active.
    MciMedia_FramePass();
}

void SoundHardware_Init() {
    // Replaces the whole state, so running fades end too.
    g_SoundHardware = SoundHardwareState{};
    Mp3_Reset();
}

void SoundHardware_Quit() {
    // Music and media are closed before the legacy sounds are freed, and the caller closes the
    // device only after this returns.
    if (g_SoundHardware.musicPlaying) SoundHardware_StopMusic();
    MciMedia_CloseAll();
    SoundLegacy_FreeHardware();
    Mp3_Reset();
}

void SoundHardware_ForgetDevice() {
    MciMedia_ForgetDevice();
    SoundLegacy_ForgetHardware();
    // The flag is cleared directly instead of through SoundHardware_StopMusic. Master and music
    // volume keep their values for the new device.
    g_SoundHardware.musicPlaying = false;
    g_SoundHardware.musicFile.clear();
    Mp3_Reset();
}
