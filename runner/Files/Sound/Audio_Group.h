#pragma once
// Audio groups: group 0 lives in the game container and is always loaded;
// every other group keeps its sounds in "audiogroup<n>.dat" beside the game.
// Loading reads the file on the main thread and prepares the group's sounds
// on a loader thread; the frame pass marks the group loaded once the loader
// has ended and posts one asynchronous event 72 for the load. Unloading
// soft-stops the group's voices and the frame pass frees the data once
// nothing plays from it any more.
//
// A group whose file is missing or damaged is marked failed the first time it
// is asked for and says so once in the log: it stays unloaded for the rest of
// the run, its load progress reads -1, and loading it again does nothing
// (no read, no line). The other groups load and play as before.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Files/Sound/Audio_Main.h"
#include "Platform/Thread.h"

enum AudioGroupState : int32_t {
    AUDIOGROUP_UNLOADED = 0,
    AUDIOGROUP_LOADING = 1,
    AUDIOGROUP_LOADED = 2,
    AUDIOGROUP_UNLOADING = 3,
};

struct AudioGroup {
    AudioGroup();
    ~AudioGroup();
    AudioGroup(const AudioGroup&) = delete;
    AudioGroup& operator=(const AudioGroup&) = delete;

    int32_t state = AUDIOGROUP_UNLOADED;
    int32_t index = 0;
    int32_t soundCount = 0;
    int32_t soundsListed = 0;
    int32_t soundsLoaded = 0;  // under `lock`
    int32_t progress = 0;      // percent, under `lock`
    bool failed = false;       // its file could not be used: never read again
    uint8_t* fileData = nullptr;  // the whole group file while loading or loaded (memory-manager block)
    uint64_t fileSize = 0;
    std::string name;
    std::unique_ptr<WorkerThread> loader;  // made on the first load, reused afterwards
    Mutex lock;
    std::vector<AudioAsset*> sounds;
};

// The group table (index = group number; entry 0 is the default group).
extern std::vector<std::unique_ptr<AudioGroup>> g_AudioGroups;

// The AGRP reader: one record per group with its name.
bool AudioGroup_Load(uint8_t* body, uint32_t length, uint8_t* base);
// Counts and lists each group's sounds (after SOND and AUDO).
void AudioGroup_BuildLists();

// Holds the lock of a sound's group while that group is loading, when its
// loader may be writing the sound's record; nothing otherwise. The loader
// holds it to write what it prepared, the main thread to read or write such
// a record (its length, its gain) meanwhile.
class AudioGroupSoundGuard {
public:
    explicit AudioGroupSoundGuard(const AudioAsset* sound);
    ~AudioGroupSoundGuard();
    AudioGroupSoundGuard(const AudioGroupSoundGuard&) = delete;
    AudioGroupSoundGuard& operator=(const AudioGroupSoundGuard&) = delete;

private:
    Mutex* m_lock = nullptr;
};

bool AudioGroup_LoadFile(int32_t group);
bool AudioGroup_Unload(int32_t group);
bool AudioGroup_IsLoaded(int32_t group);
// Percent loaded; -1 for a group that failed.
int32_t AudioGroup_LoadProgress(int32_t group);
bool AudioGroup_Failed(int32_t group);
const char* AudioGroup_Name(int32_t group);
bool AudioGroup_HasNoVoices(int32_t group);

// The first pass of the frame tick: finishes unloads and loads.
void AudioGroup_FramePass();
// Waits for running loaders (the device is about to be reopened).
void AudioGroup_WaitForLoaders();
// After the device was reopened: the sounds of loading and loaded groups get their buffers again.
void AudioGroup_PrepareLoadedAgain();
// Waits for running loaders and frees every group (audio shutdown, reset).
void AudioGroup_FreeAll();

// Tests: runs on the loader thread after each sound is prepared.
extern void (*g_AudioGroupLoaderHook)(AudioAsset* sound);
