#pragma once
// Sync groups: several Ogg Vorbis sounds played exactly in step, for layered
// music. A group's mixer thread decodes every layer and mixes them in
// software into one 16-bit stream on an OpenAL source of the group's own.
// The group keeps one sample position; each layer plays at that position
// modulo its own length, so shorter layers repeat inside longer ones. A layer
// whose gain is below 0.01 is not decoded at all and rejoins in step, through
// a seek to the group's position, when its gain is raised.
//
// The main thread talks to a mixer only under the group's "OggMutex": it
// hands over the layers (their data, not the sound records), their gains
// (every frame), and the start, stop, pause and resume requests, which take
// effect in the order they were made. The mixer wakes every 16 ms.
//
// Group ids are slots of the table; a layer's id is its slot in its group.

#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t kSyncBlockBytes = 65536;  // one mixed block: one OpenAL buffer
constexpr int32_t kMaxSyncGroups = 128;     // live at once: each has a mixer thread and a source

// -1 when audio or new audio is off, when kMaxSyncGroups live already, when
// no source or buffers can be had, or the mixer thread cannot start (each logged).
int32_t Audio_CreateSyncGroup(bool loops);
// Stops the mixer (told, then joined), frees the group and empties its slot.
void Audio_DestroySyncGroup(int32_t group);
// Adds a sound as the group's next layer: its slot, or -1 when refused (logged).
int32_t Audio_PlayInSyncGroup(int32_t group, int32_t sound);
// A start (of a group with layers) plays every layer from the beginning.
void Audio_StartSyncGroup(int32_t group);
void Audio_StopSyncGroup(int32_t group);
void Audio_PauseSyncGroup(int32_t group);
void Audio_ResumeSyncGroup(int32_t group);
bool Audio_SyncGroupIsPlaying(int32_t group);
// Seconds played since the start; -1 for a group that does not exist.
double Audio_SyncGroupGetTrackPos(int32_t group);

// The frame pass (main thread): mixer messages printed, layer gains handed over.
void SyncGroup_FramePass();
// Every group destroyed (channel-count change, shutdown, a lost device).
void SyncGroup_DestroyAll();
// Unloading an audio group: every layer reading its data is taken out of its
// group; true while a mixer may still hold such a layer open.
void SyncGroup_ReleaseAudioGroup(int32_t audioGroup);
bool SyncGroup_UsesAudioGroup(int32_t audioGroup);

// What the debug display shows of a group (read under its lock).
struct SyncGroupLayerInfo {
    std::string fileName;  // "NULL" for a slot without a sound
    int64_t pcmTotal = 0;  // the layer's length in samples while the group's source has played
    int32_t channels = 1;
    int32_t rate = 44100;
    int64_t totalSamples = 0;
    int64_t position = 0;  // the group's position modulo the layer's length
    bool audible = false;  // a sound with gain above 0.01
    int32_t blocks = 0;    // blocks decoded since the layer was opened
};
struct SyncGroupInfo {
    int32_t id = -1;
    int32_t soundsAdded = 0;
    int32_t restarts = 0;
    uint32_t source = 0;
    int32_t channels = 1;  // of the first layer
    std::vector<uint32_t> queuedBuffers;
    std::vector<SyncGroupLayerInfo> layers;
};
bool SyncGroup_GetInfo(int32_t group, SyncGroupInfo* info);

// Tests: mixers run no thread of their own; SyncGroup_StepMixers runs one period of each.
void SyncGroup_SetManualForTests(bool manual);
void SyncGroup_StepMixers();
// Tests: sees every mixed block of 16-bit samples (interleaved) of a group.
extern void (*g_SyncGroupMixHook)(int32_t group, const int16_t* samples, int32_t count, int32_t channels);
