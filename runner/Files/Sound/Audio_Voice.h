#pragma once
// Voices: one playing instance of a sound on one OpenAL source of the pool.
// A voice created as the n-th entry of the table uses source n for life; the
// table is emptied only by the channel-count change and shutdown.

#include <cstdint>
#include <memory>
#include <vector>

#include "Files/Sound/Audio_Main.h"

constexpr float kAudioStoppedPriority = -1000000000.0f;
constexpr float kAudioPitchMin = 0.0039f;
constexpr float kAudioPitchMax = 256.0f;
constexpr float kAudioDefaultMaxDistance = 100000.0f;
// A plain play's source: OpenAL's own reference distance and rolloff.
constexpr float kAudioPlainReferenceDistance = 1.0f;
constexpr float kAudioPlainRolloff = 1.0f;

struct AudioVoice {
    bool loops = false;
    bool active = false;
    int32_t stopping = 0;  // 0 normal; 1 after a soft stop; 2 one frame later
    bool streamed = false;
    bool stopped = false;
    int32_t source = -1;   // index into the source pool
    int32_t voiceId = 0;
    int32_t soundId = 0;
    float priority = 0.0f;
    float pitch = 1.0f;
    float gain = 1.0f;
    float fadeStep = 0.0f;
    int32_t fadeFrames = 0;
    float fadeTarget = 0.0f;  // where the fade ends exactly (the steps' rounding would miss it)
    int32_t streamChannel = -1;
    uint32_t listenerMask = 1;
    AudioEmitter* emitter = nullptr;
};

struct AudioVoiceTable {
    std::vector<std::unique_ptr<AudioVoice>> voices;
    int32_t nextVoiceId = kAudioVoiceBase + 1;
};

extern AudioVoiceTable g_AudioVoices;

// The source name of a voice (0 when it has none).
uint32_t Audio_VoiceSource(const AudioVoice* voice);
// Active and streamed, or its source is playing or paused.
bool Audio_VoiceIsAlive(const AudioVoice* voice);
bool Audio_VoiceIsPaused(const AudioVoice* voice);

// Frames a fade of `milliseconds` lasts at the current room speed (at least 1).
int32_t Audio_FadeFrames(int32_t milliseconds, int32_t roomSpeed);
// The current room's speed, 30 without a room.
int32_t Audio_RoomSpeed();

AudioVoice* Audio_AllocVoice(int32_t soundId, float priority);
bool Audio_StartVoice(AudioAsset* sound, AudioVoice* voice);
// A sound streamed from its file finds it in the game's folder (its resolved path; unchanged when absent).
void Audio_ResolveStreamPath(AudioAsset* sound);
void Audio_StopVoice(AudioVoice* voice, bool immediate);
void Audio_ResetVoice(AudioVoice* voice);
// The active, not stopping voice holding that id; null for any other id.
AudioVoice* Audio_FindVoice(int32_t voiceId);
AudioVoice* Audio_FindQueueVoice(int32_t queueId);
// Voice gain x sound gain x emitter gain, set on the source.
void Audio_ApplyVoiceGain(AudioVoice* voice);
// Stops every voice at once (end of game, channel change, shutdown).
void Audio_StopAllImmediately();

// A new voice id for the sound, and its source set up as a plain play sets it (not started).
void Audio_SetUpVoice(AudioVoice* voice, const AudioAsset* sound, int32_t soundId, float priority, bool loops);
int32_t Audio_PlaySound(int32_t soundId, float priority, bool loops);
int32_t Audio_PlaySoundAt(int32_t soundId, float x, float y, float z, float reference, float maxDistance,
                          float factor, bool loops, float priority);
int32_t Audio_PlaySoundOn(int32_t emitterId, int32_t soundId, bool loops, float priority);

void Audio_StopSound(int32_t id);
void Audio_StopAll();
void Audio_PauseSound(int32_t id);
void Audio_ResumeSound(int32_t id);
void Audio_PauseAll();
void Audio_ResumeAll();
bool Audio_IsPlaying(int32_t id);
bool Audio_IsPaused(int32_t id);

void Audio_SoundGain(int32_t id, float gain, int32_t milliseconds);
float Audio_SoundGetGain(int32_t id);
void Audio_SoundPitch(int32_t id, float pitch);
float Audio_SoundGetPitch(int32_t id);
float Audio_SoundLength(int32_t id);
void Audio_SetTrackPosition(int32_t id, float seconds);
float Audio_GetTrackPosition(int32_t id);

uint32_t Audio_SoundGetListenerMask(int32_t voiceId);
void Audio_SoundSetListenerMask(int32_t voiceId, uint32_t mask);
