#pragma once
// Test support for the audio engine: WAV images made in memory, sounds put
// straight into the engine's table, the engine started on OpenAL Soft's
// loopback device (nothing is played; the test mixes frames and reads them
// back), and the trace log captured.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ConsoleLines.h"
#include "Files/Code/Code_Function.h"
#include "Files/Option/Option.h"
#include "Files/Sound/AlDevice.h"
#include "Files/Sound/Audio_Emitter.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Audio_Tick.h"
#include "Files/Sound/Audio_Voice.h"
#include "Files/Sound/Function_Sound.h"
#include "Files/Sound/Sound_Device.h"
#include "Platform/Console.h"
#include "Platform/Switches.h"

// A sample rate for the sounds the tests make with MakeWav.
constexpr int32_t kRate = 22050;

// A PCM WAV file image: `frames` sample frames of a sine of `hertz` (0: a
// constant at half scale) in every channel.
inline std::vector<uint8_t> MakeWav(int32_t channels, int32_t bits, int32_t rate, int32_t frames,
                                    double hertz = 440.0) {
    const int32_t bytesPerSample = bits / 8;
    const uint32_t dataSize = static_cast<uint32_t>(frames * channels * bytesPerSample);
    std::vector<uint8_t> w;
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) w.push_back(static_cast<uint8_t>(v >> (8 * i))); };
    auto u16 = [&](uint16_t v) { w.push_back(static_cast<uint8_t>(v)); w.push_back(static_cast<uint8_t>(v >> 8)); };
    auto tag = [&](const char* t) { w.insert(w.end(), t, t + 4); };
    tag("RIFF");
    u32(36 + dataSize);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);
    u16(static_cast<uint16_t>(channels));
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate * channels * bytesPerSample));
    u16(static_cast<uint16_t>(channels * bytesPerSample));
    u16(static_cast<uint16_t>(bits));
    tag("data");
    u32(dataSize);
    for (int32_t f = 0; f < frames; ++f) {
        const double s = hertz > 0.0 ? 0.5 * std::sin(2.0 * M_PI * hertz * f / rate) : 0.5;
        for (int32_t c = 0; c < channels; ++c) {
            if (bits == 8) w.push_back(static_cast<uint8_t>(128 + static_cast<int>(s * 127)));
            else u16(static_cast<uint16_t>(static_cast<int16_t>(s * 32767)));
        }
    }
    return w;
}

// An AUDO entry: u32 byte count, then the image.
inline std::vector<uint8_t> AudoEntry(const std::vector<uint8_t>& image) {
    std::vector<uint8_t> entry(4);
    const uint32_t size = static_cast<uint32_t>(image.size());
    std::memcpy(entry.data(), &size, 4);
    entry.insert(entry.end(), image.begin(), image.end());
    return entry;
}

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_savedTrace = TraceConsole;
        TraceConsole = &trace;
        Sound_Reset();
        m_savedBits = g_GameOptions.bits;
        g_GameOptions.bits |= uint64_t{1} << kOptionNewAudio;
        g_AudioOff = false;
        g_isHeadless = false;
        AlDevice_SetKind(AlDeviceKind::Loopback);
        AlDevice_ResetCallCount();
    }
    void TearDown() override {
        Sound_Quit();
        Sound_Reset();
        AlDevice_SetKind(AlDeviceKind::Default);
        g_GameOptions.bits = m_savedBits;
        g_AudioOff = false;
        g_isHeadless = false;
        TraceConsole = m_savedTrace;
        m_entries.clear();
    }

    // The engine on the loopback device with these sound images (ids 0, 1 ...), each prepared.
    void Start(const std::vector<std::vector<uint8_t>>& images) {
        Sound_OpenDevice();
        ASSERT_TRUE(Audio_IsOn());
        for (const std::vector<uint8_t>& image : images) AddSound(image);
        Audio_PrepareAssets();
    }

    int32_t AddSound(const std::vector<uint8_t>& image) {
        m_entries.push_back(AudoEntry(image));
        auto sound = std::make_unique<AudioAsset>();
        sound->data = m_entries.back().data();
        sound->alBuffer = 0;
        g_Audio.assets.push_back(std::move(sound));
        g_Audio.names.push_back("snd" + std::to_string(g_Audio.assets.size() - 1));
        return static_cast<int32_t>(g_Audio.assets.size() - 1);
    }

    // Mixes n stereo frames; returns the summed energy of each channel.
    static std::pair<double, double> Mix(int32_t frames) {
        std::vector<float> out(static_cast<size_t>(frames) * 2, 0.0f);
        EXPECT_TRUE(AlDevice_Render(out.data(), frames));
        double left = 0.0, right = 0.0;
        for (int32_t i = 0; i < frames; ++i) {
            left += out[2 * i] * out[2 * i];
            right += out[2 * i + 1] * out[2 * i + 1];
        }
        return {left, right};
    }

    static AudioVoice* VoiceAt(size_t slot) {
        return slot < g_AudioVoices.voices.size() ? g_AudioVoices.voices[slot].get() : nullptr;
    }

    ConsoleLines trace;

private:
    tagIConsole* m_savedTrace = nullptr;
    uint64_t m_savedBits = 0;
    std::vector<std::vector<uint8_t>> m_entries;  // an entry's bytes stay put when the list grows
};
