#pragma once
// The listener (one, index 0) and emitters: script-created points in space
// with their own falloff, gain and pitch, on which voices play and which
// carry their voices along as they move.

#include <cstdint>
#include <memory>
#include <vector>

#include <AL/al.h>

struct AudioVoice;

constexpr int32_t kAudioEmitterGrowth = 8;

struct AudioListener {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float vx = 0.0f, vy = 0.0f, vz = 0.0f;
    float lookAtX = 0.0f, lookAtY = 0.0f, lookAtZ = 1.0f;
    float upX = 0.0f, upY = 1.0f, upZ = 0.0f;
    float masterGain = 1.0f;
};

struct AudioEmitter {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float vx = 0.0f, vy = 0.0f, vz = 0.0f;
    bool active = false;
    float falloffReference = 100.0f;
    float falloffMax = 100000.0f;
    float falloffFactor = 1.0f;
    float gain = 1.0f;
    float pitch = 1.0f;
    uint32_t listenerMask = 1;
    std::vector<AudioVoice*> voices;  // not owned; a slot may be null
};

struct AudioSpace {
    bool hasListener = false;
    AudioListener listener;
    uint32_t listenerMask = 1;
    int32_t distanceModel = 1;  // audio_falloff_set_model's number; 1 (inverse distance) at start-up
    std::vector<std::unique_ptr<AudioEmitter>> emitters;  // index = emitter id; a slot may be null
};

extern AudioSpace g_AudioSpace;

// Scripts place the listener and their sounds in the game's left-handed space
// (looking along +z with y up, +x lies to the right), as the original audio
// interface did; OpenAL's space is right-handed. z changes sign here, at the
// boundary, and nowhere else: without it a sound right of the listener would
// be heard from the left speaker.
void Audio_SourcePlace(uint32_t source, ALenum what, float x, float y, float z);  // AL_POSITION, AL_VELOCITY
void Audio_ListenerPlace(ALenum what, float x, float y, float z);                  // AL_POSITION, AL_VELOCITY
void Audio_ListenerFace(float lx, float ly, float lz, float ux, float uy, float uz);

// The emitter of a script id when the id is in range and the emitter is in
// use; null otherwise (a freed emitter's id reaches nothing).
AudioEmitter* Audio_GetEmitter(int32_t id);

void Audio_ListenerSetPosition(int32_t index, float x, float y, float z);
void Audio_ListenerSetVelocity(int32_t index, float vx, float vy, float vz);
void Audio_ListenerSetOrientation(int32_t index, float lx, float ly, float lz, float ux, float uy, float uz);
int32_t Audio_ListenerGetData(int32_t index);
void Audio_SetMasterGain(int32_t index, float gain);
float Audio_GetMasterGain(int32_t index);
void Audio_FalloffSetModel(int32_t model);
int32_t Audio_GetListenerInfo(int32_t index);
// Sends position, velocity and orientation to OpenAL (the frame tick).
void Audio_UpdateListener();
// A new device's listener gets the master gain and distance model the scripts set.
void Audio_RestoreListenerSettings();

int32_t Audio_EmitterCreate();
void Audio_EmitterFree(int32_t id);
bool Audio_EmitterExists(int32_t id);
void Audio_EmitterPosition(int32_t id, float x, float y, float z);
void Audio_EmitterVelocity(int32_t id, float vx, float vy, float vz);
void Audio_EmitterGain(int32_t id, float gain);
void Audio_EmitterPitch(int32_t id, float pitch);
void Audio_EmitterFalloff(int32_t id, float reference, float maxDistance, float factor);
// Component 0..5: x, y, z, vx, vy, vz.
float Audio_EmitterGetComponent(int32_t id, int32_t component);
float Audio_EmitterGetGain(int32_t id);
float Audio_EmitterGetPitch(int32_t id);
uint32_t Audio_EmitterGetListenerMask(int32_t id);
void Audio_EmitterSetListenerMask(int32_t id, uint32_t mask);

void Audio_EmitterAttach(AudioEmitter* emitter, AudioVoice* voice);
void Audio_EmitterDetach(AudioVoice* voice);
// Every emitter's voice list emptied (the voices are about to go).
void Audio_EmittersForgetVoices();
// Emitters follow their position: the frame tick's emitter pass.
void Audio_EmitterPass();
// Emitters and listener back to the start.
void Audio_ResetSpace();
