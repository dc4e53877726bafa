// The streaming path's decoding throughput against Tremor's alone on the same
// Ogg Vorbis file, in the same run. The streaming side is the engine's own
// path on the loopback device: worker passes that take commands, unqueue
// finished buffers, decode a half at a time (looping from the first page)
// and hand it to OpenAL. Only the worker passes are timed; the device's
// mixing, which lets buffers finish, is not. The plain side is ov_read in a
// loop into 64 KB halves, starting over at the end as a loop does.
// "ratio" is the streaming path's time per decoded byte over Tremor's.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include <tremor/ivorbisfile.h>

#include "Files/Option/Option.h"
#include "Files/Sound/AlDevice.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Audio_Ogg.h"
#include "Files/Sound/Audio_Stream.h"
#include "Files/Sound/Audio_Voice.h"
#include "Files/Sound/Sound_Device.h"
#include "Platform/Switches.h"

namespace {

using Clock = std::chrono::steady_clock;

std::vector<uint8_t> Ogg() {
    std::ifstream in(TESTGAME_ASSETS_DIR "/chime.ogg", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int64_t s_streamBytes = 0;

// Plain Tremor: `bytes` decoded into 64 KB halves, looping.
double PlainSeconds(OggVorbis_File* file, int64_t bytes, std::vector<char>* half) {
    const Clock::time_point begin = Clock::now();
    int64_t done = 0;
    while (done < bytes) {
        int32_t got = 0;
        while (got < kStreamHalfBytes) {
            int section = 0;
            const long n = ov_read(file, half->data() + got, kStreamHalfBytes - got, &section);
            if (n < 0) return -1.0;
            if (n == 0) {
                ov_raw_seek(file, 0);
                continue;
            }
            got += static_cast<int32_t>(n);
        }
        done += got;
    }
    return std::chrono::duration<double>(Clock::now() - begin).count();
}

void BM_StreamOverPlainDecode(benchmark::State& state) {
    const std::vector<uint8_t> ogg = Ogg();
    if (ogg.empty()) {
        state.SkipWithError("chime.ogg not found");
        return;
    }
    g_GameOptions.bits |= uint64_t{1} << kOptionNewAudio;
    g_AudioOff = false;
    g_isHeadless = false;
    AlDevice_SetKind(AlDeviceKind::Loopback);
    Stream_SetManualForTests(true);
    Sound_OpenDevice();
    if (!Audio_IsOn()) {
        state.SkipWithError("no loopback device");
        return;
    }
    std::vector<uint8_t> entry(4 + ogg.size());
    const uint32_t size = static_cast<uint32_t>(ogg.size());
    std::memcpy(entry.data(), &size, 4);
    std::memcpy(entry.data() + 4, ogg.data(), ogg.size());
    auto sound = std::make_unique<AudioAsset>();
    sound->data = entry.data();
    sound->compressed = true;
    g_Audio.assets.push_back(std::move(sound));
    g_Audio.names.push_back("music");
    Audio_PrepareAssets();
    g_StreamFillHook = [](int32_t, const char*, int32_t bytes) { s_streamBytes += bytes; };
    Audio_PlaySound(0, 1.0f, true);

    OggMemory memory{ogg.data(), static_cast<int64_t>(ogg.size()), 0};
    OggVorbis_File plain;
    Ogg_OpenMemory(&plain, &memory);
    std::vector<char> half(kStreamHalfBytes);
    std::vector<float> mix(2 * 2 * kStreamHalfBytes);

    double streamSeconds = 0.0;
    double plainSeconds = 0.0;
    int64_t bytes = 0;
    for (auto _ : state) {
        const int64_t before = s_streamBytes;
        const Clock::time_point begin = Clock::now();
        Stream_StepWorkers();
        const double elapsed = std::chrono::duration<double>(Clock::now() - begin).count();
        state.SetIterationTime(elapsed);
        streamSeconds += elapsed;
        const int64_t decoded = s_streamBytes - before;
        bytes += decoded;
        plainSeconds += PlainSeconds(&plain, decoded, &half);
        // Both halves play out so the next pass refills them (not timed).
        AlDevice_Render(mix.data(), 2 * kStreamHalfBytes);
    }
    state.counters["stream_MB/s"] = streamSeconds > 0.0 ? static_cast<double>(bytes) / 1e6 / streamSeconds : 0.0;
    state.counters["plain_MB/s"] = plainSeconds > 0.0 ? static_cast<double>(bytes) / 1e6 / plainSeconds : 0.0;
    state.counters["ratio"] = plainSeconds > 0.0 ? streamSeconds / plainSeconds : 0.0;

    ov_clear(&plain);
    g_StreamFillHook = nullptr;
    Sound_Quit();
    Sound_Reset();
    Stream_SetManualForTests(false);
}
// A fixed count: the mixing between passes costs far more than what is timed.
BENCHMARK(BM_StreamOverPlainDecode)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

}  // namespace
