/*
 * Turns note lists from JSON into samples and packs samples as Ogg Vorbis. Synth_LoadTunes checks
 * and clamps the values that Synth_Render and its envelope later divide by, so a tune built
 * elsewhere must keep the same limits. Synth_Render sums the notes of all voices into one buffer
 * and scales it once at the end. The encoder derives its stream serial from the name instead of a
 * random number, so that the same input can give the same bytes.
 */
#include "AssetBuilder/Asset_Synth.h"

#include <json-c/json.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Equal temperament around key 69 = 440 Hz; 12 keys double the frequency, so 81 gives 880 and 57
// gives 220.
double KeyFrequency(int32_t key) { return 440.0 * std::pow(2.0, (key - 69) / 12.0); }

// One period-free sample of the wave at phase time t (seconds) for frequency f.
double Wave(SynthWave wave, double f, double t) {
    const double p = 2.0 * kPi * f * t;
    switch (wave) {
        case SynthWave::Sine: return std::sin(p);
        // The weights here and in the two waves below add up to 1, which keeps a sample within -1
        // to 1.
        case SynthWave::Soft: return 0.8 * std::sin(p) + 0.15 * std::sin(2 * p) + 0.05 * std::sin(3 * p);
        case SynthWave::Bell:
            // The overtones at 2.76 and 5.4 times the pitch are not whole multiples, and they die
            // away to leave the plain sine.
            return 0.6 * std::sin(p) + 0.25 * std::sin(2.76 * p) * std::exp(-3.0 * t) +
                   0.15 * std::sin(5.4 * p) * std::exp(-6.0 * t);
        case SynthWave::Pluck:
            // Whole multiples that fade: after 0.25 s the second harmonic is down to exp(-1),
            // about 0.37 of its start.
            return 0.7 * std::sin(p) * 1.0 + 0.2 * std::sin(2 * p) * std::exp(-4.0 * t) +
                   0.1 * std::sin(3 * p) * std::exp(-8.0 * t);
    }
    return 0.0;
}

// Attack, decay to the sustain level, hold until `held` seconds, then release.
double Envelope(const SynthVoice& v, double t, double held) {
    // With attack 0.1, decay 0.2 and sustain 0.5, the level at 0.2 s is 1 - 0.5 * 0.1 / 0.2 =
    // 0.75.
    auto level = [&](double s) {
        if (s < v.attack) return s / v.attack;
        if (s < v.attack + v.decay) return 1.0 - (1.0 - v.sustain) * (s - v.attack) / v.decay;
        return v.sustain;
    };
    // The release starts from the level reached at `held`, not from the sustain level. A note held
    // 0.05 s with an attack of 0.1 s fades from 0.5, without a jump.
    if (t < held) return level(t);
    const double r = t - held;
    // Past the release the cosine would rise again, so the note is cut to silence here.
    if (r >= v.release) return 0.0;
    // A raised-cosine fade ends with zero slope: no step when the note stops.
    return level(held) * 0.5 * (1.0 + std::cos(kPi * r / v.release));
}

}  // namespace

std::vector<float> Synth_Render(const SynthTune& tune) {
    // Seconds per beat: a tempo of 120 gives 0.5.
    const double beat = 60.0 / tune.tempo;
    double length = 0.0, tail = 0.0;
    // Voices start together at 0; the longest one sets the length, and the longest release the
    // room after it.
    for (const SynthVoice& v : tune.voices) {
        double t = 0.0;
        for (const SynthNote& n : v.notes) t += n.beats * beat;
        length = std::max(length, t);
        tail = std::max(tail, v.release);
    }
    // A loop is exactly as long as its notes. Release tails that run past its end are added to its
    // beginning, so the seam sounds like continuous playing. A tune played once gets extra room
    // for the tail instead.
    const size_t ring = static_cast<size_t>(std::llround(length * kSynthRate));
    const size_t total = tune.loop ? ring : static_cast<size_t>(std::ceil((length + tail) * kSynthRate)) + 1;
    // At least one sample, or the modulo below would divide by zero for a loop without notes.
    std::vector<double> mix(std::max<size_t>(total, 1), 0.0);
    for (const SynthVoice& v : tune.voices) {
        double start = 0.0;
        for (const SynthNote& n : v.notes) {
            const double duration = n.beats * beat;
            // A negative key is a rest: nothing is added, but the start time still moves on.
            if (n.key >= 0) {
                const double f = KeyFrequency(n.key);
                // With hold 0.8, a note of 0.5 s is held for 0.4 s; its release may overlap the
                // next note.
                const double held = duration * v.hold;
                // Rounded from the running time in seconds, so rounding errors do not add up from
                // note to note.
                const size_t first = static_cast<size_t>(std::llround(start * kSynthRate));
                const size_t count = static_cast<size_t>(std::ceil((held + v.release) * kSynthRate));
                for (size_t i = 0; i < count; ++i) {
                    const double t = static_cast<double>(i) / kSynthRate;
                    size_t at = first + i;
                    // In a ring of 1000 samples, position 1005 lands on 5; a tail longer than the
                    // ring goes round again.
                    if (tune.loop) at %= mix.size();
                    else if (at >= mix.size()) break;
                    mix[at] += v.gain * Envelope(v, t, held) * Wave(v.wave, f, t);
                }
            }
            start += duration;
        }
    }
    double peak = 0.0;
    for (double s : mix) peak = std::max(peak, std::fabs(s));
    // Loud mixes are brought down, quiet ones are not raised: at gain 1 a peak of 2 ends at 0.9, a
    // peak of 0.5 at 0.45. Silence gets scale 0.
    const double scale = peak > 0.0 ? tune.gain * 0.9 / std::max(peak, 1.0) : 0.0;
    std::vector<float> out(mix.size());
    for (size_t i = 0; i < mix.size(); ++i) out[i] = static_cast<float>(mix[i] * scale);
    return out;
}

bool Synth_EncodeVorbis(const std::vector<float>& samples, const std::string& name, std::vector<uint8_t>* out,
                        std::string* error) {
    return Synth_EncodeVorbisPcm(samples, 1, kSynthRate, name, out, error);
}

// Samples are interleaved: in stereo, frame i is at 2i and 2i + 1. The 0.3 is libvorbis's quality
// setting for variable bit rate.
bool Synth_EncodeVorbisPcm(const std::vector<float>& samples, int32_t channels, int32_t rate, const std::string& name,
                           std::vector<uint8_t>* out, std::string* error) {
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (channels < 1 || channels > 2 || vorbis_encode_init_vbr(&vi, channels, rate, 0.3f) != 0) {
        vorbis_info_clear(&vi);
        *error = name + ": the Vorbis encoder refused its settings";
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "TITLE", name.c_str());
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    uint32_t serial = 2166136261u;  // FNV-1a of the name
    for (unsigned char ch : name) serial = (serial ^ ch) * 16777619u;
    ogg_stream_state os;
    // The mask keeps the serial non-negative as an int.
    ogg_stream_init(&os, static_cast<int>(serial & 0x7FFFFFFF));
    out->clear();
    ogg_page page;
    // A page points into memory owned by the stream state, so its bytes are copied out before the
    // next libogg call.
    const auto append = [&](const ogg_page& pg) {
        out->insert(out->end(), pg.header, pg.header + pg.header_len);
        out->insert(out->end(), pg.body, pg.body + pg.body_len);
    };
    // Vorbis requires these three headers in this order before any audio. The flush after them
    // makes audio begin on a fresh page.
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    while (ogg_stream_flush(&os, &page) != 0) append(page);

    constexpr size_t kChunk = 4096;
    size_t done = 0;
    bool ended = false;
    // An incomplete last frame is dropped.
    const size_t frames = samples.size() / static_cast<size_t>(channels);
    while (!ended) {
        // 10000 frames go in as 4096, 4096 and 1808; the next pass finds n == 0.
        const size_t n = std::min(kChunk, frames - done);
        if (n == 0) {
            // Writing 0 samples tells libvorbis that the input has ended, which lets it emit the
            // last blocks and mark the final packet.
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            for (size_t i = 0; i < n; ++i)
                for (int32_t c = 0; c < channels; ++c)
                    buffer[c][i] = samples[(done + i) * static_cast<size_t>(channels) + static_cast<size_t>(c)];
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            done += n;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            // No packet is taken here: the block passes through the bitrate manager, which hands
            // out the packets below.
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet) != 0) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page) != 0) {
                    append(page);
                    if (ogg_page_eos(&page)) ended = true;
                }
            }
        }
        // After the end of input, whatever the stream still holds is forced out, and the loop
        // stops even if no end page was seen.
        if (n == 0 && !ended) {
            while (ogg_stream_flush(&os, &page) != 0) append(page);
            ended = true;
        }
    }
    // Cleared in reverse order of setup; vi goes last because vd refers to it.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return true;
}

namespace {

// Returns false so that callers can report and fail in one expression.
bool Fail(std::string* error, const std::string& where, const std::string& what) {
    *error = where + ": " + what;
    return false;
}

// The fallback covers a missing key only. A value of another type goes through json-c's
// conversion, so null gives 0.
double Number(json_object* o, const char* key, double fallback) {
    json_object* v = nullptr;
    if (!json_object_object_get_ex(o, key, &v)) return fallback;
    return json_object_get_double(v);
}

}  // namespace

bool Synth_LoadTunes(const std::string& path, std::vector<SynthTune>* out, std::string* error) {
    // The root owns all the objects fetched below, which are only borrowed. Errors therefore leave
    // the loops by break and reach the single release at the end.
    json_object* root = json_object_from_file(path.c_str());
    if (root == nullptr) return Fail(error, path, "not readable JSON");
    json_object* sounds = nullptr;
    bool ok = json_object_object_get_ex(root, "sounds", &sounds) && json_object_is_type(sounds, json_type_array);
    if (!ok) Fail(error, path, "expected a \"sounds\" array");
    for (size_t i = 0; ok && i < json_object_array_length(sounds); ++i) {
        json_object* s = json_object_array_get_idx(sounds, i);
        const std::string where = path + ": sounds[" + std::to_string(i) + "]";
        json_object* v = nullptr;
        SynthTune tune;
        if (!json_object_object_get_ex(s, "name", &v) || !json_object_is_type(v, json_type_string)) {
            ok = Fail(error, where, "a sound needs a name");
            break;
        }
        tune.name = json_object_get_string(v);
        tune.tempo = Number(s, "tempo", 120.0);
        tune.gain = Number(s, "gain", 1.0);
        tune.loop = json_object_object_get_ex(s, "loop", &v) && json_object_get_boolean(v);
        json_object* voices = nullptr;
        // Written as a negation so that a NaN tempo fails too.
        if (!(tune.tempo > 0.0) || !json_object_object_get_ex(s, "voices", &voices) ||
            !json_object_is_type(voices, json_type_array)) {
            ok = Fail(error, where, "a sound needs a positive tempo and a voices array");
            break;
        }
        for (size_t k = 0; ok && k < json_object_array_length(voices); ++k) {
            json_object* jv = json_object_array_get_idx(voices, k);
            SynthVoice voice;
            const std::string wave = json_object_object_get_ex(jv, "wave", &v) ? json_object_get_string(v) : "soft";
            if (wave == "sine") voice.wave = SynthWave::Sine;
            else if (wave == "soft") voice.wave = SynthWave::Soft;
            else if (wave == "bell") voice.wave = SynthWave::Bell;
            else if (wave == "pluck") voice.wave = SynthWave::Pluck;
            else ok = Fail(error, where, "unknown wave \"" + wave + "\"");
            // The 1 ms floors keep the envelope from dividing by zero, and its ramps from becoming
            // clicks.
            voice.attack = std::max(0.001, Number(jv, "attack", voice.attack));
            voice.decay = std::max(0.001, Number(jv, "decay", voice.decay));
            voice.sustain = std::clamp(Number(jv, "sustain", voice.sustain), 0.0, 1.0);
            voice.release = std::max(0.001, Number(jv, "release", voice.release));
            voice.gain = Number(jv, "gain", voice.gain);
            voice.hold = std::clamp(Number(jv, "hold", voice.hold), 0.05, 1.0);
            json_object* notes = nullptr;
            if (!json_object_object_get_ex(jv, "notes", &notes) || !json_object_is_type(notes, json_type_array)) {
                ok = Fail(error, where, "a voice needs notes");
                break;
            }
            for (size_t n = 0; n < json_object_array_length(notes); ++n) {
                json_object* pair = json_object_array_get_idx(notes, n);
                if (!json_object_is_type(pair, json_type_array) || json_object_array_length(pair) != 2) {
                    ok = Fail(error, where, "a note is [key, beats]");
                    break;
                }
                SynthNote note;
                note.key = json_object_get_int(json_object_array_get_idx(pair, 0));
                note.beats = json_object_get_double(json_object_array_get_idx(pair, 1));
                // A positive length makes each note start later than the one before it.
                if (note.key > 127 || !(note.beats > 0.0)) {
                    ok = Fail(error, where, "a note's key is -1 to 127 and its length positive");
                    break;
                }
                voice.notes.push_back(note);
            }
            tune.voices.push_back(voice);
        }
        // Tunes read before a bad one stay in *out, so the result counts only when true is
        // returned.
        if (ok) out->push_back(tune);
    }
    json_object_put(root);
    return ok;
}
