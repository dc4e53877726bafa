#include "Files/Sound/Audio_Ogg.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "Files/Sound/AlDevice.h"
#include "Platform/Console.h"

namespace {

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
    if (position > memory->size) {
        memory->position = memory->size;
        return -1;
    }
    memory->position = position;
    return 0;
}

int MemoryClose(void*) { return 0; }

long MemoryTell(void* source) { return static_cast<long>(static_cast<OggMemory*>(source)->position); }

}  // namespace

ov_callbacks Ogg_MemoryCallbacks() { return ov_callbacks{MemoryRead, MemorySeek, MemoryClose, MemoryTell}; }

int32_t Ogg_OpenMemory(OggVorbis_File* file, OggMemory* memory) {
    memory->position = 0;
    return ov_open_callbacks(memory, file, nullptr, 0, Ogg_MemoryCallbacks());
}

uint32_t Ogg_DecompressSound(const AudioAsset* sound) {
    if (sound == nullptr || sound->compressedData == nullptr || sound->compressedSize <= 0) return 0;
    const char* name = sound->fileName.c_str();
    TraceConsole->Output("Decoding ogg %s ...\n", name);
    OggMemory memory{sound->compressedData, sound->compressedSize, 0};
    OggVorbis_File file;
    const int32_t opened = Ogg_OpenMemory(&file, &memory);
    if (opened != 0) {
        TraceConsole->Output("Error %d opening ogg stream for %s\n", opened, name);
        return 0;
    }
    const vorbis_info* info = ov_info(&file, -1);
    const bool mono = info != nullptr && info->channels == 1;
    const int64_t frameBytes = mono ? 2 : 4;
    const int64_t total = ov_pcm_total(&file, -1);
    // A header that claims more than the format allows is refused before anything is allocated.
    constexpr int64_t kMaxDecodedBytes = int64_t{1} << 30;
    if (info == nullptr || info->channels < 1 || info->channels > 2 || info->rate <= 0 || total <= 0 ||
        total > kMaxDecodedBytes / frameBytes) {
        TraceConsole->Output("ERROR: failed to allocate buffer of %d bytes for sound %s\n",
                             static_cast<int32_t>(total > 0 && total < kMaxDecodedBytes ? total * frameBytes : -1),
                             name);
        ov_clear(&file);
        return 0;
    }
    const int64_t size = total * frameBytes;
    std::vector<char> pcm(static_cast<size_t>(size));
    int64_t decoded = 0;
    int section = 0;
    while (decoded < size) {
        const long got = ov_read(&file, pcm.data() + decoded, static_cast<int>(size - decoded), &section);
        if (got < 0) TraceConsole->Output("ov_read error: %d\n", static_cast<int32_t>(got));
        if (got <= 0) break;
        decoded += got;
    }
    if (decoded != size)
        TraceConsole->Output("Ogg unexpected decompressed size: %d (expected: %d)\n", static_cast<int32_t>(decoded),
                             static_cast<int32_t>(size));
    ALuint buffer = 0;
    AlCall(alGenBuffers, 1, &buffer);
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
    ov_clear(&file);
    return buffer;
}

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
        sound->length = total == OV_EINVAL ? 0.0f : static_cast<float>(static_cast<double>(total) / info->rate);
    }
    ov_clear(&file);
}
