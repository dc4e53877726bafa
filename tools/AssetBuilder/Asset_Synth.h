#pragma once
// The game's sounds, synthesised from note and envelope tables and encoded as
// Ogg Vorbis. A tune is a few voices; each plays its notes one after the
// other with one waveform and one envelope. A looping tune is mixed round a
// ring as long as the tune, so notes that ring past the end come back in at
// the start and the loop point has no step (no click).

#include <cstdint>
#include <string>
#include <vector>

struct SynthNote {
    int32_t key = -1;    // MIDI key (69 = A 440 Hz); -1 a rest
    double beats = 1.0;
};

enum class SynthWave { Sine, Soft, Bell, Pluck };

struct SynthVoice {
    SynthWave wave = SynthWave::Soft;
    double attack = 0.01, decay = 0.1, sustain = 0.6, release = 0.2;  // seconds; sustain is a level
    double gain = 0.5;
    double hold = 0.9;  // part of a note's length before its release starts
    std::vector<SynthNote> notes;
};

struct SynthTune {
    std::string name;
    double tempo = 120.0;  // beats per minute
    bool loop = false;
    double gain = 1.0;
    std::vector<SynthVoice> voices;
};

constexpr int32_t kSynthRate = 44100;

// Mono samples in -1..1: the tune's length (a looping tune) or until the last
// release has ended.
std::vector<float> Synth_Render(const SynthTune& tune);

// Encodes mono samples as Ogg Vorbis (the stream serial comes from the name,
// so the same samples give the same bytes). False with a message.
bool Synth_EncodeVorbis(const std::vector<float>& samples, const std::string& name, std::vector<uint8_t>* out,
                        std::string* error);
// The same for interleaved samples of 1 or 2 channels at any rate.
bool Synth_EncodeVorbisPcm(const std::vector<float>& interleaved, int32_t channels, int32_t rate,
                           const std::string& name, std::vector<uint8_t>* out, std::string* error);

// Reads the sound tables (JSON: {"sounds": [{"name", "tempo", "loop", "gain",
// "voices": [{"wave", "attack", "decay", "sustain", "release", "gain",
// "hold", "notes": [[key, beats], ...]}]}]}). False with a message naming
// the place.
bool Synth_LoadTunes(const std::string& path, std::vector<SynthTune>* out, std::string* error);
