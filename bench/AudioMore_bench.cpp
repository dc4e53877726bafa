// Two audio paths against their plain decoders, in the same run, on the
// loopback device (only the engine's own passes are timed; the device's
// mixing, which lets buffers finish, is not):
// - BM_SyncGroupOverPlainDecode: a sync group of four stereo Ogg layers; its
//   mixer periods (decode every layer at the group position, mix, hand the
//   block to OpenAL) against Tremor's ov_read of the same four layers into
//   blocks of the same size.
// - BM_Mp3OverPlainRead: the media player's feeder passes on an MP3 file
//   against mpg123_read of the same file into blocks of the same size.
// "ratio" is the engine path's time per block over the plain decoder's.

#include <benchmark/benchmark.h>

#include <lame/lame.h>
#include <mpg123.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Files/Option/Option.h"
#include "Files/Sound/AlDevice.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Audio_Ogg.h"
#include "Files/Sound/Audio_SyncGroup.h"
#include "Files/Sound/Sound_Device.h"
#include "Files/Sound/Sound_Mci.h"
#include "Files/Sound/Sound_MciMedia.h"
#include "Platform/Switches.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kLayers[] = {"bench_a.ogg", "bench_b.ogg", "bench_c.ogg", "bench_d.ogg"};
constexpr size_t kMp3BlockBytes = 32768;  // the media player's buffer

double Since(Clock::time_point begin) { return std::chrono::duration<double>(Clock::now() - begin).count(); }

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The engine on the loopback device with new audio on, or false.
bool OpenEngine(bool newAudio) {
    if (newAudio) g_GameOptions.bits |= uint64_t{1} << kOptionNewAudio;
    else g_GameOptions.bits &= ~(uint64_t{1} << kOptionNewAudio);
    g_AudioOff = false;
    g_isHeadless = false;
    AlDevice_SetKind(AlDeviceKind::Loopback);
    Sound_OpenDevice();
    return !Audio_IsOff();
}

void CloseEngine() {
    Sound_Quit();
    Sound_Reset();
}

int64_t s_mixedBlocks = 0;

// Plain Tremor: one block of 64 KB from each layer, looping at the end.
void PlainBlocks(std::vector<OggVorbis_File>* files, std::vector<char>* block) {
    for (OggVorbis_File& file : *files) {
        int32_t got = 0;
        while (got < kSyncBlockBytes) {
            int section = 0;
            const long n = ov_read(&file, block->data() + got, kSyncBlockBytes - got, &section);
            if (n < 0) return;
            if (n == 0) {
                ov_raw_seek(&file, 0);
                continue;
            }
            got += static_cast<int32_t>(n);
        }
    }
}

void BM_SyncGroupOverPlainDecode(benchmark::State& state) {
    std::vector<std::vector<uint8_t>> oggs;
    for (const char* name : kLayers) oggs.push_back(ReadFile(std::string(SYNC_LAYERS_DIR) + "/" + name));
    for (const std::vector<uint8_t>& ogg : oggs)
        if (ogg.empty()) {
            state.SkipWithError("the sync layers were not written");
            return;
        }
    SyncGroup_SetManualForTests(true);
    if (!OpenEngine(true)) {
        state.SkipWithError("no loopback device");
        return;
    }
    for (size_t i = 0; i < oggs.size(); ++i) {
        auto sound = std::make_unique<AudioAsset>();
        sound->compressed = true;
        sound->compressedData = oggs[i].data();
        sound->compressedSize = static_cast<int32_t>(oggs[i].size());
        g_Audio.assets.push_back(std::move(sound));
        g_Audio.names.push_back(kLayers[i]);
    }
    g_SyncGroupMixHook = [](int32_t, const int16_t*, int32_t, int32_t) { ++s_mixedBlocks; };
    const int32_t group = Audio_CreateSyncGroup(true);
    for (int32_t sound = 0; sound < 4; ++sound) Audio_PlayInSyncGroup(group, sound);
    Audio_StartSyncGroup(group);

    std::vector<OggMemory> memories(oggs.size());
    std::vector<OggVorbis_File> plain(oggs.size());
    for (size_t i = 0; i < oggs.size(); ++i) {
        memories[i] = OggMemory{oggs[i].data(), static_cast<int64_t>(oggs[i].size()), 0};
        Ogg_OpenMemory(&plain[i], &memories[i]);
    }
    std::vector<char> block(kSyncBlockBytes);
    std::vector<float> mix(2 * static_cast<size_t>(kSyncBlockBytes) / 4);

    double groupSeconds = 0.0, plainSeconds = 0.0;
    int64_t blocks = 0;
    for (auto _ : state) {
        const int64_t before = s_mixedBlocks;
        const Clock::time_point begin = Clock::now();
        SyncGroup_StepMixers();
        const double elapsed = Since(begin);
        state.SetIterationTime(elapsed);
        groupSeconds += elapsed;
        const int64_t mixed = s_mixedBlocks - before;
        blocks += mixed;
        const Clock::time_point plainBegin = Clock::now();
        for (int64_t b = 0; b < mixed; ++b) PlainBlocks(&plain, &block);
        plainSeconds += Since(plainBegin);
        // One block plays out so the next period refills it (not timed).
        AlDevice_Render(mix.data(), kSyncBlockBytes / 4);
    }
    state.counters["blocks"] = static_cast<double>(blocks);
    state.counters["ratio"] = plainSeconds > 0.0 ? groupSeconds / plainSeconds : 0.0;
    for (OggVorbis_File& file : plain) ov_clear(&file);
    g_SyncGroupMixHook = nullptr;
    CloseEngine();
    SyncGroup_SetManualForTests(false);
}
BENCHMARK(BM_SyncGroupOverPlainDecode)->UseManualTime()->Iterations(400);

// Eight seconds of stereo MP3 at 44100 Hz, encoded with LAME.
std::vector<uint8_t> Mp3() {
    constexpr int32_t rate = 44100, frames = rate * 8;
    lame_global_flags* lame = lame_init();
    lame_set_num_channels(lame, 2);
    lame_set_in_samplerate(lame, rate);
    lame_set_brate(lame, 128);
    lame_init_params(lame);
    std::vector<short> pcm(static_cast<size_t>(frames) * 2);
    for (int32_t f = 0; f < frames; ++f)
        pcm[2 * f] = pcm[2 * f + 1] = static_cast<short>(10000 * std::sin(2.0 * M_PI * 440.0 * f / rate));
    std::vector<uint8_t> out(static_cast<size_t>(frames) * 5 / 4 + 7200);
    const int n = lame_encode_buffer_interleaved(lame, pcm.data(), frames, out.data(), static_cast<int>(out.size()));
    const int tail = n >= 0 ? lame_encode_flush(lame, out.data() + n, static_cast<int>(out.size()) - n) : -1;
    lame_close(lame);
    out.resize(n >= 0 && tail >= 0 ? static_cast<size_t>(n + tail) : 0);
    return out;
}

// Plain mpg123: one block, looping at the end.
void PlainMp3Block(mpg123_handle* h, std::vector<unsigned char>* block) {
    size_t got = 0;
    while (got < block->size()) {
        size_t done = 0;
        const int r = mpg123_read(h, block->data() + got, block->size() - got, &done);
        got += done;
        if (r == MPG123_DONE) mpg123_seek(h, 0, SEEK_SET);
        else if (r != MPG123_OK && r != MPG123_NEW_FORMAT) return;
    }
}

void BM_Mp3OverPlainRead(benchmark::State& state) {
    char path[] = "/tmp/tessarin_bench_XXXXXX.mp3";
    const int fd = mkstemps(path, 4);
    const std::vector<uint8_t> mp3 = Mp3();
    if (fd < 0 || mp3.empty() || write(fd, mp3.data(), mp3.size()) != static_cast<ssize_t>(mp3.size())) {
        state.SkipWithError("cannot write the MP3 file");
        if (fd >= 0) close(fd);
        return;
    }
    close(fd);
    MciMedia_SetManualForTests(true);
    if (!OpenEngine(false) || Mci_Send((std::string("open \"") + path + "\" type mpegvideo alias MediaFile1").c_str(),
                                       nullptr) != MCI_OK) {
        state.SkipWithError("the media player cannot open the file");
        unlink(path);
        return;
    }
    Mci_Send("play MediaFile1 repeat", nullptr);
    MciMedia_StepFeeder();  // the first buffers (not timed)
    const ALuint source = MciMedia_SourceForTests("MediaFile1");
    mpg123_handle* plain = mpg123_new(nullptr, nullptr);
    mpg123_param(plain, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    mpg123_open(plain, path);
    std::vector<unsigned char> block(kMp3BlockBytes);
    std::vector<float> mix(2 * kMp3BlockBytes / 4);

    double feederSeconds = 0.0, plainSeconds = 0.0;
    int64_t blocks = 0;
    for (auto _ : state) {
        ALint processed = 0;
        alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
        const Clock::time_point begin = Clock::now();
        MciMedia_StepFeeder();
        const double elapsed = Since(begin);
        state.SetIterationTime(elapsed);
        feederSeconds += elapsed;
        blocks += processed;
        const Clock::time_point plainBegin = Clock::now();
        for (ALint b = 0; b < processed; ++b) PlainMp3Block(plain, &block);
        plainSeconds += Since(plainBegin);
        AlDevice_Render(mix.data(), static_cast<int32_t>(kMp3BlockBytes / 4));  // one block plays out (not timed)
    }
    state.counters["blocks"] = static_cast<double>(blocks);
    state.counters["ratio"] = plainSeconds > 0.0 ? feederSeconds / plainSeconds : 0.0;
    mpg123_close(plain);
    mpg123_delete(plain);
    CloseEngine();
    MciMedia_SetManualForTests(false);
    unlink(path);
}
BENCHMARK(BM_Mp3OverPlainRead)->UseManualTime()->Iterations(400);

}  // namespace
