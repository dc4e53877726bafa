#pragma once
// The legacy sound table: the sound records of the older sound back end, used
// when the container's new-audio option is off (with it on, the table simply
// stays empty). Records come from the SOND chunk (their file images from AUDO)
// or from files that sound_add and sound_replace name.
//
// A record is loaded on demand into a slot of the legacy front end's slot
// table; its handle is the slot's index, -1 while it is not loaded. Slots
// grow one at a time and are never freed one by one. A slot holds the sound's
// hardware sound (four OpenAL sources over one buffer, Sound_Hardware.h);
// music (MP3, and MIDI played as the MP3 of the same name) has a slot of kind
// 1 without one and plays through the media control interface. Discarding a
// sound forgets its handle and lets its hardware sound go (the slot stays in
// use). Main thread only.

#include <cstdint>
#include <string>
#include <vector>

struct CSoundAsset {
    int32_t kind = -1;              // 0 normal, 1 background music, 2 3-D, 3 multimedia player
    std::string typeText;           // the file's extension with its dot (".wav", ".mp3")
    std::string fileName;           // the file's name without its folder
    std::vector<uint8_t> fileData;  // the file of a sound added or replaced from one
    bool preload = true;
    int32_t effects = 0;
    double volume = 1.0;
    double pan = 0.0;
    int32_t handle = -1;              // its slot, -1 when not loaded
    const uint8_t* audoData = nullptr;  // its AUDO entry (u32 byte count, then the image), inside the container
    int32_t audoIndex = -1;

    // The handle, loading the sound first when it has none.
    int32_t GetHandle();
    // sound_discard: forgets the handle (the slot stays).
    void Discard();
    // sound_restore: loads the sound again; its handle (-1 when nothing could be loaded).
    int32_t Restore();
};

struct HardwareSound;

// A slot of the front end: {in use, kind (3 stored as 1), its hardware sound or none}.
struct LegacySoundSlot {
    bool inUse = false;
    int32_t kind = 0;
    HardwareSound* hardware = nullptr;  // owned
};

// The SOND reader with new audio off: one record per non-zero entry (kind =
// its flags, type text, file name, effects, volume, pan, preload = its group
// field non-zero, AUDO index) and its name. False, with a log line, when the
// table or a text lies outside the game data.
bool SoundLegacy_Load(uint8_t* body, uint32_t length, uint8_t* containerBase);
// The AUDO reader with new audio off: each record's AUDO data is the entry at
// its AUDO index (none for offset 0, an index outside the table or an entry
// whose byte count runs past the game data).
bool SoundLegacy_LoadWaves(uint8_t* body, uint32_t length, uint8_t* containerBase);
// The "Sound_Prepare" step: every record with its preload flag set is loaded.
void SoundLegacy_Prepare();
// Empties the table and the slots (the start of the full pass, shutdown, tests).
void SoundLegacy_Reset();
// Hands the two readers and the full pass's reset to the loader.
void SoundLegacy_Install();

int32_t Sound_Count();
// The index is within the count and a record exists.
bool Sound_Exists(int32_t index);
// The record, or null.
CSoundAsset* Sound_Get(int32_t index);
// Its name, or "<undefined>".
const char* Sound_GetName(int32_t index);
// The first sound whose name equals the text byte for byte, or -1.
int32_t Sound_Find(const char* name);
// sound_add: a new sound named by the file argument, filled from the file;
// its index, or -1 when the file was not accepted (nothing is added).
int32_t Sound_Add(const char* file, int32_t kind, bool preload);
// sound_replace: for an index within the count, a new record filled from the
// file takes the old one's place; false (the old record kept) when the file
// was not accepted or the index is outside the table.
bool Sound_Replace(int32_t index, const char* file, int32_t kind, bool preload);
// sound_delete: deletes the record and its name; false when there is none.
bool Sound_Delete(int32_t index);

int32_t SoundLegacy_SlotCount();
const LegacySoundSlot* SoundLegacy_Slot(int32_t handle);  // null outside the table

// --- the front end (each does nothing while audio is off) ---

// Plays a sound: a file ending in ".mp3" becomes the current music, one
// ending in ".mid" or ".midi" plays as the MP3 of its name; any other plays
// its slot's hardware sound.
void SoundLegacy_Play(const std::string& fileName, int32_t handle, bool loop);
// Stops the current music when the file name is its, else the slot's sound.
void SoundLegacy_Stop(const std::string& fileName, int32_t handle);
bool SoundLegacy_IsPlaying(const std::string& fileName, int32_t handle);
void SoundLegacy_StopAll();
// Fades a slot's volume (a music slot: the music's) over the time.
void SoundLegacy_SetVolume(int32_t handle, float volume, int32_t milliseconds);
// Audio shutdown: every slot's hardware sound is freed (the slots stay).
void SoundLegacy_FreeHardware();
// A lost device: the hardware sounds are forgotten without OpenAL calls and
// every record loads again on its next use.
void SoundLegacy_ForgetHardware();
