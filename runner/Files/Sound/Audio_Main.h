#pragma once
// The audio engine over OpenAL: one table of sound records for everything
// that can be played, one pool of OpenAL sources on which voices (playing
// instances) run, the listener and the emitters.
//
// Ids seen by scripts:
//   sound assets     0, 1, 2 ...      (the SOND order)
//   buffer sounds    100000 + slot
//   play queues      200000 + slot
//   streams          300000 + slot
//   voices           400001, 400002 ... (a counter, never reused)
// Every id from a script is looked up and checked on each use: an id out of
// its range, an empty slot or a voice id that no voice holds any more finds
// nothing, so a stale handle never reaches another sound or voice.
//
// Sections: records and tables (this file), voices (Audio_Voice.h), listener
// and emitters (Audio_Emitter.h), the frame tick (Audio_Tick.h), the device
// and the run's hooks (Sound_Device.h), the built-ins (Function_Sound.h).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct AudioVoice;
struct AudioEmitter;

// A SOND entry: name, flags, type text, file name, effects, volume, pan, group,
// AUDO index (4 bytes each); both sound back ends read it.
constexpr uint32_t kSondEntrySize = 36;

constexpr int32_t kAudioBufferSoundBase = 100000;
constexpr int32_t kAudioQueueBase = 200000;
constexpr int32_t kAudioStreamBase = 300000;
constexpr int32_t kAudioVoiceBase = 400000;
constexpr int32_t kAudioIdRangeSize = 100000;
constexpr int32_t kAudioDefaultChannels = 128;

// SOND flags: how a sound is held.
constexpr int32_t kSoundFlagsStreamedBelow = 100;  // 1..99: the older numbering of "streamed from its file"
constexpr int32_t kSoundFlagsStreamed = 100;
constexpr int32_t kSoundFlagsWav = 101;
constexpr int32_t kSoundFlagsOggStreamed = 102;
constexpr int32_t kSoundFlagsOggDecoded = 103;

struct AudioAsset {
    std::string fileName;
    float gain = 1.0f;
    float pitch = 1.0f;
    const uint8_t* data = nullptr;  // the AUDO entry: u32 byte count, then the bytes (not owned)
    int32_t bufferId = 0;           // buffer sounds: the script buffer it was made from
    int32_t audoIndex = 0;
    int32_t alBuffer = -1;          // -1 or 0: none
    float fadeStep = 0.0f;
    int32_t fadeFrames = 0;
    float fadeTarget = 0.0f;  // where the fade ends exactly (the steps' rounding would miss it)
    bool streamedFromFile = false;
    bool compressed = false;
    bool decodeOnLoad = false;
    const uint8_t* compressedData = nullptr;
    int32_t compressedSize = 0;
    std::string resolvedPath;
    float length = -1.0f;
    int32_t sampleRate = 0;
    int32_t channels = 1;
    int64_t totalSamples = 0;
    float startPosition = 0.0f;
    int32_t group = 0;
    int32_t queueFormat = 0;
    int32_t queueLayout = 0;
    AudioVoice* queueVoice = nullptr;
    bool isQueue = false;

    bool Streamed() const { return streamedFromFile || compressed; }
    // The WAV or Ogg image's byte count (0 without data).
    uint32_t DataSize() const;
};

using AudioAssetTable = std::vector<std::unique_ptr<AudioAsset>>;

// The engine's state. Main thread only.
struct AudioEngine {
    bool newAudio = false;  // the container's new-audio option, cleared when audio is off
    AudioAssetTable assets;
    std::vector<std::string> names;  // one per sound asset ("" for an empty entry)
    AudioAssetTable bufferSounds;    // filled with buffer sounds (filled by the audio streams)
    AudioAssetTable queues;          // filled with play queues (filled by the audio streams)
    AudioAssetTable streams;         // filled with streams (filled by the audio streams)
    int32_t groupCount = 0;          // audio groups of the container (AGRP)

    std::vector<uint32_t> sources;   // the source pool; voice slot i uses source i
    int32_t channelCount = kAudioDefaultChannels;
    int32_t voiceLimit = kAudioDefaultChannels;
};

extern AudioEngine g_Audio;

// Audio is off: -noaudio, a headless run or no device. Every operation then
// returns at once with its neutral result and makes no OpenAL call.
bool Audio_IsOff();
// Audio is on and the new-audio engine runs.
bool Audio_IsOn();

// --- container readers ---

// SOND: one record and one name per entry. An entry outside the container is refused.
bool Audio_Load(uint8_t* body, uint32_t length, uint8_t* base);
// AUDO of the container (group 0) or of a group file: points each sound of
// that group at its entry. An entry whose byte count runs past the end of its
// block, or a WAV image whose format cannot be played, leaves the sound
// without data and says so in the log.
bool Audio_WAVs(const uint8_t* body, uint32_t length, const uint8_t* base, uint64_t baseSize, int32_t group);
// The AUDO chunk reader of the container.
bool Audio_ReadContainerWAVs(uint8_t* body, uint32_t length, uint8_t* base);

// --- start-up and shutdown ---

void Audio_Init();
void Audio_CreateSources(int32_t n);
void Audio_PrepareAssets();
// Runs on the main thread for group 0 and on a group's loader thread for the others.
void Audio_PrepareAsset(AudioAsset* sound, int32_t group);
// Tests: runs inside Audio_PrepareAsset between making a WAV sound's AL buffer and judging it.
extern void (*g_AudioPrepareHook)();
void Audio_SetChannelCount(int32_t n);
void Audio_Shutdown();
// Every table emptied and the state back to its start (shutdown, reload, tests).
void Audio_Reset();

// --- lookups ---

AudioAsset* Audio_GetAsset(int32_t id);
bool Audio_Exists(int32_t id);
const char* Audio_GetName(int32_t id);
int32_t Audio_Find(const char* name);
int32_t Audio_GetAssetCount();
const char* Audio_GetAssetName(int32_t index);
int32_t Audio_GetType(int32_t id);
// Whether a sound's audio group is loaded (group 0 always is).
bool Audio_GroupIsLoaded(int32_t group);

// Reads alGetError; logs "OpenAL error: %d (%s)\n" (or without the label). True when there was one.
bool Audio_CheckError(const char* label);

// Checks a WAV image: RIFF/WAVE, a PCM fmt chunk of 1 or 2 channels and 8 or
// 16 bits, a rate above 0 and a data chunk inside the image. Null when it can
// be played, else the reason.
const char* Audio_CheckWav(const uint8_t* image, uint32_t size);
