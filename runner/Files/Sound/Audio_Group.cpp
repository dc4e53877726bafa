/*
 * Loads and unloads groups of sounds kept in files of their own, while group 0 counts as always
 * loaded. AudioGroup_Load builds the table from the game data, and AudioGroup_BuildLists then
 * links the sounds to their groups, which must happen before a file can be loaded.
 * AudioGroup_LoadFile reads and checks the file on the calling thread, then a worker prepares the
 * sounds one by one. AudioGroup_FramePass completes both directions: it marks finished loads and
 * frees unloaded data. Sounds point into the group's file bytes, so these are freed only after
 * voices, stream workers and sync groups have let go.
 */
#include "Files/Sound/Audio_Group.h"

#include <cstdio>
#include <cstring>

#include "Files/Function/Function_Data_Structures.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/Networking/Async_Requests.h"
#include "Files/Runner/GameData_Chunks.h"
#include "Files/Sound/AlDevice.h"
#include "Files/Sound/Audio_Stream.h"
#include "Files/Sound/Audio_Voice.h"
#include "Files/Sound/Audio_SyncGroup.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

// A group's position here equals its index field; Find depends on that.
std::vector<std::unique_ptr<AudioGroup>> g_AudioGroups;
// Called on the loader thread, after a sound is prepared and before it is counted.
void (*g_AudioGroupLoaderHook)(AudioAsset* sound) = nullptr;

namespace {

// Indexed by the group's state number, so the order must follow the AUDIOGROUP_ constants.
constexpr const char* kStateNames[] = {"Unloaded", "Loading...", "Loaded", "Unloading..."};
constexpr const char* kUndefinedGroupName = "<undefined>";
// A group file: an 8-byte container header, then the AUDO chunk's tag and length, then its body.
constexpr uint64_t kGroupFileBody = 16;

AudioGroup* Find(int32_t group) {
    if (group < 0 || group >= static_cast<int32_t>(g_AudioGroups.size())) return nullptr;
    return g_AudioGroups[static_cast<size_t>(group)].get();
}

void SetState(AudioGroup* group, int32_t state) {
    if (group->state == state) return;
    group->state = state;
    TraceConsole->Output("Audio group %d -> %s\n", group->index, kStateNames[state]);
}

// Runs on the worker thread and never touches the group's state; AudioGroup_FramePass changes that
// once the thread has ended.
uint32_t LoaderMain(WorkerThread* thread) {
    auto* group = static_cast<AudioGroup*>(thread->m_data);
    for (AudioAsset* sound : group->sounds) {
        Audio_PrepareAsset(sound, group->index);
        if (g_AudioGroupLoaderHook != nullptr) g_AudioGroupLoaderHook(sound);
        // The lock covers only the counters, so preparing a sound does not hold up
        // AudioGroup_LoadProgress. Division rounds down: with three sounds the progress goes 33,
        // 66, 100.
        group->lock.Lock();
        ++group->soundsLoaded;
        group->progress = group->soundCount > 0 ? group->soundsLoaded * 100 / group->soundCount : 100;
        group->lock.Unlock();
    }
    return 0;
}

const AudioAsset* SoundOfVoice(const AudioVoice* voice) {
    // Ids from kAudioBufferSoundBase upwards are not looked up as assets, so such voices belong to
    // no group and never hold up an unload.
    if (voice->soundId < 0 || voice->soundId >= kAudioBufferSoundBase) return nullptr;
    return Audio_GetAsset(voice->soundId);
}

bool InGroup(const AudioVoice* voice, int32_t group) {
    const AudioAsset* sound = SoundOfVoice(voice);
    return sound != nullptr && sound->group == group;
}

// Clearing the pointer makes a second call harmless, as when the destructor runs after an unload.
void FreeFileData(AudioGroup* group) {
    if (group->fileData != nullptr) MemoryManager_Free(group->fileData);
    group->fileData = nullptr;
    group->fileSize = 0;
}

// Everything of the group's sounds that pointed into the file, and their AL buffers.
void ForgetSoundData(AudioGroup* group) {
    // Voices that ended by themselves still hold their buffer on their source: let go of it first.
    for (std::unique_ptr<AudioVoice>& voice : g_AudioVoices.voices)
        if (voice->active && InGroup(voice.get(), group->index)) Audio_ResetVoice(voice.get());
    for (AudioAsset* sound : group->sounds) {
        if (sound->alBuffer > 0) {
            const ALuint buffer = static_cast<ALuint>(sound->alBuffer);
            if (AlCall(alIsBuffer, buffer)) AlCall(alDeleteBuffers, 1, &buffer);
        }
        // The pointers are cleared before the callers run FreeFileData; in the opposite order the
        // sounds would briefly point into freed memory.
        sound->alBuffer = -1;
        sound->data = nullptr;
        sound->compressedData = nullptr;
        sound->compressedSize = 0;
    }
}

void PostLoaded(int32_t group) {
    const int32_t map = DsMap_Create();
    DsMap_AddString(map, "type", "audiogroup_load");
    DsMap_AddReal(map, "group_id", static_cast<double>(group));
    Async_PostMapEvent(map, ASYNC_EVENT_SAVE_LOAD);
}

// A group file that cannot be used: said once, and the group is not tried again.
bool Fail(AudioGroup* group, const char* format, const char* fileName) {
    TraceConsole->Output(format, fileName);
    group->failed = true;
    return false;
}

}  // namespace

AudioGroup::AudioGroup() { lock.Init("AudioGroupLoader"); }

AudioGroup::~AudioGroup() {
    // The worker uses the sounds, the file bytes and the lock, so it must end before any of them
    // goes.
    if (loader != nullptr) loader->Join();
    FreeFileData(this);
    lock.Destroy();
}

bool AudioGroup_Load(uint8_t* body, uint32_t length, uint8_t* base) {
    TraceConsole->Output("AudioGroup_Load()\n");
    const ByteView container = GameData_Container();
    uint32_t count = 0;
    if (base == nullptr || !GameData_CheckOffsetTable(container, ByteView{body, length}, 4, &count)) {
        TraceConsole->Output("Bad game data: the audio group table runs past the end of the game data\n");
        return false;
    }
    // The old groups go only once the new table has passed its check, so a table refused above
    // leaves them as they were.
    AudioGroup_FreeAll();
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t offset = 0;
        // The offsets follow a four-byte count: entry 0 is read at byte 4 and entry 2 at byte 12.
        ByteView{body, length}.ReadU32(4 + 4 * static_cast<uint64_t>(i), &offset);
        auto group = std::make_unique<AudioGroup>();
        group->index = static_cast<int32_t>(i);
        // An entry with offset 0 still gets a group, with its name left as constructed, so that
        // later groups keep their ids.
        if (offset != 0) {
            uint32_t nameOffset = 0;
            container.ReadU32(offset, &nameOffset);
            const char* name = nullptr;
            if (!GameData_ReadString(container, nameOffset, &name)) {
                TraceConsole->Output("Bad game data: audio group %u has a name outside the game data\n", i);
                AudioGroup_FreeAll();
                return false;
            }
            group->name = name != nullptr ? name : "";
        }
        g_AudioGroups.push_back(std::move(group));
    }
    g_Audio.groupCount = static_cast<int32_t>(count);
    return true;
}

// The lists hold plain pointers to assets owned by g_Audio, so they must be rebuilt when the
// assets are replaced. A sound whose group number is outside the table is left out.
void AudioGroup_BuildLists() {
    for (std::unique_ptr<AudioGroup>& group : g_AudioGroups) {
        group->sounds.clear();
        group->soundCount = 0;
        group->soundsListed = 0;
    }
    for (std::unique_ptr<AudioAsset>& sound : g_Audio.assets) {
        AudioGroup* group = sound != nullptr ? Find(sound->group) : nullptr;
        if (group == nullptr) continue;
        group->sounds.push_back(sound.get());
        ++group->soundCount;
        ++group->soundsListed;
    }
}

bool AudioGroup_LoadFile(int32_t index) {
    AudioGroup* group = index > 0 ? Find(index) : nullptr;
    // A group without listed sounds is refused, as is one already loading, loaded or unloading, or
    // one that failed before.
    if (group == nullptr || group->soundCount == 0 || group->state != AUDIOGROUP_UNLOADED || group->failed)
        return false;
    char fileName[128];
    std::snprintf(fileName, sizeof fileName, "audiogroup%d.dat", index);
    size_t size = 0;
    uint8_t* data = LoadSave_ReadBundleFile(fileName, &size);
    if (data == nullptr) return Fail(group, "Failed to load %s\n", fileName);
    // The AUDO chunk must be whole inside the file: its length is checked against
    // what was read, so a truncated file is refused before any entry is looked at.
    const ByteView file{data, size};
    uint32_t chunkLength = 0;
    // The size is tested first, so the tag is compared only when the 16 header bytes are there.
    const bool tagged = size >= kGroupFileBody && std::memcmp(data + 8, "AUDO", 4) == 0;
    file.ReadU32(12, &chunkLength);
    // The sum is 64 bits wide because kGroupFileBody is, so a chunk length near the 32-bit limit
    // cannot wrap round and pass.
    if (!tagged || chunkLength == 0 || kGroupFileBody + chunkLength > size) {
        MemoryManager_Free(data);
        return Fail(group, "Format error loading %s\n", fileName);
    }
    // From here the group owns the bytes, and the failure paths below release them through
    // FreeFileData instead of directly.
    group->fileData = data;
    group->fileSize = size;
    if (!Audio_WAVs(data + kGroupFileBody, chunkLength, data, size, index)) {
        // Some sounds may have been pointed into the file before the failure, so they are cleared
        // before the bytes go.
        ForgetSoundData(group);
        FreeFileData(group);
        return Fail(group, "Format error loading %s\n", fileName);
    }
    SetState(group, AUDIOGROUP_LOADING);
    // Reset before the worker starts, so that progress left from an earlier load is not reported
    // for this one.
    group->lock.Lock();
    group->soundsLoaded = 0;
    group->progress = 0;
    group->lock.Unlock();
    if (group->loader == nullptr) group->loader = std::make_unique<WorkerThread>();
    group->loader->Join();  // the last load's thread has ended (the frame pass saw it); reap it
    if (!group->loader->Start(LoaderMain, group)) {
        TraceConsole->Output("Error %d creating audio group loader\n", group->loader->m_errorCode);
        ForgetSoundData(group);
        FreeFileData(group);
        SetState(group, AUDIOGROUP_UNLOADED);
        group->failed = true;
        return false;
    }
    return true;
}

// Only starts the unload; true means it was accepted, not that memory is free.
// AudioGroup_FramePass frees the data later, and a group still loading is refused.
bool AudioGroup_Unload(int32_t index) {
    AudioGroup* group = index > 0 ? Find(index) : nullptr;
    if (group == nullptr || group->state != AUDIOGROUP_LOADED) return false;
    SetState(group, AUDIOGROUP_UNLOADING);
    for (std::unique_ptr<AudioVoice>& voice : g_AudioVoices.voices)
        if (voice->active && InGroup(voice.get(), index)) Audio_StopVoice(voice.get(), false);
    return true;
}

bool AudioGroup_IsLoaded(int32_t index) {
    if (index == 0) return true;
    const AudioGroup* group = Find(index);
    return group != nullptr && group->state == AUDIOGROUP_LOADED;
}

// Gives -1 for a failed group. The worker can reach 100 while the state is still loading, so 100
// here does not prove that AudioGroup_IsLoaded is true.
int32_t AudioGroup_LoadProgress(int32_t index) {
    if (index == 0) return 100;
    AudioGroup* group = Find(index);
    if (group == nullptr) return 0;
    if (group->failed) return -1;
    if (group->state == AUDIOGROUP_LOADED) return 100;
    if (group->state != AUDIOGROUP_LOADING || group->loader == nullptr) return 0;
    group->lock.Lock();
    const int32_t progress = group->progress;
    group->lock.Unlock();
    return progress;
}

bool AudioGroup_Failed(int32_t index) {
    const AudioGroup* group = Find(index);
    return group != nullptr && group->failed;
}

AudioGroupSoundGuard::AudioGroupSoundGuard(const AudioAsset* sound) {
    AudioGroup* group = sound != nullptr ? Find(sound->group) : nullptr;
    // The lock is needed only while a loader may be at work; in other states the guard takes
    // nothing and its destructor has nothing to release.
    if (group == nullptr || group->state != AUDIOGROUP_LOADING) return;
    m_lock = &group->lock;
    m_lock->Lock();
}

AudioGroupSoundGuard::~AudioGroupSoundGuard() {
    if (m_lock != nullptr) m_lock->Unlock();
}

// The returned pointer belongs to the group and is valid only until the groups are freed.
const char* AudioGroup_Name(int32_t index) {
    const AudioGroup* group = Find(index);
    return group != nullptr ? group->name.c_str() : kUndefinedGroupName;
}

bool AudioGroup_HasNoVoices(int32_t index) {
    // A voice whose sound ended by itself stays active but plays nothing: only live voices count.
    for (const std::unique_ptr<AudioVoice>& voice : g_AudioVoices.voices)
        if (Audio_VoiceIsAlive(voice.get()) && InGroup(voice.get(), index)) return false;
    // A stream worker or a sync group's mixer may still be reading the group's bytes after its voice let go.
    return !Stream_UsesGroup(index) && !SyncGroup_UsesAudioGroup(index);
}

void AudioGroup_FramePass() {
    // Starts at 1 because group 0 is neither loaded nor unloaded through these functions.
    for (size_t i = 1; i < g_AudioGroups.size(); ++i) {
        AudioGroup* group = g_AudioGroups[i].get();
        if (group->state == AUDIOGROUP_UNLOADING) {
            SyncGroup_ReleaseAudioGroup(group->index);  // the layers reading its data let go first
            // Something still uses the data, so the group stays in the unloading state and is
            // tried again on the next pass.
            if (!AudioGroup_HasNoVoices(group->index)) continue;
            ForgetSoundData(group);
            FreeFileData(group);
            SetState(group, AUDIOGROUP_UNLOADED);
        } else if (group->state == AUDIOGROUP_LOADING) {
            if (group->loader == nullptr || group->loader->m_running) continue;
            // The thread is joined before the state changes, so all its writes to the sounds are
            // finished when the group counts as loaded and the event goes out.
            group->loader->Join();
            SetState(group, AUDIOGROUP_LOADED);
            PostLoaded(group->index);
        }
    }
}

// Waits without changing any state: a group whose loader ends here stays in the loading state
// until AudioGroup_FramePass sees it.
void AudioGroup_WaitForLoaders() {
    for (std::unique_ptr<AudioGroup>& group : g_AudioGroups)
        if (group->loader != nullptr) group->loader->Join();
}

// Prepares the sounds on the calling thread, the same ones a loader would write, so
// AudioGroup_WaitForLoaders belongs before it. Loading groups are included because a finished
// loader may not yet have been noticed by the frame pass.
void AudioGroup_PrepareLoadedAgain() {
    for (std::unique_ptr<AudioGroup>& group : g_AudioGroups) {
        if (group->index == 0) continue;
        if (group->state != AUDIOGROUP_LOADING && group->state != AUDIOGROUP_LOADED) continue;
        for (AudioAsset* sound : group->sounds) Audio_PrepareAsset(sound, group->index);
    }
}

void AudioGroup_FreeAll() {
    // A loader still running writes into its group's sounds: it ends before anything goes.
    AudioGroup_WaitForLoaders();
    g_AudioGroups.clear();
}
