/*
 * Feeds Ogg Vorbis bytes held in memory to the Tremor decoder and builds two users on top: one
 * turns a whole sound into an AL buffer, the other reads a stream's length, rate and channels. The
 * four Memory functions share one OggMemory, whose position is the only state they change. The
 * decoder keeps a pointer to that OggMemory, so it must outlive the OggVorbis_File, and ov_clear
 * must follow a successful open.
 */
#include "Files/Sound/Audio_Ogg.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Files/Runner/GameData_Budget.h"
#include "Files/Sound/AlDevice.h"
#include "Platform/Console.h"

namespace {

// Bytes of PCM asked of the decoder at a time.
constexpr uint64_t kOggReadStep = 65536;

// Copies what was asked for or what is left, whichever is smaller, and returns bytes. With 100
// bytes and the position at 90, a request for 32 copies 10 and moves to 100; the next call returns
// 0, which the decoder takes as the end of the data.
size_t MemoryRead(void* out, size_t size, size_t count, void* source) {
    auto* memory = static_cast<OggMemory*>(source);
    const int64_t left = memory->size - memory->position;
    if (left <= 0 || size == 0) return 0;
    const uint64_t asked = static_cast<uint64_t>(size) * count;
    const size_t n = static_cast<size_t>(asked < static_cast<uint64_t>(left) ? asked : static_cast<uint64_t>(left));
    std::memcpy(out, memory->bytes + memory->position, n);
    memory->position += static_cast<int64_t>(n);
    return n;
}

int MemorySeek(void* source, ogg_int64_t offset, int whence) {
    auto* memory = static_cast<OggMemory*>(source);
    int64_t position = 0;
    switch (whence) {
        case SEEK_SET: position = offset; break;
        case SEEK_CUR: position = memory->position + offset; break;
        case SEEK_END: position = memory->size - offset; break;
        default: return -1;
    }
    // A position outside the bytes is refused (and clamped, so reads stay inside).
    if (position < 0) {
        memory->position = 0;
        return -1;
    }
    // A position equal to the size is accepted, since it is the end of the data; only one beyond
    // it fails.
    if (position > memory->size) {
        memory->position = memory->size;
        return -1;
    }
    memory->position = position;
    return 0;
}

// The bytes belong to whoever filled the OggMemory, so ov_clear, which calls this, must release
// nothing.
int MemoryClose(void*) { return 0; }

long MemoryTell(void* source) { return static_cast<long>(static_cast<OggMemory*>(source)->position); }

}  // namespace

ov_callbacks Ogg_MemoryCallbacks() { return ov_callbacks{MemoryRead, MemorySeek, MemoryClose, MemoryTell}; }

int32_t Ogg_OpenMemory(OggVorbis_File* file, OggMemory* memory) {
    // Rewinding lets the same OggMemory be opened again after an earlier decoder has moved its
    // position.
    memory->position = 0;
    return ov_open_callbacks(memory, file, nullptr, 0, Ogg_MemoryCallbacks());
}

// Decodes in steps into a growing vector, hands the result to OpenAL once, and clears the decoder
// on every path after a successful open.
uint32_t Ogg_DecompressSound(const uint8_t* bytes, int32_t size, const char* name) {
    if (bytes == nullptr || size <= 0) return 0;
    TraceConsole->Output("Decoding ogg %s ...\n", name);
    OggMemory memory{bytes, size, 0};
    OggVorbis_File file;
    const int32_t opened = Ogg_OpenMemory(&file, &memory);
    if (opened != 0) {
        TraceConsole->Output("Error %d opening ogg stream for %s\n", opened, name);
        return 0;
    }
    const vorbis_info* info = ov_info(&file, -1);
    // The upload below has formats for one or two channels only, so other layouts are turned away
    // here.
    if (info == nullptr || info->channels < 1 || info->channels > 2 || info->rate <= 0) {
        TraceConsole->Output("Error %d opening ogg stream for %s\n", static_cast<int32_t>(OV_EBADHEADER), name);
        ov_clear(&file);
        return 0;
    }
    const bool mono = info->channels == 1;
    const int64_t frameBytes = mono ? 2 : 4;
    const int64_t total = ov_pcm_total(&file, -1);
    // An unknown length (a negative total) or one whose byte count would overflow becomes 0.
    // Otherwise 44100 stereo frames give 176400 bytes. The figure only sizes the reservation and
    // the log check, never the end of decoding.
    const int64_t expected = total > 0 && total < INT64_MAX / frameBytes ? total * frameBytes : 0;
    // The header's length is only a claim: the block grows with what is really
    // decoded, up to what a container of these bytes may make the loader build.
    const uint64_t limit = LoadBudget_ForContainer(static_cast<uint64_t>(size)).limit;
    std::vector<char> pcm;
    pcm.reserve(static_cast<size_t>(std::min<uint64_t>(static_cast<uint64_t>(expected), limit)));
    bool cut = false;
    int section = 0;
    for (;;) {
        const size_t at = pcm.size();
        // At the limit, a small read into a scratch block tells a stream that ends exactly there
        // from one that goes on. A hole counts as going on, because the stream has not ended.
        if (at >= limit) {
            char probe[256];
            const long more = ov_read(&file, probe, static_cast<int>(sizeof probe), &section);
            cut = more > 0 || more == OV_HOLE;
            break;
        }
        // The last step shrinks to fit the limit: with a limit of 100000 and 65536 bytes already
        // held, the room is 34464.
        const size_t room = static_cast<size_t>(std::min<uint64_t>(kOggReadStep, limit - at));
        pcm.resize(at + room);
        const long got = ov_read(&file, pcm.data() + at, static_cast<int>(room), &section);
        // ov_read often returns less than the room given, so the block is trimmed to what arrived.
        // Otherwise the zeros added by the resize would stay between two pieces of sound.
        pcm.resize(at + static_cast<size_t>(got > 0 ? got : 0));
        if (got == OV_HOLE) continue;  // a lost or damaged page: decoding goes on after it
        if (got < 0) TraceConsole->Output("ov_read error: %d\n", static_cast<int32_t>(got));
        // Both the end of the stream (0) and an error stop here; what was decoded before an error
        // is still kept and uploaded.
        if (got <= 0) break;
    }
    const int64_t decoded = static_cast<int64_t>(pcm.size());
    if (cut)
        TraceConsole->Output("Ogg %s decodes to more than the %llu bytes its %d bytes may take: cut there\n", name,
                             static_cast<unsigned long long>(limit), size);
    else if (decoded != expected)
        TraceConsole->Output("Ogg unexpected decompressed size: %d (expected: %d)\n", static_cast<int32_t>(decoded),
                             static_cast<int32_t>(std::min<int64_t>(expected, INT32_MAX)));
    if (decoded == 0) {
        ov_clear(&file);
        return 0;
    }
    ALuint buffer = 0;
    AlCall(alGenBuffers, 1, &buffer);
    // The name stays 0 when OpenAL could not make a buffer, and the function then returns that 0
    // as its failure value.
    if (buffer != 0) {
        AlCall(alBufferData, buffer, static_cast<ALenum>(mono ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16),
               static_cast<const ALvoid*>(pcm.data()), static_cast<ALsizei>(decoded), static_cast<ALsizei>(info->rate));
        // Judged by the buffer itself, not the context's error state, which other threads share.
        ALint bytes = 0;
        AlCall(alGetBufferi, buffer, static_cast<ALenum>(AL_SIZE), &bytes);
        if (decoded > 0 && bytes <= 0) {
            TraceConsole->Output("OpenAL error: %d (%s)\n", AlCall(alGetError), "DecompressOgg: alBufferData");
            AlCall(alDeleteBuffers, 1, &buffer);
            buffer = 0;
        }
    }
    // The info pointer belongs to the decoder and its rate is read for the upload, so the decoder
    // is cleared only after that.
    ov_clear(&file);
    return buffer;
}

// Opens the sound from its file or from its bytes, depending on how it is streamed, and only
// queries the headers and the length; no audio is decoded.
void Ogg_ReadStreamInfo(AudioAsset* sound) {
    if (sound == nullptr) return;
    OggVorbis_File file;
    OggMemory memory{sound->compressedData, sound->compressedSize, 0};
    FILE* handle = nullptr;
    int32_t opened = -1;
    if (sound->streamedFromFile) {
        if (sound->resolvedPath.empty()) return;
        handle = std::fopen(sound->resolvedPath.c_str(), "rb");
        if (handle == nullptr) return;
        opened = ov_open(handle, &file, nullptr, 0);
        if (opened != 0) std::fclose(handle);  // ov_open owns the handle only once it succeeds
    } else {
        if (sound->compressedData == nullptr) return;
        opened = Ogg_OpenMemory(&file, &memory);
    }
    if (opened != 0) return;
    const vorbis_info* info = ov_info(&file, -1);
    const int64_t total = ov_pcm_total(&file, -1);
    if (info != nullptr && info->rate > 0) {
        sound->totalSamples = total;
        sound->sampleRate = static_cast<int32_t>(info->rate);
        sound->channels = info->channels;
        // Divided in double before narrowing, as a float cannot hold every large sample count
        // exactly. 66150 samples at 22050 Hz give 3.0 seconds; a length the decoder cannot tell
        // gives 0.
        sound->length = total == OV_EINVAL ? 0.0f : static_cast<float>(static_cast<double>(total) / info->rate);
    }
    ov_clear(&file);
}
