// The sound records and their tables, the SOND and AUDO readers, start-up,
// preparation of each sound, the channel-count change and shutdown.

#include "Files/Sound/Audio_Main.h"

#include <AL/alut.h>

#include <cstring>

#include "Files/Option/Option.h"
#include "Files/Runner/GameData_Chunks.h"
#include "Files/Sound/AlDevice.h"
#include "Files/Sound/Audio_Buffer.h"
#include "Files/Sound/Audio_Emitter.h"
#include "Files/Sound/Audio_Group.h"
#include "Files/Sound/Audio_Ogg.h"
#include "Files/Sound/Audio_Record.h"
#include "Files/Sound/Audio_Stream.h"
#include "Files/Sound/Audio_SyncGroup.h"
#include "Files/Sound/Audio_Voice.h"
#include "Files/Sound/Sound_Device.h"
#include "Platform/Console.h"
#include "Platform/Switches.h"

// Sound records are built in stages: Audio_Load makes one record per table entry, Audio_WAVs
// points the records of one group at their bytes, and Audio_PrepareAsset turns those bytes into an
// OpenAL buffer or notes where they lie. The tables in g_Audio own the records, and script ids
// reach them through Audio_GetAsset, which picks the table by id range. Audio_CreateSources makes
// the source pool the voices run on. Teardown has a fixed order: voices stop, streams and groups
// end, sources go, and only then the buffers and records.
AudioEngine g_Audio;
void (*g_AudioPrepareHook)() = nullptr;

namespace {

constexpr const char* kUndefinedName = "<undefined>";

// A little-endian field of `size` known bytes at `at` (0 when it lies outside them).
uint32_t U32At(const uint8_t* bytes, uint64_t size, uint64_t at) {
    // The result of the read is not checked, so v keeps its 0 when the field lies outside. Callers
    // for which 0 is a valid value must check the bounds themselves.
    uint32_t v = 0;
    ByteView{const_cast<uint8_t*>(bytes), size}.ReadU32(at, &v);
    return v;
}
uint16_t U16At(const uint8_t* bytes, uint64_t size, uint64_t at) {
    uint16_t v = 0;
    ByteView{const_cast<uint8_t*>(bytes), size}.ReadU16(at, &v);
    return v;
}

// Flags 1 to 100 set both streamedFromFile and compressed, 102 sets compressed alone and 103 sets
// decodeOnLoad alone. Any other value, 0 and 101 among them, sets nothing, and HoldsWav then takes
// the sound for a WAV.
void SetKindFlags(AudioAsset* sound, int32_t flags) {
    if ((flags >= 1 && flags < kSoundFlagsStreamedBelow) || flags == kSoundFlagsStreamed) {
        sound->streamedFromFile = true;
        sound->compressed = true;
    } else if (flags == kSoundFlagsOggStreamed) {
        sound->compressed = true;
    } else if (flags == kSoundFlagsOggDecoded) {
        sound->decodeOnLoad = true;
    }
}

// Whether the sound's data is a WAV image handed to freealut.
bool HoldsWav(const AudioAsset& sound) { return !sound.Streamed() && !sound.decodeOnLoad; }

// Deletes the OpenAL buffers before dropping the records that hold their names. OpenAL refuses to
// delete a buffer still attached to a source, so the sources must have let go of them first. With
// audio off the records go without any OpenAL call.
void DestroyTable(AudioAssetTable* table) {
    for (std::unique_ptr<AudioAsset>& sound : *table) {
        if (sound != nullptr && sound->alBuffer > 0 && !Audio_IsOff()) {
            const ALuint buffer = static_cast<ALuint>(sound->alBuffer);
            if (AlCall(alIsBuffer, buffer)) AlCall(alDeleteBuffers, 1, &buffer);
        }
    }
    table->clear();
}

}  // namespace

uint32_t AudioAsset::DataSize() const { return data != nullptr ? U32At(data, 4, 0) : 0; }

bool Audio_IsOff() { return g_AudioOff || Sound_IsSilent(); }
bool Audio_IsOn() { return !Audio_IsOff() && g_Audio.newAudio; }

// --- container readers ---------------------------------------------------------------

bool Audio_Load(uint8_t* body, uint32_t length, uint8_t* base) {
    TraceConsole->Output("Audio_Load()\n");
    const ByteView container = GameData_Container();
    const ByteView chunk{body, length};
    uint32_t count = 0;
    // This check comes before the tables are cleared, so a refused chunk leaves the present
    // records as they were.
    if (base == nullptr || !GameData_CheckOffsetTable(container, chunk, kSondEntrySize, &count)) {
        TraceConsole->Output("Bad game data: the sound table runs past the end of the game data\n");
        return false;
    }
    g_Audio.assets.clear();
    g_Audio.names.clear();
    // Both tables get the same length, and a sound's id is its index in both. The lookups index
    // one after checking the size of the other, so they must change together.
    g_Audio.assets.resize(count);
    g_Audio.names.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        // The offsets follow the 4-byte count, so entry 2 has its offset at byte 12.
        const uint32_t offset = U32At(body, length, 4 + 4 * static_cast<uint64_t>(i));
        // An empty entry keeps its null slot, so the sounds after it keep their ids.
        if (offset == 0) continue;
        const uint8_t* entry = base + offset;  // the table check put all of it inside the container
        const char* name = nullptr;
        const char* fileName = nullptr;
        if (!GameData_ReadString(container, U32At(entry, kSondEntrySize, 0), &name) ||
            !GameData_ReadString(container, U32At(entry, kSondEntrySize, 12), &fileName)) {
            TraceConsole->Output("Bad game data: sound %u has a name outside the game data\n", i);
            // Records before the bad entry stay in the tables, and the slots from it onwards stay
            // null.
            return false;
        }
        auto sound = std::make_unique<AudioAsset>();
        int32_t flags = 0;
        float volume = 1.0f;
        // The fields are copied bytewise because an entry need not be aligned for its types. The
        // type text, effects and pan are not read.
        std::memcpy(&flags, entry + 4, sizeof flags);
        std::memcpy(&volume, entry + 20, sizeof volume);
        std::memcpy(&sound->group, entry + 28, sizeof sound->group);
        std::memcpy(&sound->audoIndex, entry + 32, sizeof sound->audoIndex);
        sound->fileName = fileName != nullptr ? fileName : "";
        sound->gain = volume;
        sound->alBuffer = 0;
        SetKindFlags(sound.get(), flags);
        g_Audio.assets[i] = std::move(sound);
        g_Audio.names[i] = name != nullptr ? name : "";
    }
    return true;
}

// The table is read from body, but the offsets in it count from base, which is why both come with
// their own size. A refused sound only loses its data; false is returned only when the table
// itself does not fit.
bool Audio_WAVs(const uint8_t* body, uint32_t length, const uint8_t* base, uint64_t baseSize, int32_t group) {
    TraceConsole->Output("Audio_WAVs()\n");
    // Without audio groups every sound is moved to group 0. This must precede the group comparison
    // below, or a sound with another number in its record would never get its data from the
    // container.
    if (g_Audio.groupCount == 0)
        for (std::unique_ptr<AudioAsset>& sound : g_Audio.assets)
            if (sound != nullptr) sound->group = 0;
    // The entry table itself must lie inside the body.
    const uint32_t count = U32At(body, length, 0);
    // Computed in 64 bits: a count of 4294967295 would wrap to an end of 0 in 32 bits and pass the
    // check. A count of 3 ends at byte 16.
    const uint64_t tableEnd = 4 + 4 * static_cast<uint64_t>(count);
    if (length < 4 || tableEnd > length) {
        TraceConsole->Output("Bad game data: the sound data table runs past its chunk\n");
        return false;
    }
    for (size_t id = 0; id < g_Audio.assets.size(); ++id) {
        AudioAsset* sound = g_Audio.assets[id].get();
        if (sound == nullptr || sound->group != group) continue;
        // Cleared first, so that each way out of this pass below leaves the sound without data
        // rather than with a pointer from an earlier load.
        sound->data = nullptr;
        if (sound->audoIndex < 0 || static_cast<uint32_t>(sound->audoIndex) >= count) continue;
        const uint32_t offset = U32At(body, length, 4 + 4 * static_cast<uint64_t>(sound->audoIndex));
        if (offset == 0) continue;
        const char* name = g_Audio.names[id].c_str();
        // First the 4-byte count must be readable, then the bytes it announces must fit. An entry
        // at offset 100 with 20 bytes needs a block of at least 124.
        if (static_cast<uint64_t>(offset) + 4 > baseSize) {
            TraceConsole->Output("Sound %s refused: its data lies outside the game data\n", name);
            continue;
        }
        const uint32_t size = U32At(base, baseSize, offset);
        if (static_cast<uint64_t>(offset) + 4 + size > baseSize) {
            TraceConsole->Output("Sound %s refused: its data length %u runs past the end of the game data\n", name,
                                 size);
            continue;
        }
        if (HoldsWav(*sound)) {
            if (const char* why = Audio_CheckWav(base + offset + 4, size)) {
                TraceConsole->Output("Sound %s refused: %s\n", name, why);
                continue;
            }
        }
        // The pointer is to the byte count, not to the first sound byte, so readers skip 4. The
        // record does not own the block, which must outlive its use.
        sound->data = base + offset;
    }
    return true;
}

bool Audio_ReadContainerWAVs(uint8_t* body, uint32_t length, uint8_t* base) {
    // The AGRP chunk comes before AUDO: its reader has set the group count.
    return Audio_WAVs(body, length, base, GameData_Container().size, 0);
}

const char* Audio_CheckWav(const uint8_t* image, uint32_t size) {
    if (image == nullptr || size < 12 || std::memcmp(image, "RIFF", 4) != 0 || std::memcmp(image + 8, "WAVE", 4) != 0)
        return "not a RIFF WAVE image";
    bool haveFormat = false;
    bool haveData = false;
    uint64_t at = 12;
    // Every step moves on by at least the 8-byte chunk header, inside the image.
    while (at + 8 <= size) {
        const uint8_t* chunk = image + at;
        const uint32_t chunkSize = U32At(image, size, at + 4);
        // The position is 64-bit, so a huge chunk size cannot wrap round and slip under the image
        // size.
        if (at + 8 + chunkSize > size) return "a chunk runs past the end of the image";
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (chunkSize < 16) return "its format chunk is too short";
            // The 16 bytes checked above cover all four fields: the last, the bit depth, takes
            // bytes 14 and 15 of the chunk's content. The byte rate and block alignment between
            // rate and bits are not checked.
            const uint16_t tag = U16At(image, size, at + 8);
            const uint16_t channels = U16At(image, size, at + 10);
            const uint32_t rate = U32At(image, size, at + 12);
            const uint16_t bits = U16At(image, size, at + 22);
            if (tag != 1) return "not PCM";
            if (channels != 1 && channels != 2) return "not 1 or 2 channels";
            if (bits != 8 && bits != 16) return "not 8 or 16 bits";
            if (rate == 0) return "a sample rate of 0";
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) return "its data comes before its format";
            haveData = true;
        }
        // RIFF chunks are padded to an even length: a chunk of 5 bytes moves the position by 8 + 5
        // + 1 = 14. A missing pad byte at the very end only ends the loop, and a tail shorter than
        // a chunk header is ignored.
        at += 8 + static_cast<uint64_t>(chunkSize) + (chunkSize & 1);
    }
    if (!haveFormat) return "no format chunk";
    if (!haveData) return "no data chunk";
    return nullptr;
}

// --- start-up and shutdown -------------------------------------------------------------

void Audio_Init() {
    g_Audio.newAudio = Option_IsSet(kOptionNewAudio);
    if (Audio_IsOff()) {
        // Clearing the option here makes Audio_IsOn false as well.
        g_Audio.newAudio = false;
        return;
    }
    if (!g_Audio.newAudio) return;
    // An existing listener record is kept; a new one is made only when there is none.
    if (!g_AudioSpace.hasListener) {
        g_AudioSpace.hasListener = true;
        g_AudioSpace.listener = AudioListener{};
    }
    Audio_CreateSources(kAudioDefaultChannels);
    AlCall(alDistanceModel, static_cast<ALenum>(AL_INVERSE_DISTANCE));
    Audio_ListenerPlace(AL_POSITION, 0.0f, 0.0f, 0.0f);
    Audio_ListenerFace(0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f);
    Audio_CheckError("Audio_Init");
}

namespace {

// Never more channels than the device has sources: asking OpenAL for more
// gets none at all, and every voice would then play on source 0.
int32_t ClampToDevice(int32_t n) {
    const int32_t limit = AlDevice_SourceLimit();
    // A limit of 0 or less means that the device gave none, so n passes unchanged and
    // GenerateSources copes with a refusal. With a limit of 64, a request for 128 becomes 64.
    if (limit <= 0 || n <= limit) return n;
    TraceConsole->Output("Audio channel count %d is more than the %d sources of the device: using %d\n", n, limit,
                         limit);
    return limit;
}

// Generates up to n sources; a device that grants fewer (it did not say its
// limit) keeps the ones it gave.
void GenerateSources(int32_t n) {
    g_Audio.sources.assign(static_cast<size_t>(n), 0);
    // Drops any older error, so that the check after the request judges this request alone.
    AlCall(alGetError);
    AlCall(alGenSources, static_cast<ALsizei>(n), g_Audio.sources.data());
    const ALenum error = AlCall(alGetError);
    if (error == AL_NO_ERROR) return;
    TraceConsole->Output("Error creating audio sources %d\n", error);
    // A failed alGenSources call grants nothing, even if some sources were free. The pool is
    // therefore rebuilt one source at a time until the first refusal.
    g_Audio.sources.clear();
    for (int32_t i = 0; i < n; ++i) {
        ALuint source = 0;
        AlCall(alGenSources, static_cast<ALsizei>(1), &source);
        if (AlCall(alGetError) != AL_NO_ERROR || source == 0) break;
        g_Audio.sources.push_back(source);
    }
}

}  // namespace

void Audio_CreateSources(int32_t n) {
    if (n < 1) n = 1;
    GenerateSources(ClampToDevice(n));
    // The counts follow what was really granted, not what was asked for, so that voice slot i
    // always has a source i.
    n = static_cast<int32_t>(g_Audio.sources.size());
    // Stream_Init runs while the voice limit is one below the source count, and the full count is
    // set afterwards: 127 and then 128 for 128 sources.
    g_Audio.voiceLimit = n - 1;
    g_Audio.channelCount = n;
    Stream_Init(n);
    g_Audio.voiceLimit = n;
    Audio_CheckError("Audio_CreateSources");
}

// Prepares group 0 only: sounds of other groups are turned away by the group test in
// Audio_PrepareAsset and wait for their own loader.
void Audio_PrepareAssets() {
    if (!Audio_IsOn()) return;
    AudioGroup_BuildLists();
    for (std::unique_ptr<AudioAsset>& sound : g_Audio.assets)
        if (sound != nullptr) Audio_PrepareAsset(sound.get(), 0);
}

void Audio_PrepareAsset(AudioAsset* sound, int32_t group) {
    // Sounds that Audio_WAVs refused have no data and stop here, keeping an alBuffer of 0.
    if (Audio_IsOff() || sound == nullptr || sound->data == nullptr) return;
    if (g_Audio.groupCount == 0) sound->group = 0;
    else if (sound->group != group) return;
    // On a group's loader the work is done first and what it made is written
    // into the record under the group's lock: the main thread may be reading
    // the record (a length, a gain) meanwhile.
    const uint32_t size = sound->DataSize();
    const uint8_t* bytes = sound->data + 4;
    // This test must come before the one for compressed, since SetKindFlags sets both flags for a
    // sound streamed from its file.
    if (sound->streamedFromFile) {
        AudioGroupSoundGuard hold(sound);
        sound->resolvedPath.clear();
    } else if (sound->decodeOnLoad) {
        // Decoding runs before the guard is taken, so the main thread does not wait for it.
        const uint32_t buffer = Ogg_DecompressSound(bytes, static_cast<int32_t>(size), sound->fileName.c_str());
        AudioGroupSoundGuard hold(sound);
        sound->compressedData = bytes;
        sound->compressedSize = static_cast<int32_t>(size);
        sound->alBuffer = static_cast<int32_t>(buffer);
    } else if (sound->compressed) {
        AudioGroupSoundGuard hold(sound);
        sound->compressedData = bytes;
        sound->compressedSize = static_cast<int32_t>(size);
    } else {
        AlCall(alGetError);
        // Drops an older freealut error, so that a failure logged below belongs to this image.
        AlCall(alutGetError);
        const ALuint buffer = AlCall(alutCreateBufferFromFileImage, static_cast<const ALvoid*>(bytes),
                                     static_cast<ALsizei>(size));
        if (g_AudioPrepareHook != nullptr) g_AudioPrepareHook();
        // The buffer is judged by itself: the context's error state is shared with the
        // main thread while a group loads, so an error raised there must not cost this
        // sound its buffer (nor leak it).
        if (buffer != 0 && AlCall(alIsBuffer, buffer)) {
            AudioGroupSoundGuard hold(sound);
            sound->alBuffer = static_cast<int32_t>(buffer);
        } else {
            const ALenum alutError = AlCall(alutGetError);
            if (alutError != ALUT_ERROR_NO_ERROR)
                TraceConsole->Output("ALUT Error : %s\n", AlCall(alutGetErrorString, alutError));
        }
    }
}

void Audio_SetChannelCount(int32_t n) {
    if (!Audio_IsOn()) return;
    if (n < 2) n = 2;
    // Clamped before the comparison, so asking for more than the device has, when the pool is
    // already at its limit, returns without cutting off what plays.
    n = ClampToDevice(n);
    if (n == g_Audio.channelCount) return;
    TraceConsole->Output("Audio setting channel count to %d\n", n);
    Audio_StopAllImmediately();
    SyncGroup_DestroyAll();
    Stream_Shutdown();
    // A stopped source still holds its buffer. Detaching it lets the buffer be deleted later.
    for (uint32_t source : g_Audio.sources) AlCall(alSourcei, source, static_cast<ALenum>(AL_BUFFER), 0);
    if (!g_Audio.sources.empty())
        AlCall(alDeleteSources, static_cast<ALsizei>(g_Audio.sources.size()), g_Audio.sources.data());
    g_Audio.sources.clear();
    // The voices go: emitters must not keep pointers to them.
    Audio_EmittersForgetVoices();
    g_AudioVoices.voices.clear();
    // The old voices had to go first, because voice slots are matched to sources by index and the
    // pool is new.
    Audio_CreateSources(n);
}

void Audio_Shutdown() {
    if (!Audio_IsOn()) return;
    Audio_StopAllImmediately();
    SyncGroup_DestroyAll();
    Stream_Shutdown();
    Audio_FreeRetiredStreams(true);
    // Groups keep plain pointers to the sound records, so they are freed while the assets table
    // still holds those records.
    AudioGroup_FreeAll();
    Audio_FreeRecorders();
    Audio_EmittersForgetVoices();
    for (uint32_t source : g_Audio.sources) AlCall(alSourcei, source, static_cast<ALenum>(AL_BUFFER), 0);
    if (!g_Audio.sources.empty())
        AlCall(alDeleteSources, static_cast<ALsizei>(g_Audio.sources.size()), g_Audio.sources.data());
    g_Audio.sources.clear();
    // Runs after the sources are gone, since a buffer in use by one could not be deleted.
    DestroyTable(&g_Audio.assets);
    g_AudioVoices.voices.clear();
    g_Audio.names.clear();
    DestroyTable(&g_Audio.bufferSounds);
    DestroyTable(&g_Audio.queues);
    DestroyTable(&g_Audio.streams);
}

// Runs whether audio is on or off. Its own clears only forget the source and buffer names and
// delete nothing in OpenAL, so on a live device Audio_Shutdown has to come first.
void Audio_Reset() {
    SyncGroup_DestroyAll();
    Stream_Shutdown();
    Audio_FreeRetiredStreams(true);
    Audio_FreeRecorders();
    AudioGroup_FreeAll();
    Audio_EmittersForgetVoices();
    g_AudioVoices.voices.clear();
    g_Audio.sources.clear();
    g_Audio.assets.clear();
    g_Audio.names.clear();
    g_Audio.bufferSounds.clear();
    g_Audio.queues.clear();
    g_Audio.streams.clear();
    // Until an AGRP chunk sets the count again, Audio_WAVs puts every sound into group 0.
    g_Audio.groupCount = 0;
    g_Audio.channelCount = kAudioDefaultChannels;
    g_Audio.voiceLimit = kAudioDefaultChannels;
    g_Audio.newAudio = false;
    Audio_ResetSpace();
}

// --- lookups -----------------------------------------------------------------------------

namespace {

// Null stands both for a slot outside the table and for an empty slot, so callers need one test
// only.
AudioAsset* InTable(const AudioAssetTable& table, int64_t slot) {
    if (slot < 0 || slot >= static_cast<int64_t>(table.size())) return nullptr;
    return table[static_cast<size_t>(slot)].get();
}

}  // namespace

// The range base is subtracted to get the slot: 200003 is slot 3 of the queues. Negative ids and
// voice ids give null.
AudioAsset* Audio_GetAsset(int32_t id) {
    if (id >= 0 && id < kAudioBufferSoundBase) return InTable(g_Audio.assets, id);
    if (id >= kAudioBufferSoundBase && id < kAudioQueueBase)
        return InTable(g_Audio.bufferSounds, id - kAudioBufferSoundBase);
    if (id >= kAudioQueueBase && id < kAudioStreamBase) return InTable(g_Audio.queues, id - kAudioQueueBase);
    if (id >= kAudioStreamBase && id < kAudioVoiceBase) return InTable(g_Audio.streams, id - kAudioStreamBase);
    return nullptr;
}

// Only sound assets and living voices count as existing here; ids of buffer sounds, queues and
// streams give false.
bool Audio_Exists(int32_t id) {
    if (Audio_IsOff()) return false;
    if (id >= kAudioVoiceBase) {
        for (const std::unique_ptr<AudioVoice>& voice : g_AudioVoices.voices)
            if (voice->voiceId == id) return Audio_VoiceIsAlive(voice.get());
        return false;
    }
    return id >= 0 && id < kAudioBufferSoundBase && InTable(g_Audio.assets, id) != nullptr;
}

const char* Audio_GetName(int32_t id) {
    if (!Audio_IsOn()) return kUndefinedName;
    if (id >= kAudioVoiceBase) {
        const AudioVoice* voice = Audio_FindVoice(id);
        // A voice is named after the sound it plays. If that is not a sound asset, its id fails
        // the range check below and the undefined name is returned.
        id = voice != nullptr ? voice->soundId : -1;
    }
    if (id < 0 || id >= static_cast<int32_t>(g_Audio.names.size())) return kUndefinedName;
    if (g_Audio.assets[static_cast<size_t>(id)] == nullptr) return kUndefinedName;
    return g_Audio.names[static_cast<size_t>(id)].c_str();
}

// The search does not stop at a match, so the last of several equal names wins: with the same name
// at 2 and 5 the result is 5. Empty entries are skipped, so their "" is never found.
int32_t Audio_Find(const char* name) {
    if (name == nullptr) return -1;
    int32_t found = -1;
    for (size_t i = 0; i < g_Audio.names.size(); ++i)
        if (g_Audio.assets[i] != nullptr && g_Audio.names[i] == name) found = static_cast<int32_t>(i);
    return found;
}

// Empty entries are counted too, so this is the upper bound for ids and not the number of usable
// sounds.
int32_t Audio_GetAssetCount() { return static_cast<int32_t>(g_Audio.names.size()); }

// An empty entry gives "", while an index out of range gives null.
const char* Audio_GetAssetName(int32_t index) {
    if (index < 0 || index >= Audio_GetAssetCount()) return nullptr;
    return g_Audio.names[static_cast<size_t>(index)].c_str();
}

int32_t Audio_GetType(int32_t id) {
    if (Audio_IsOff()) return -1;
    const AudioAsset* sound = Audio_GetAsset(id);
    if (sound == nullptr) return -1;
    // Only sounds streamed from their own file give 1. Compressed sounds held in the game data,
    // flags 102, give 0.
    return sound->streamedFromFile ? 1 : 0;
}

bool Audio_GroupIsLoaded(int32_t group) {
    return AudioGroup_IsLoaded(group);
}

bool Audio_CheckError(const char* label) {
    // Reading the error also clears it. The error may stem from any earlier call since the last
    // read, so the label tells where it was noticed, not where it arose.
    const ALenum error = AlCall(alGetError);
    if (error == AL_NO_ERROR) return false;
    if (label != nullptr) TraceConsole->Output("OpenAL error: %d (%s)\n", error, label);
    else TraceConsole->Output("OpenAL error: %d\n", error);
    return true;
}
