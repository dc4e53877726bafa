/*
 * Holds the legacy sound records and the slots they are loaded into, and sends play, stop and
 * volume requests to the right back end. The SOND reader builds the records, the AUDO reader then
 * points them at their sample data, and loading a record gives it a slot whose index is its
 * handle. Play, stop and the playing query treat music by file name and other sounds by handle;
 * volume goes by the slot's kind. Slots own their hardware sounds through raw pointers, so these
 * must be freed or forgotten before the slot table is cleared.
 */
#include "Files/Sound/Sound_Legacy.h"

#include <cstring>
#include <memory>

#include "Files/IO/Linux/LoadSave.h"
#include "Files/Runner/GameData_Chunks.h"
#include "Files/Runner/GameData_Services.h"
#include "Files/Runner/GameData_View.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Sound_Hardware.h"
#include "Files/Support/Linux/Support_FileM.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

namespace {

constexpr const char* kUndefinedSoundName = "<undefined>";
// A slot of this kind sends its volume to the one shared music track.
constexpr int32_t kKindMusic = 1;
constexpr int32_t kKindMediaPlayer = 3;

// Records and names run in parallel by sound index and must keep the same length. A null record is
// a gap in the table or a deleted sound.
std::vector<std::unique_ptr<CSoundAsset>> s_sounds;
std::vector<std::string> s_names;
// Handles index this vector. It can grow in AllocSlot, so a slot pointer must not be kept across a
// load.
std::vector<LegacySoundSlot> s_slots;
bool s_musicSet = false;  // a sound is playing as the music
std::string s_music;      // its file name

// The first slot not in use, else a new one at the end; a media-player kind is stored as music.
int32_t AllocSlot(int32_t kind) {
    size_t i = 0;
    while (i < s_slots.size() && s_slots[i].inUse) ++i;
    if (i == s_slots.size()) s_slots.emplace_back();
    s_slots[i].inUse = true;
    s_slots[i].kind = kind == kKindMediaPlayer ? kKindMusic : kind;
    return static_cast<int32_t>(i);
}

constexpr uint32_t kAudoHeader = 4;

// A slot from the record's AUDO entry (a music slot gets no hardware sound)
// or from the file it was added from (always loaded).
int32_t SlotFromData(const CSoundAsset* s) {
    const int32_t handle = AllocSlot(s->kind);
    // Taken after AllocSlot, because growing the vector would leave an earlier reference dangling.
    LegacySoundSlot& slot = s_slots[static_cast<size_t>(handle)];
    if (s->audoData != nullptr) {
        uint32_t size = 0;
        std::memcpy(&size, s->audoData, sizeof size);
        // The entry is a 4-byte length followed by the WAV image, and the length does not count
        // itself.
        if (slot.kind != kKindMusic) slot.hardware = SoundHardware_Load(s->audoData + kAudoHeader, size);
    } else {
        slot.hardware = SoundHardware_Load(s->fileData.data(), static_cast<uint32_t>(s->fileData.size()));
    }
    return handle;
}

// Loads a record into a slot. Music files play through the media control
// interface and get a slot of their own; sounds with data get a slot with
// the hardware sound made from it.
void Load(CSoundAsset* s) {
    // Only the start of the type text is compared, and case matters. Kind 0 goes on to the data
    // path below whatever its type.
    if (s->kind != 0 && s->typeText.rfind(".mp3", 0) == 0) {
        s->handle = AllocSlot(s->kind);
        return;
    }
    if (s->kind >= 0 && s->kind <= 2) {
        // Without data the handle stays -1, so the next GetHandle tries again.
        if (s->fileData.empty() && s->audoData == nullptr) return;
        s->handle = SlotFromData(s);
    } else if (s->kind == kKindMediaPlayer) {
        s->handle = AllocSlot(s->kind);
    }
    // Applies the record's volume as the shortest fade, which ends at the next tick.
    if (s->handle >= 0) SoundLegacy_SetVolume(s->handle, static_cast<float>(s->volume), 0);
}

LegacySoundSlot* SlotOf(int32_t handle) {
    // The handle -1 of an unloaded sound gives null here, which lets callers pass it without a
    // test of their own.
    return handle >= 0 && handle < static_cast<int32_t>(s_slots.size()) ? &s_slots[static_cast<size_t>(handle)] : nullptr;
}

bool EndsWith(const std::string& text, const char* ending) {
    const size_t n = std::strlen(ending);
    return text.size() >= n && text.compare(text.size() - n, n, ending) == 0;
}

// The text of the current music's file, when there is one.
bool IsCurrentMusic(const std::string& fileName) {
    // The flag is tested as well, so that an empty file name does not match when no music is set.
    return s_musicSet && fileName == s_music;
}

std::string TakeText(char* text) {
    // The text is copied before its memory is returned; null gives an empty string.
    std::string s = text != nullptr ? text : "";
    MemoryManager_Free(text);
    return s;
}

// A record filled from a file the script names (save area first, then the
// game's folder): false when the file cannot be read.
bool FillFromFile(CSoundAsset* s, const char* file, int32_t kind, bool preload) {
    if (file == nullptr) return false;
    char path[kLoadSavePathCapacity];
    // The record is left untouched until the file has been read, so a failure changes nothing.
    if (!LoadSave_ResolveEitherPath(path, sizeof path, file)) return false;
    size_t size = 0;
    uint8_t* data = LoadSave_ReadWholeFile(path, &size);
    if (data == nullptr) return false;
    *s = CSoundAsset{};
    s->typeText = TakeText(Support_FileExtension(file));
    s->fileName = TakeText(Support_FileName(file));
    // The record keeps its own copy of the file, so it can be loaded again later without the file.
    s->fileData.assign(data, data + size);
    MemoryManager_Free(data);
    s->kind = kind;
    s->preload = preload;
    // Without preload the first GetHandle does this.
    if (preload) Load(s);
    return true;
}

int32_t I32At(const uint8_t* entry, size_t at) {
    int32_t v = 0;
    // Copied byte by byte, since an entry need not be aligned for an int32_t.
    std::memcpy(&v, entry + at, sizeof v);
    return v;
}

}  // namespace

// --- records ---

int32_t CSoundAsset::GetHandle() {
    // Loads at first use; a record that cannot be loaded keeps -1 and is tried again at each call.
    if (handle == -1) Load(this);
    return handle;
}

void CSoundAsset::Discard() {
    // Frees only the hardware sound. The sample data stays with the record, so Restore or
    // GetHandle can load it again.
    if (LegacySoundSlot* slot = SlotOf(handle)) {
        SoundHardware_Free(slot->hardware);
        slot->hardware = nullptr;
    }
    handle = -1;
}

int32_t CSoundAsset::Restore() {
    // Loads without testing the handle, so it is meant to follow Discard.
    Load(this);
    return handle;
}

// --- the container ---

bool SoundLegacy_Load(uint8_t* body, uint32_t length, uint8_t* containerBase) {
    TraceConsole->Output("Sound_Init()\n");
    const ByteView container = GameData_Container();
    const ByteView chunk{body, length};
    uint32_t count = 0;
    // The table is checked before anything is dropped, so a bad one leaves the present sounds in
    // place.
    if (containerBase == nullptr || !GameData_CheckOffsetTable(container, chunk, kSondEntrySize, &count)) {
        TraceConsole->Output("Bad game data: the sound table runs past the end of the game data\n");
        return false;
    }
    SoundLegacy_Reset();
    s_sounds.resize(count);
    s_names.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t offset = 0;
        chunk.ReadU32(4 + 4 * static_cast<uint64_t>(i), &offset);
        // A zero offset is a gap: its index stays taken with a null record, so later sounds keep
        // their numbers.
        if (offset == 0) continue;
        const uint8_t* entry = containerBase + offset;  // the table check put all of it inside the container
        const char* name = nullptr;
        const char* type = nullptr;
        const char* file = nullptr;
        if (!GameData_ReadString(container, static_cast<uint32_t>(I32At(entry, 0)), &name) ||
            !GameData_ReadString(container, static_cast<uint32_t>(I32At(entry, 8)), &type) ||
            !GameData_ReadString(container, static_cast<uint32_t>(I32At(entry, 12)), &file)) {
            TraceConsole->Output("Bad game data: sound %u has a name outside the game data\n", i);
            // An unreadable name rejects the whole table, so no half-filled one remains.
            SoundLegacy_Reset();
            return false;
        }
        auto s = std::make_unique<CSoundAsset>();
        // Entry fields are 4 bytes wide: name at 0, kind at 4, type at 8, file at 12, effects at
        // 16, volume at 20, pan at 24, preload at 28 and the AUDO index at 32.
        s->kind = I32At(entry, 4);
        s->typeText = type != nullptr ? type : "";
        s->fileName = file != nullptr ? file : "";
        s->effects = I32At(entry, 16);
        float volume = 1.0f, pan = 0.0f;
        std::memcpy(&volume, entry + 20, sizeof volume);
        std::memcpy(&pan, entry + 24, sizeof pan);
        s->volume = volume;
        s->pan = pan;
        s->preload = I32At(entry, 28) != 0;
        // Only a number for now; SoundLegacy_LoadWaves turns it into a pointer, so SOND must be
        // read before AUDO.
        s->audoIndex = I32At(entry, 32);
        s_sounds[i] = std::move(s);
        s_names[i] = name != nullptr ? name : "";
    }
    return true;
}

bool SoundLegacy_LoadWaves(uint8_t* body, uint32_t length, uint8_t* containerBase) {
    TraceConsole->Output("Wave_Init()\n");
    const ByteView container = GameData_Container();
    const ByteView chunk{body, length};
    uint32_t count = 0;
    // The chunk holds the count and then one 4-byte offset per entry, so a count of 3 needs 4 + 12
    // bytes. The product is taken in 64 bits so that a huge count cannot wrap.
    if (containerBase == nullptr || !chunk.ReadU32(0, &count) || !chunk.Contains(4, 4 * static_cast<uint64_t>(count))) {
        TraceConsole->Output("Bad game data: the sound data table runs past its chunk\n");
        return false;
    }
    for (std::unique_ptr<CSoundAsset>& s : s_sounds) {
        if (s == nullptr) continue;
        // Cleared first, so a record whose entry is rejected below ends up without data instead of
        // with an old pointer.
        s->audoData = nullptr;
        if (s->audoIndex < 0 || static_cast<uint32_t>(s->audoIndex) >= count) continue;
        uint32_t offset = 0, bytes = 0;
        chunk.ReadU32(4 + 4 * static_cast<uint64_t>(s->audoIndex), &offset);
        // The image must lie inside the game data with its byte count.
        if (offset == 0 || !container.ReadU32(offset, &bytes) || !container.Contains(offset + 4ull, bytes)) continue;
        // Points at the byte count in front of the image, inside the container itself. Nothing is
        // copied, so the container must outlive the records. With offset 1000 and 200 bytes, the
        // image is bytes 1004 to 1203.
        s->audoData = containerBase + offset;
    }
    return true;
}

void SoundLegacy_Prepare() {
    for (std::unique_ptr<CSoundAsset>& s : s_sounds)
        if (s != nullptr && s->preload) Load(s.get());
}

void SoundLegacy_Reset() {
    // Must come before the slots are cleared, since they hold the only pointers to the hardware
    // sounds.
    SoundLegacy_FreeHardware();
    s_sounds.clear();
    s_names.clear();
    s_slots.clear();
    s_musicSet = false;
    s_music.clear();
}

void SoundLegacy_Install() {
    GameData_SetChunkReader(GameData_Tag("SOND"), SoundLegacy_Load);
    GameData_SetChunkReader(GameData_Tag("AUDO"), SoundLegacy_LoadWaves);
    g_GameDataServices.resets[GAMEDATA_RESET_SOUNDS_LEGACY] = SoundLegacy_Reset;
}

// --- the table ---

int32_t Sound_Count() { return static_cast<int32_t>(s_sounds.size()); }

bool Sound_Exists(int32_t index) { return Sound_Get(index) != nullptr; }

CSoundAsset* Sound_Get(int32_t index) {
    return index >= 0 && index < Sound_Count() ? s_sounds[static_cast<size_t>(index)].get() : nullptr;
}

const char* Sound_GetName(int32_t index) {
    // The returned pointer is into the name table and stays good only while that table is
    // unchanged.
    return Sound_Exists(index) ? s_names[static_cast<size_t>(index)].c_str() : kUndefinedSoundName;
}

int32_t Sound_Find(const char* name) {
    if (name == nullptr) return -1;
    // The lowest index wins when names repeat. Null records are skipped, so the emptied name of a
    // deleted sound is not found.
    for (int32_t i = 0; i < Sound_Count(); ++i)
        if (s_sounds[static_cast<size_t>(i)] != nullptr && s_names[static_cast<size_t>(i)] == name) return i;
    return -1;
}

int32_t Sound_Add(const char* file, int32_t kind, bool preload) {
    auto s = std::make_unique<CSoundAsset>();
    if (!FillFromFile(s.get(), file, kind, preload)) return -1;
    s_sounds.push_back(std::move(s));
    // The name is the file as the script gave it. The new sound goes to the end, so with 5 sounds
    // in the table it gets index 5.
    s_names.emplace_back(file);
    return Sound_Count() - 1;
}

bool Sound_Replace(int32_t index, const char* file, int32_t kind, bool preload) {
    if (index < 0 || index >= Sound_Count()) return false;
    auto s = std::make_unique<CSoundAsset>();
    // The new record is built on the side, so a file that cannot be read leaves the old sound in
    // place. On success the name in the table stays as it was.
    if (!FillFromFile(s.get(), file, kind, preload)) return false;
    s_sounds[static_cast<size_t>(index)] = std::move(s);
    return true;
}

bool Sound_Delete(int32_t index) {
    if (!Sound_Exists(index)) return false;
    // The place in the table is kept, so the indices of other sounds do not shift.
    s_sounds[static_cast<size_t>(index)].reset();
    s_names[static_cast<size_t>(index)].clear();
    return true;
}

int32_t SoundLegacy_SlotCount() { return static_cast<int32_t>(s_slots.size()); }

const LegacySoundSlot* SoundLegacy_Slot(int32_t handle) {
    // The pointer is good only until a load adds a slot.
    return handle >= 0 && handle < SoundLegacy_SlotCount() ? &s_slots[static_cast<size_t>(handle)] : nullptr;
}

// --- the front end ---

void SoundLegacy_Play(const std::string& fileName, int32_t handle, bool loop) {
    if (Audio_IsOff()) return;
    // Music is recognised by its file name, so it plays even when the handle is -1. The name is
    // remembered so that stop and the playing query can tell it from other sounds.
    if (EndsWith(fileName, ".mp3") || EndsWith(fileName, ".mid") || EndsWith(fileName, ".midi")) {
        s_musicSet = true;
        s_music = fileName;
        if (EndsWith(fileName, ".mp3")) SoundHardware_PlayMP3(fileName.c_str(), loop);
        else SoundHardware_PlayMIDI(fileName.c_str(), loop);
        return;
    }
    // A slot without a hardware sound passes null, which SoundHardware_Play ignores.
    if (const LegacySoundSlot* slot = SlotOf(handle)) SoundHardware_Play(slot->hardware, loop);
}

void SoundLegacy_Stop(const std::string& fileName, int32_t handle) {
    if (Audio_IsOff()) return;
    // Stops the music only when this sound is the current one; a request for another music file
    // leaves it running.
    if (IsCurrentMusic(fileName)) {
        SoundHardware_StopMusic();
        s_musicSet = false;
        s_music.clear();
        return;
    }
    if (const LegacySoundSlot* slot = SlotOf(handle)) SoundHardware_Stop(slot->hardware);
}

bool SoundLegacy_IsPlaying(const std::string& fileName, int32_t handle) {
    if (Audio_IsOff()) return false;
    // The music flag stays set after a track runs out, so the player is asked for the real state.
    if (IsCurrentMusic(fileName)) return SoundHardware_PlayingMP3();
    const LegacySoundSlot* slot = SlotOf(handle);
    return slot != nullptr && SoundHardware_Playing(slot->hardware);
}

void SoundLegacy_StopAll() {
    if (Audio_IsOff()) return;
    for (LegacySoundSlot& slot : s_slots) SoundHardware_Stop(slot.hardware);
    // Sent whether or not music is set, so the player stops in any case.
    SoundHardware_StopMusic();
    s_musicSet = false;
    s_music.clear();
}

void SoundLegacy_SetVolume(int32_t handle, float volume, int32_t milliseconds) {
    if (Audio_IsOff()) return;
    LegacySoundSlot* slot = SlotOf(handle);
    if (slot == nullptr) return;
    // Null selects the shared music volume, so fading one music sound changes the level for
    // whatever music plays.
    if (slot->kind == kKindMusic) SoundHardware_SetVolume(nullptr, volume, milliseconds);
    else if (slot->hardware != nullptr) SoundHardware_SetVolume(slot->hardware, volume, milliseconds);
}

void SoundLegacy_FreeHardware() {
    for (LegacySoundSlot& slot : s_slots) {
        SoundHardware_Free(slot.hardware);
        // Clearing the pointer makes a second call harmless, as when shutdown is followed by a
        // reset.
        slot.hardware = nullptr;
    }
}

void SoundLegacy_ForgetHardware() {
    for (LegacySoundSlot& slot : s_slots) {
        delete slot.hardware;  // its OpenAL names went with the device
        slot.hardware = nullptr;
    }
    for (std::unique_ptr<CSoundAsset>& s : s_sounds)
        if (s != nullptr) s->handle = -1;
    s_musicSet = false;
    s_music.clear();
}
