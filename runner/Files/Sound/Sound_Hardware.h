#pragma once
// The legacy layer's hardware: each loaded legacy sound is one OpenAL buffer
// with four sources bound to it that play in turn, so a sound played again
// quickly overlaps itself up to four times. Volumes fade frame by frame (the
// tick); the master volume is taken at the next play or fade step. Music
// (MP3 files, and MIDI sounds played as the MP3 of the same name) goes
// through the media control interface (Sound_Mci.h).
//
// Everything does nothing while audio is off. Main thread only.

#include <cstdint>
#include <string>

#include <AL/al.h>

constexpr int32_t kHardwareSources = 4;

struct HardwareSound {
    ALuint buffer = 0;
    ALuint sources[kHardwareSources] = {0, 0, 0, 0};
    int32_t next = 0;  // the source the next play uses
    float volume = 1.0f;
    float fadeStep = 0.0f;
    int32_t fadeFrames = 0;
    float fadeTarget = 1.0f;  // where the fade ends exactly
};

struct SoundHardwareState {
    float masterVolume = 1.0f;
    bool musicPlaying = false;  // a current music file is set
    std::string musicFile;      // the path handed to the media player
    float mp3Volume = 1.0f;
    float mp3FadeStep = 0.0f;
    int32_t mp3FadeFrames = 0;
    float mp3FadeTarget = 1.0f;
};

extern SoundHardwareState g_SoundHardware;

// A hardware sound from a WAV file image; null (logged) when it cannot be made.
HardwareSound* SoundHardware_Load(const uint8_t* data, uint32_t size);
// Deletes its sources and buffer (when the device is still open) and the record.
void SoundHardware_Free(HardwareSound* sound);
void SoundHardware_Play(HardwareSound* sound, bool loop);
void SoundHardware_Stop(HardwareSound* sound);
bool SoundHardware_Playing(const HardwareSound* sound);
// Fades a sound (null: the music) to `volume` over `milliseconds` (at least one frame).
void SoundHardware_SetVolume(HardwareSound* sound, float volume, int32_t milliseconds);
void SoundHardware_SetMasterVolume(float volume);

// Music: playing a file stops the music before it; MIDI plays the MP3 of the same name.
void SoundHardware_PlayMP3(const char* name, bool loop);
void SoundHardware_PlayMIDI(const char* name, bool loop);
void SoundHardware_StopMusic();
bool SoundHardware_PlayingMP3();
// "theme.mid" and "theme.midi" -> "theme.mp3"; any other name unchanged.
std::string SoundHardware_MidiToMp3(const std::string& name);

// The legacy tick (the first work of every frame's sound tick): fades of the
// loaded sounds and of the music, and the media player's messages.
void SoundHardware_Tick();
// Module start-up: master volume 1, no music.
void SoundHardware_Init();
// Audio shutdown (before the device closes): the music stops, every hardware sound is freed.
void SoundHardware_Quit();
// The device went away with every OpenAL name: the records are forgotten without calls.
void SoundHardware_ForgetDevice();
