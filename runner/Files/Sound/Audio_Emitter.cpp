// The listener, the master gain, the distance model, the listener masks and
// the emitters.

#include "Files/Sound/Audio_Emitter.h"

#include "Files/Sound/AlDevice.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Audio_Voice.h"
#include "Files/Support/Support_DsMap.h"
#include "Platform/Console.h"

// Emitter ids are indexes into this table, so slots are reused and never erased one by one. The
// table holds pointers, so growing it leaves each emitter at its address, which the voices'
// emitter pointers depend on.
AudioSpace g_AudioSpace;

namespace {

// Indexed by the script's model number, so the order is part of the script interface. Entry 0
// switches distance attenuation off, and entry 1 is the start-up default in AudioSpace.
constexpr ALenum kDistanceModels[] = {
    AL_NONE,
    AL_INVERSE_DISTANCE,
    AL_INVERSE_DISTANCE_CLAMPED,
    AL_LINEAR_DISTANCE,
    AL_LINEAR_DISTANCE_CLAMPED,
    AL_EXPONENT_DISTANCE,
    AL_EXPONENT_DISTANCE_CLAMPED,
};

// Null for an index other than 0 or while there is no listener; the setters then do nothing and
// the getters return their fallback values.
AudioListener* Listener(int32_t index) {
    if (index != 0 || !g_AudioSpace.hasListener) return nullptr;
    return &g_AudioSpace.listener;
}

bool EmitterIndexInRange(int32_t id) { return id >= 0 && id < static_cast<int32_t>(g_AudioSpace.emitters.size()); }

// Leaves out voices that are already stopping, so Audio_EmitterFree does not stop them a second
// time and Audio_EmitterPitch leaves them alone.
bool VoiceIsLive(const AudioVoice* voice) {
    return voice != nullptr && voice->active && voice->stopping == 0 && voice->source >= 0;
}

}  // namespace

// --- the OpenAL boundary --------------------------------------------------------------------

void Audio_SourcePlace(uint32_t source, ALenum what, float x, float y, float z) {
    AlCall(alSource3f, source, what, x, y, -z);
}

void Audio_ListenerPlace(ALenum what, float x, float y, float z) { AlCall(alListener3f, what, x, y, -z); }

void Audio_ListenerFace(float lx, float ly, float lz, float ux, float uy, float uz) {
    // Both vectors change the sign of z. The default look direction (0, 0, 1) goes out as (0, 0,
    // -1), which is OpenAL's own default.
    const ALfloat orientation[6] = {lx, ly, -lz, ux, uy, -uz};
    AlCall(alListenerfv, static_cast<ALenum>(AL_ORIENTATION), orientation);
}

// --- listener --------------------------------------------------------------------------------

void Audio_ListenerSetPosition(int32_t index, float x, float y, float z) {
    // The position, velocity and orientation setters only store their values. Audio_UpdateListener
    // sends them on, so several changes within a frame reach OpenAL together.
    if (Audio_IsOff()) return;
    if (AudioListener* l = Listener(index)) {
        l->x = x;
        l->y = y;
        l->z = z;
    }
}

void Audio_ListenerSetVelocity(int32_t index, float vx, float vy, float vz) {
    if (Audio_IsOff()) return;
    if (AudioListener* l = Listener(index)) {
        l->vx = vx;
        l->vy = vy;
        l->vz = vz;
    }
}

void Audio_ListenerSetOrientation(int32_t index, float lx, float ly, float lz, float ux, float uy, float uz) {
    if (Audio_IsOff()) return;
    if (AudioListener* l = Listener(index)) {
        l->lookAtX = lx;
        l->lookAtY = ly;
        l->lookAtZ = lz;
        l->upX = ux;
        l->upY = uy;
        l->upZ = uz;
    }
}

int32_t Audio_ListenerGetData(int32_t index) {
    const AudioListener* l = Audio_IsOff() ? nullptr : Listener(index);
    if (l == nullptr) return -1;
    const char* none = nullptr;
    // Each entry is a key, a number and a string, with a null string for the numeric ones. The
    // leading count must match the number of entries, 12 here.
    return DsMap_CreateFromPairs(12, "x", double{l->x}, none, "y", double{l->y}, none, "z", double{l->z}, none, "vx",
                                 double{l->vx}, none, "vy", double{l->vy}, none, "vz", double{l->vz}, none, "lookat_x",
                                 double{l->lookAtX}, none, "lookat_y", double{l->lookAtY}, none, "lookat_z",
                                 double{l->lookAtZ}, none, "up_x", double{l->upX}, none, "up_y", double{l->upY}, none,
                                 "up_z", double{l->upZ}, none);
}

void Audio_SetMasterGain(int32_t index, float gain) {
    if (!Audio_IsOn()) return;
    AudioListener* l = Listener(index);
    if (l == nullptr) return;
    // A negative gain is stored and sent as 0, so Audio_GetMasterGain returns 0 after a call with
    // -0.5. Unlike the position, the gain goes to OpenAL at once.
    if (gain < 0.0f) gain = 0.0f;
    l->masterGain = gain;
    AlCall(alListenerf, static_cast<ALenum>(AL_GAIN), gain);
}

float Audio_GetMasterGain(int32_t index) {
    const AudioListener* l = Audio_IsOff() ? nullptr : Listener(index);
    return l != nullptr ? l->masterGain : 0.0f;
}

void Audio_FalloffSetModel(int32_t model) {
    if (Audio_IsOff()) return;
    // A refused number leaves the previous model in place. This keeps distanceModel a valid index,
    // which Audio_RestoreListenerSettings relies on when it reads the table unchecked.
    if (model < 0 || model >= static_cast<int32_t>(std::size(kDistanceModels))) {
        TraceConsole->Output("Attempting to set audio falloff to unknown model\n");
        return;
    }
    g_AudioSpace.distanceModel = model;
    AlCall(alDistanceModel, kDistanceModels[model]);
}

// Position, velocity and orientation are left out because Audio_UpdateListener sends them on every
// call anyway.
void Audio_RestoreListenerSettings() {
    if (!Audio_IsOn()) return;
    AlCall(alListenerf, static_cast<ALenum>(AL_GAIN), g_AudioSpace.listener.masterGain);
    AlCall(alDistanceModel, kDistanceModels[g_AudioSpace.distanceModel]);
}

int32_t Audio_GetListenerInfo(int32_t index) {
    if (index != 0) return -1;
    const char* none = nullptr;
    return DsMap_CreateFromPairs(3, "name", 0.0, "default", "mask", 1.0, none, "index", 0.0, none);
}

void Audio_UpdateListener() {
    if (Audio_IsOff() || !g_AudioSpace.hasListener) return;
    // Without a current context the calls below would have no listener to act on.
    if (AlCall(alcGetCurrentContext) == nullptr) return;
    const AudioListener& l = g_AudioSpace.listener;
    Audio_ListenerPlace(AL_POSITION, l.x, l.y, l.z);
    // Reading the error also clears it, so it is read after each step to let the message name the
    // step that failed.
    ALenum error = AlCall(alGetError);
    if (error != AL_NO_ERROR) TraceConsole->Output("Error setting listener position %d\n", error);
    Audio_ListenerPlace(AL_VELOCITY, l.vx, l.vy, l.vz);
    error = AlCall(alGetError);
    if (error != AL_NO_ERROR) TraceConsole->Output("Error setting listener velocity %d\n", error);
    Audio_ListenerFace(l.lookAtX, l.lookAtY, l.lookAtZ, l.upX, l.upY, l.upZ);
    error = AlCall(alGetError);
    if (error != AL_NO_ERROR) TraceConsole->Output("Error setting listener orientation %d\n", error);
}

// --- emitters --------------------------------------------------------------------------------

AudioEmitter* Audio_GetEmitter(int32_t id) {
    if (!EmitterIndexInRange(id)) return nullptr;
    AudioEmitter* emitter = g_AudioSpace.emitters[static_cast<size_t>(id)].get();
    return emitter != nullptr && emitter->active ? emitter : nullptr;
}

// Hands out the lowest free id. On an empty table the first call grows it to 8 slots and returns
// 0, the next seven calls return 1 to 7, and the ninth grows it to 16 and returns 8. The new slots
// stay null until their turn comes.
int32_t Audio_EmitterCreate() {
    if (!Audio_IsOn()) return -1;
    std::vector<std::unique_ptr<AudioEmitter>>& table = g_AudioSpace.emitters;
    for (size_t i = 0; i < table.size(); ++i) {
        // A new emitter starts inactive, so a slot filled here is taken by the test just below.
        if (table[i] == nullptr) {
            table[i] = std::make_unique<AudioEmitter>();
            table[i]->listenerMask = g_AudioSpace.listenerMask;
        }
        if (!table[i]->active) {
            table[i]->active = true;
            return static_cast<int32_t>(i);
        }
    }
    const size_t first = table.size();
    table.resize(first + kAudioEmitterGrowth);
    table[first] = std::make_unique<AudioEmitter>();
    table[first]->listenerMask = g_AudioSpace.listenerMask;
    table[first]->active = true;
    return static_cast<int32_t>(first);
}

void Audio_EmitterFree(int32_t id) {
    if (!Audio_IsOn()) return;
    AudioEmitter* emitter = Audio_GetEmitter(id);
    if (emitter == nullptr) return;
    for (AudioVoice* voice : emitter->voices)
        if (VoiceIsLive(voice)) Audio_StopVoice(voice, false);
    // The object is kept, only marked free: voices may still point at it, and the slot can be
    // handed out again by Audio_EmitterCreate.
    emitter->active = false;
}

bool Audio_EmitterExists(int32_t id) { return !Audio_IsOff() && Audio_GetEmitter(id) != nullptr; }

void Audio_EmitterPosition(int32_t id, float x, float y, float z) {
    if (!Audio_IsOn()) return;
    if (AudioEmitter* e = Audio_GetEmitter(id)) {
        e->x = x;
        e->y = y;
        e->z = z;
    }
}

void Audio_EmitterVelocity(int32_t id, float vx, float vy, float vz) {
    if (!Audio_IsOn()) return;
    if (AudioEmitter* e = Audio_GetEmitter(id)) {
        e->vx = vx;
        e->vy = vy;
        e->vz = vz;
    }
}

void Audio_EmitterGain(int32_t id, float gain) {
    // Written as a negated comparison so that NaN is refused along with negative values; a plain
    // gain < 0 test would let NaN through.
    if (!Audio_IsOn() || !(gain >= 0.0f)) return;
    if (AudioEmitter* e = Audio_GetEmitter(id)) e->gain = gain;
}

void Audio_EmitterPitch(int32_t id, float pitch) {
    if (!Audio_IsOn() || !(pitch >= 0.0f)) return;
    AudioEmitter* e = Audio_GetEmitter(id);
    if (e == nullptr) return;
    e->pitch = pitch;
    for (AudioVoice* voice : e->voices) {
        if (!VoiceIsLive(voice)) continue;
        const AudioAsset* sound = Audio_GetAsset(voice->soundId);
        if (sound == nullptr) continue;
        // The source gets the product of both pitches: an emitter at 1.5 and a sound at 0.5 give
        // 0.75. Voices whose sound has no asset were skipped above, as there is no second factor
        // for them.
        AlCall(alSourcef, Audio_VoiceSource(voice), static_cast<ALenum>(AL_PITCH), pitch * sound->pitch);
    }
}

// The values are stored on the emitter and also sent at once to the voices alive on it, because
// Audio_EmitterPass refreshes only position and velocity.
void Audio_EmitterFalloff(int32_t id, float reference, float maxDistance, float factor) {
    if (!Audio_IsOn()) return;
    AudioEmitter* e = Audio_GetEmitter(id);
    if (e == nullptr) return;
    e->falloffReference = reference;
    e->falloffMax = maxDistance;
    e->falloffFactor = factor;
    for (AudioVoice* voice : e->voices) {
        if (!Audio_VoiceIsAlive(voice)) continue;
        const uint32_t source = Audio_VoiceSource(voice);
        AlCall(alSourcef, source, static_cast<ALenum>(AL_MAX_DISTANCE), maxDistance);
        AlCall(alSourcef, source, static_cast<ALenum>(AL_REFERENCE_DISTANCE), reference);
        AlCall(alSourcef, source, static_cast<ALenum>(AL_ROLLOFF_FACTOR), factor);
        // One check covers the three calls above, so the message does not tell which of them
        // failed.
        if (AlCall(alGetError) != AL_NO_ERROR) TraceConsole->Output("Error updating emitter\n");
    }
}

// Returns 0 for an unknown emitter, a component outside 0 to 5, or when audio is not on; a caller
// cannot tell that from a real 0.
float Audio_EmitterGetComponent(int32_t id, int32_t component) {
    const AudioEmitter* e = Audio_IsOn() ? Audio_GetEmitter(id) : nullptr;
    if (e == nullptr) return 0.0f;
    const float values[] = {e->x, e->y, e->z, e->vx, e->vy, e->vz};
    return component >= 0 && component < 6 ? values[component] : 0.0f;
}

float Audio_EmitterGetGain(int32_t id) {
    const AudioEmitter* e = Audio_IsOn() ? Audio_GetEmitter(id) : nullptr;
    return e != nullptr ? e->gain : 0.0f;
}

float Audio_EmitterGetPitch(int32_t id) {
    const AudioEmitter* e = Audio_IsOn() ? Audio_GetEmitter(id) : nullptr;
    // The fallback is 1, the neutral pitch, whereas the gain getter falls back to 0.
    return e != nullptr ? e->pitch : 1.0f;
}

uint32_t Audio_EmitterGetListenerMask(int32_t id) {
    const AudioEmitter* e = Audio_IsOn() ? Audio_GetEmitter(id) : nullptr;
    return e != nullptr ? e->listenerMask : 1;
}

void Audio_EmitterSetListenerMask(int32_t id, uint32_t mask) {
    if (!Audio_IsOn()) return;
    // Voices already attached keep the mask they copied in Audio_EmitterAttach; only later ones
    // get the new value.
    if (AudioEmitter* e = Audio_GetEmitter(id)) e->listenerMask = mask;
}

void Audio_EmitterAttach(AudioEmitter* emitter, AudioVoice* voice) {
    if (emitter == nullptr || voice == nullptr) return;
    // Detaching first keeps a voice in at most one emitter's list, and once in it. Attaching again
    // to the same emitter simply frees its slot and takes the first one available.
    Audio_EmitterDetach(voice);
    voice->emitter = emitter;
    voice->listenerMask = emitter->listenerMask;
    for (AudioVoice*& slot : emitter->voices) {
        if (slot == nullptr || !slot->active) {
            // The slot's earlier voice has ended. Its back pointer is cleared so that it no longer
            // names an emitter that has stopped listing it.
            if (slot != nullptr) slot->emitter = nullptr;
            slot = voice;
            return;
        }
    }
    emitter->voices.push_back(voice);
}

// Slots are set to null rather than erased, so the list keeps its size and a loop running over it
// stays valid. Audio_EmitterAttach fills the holes later.
void Audio_EmitterDetach(AudioVoice* voice) {
    if (voice == nullptr || voice->emitter == nullptr) return;
    for (AudioVoice*& slot : voice->emitter->voices)
        if (slot == voice) slot = nullptr;
    voice->emitter = nullptr;
}

// Clears the link from both sides, in freed emitters too, so that neither side keeps a pointer to
// the other when the voices are destroyed.
void Audio_EmittersForgetVoices() {
    for (std::unique_ptr<AudioEmitter>& emitter : g_AudioSpace.emitters) {
        if (emitter == nullptr) continue;
        for (AudioVoice* voice : emitter->voices)
            if (voice != nullptr) voice->emitter = nullptr;
        emitter->voices.clear();
    }
}

void Audio_EmitterPass() {
    for (std::unique_ptr<AudioEmitter>& emitter : g_AudioSpace.emitters) {
        if (emitter == nullptr || !emitter->active) continue;
        // Taken by reference because the slot itself is set to null when its voice has ended.
        for (AudioVoice*& voice : emitter->voices) {
            if (voice == nullptr) continue;
            if (Audio_VoiceIsAlive(voice)) {
                const uint32_t source = Audio_VoiceSource(voice);
                Audio_SourcePlace(source, AL_POSITION, emitter->x, emitter->y, emitter->z);
                Audio_SourcePlace(source, AL_VELOCITY, emitter->vx, emitter->vy, emitter->vz);
                if (AlCall(alGetError) != AL_NO_ERROR) TraceConsole->Output("Error updating emitter\n");
            } else {
                // Freed as every path frees a voice: its source lets go of the sound's
                // buffer too, or the buffer could not be deleted with its group.
                Audio_ResetVoice(voice);
                voice = nullptr;
            }
        }
    }
}

// Destroys all emitters, so voices that outlive this call must have been unlinked first with
// Audio_EmittersForgetVoices. It also clears hasListener, after which the listener setters are
// ignored until the flag is set again.
void Audio_ResetSpace() { g_AudioSpace = AudioSpace{}; }
