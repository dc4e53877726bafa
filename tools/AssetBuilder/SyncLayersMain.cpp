// sync_layers_writer: writes the Ogg Vorbis layers that the sync-group tests
// and benchmark play into the folder named by its argument: sines of known
// lengths, rates and channel counts (libvorbisenc cannot live in one program
// with the runner's Tremor decoder, so they are made here, at build time).
// Exits 1 when a file cannot be written.

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "AssetBuilder/Asset_Synth.h"

namespace {

struct Layer {
    const char* name;
    int channels, rate, frames;
    double hertz;
};

constexpr Layer kLayers[] = {
    {"long_mono.ogg", 1, 11025, 4 * 27562, 220.0},   // 10 s
    {"long_stereo.ogg", 2, 11025, 4 * 27562, 220.0},
    {"short_mono.ogg", 1, 11025, 27562, 330.0},      // 2.5 s
    {"short_stereo.ogg", 2, 11025, 27562, 330.0},
    {"half_mono.ogg", 1, 11025, 27562 / 2, 440.0},
    {"tiny_mono.ogg", 1, 11025, 800, 550.0},
    {"empty.ogg", 1, 11025, 0, 440.0},
    {"bench_a.ogg", 2, 44100, 44100 * 4, 220.0},
    {"bench_b.ogg", 2, 44100, 44100 * 2, 330.0},
    {"bench_c.ogg", 2, 44100, 44100, 440.0},
    {"bench_d.ogg", 2, 44100, 44100 / 2, 550.0},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: sync_layers_writer <folder>\n");
        return 1;
    }
    for (const Layer& l : kLayers) {
        std::vector<float> pcm(static_cast<size_t>(l.frames) * static_cast<size_t>(l.channels));
        for (int f = 0; f < l.frames; ++f)
            for (int c = 0; c < l.channels; ++c)
                pcm[static_cast<size_t>(f * l.channels + c)] =
                    static_cast<float>(0.25 * std::sin(2.0 * M_PI * l.hertz * (1.0 + 0.5 * c) * f / l.rate));
        std::vector<uint8_t> ogg;
        std::string error;
        if (!Synth_EncodeVorbisPcm(pcm, l.channels, l.rate, l.name, &ogg, &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        const std::string path = std::string(argv[1]) + "/" + l.name;
        FILE* file = std::fopen(path.c_str(), "wb");
        const bool ok = file != nullptr && std::fwrite(ogg.data(), 1, ogg.size(), file) == ogg.size();
        if (file == nullptr || std::fclose(file) != 0 || !ok) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
