#pragma once
// Test support: the Ogg Vorbis layers made at build time (tools/AssetBuilder/SyncLayersMain.cpp:
// a sine per channel, each channel its own pitch), and the same decoded back
// whole, so a test can work out what a mix of them must hold sample by sample.

#include <cstdio>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Sound/Audio_Ogg.h"

// A layer written at build time by sync_layers_writer (empty when missing).
inline std::vector<uint8_t> ReadLayer(const std::string& name) {
    std::vector<uint8_t> bytes;
    FILE* file = std::fopen((std::string(SYNC_LAYERS_DIR) + "/" + name).c_str(), "rb");
    if (file == nullptr) return bytes;
    uint8_t chunk[4096];
    size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(file);
    return bytes;
}

struct DecodedLayer {
    std::vector<int16_t> samples;  // interleaved
    int32_t channels = 0;
    int64_t frames = 0;
};

inline DecodedLayer DecodeLayer(const std::vector<uint8_t>& ogg) {
    DecodedLayer out;
    OggVorbis_File file;
    OggMemory memory{ogg.data(), static_cast<int64_t>(ogg.size()), 0};
    if (Ogg_OpenMemory(&file, &memory) != 0) return out;
    out.channels = ov_info(&file, -1)->channels;
    std::vector<char> chunk(8192);
    for (;;) {
        int section = 0;
        const long n = ov_read(&file, chunk.data(), static_cast<int>(chunk.size()), &section);
        if (n == OV_HOLE) continue;
        if (n <= 0) break;
        const size_t at = out.samples.size();
        out.samples.resize(at + static_cast<size_t>(n) / 2);
        std::memcpy(out.samples.data() + at, chunk.data(), static_cast<size_t>(n));
    }
    ov_clear(&file);
    out.frames = static_cast<int64_t>(out.samples.size()) / out.channels;
    return out;
}
