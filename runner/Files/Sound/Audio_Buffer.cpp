/*
 * Makes the sounds that come from game data at run time: buffer sounds cut from a data buffer,
 * play queues fed with them, and streams read from a file. Each kind lives in its own g_Audio
 * table, and its id is the kind's base plus the slot. Audio_QueueSound makes a buffer sound and
 * appends it to the queue's one voice; Audio_QueuePass, which has to be called repeatedly, takes
 * back the buffers OpenAL has finished, frees their sounds and posts an event for each. Destroyed
 * streams wait in a retired list until no stream channel uses them.
 */
#include "Files/Sound/Audio_Buffer.h"

#include <algorithm>
#include <memory>

#include "Files/Buffer/Buffer_Table.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Error.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Networking/Async_Requests.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/Sound/AlDevice.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Audio_Stream.h"
#include "Files/Sound/Audio_Voice.h"
#include "Platform/Console.h"

namespace {

constexpr int32_t kRateMin = 1000;
constexpr int32_t kRateMax = 48000;
constexpr float kQueuePriority = 10.0f;

bool TypeIsKnown(int32_t type) { return type == kAudioBufferU8 || type == kAudioBufferS16; }
bool LayoutIsKnown(int32_t layout) { return layout >= kAudioLayoutMono && layout <= kAudioLayout3d; }

// 3d sounds use the mono formats, because OpenAL places just single-channel buffers in space.
ALenum Format(int32_t type, int32_t layout) {
    if (layout == kAudioLayoutStereo) return type == kAudioBufferU8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
    return type == kAudioBufferU8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
}

// The first empty slot of a table, which grows by `step` when full.
size_t FreeSlot(AudioAssetTable* table, size_t step) {
    for (size_t i = 0; i < table->size(); ++i)
        if ((*table)[i] == nullptr) return i;
    // With 16 slots all taken and a step of 16 the table becomes 32 long and slot 16 is returned.
    // The slot stays null until the caller fills it, so it must do so before asking again.
    const size_t slot = table->size();
    table->resize(slot + step);
    return slot;
}

// Destroyed streams whose record a stream worker may still be reading.
AudioAssetTable s_retiredStreams;

bool IsQueue(int32_t id) { return id >= kAudioQueueBase && id < kAudioStreamBase; }

// buffer_id is the game's data buffer, not the buffer sound made from it, or -1 when no sound
// matched.
void PostQueueEvent(int32_t queueId, int32_t bufferId, bool shutdown) {
    const int32_t map = DsMap_Create();
    DsMap_AddReal(map, "queue_id", queueId);
    DsMap_AddReal(map, "buffer_id", bufferId);
    DsMap_AddReal(map, "queue_shutdown", shutdown ? 1.0 : 0.0);
    Async_PostMapEvent(map, ASYNC_EVENT_AUDIO_PLAYBACK);
}

}  // namespace

// Checks its input before it takes a slot, so a refused call leaves no sound, OpenAL buffer or use
// count behind. OpenAL copies the samples in alBufferData.
int32_t Audio_CreateBufferSound(int32_t bufferId, int32_t type, int32_t rate, int32_t offset, int32_t length,
                                int32_t layout) {
    if (!TypeIsKnown(type)) {
        Error_Display("audio_create_buffer_sound: unsupported format (use buffer_u8,buffer_s16)", false);
        return -1;
    }
    IBuffer* buffer = Buffer_Get(bufferId);
    if (buffer == nullptr) {
        TraceConsole->Output("audio_create_buffer_sound: Invalid buffer id: %d\n", bufferId);
        return -1;
    }
    if (buffer->m_Size == 0) {
        TraceConsole->Output("audio_create_buffer_sound: not queueing data, buffer %d is empty\n", bufferId);
        return -1;
    }
    rate = std::clamp(rate, kRateMin, kRateMax);
    if (!LayoutIsKnown(layout)) {
        Error_Display("audio_create_buffer_sound: channels should be audio_mono, audio_stereo, or audio_3d", false);
        return -1;
    }
    if (offset < 0) offset = 0;
    // Bounded in 64 bits: a huge offset or length must not wrap into range.
    if (length < 0 || static_cast<int64_t>(offset) + length > buffer->m_Size) {
        TraceConsole->Output("audio_create_buffer_sound: not enough data in buffer to create sound with offset %d "
                             "length %d", offset, length);
        return -1;
    }
    // Length 0 asks for the rest: size 1000 and offset 900 give 100 bytes.
    if (length == 0) length = buffer->m_Size - offset;
    const int32_t channels = layout == kAudioLayoutStereo ? 2 : 1;
    // A 16-bit stereo frame is 2 * 2 = 4 bytes, so a length of 1003 becomes 1000.
    const int32_t sampleBytes = type == kAudioBufferU8 ? 1 : 2;
    // OpenAL takes whole sample frames only: a trailing partial frame is left out.
    length -= length % (channels * sampleBytes);

    const size_t slot = FreeSlot(&g_Audio.bufferSounds, 16);
    auto sound = std::make_unique<AudioAsset>();
    ALuint name = 0;
    // Reading the error clears one left by earlier calls, which OpenAL would otherwise keep and
    // report here.
    AlCall(alGetError);
    AlCall(alGenBuffers, 1, &name);
    Audio_CheckError("Audio_CreateBufferSound(1)");
    AlCall(alBufferData, name, Format(type, layout), static_cast<const ALvoid*>(buffer->m_pData + offset),
           static_cast<ALsizei>(length), static_cast<ALsizei>(rate));
    Audio_CheckError("Audio_CreateBufferSound(2)");
    sound->alBuffer = static_cast<int32_t>(name);
    sound->channels = channels;
    sound->bufferId = bufferId;
    sound->sampleRate = rate;
    // In seconds: 88200 bytes of 16-bit stereo at 22050 Hz are 88200 / (22050 * 2 * 2) = 1.0.
    sound->length = static_cast<float>(static_cast<double>(length) / (static_cast<double>(rate) * sampleBytes * channels));
    g_Audio.bufferSounds[slot] = std::move(sound);
    // Counted once per sound; Audio_FreeBufferSound takes it back, so the two must stay paired.
    ++buffer->m_InUseCount;
    return kAudioBufferSoundBase + static_cast<int32_t>(slot);
}

bool Audio_FreeBufferSound(int32_t id) {
    if (id < kAudioBufferSoundBase || id >= kAudioQueueBase) return false;
    const size_t slot = static_cast<size_t>(id - kAudioBufferSoundBase);
    if (slot >= g_Audio.bufferSounds.size() || g_Audio.bufferSounds[slot] == nullptr) return false;
    // Voices stop first, since OpenAL refuses to delete a buffer that a source still holds.
    for (std::unique_ptr<AudioVoice>& voice : g_AudioVoices.voices)
        if (voice->active && voice->soundId == id) Audio_StopVoice(voice.get(), true);
    AudioAsset* sound = g_Audio.bufferSounds[slot].get();
    // Looked up again by id, as the data buffer may no longer exist; the count does not go below
    // 0.
    if (IBuffer* buffer = Buffer_Get(sound->bufferId); buffer != nullptr && buffer->m_InUseCount > 0)
        --buffer->m_InUseCount;
    if (sound->alBuffer > 0) {
        const ALuint name = static_cast<ALuint>(sound->alBuffer);
        if (AlCall(alIsBuffer, name)) AlCall(alDeleteBuffers, 1, &name);
    }
    g_Audio.bufferSounds[slot].reset();
    return true;
}

// Makes just the record with format, rate and layout. No OpenAL object or voice is taken until
// Audio_QueueSound gets the first data.
int32_t Audio_CreatePlayQueue(int32_t type, int32_t rate, int32_t layout) {
    if (!LayoutIsKnown(layout)) {
        Error_Display("audio_create_play_queue: channels should be audio_mono, audio_stereo, or audio_3d", false);
        return -1;
    }
    rate = std::clamp(rate, kRateMin, kRateMax);
    if (!TypeIsKnown(type)) {
        Error_Display("audio_create_play_queue: unsupported format (use buffer_u8,buffer_s16)", false);
        return -1;
    }
    const size_t slot = FreeSlot(&g_Audio.queues, 1);
    auto queue = std::make_unique<AudioAsset>();
    queue->alBuffer = 0;
    queue->sampleRate = rate;
    queue->queueFormat = type;
    queue->queueLayout = layout;
    queue->isQueue = true;
    queue->length = 0.0f;
    g_Audio.queues[slot] = std::move(queue);
    const int32_t id = kAudioQueueBase + static_cast<int32_t>(slot);
    TraceConsole->Output("create queue %d\n", id);
    return id;
}

int32_t Audio_QueueSound(int32_t queueId, int32_t bufferId, int32_t offset, int32_t length) {
    if (!Audio_IsOn()) return -1;
    AudioAsset* queue = IsQueue(queueId) ? Audio_GetAsset(queueId) : nullptr;
    if (queue == nullptr) {
        TraceConsole->Output("audio_queue_buffer_sound : Invalid queue id: %d\n", queueId);
        return -1;
    }
    // The queue's own settings are used, so the buffers on its source share type, rate and layout,
    // as an OpenAL queue requires.
    const int32_t soundId =
        Audio_CreateBufferSound(bufferId, queue->queueFormat, queue->sampleRate, offset, length, queue->queueLayout);
    AudioAsset* sound = Audio_GetAsset(soundId);
    if (sound == nullptr) {
        TraceConsole->Output("audio_queue_buffer_sound : Invalid buffer sound id: %d\n", soundId);
        return -1;
    }
    // The first data gives the queue its voice; later calls find that voice and append to it.
    AudioVoice* voice = Audio_FindQueueVoice(queueId);
    if (voice == nullptr) {
        voice = Audio_AllocVoice(queueId, kQueuePriority);
        if (voice == nullptr) {
            // Without a voice the sound would not reach a source, and Audio_PostQueueEvents, which
            // frees played sounds, would not find it.
            Audio_FreeBufferSound(soundId);
            return -1;
        }
        Audio_SetUpVoice(voice, queue, queueId, kQueuePriority, false);
    }
    const uint32_t source = Audio_VoiceSource(voice);
    const ALuint name = static_cast<ALuint>(sound->alBuffer);
    AlCall(alGetError);
    AlCall(alSourceQueueBuffers, source, 1, &name);
    if (AlCall(alGetError) != AL_NO_ERROR) TraceConsole->Output("audio_queue_buffer_sound : OpenAL Error queueing buffer\n");
    // Looping must be off: buffers of a looping source do not count as processed, so
    // Audio_PostQueueEvents would get none back.
    AlCall(alSourcei, source, static_cast<ALenum>(AL_LOOPING), AL_FALSE);
    if (AlCall(alGetError) != AL_NO_ERROR)
        TraceConsole->Output("audio_queue_buffer_sound : OpenAL Error playing queued sound\n");
    return voice->voiceId;
}

void Audio_PostQueueEvents(AudioVoice* voice, int32_t queueId, bool shutdown) {
    if (voice == nullptr || Audio_IsOff()) return;
    const uint32_t source = Audio_VoiceSource(voice);
    ALint processed = 0;
    AlCall(alGetSourcei, source, static_cast<ALenum>(AL_BUFFERS_PROCESSED), &processed);
    for (; processed > 0; --processed) {
        ALuint name = 0;
        // Unqueued first: a buffer still on a source cannot be deleted by Audio_FreeBufferSound
        // below.
        AlCall(alSourceUnqueueBuffers, source, 1, &name);
        int32_t bufferId = -1;
        for (size_t slot = 0; slot < g_Audio.bufferSounds.size(); ++slot) {
            const AudioAsset* sound = g_Audio.bufferSounds[slot].get();
            if (sound == nullptr || sound->alBuffer != static_cast<int32_t>(name)) continue;
            bufferId = sound->bufferId;
            Audio_FreeBufferSound(kAudioBufferSoundBase + static_cast<int32_t>(slot));
            break;
        }
        if (IsQueue(voice->soundId)) PostQueueEvent(queueId, bufferId, shutdown);
    }
}

bool Audio_FreePlayQueue(int32_t queueId) {
    AudioAsset* queue = IsQueue(queueId) ? Audio_GetAsset(queueId) : nullptr;
    if (queue == nullptr) return false;
    if (AudioVoice* voice = Audio_FindQueueVoice(queueId)) {
        // Played and stopped, every queued buffer counts as finished.
        const uint32_t source = Audio_VoiceSource(voice);
        // A source that was not started ignores a stop and reports no processed buffers, hence the
        // play before it.
        AlCall(alSourcePlay, source);
        AlCall(alSourceStop, source);
        // Needs the voice and its source, so it comes before the voice is stopped and the queue's
        // record goes.
        Audio_PostQueueEvents(voice, queueId, true);
        Audio_StopVoice(voice, true);
    }
    g_Audio.queues[static_cast<size_t>(queueId - kAudioQueueBase)].reset();
    return true;
}

void Audio_QueuePass() {
    for (size_t slot = 0; slot < g_Audio.queues.size(); ++slot) {
        if (g_Audio.queues[slot] == nullptr) continue;
        const int32_t id = kAudioQueueBase + static_cast<int32_t>(slot);
        Audio_PostQueueEvents(Audio_FindQueueVoice(id), id, false);
    }
}

int32_t Audio_CreateStream(const char* fileName) {
    if (fileName == nullptr) fileName = "";
    char path[2048];
    // The save area is asked first, so a file there hides one of the same name in the bundle; path
    // is filled by the lookup that succeeds.
    const bool found = (LoadSave_SaveFileExists(fileName) && LoadSave_ResolveSavePath(path, sizeof path, fileName)) ||
                       (LoadSave_BundleFileExists(fileName) && LoadSave_ResolveBundlePath(path, sizeof path, fileName));
    if (!found) {
        TraceConsole->Output("audio_create_stream : could not file file '%s'\n", fileName);
        return -1;
    }
    const size_t slot = FreeSlot(&g_Audio.streams, 1);
    auto stream = std::make_unique<AudioAsset>();
    stream->alBuffer = 0;
    stream->channels = 1;
    stream->length = 0.0f;
    stream->streamedFromFile = true;
    stream->compressed = true;
    stream->fileName = path;
    stream->resolvedPath = path;
    g_Audio.streams[slot] = std::move(stream);
    const int32_t id = kAudioStreamBase + static_cast<int32_t>(slot);
    TraceConsole->Output("create stream %d\n", id);
    return id;
}

int32_t Audio_DestroyStream(int32_t id) {
    if (id < kAudioStreamBase || id >= kAudioVoiceBase) {
        TraceConsole->Output("audio_destroy_stream : Invalid stream id: %d\n", id);
        return -1;
    }
    const size_t slot = static_cast<size_t>(id - kAudioStreamBase);
    if (slot >= g_Audio.streams.size() || g_Audio.streams[slot] == nullptr) return -1;
    for (std::unique_ptr<AudioVoice>& voice : g_AudioVoices.voices)
        if (voice->active && voice->soundId == id) Audio_StopVoice(voice.get(), true);
    // A worker that took a play of this stream may be opening its file right now:
    // the record goes only once no channel holds it.
    s_retiredStreams.push_back(std::move(g_Audio.streams[slot]));
    // The move left the slot null, so the id no longer resolves and can be given again; a record
    // that no channel uses goes right here.
    Audio_FreeRetiredStreams(false);
    return 1;
}

// Without all, records still used by a channel stay for a later call. With all set the channels
// are not asked, so no worker may be reading any of them by then.
void Audio_FreeRetiredStreams(bool all) {
    std::erase_if(s_retiredStreams, [all](const std::unique_ptr<AudioAsset>& stream) {
        return all || !Stream_UsesSound(stream.get());
    });
}
