/*
 * Two independent helpers: one synthesises 16-bit samples and compresses them in memory, the other
 * stores bytes under a path. Encoding trouble shows as an empty vector, a failed open, write or
 * close as false.
 */
#pragma once
// Test support: MP3 data encoded with LAME at test time (a sine in every
// channel), written into files for the media player.

#include <lame/lame.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

inline std::vector<uint8_t> EncodeMp3(int32_t channels, int32_t rate, double seconds, double hertz = 440.0) {
    lame_global_flags* lame = lame_init();
    lame_set_num_channels(lame, channels);
    lame_set_in_samplerate(lame, rate);
    lame_set_out_samplerate(lame, rate);
    lame_set_mode(lame, channels == 1 ? MONO : JOINT_STEREO);
    lame_set_brate(lame, 96);
    lame_set_quality(lame, 7);
    lame_init_params(lame);
    const int32_t frames = static_cast<int32_t>(seconds * rate);
    std::vector<short> pcm(static_cast<size_t>(frames) * 2);
    for (int32_t f = 0; f < frames; ++f)
        pcm[2 * f] = pcm[2 * f + 1] = static_cast<short>(12000 * std::sin(2.0 * M_PI * hertz * f / rate));
    // LAME's worst-case size, 1.25 bytes per frame plus 7200: one second at 44100 Hz gives 55125 +
    // 7200 = 62325 bytes.
    std::vector<uint8_t> out(static_cast<size_t>(frames) * 5 / 4 + 7200);
    int n = 0;
    if (channels == 1) {
        std::vector<short> mono(static_cast<size_t>(frames));
        for (int32_t f = 0; f < frames; ++f) mono[f] = pcm[2 * f];
        n = lame_encode_buffer(lame, mono.data(), mono.data(), frames, out.data(), static_cast<int>(out.size()));
    } else {
        n = lame_encode_buffer_interleaved(lame, pcm.data(), frames, out.data(), static_cast<int>(out.size()));
    }
    // The encoder holds back its last samples until flushed; they go behind the n bytes already
    // written, within the space left.
    const int tail = n >= 0 ? lame_encode_flush(lame, out.data() + n, static_cast<int>(out.size()) - n) : 0;
    lame_close(lame);
    out.resize(n >= 0 && tail >= 0 ? static_cast<size_t>(n + tail) : 0);
    return out;
}

inline bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Closing comes first in the condition, so the file is closed even after a short write, and an
    // error while flushing buffered data also yields false.
    return std::fclose(f) == 0 && ok;
}
