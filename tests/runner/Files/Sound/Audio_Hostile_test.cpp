// Audio misused as a careless or hostile game would: calls with arguments
// past what the device has, damaged and doctored Ogg Vorbis data, group files
// that are missing or cut short, voices freed or stolen on emitters, records
// asked for while their group loads. Each case checks what it must not do
// (silence the engine, take memory out of proportion to its data, keep a
// buffer alive, leave a voice placed where it no longer plays), then that the
// engine still plays: the title music, a looping stream, must be heard above
// -40 dBFS on the loopback device afterwards, and the memory the case took at
// its peak must stay under 200 MB.

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include <tremor/ivorbisfile.h>

#include "Files/Sound/Audio_Group.h"
#include "Files/Sound/Audio_Stream.h"
#include "GroupFiles.h"
#include "OggPages.h"
#include "SoundFixture.h"

// Every restart of a looping stream's decoder, counted (the test links with --wrap=ov_raw_seek).
namespace {
int64_t s_rawSeeks = 0;
}  // namespace
extern "C" int __real_ov_raw_seek(OggVorbis_File* file, ogg_int64_t position);
extern "C" int __wrap_ov_raw_seek(OggVorbis_File* file, ogg_int64_t position) {
    ++s_rawSeeks;
    return __real_ov_raw_seek(file, position);
}

namespace {

constexpr int64_t kMemoryLimitKb = 200 * 1024;
constexpr double kAudibleDbfs = -40.0;
constexpr float kTitlePriority = 10.0f;

// A line of /proc/self/status in kB ("VmRSS", "VmHWM").
int64_t StatusKb(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(status, line))
        if (line.compare(0, prefix.size(), prefix) == 0) return std::stoll(line.substr(prefix.size()));
    return -1;
}

// The most memory the process held while `act` ran, above what it held before.
int64_t PeakGrowthKb(const std::function<void()>& act) {
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from the present
    const int64_t before = StatusKb("VmRSS");
    act();
    return StatusKb("VmHWM") - before;
}

ALint SourceInt(uint32_t source, ALenum what) {
    ALint v = 0;
    alGetSourcei(source, what, &v);
    return v;
}
ALfloat SourceFloat(uint32_t source, ALenum what) {
    ALfloat v = 0;
    alGetSourcef(source, what, &v);
    return v;
}

class HostileAudioTest : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        Stream_SetManualForTests(true);
        s_rawSeeks = 0;
    }
    void TearDown() override {
        SoundTest::TearDown();
        Stream_SetManualForTests(false);
        folder_.reset();
    }

    // The engine with groups 0..3 and the title music (sound 0, a looping
    // streamed tone of group 0) playing; false when it does not start.
    bool StartWithMusic() {
        folder_ = std::make_unique<GroupFolder>("hostileaudio");
        Sound_OpenDevice();
        if (!Audio_IsOn()) return false;
        MakeGroups(4);
        title_ = AddSound(OggPages::Tone());
        g_Audio.assets[static_cast<size_t>(title_)]->compressed = true;
        Audio_PrepareAssets();
        AudioGroup_BuildLists();
        return Audio_PlaySound(title_, kTitlePriority, true) >= kAudioVoiceBase;
    }

    // A sound of group 0 made from these bytes, prepared: its id.
    int32_t AddPrepared(const std::vector<uint8_t>& bytes, bool compressed, bool decodeOnLoad = false) {
        const int32_t id = AddSound(bytes);
        AudioAsset* sound = g_Audio.assets[static_cast<size_t>(id)].get();
        sound->compressed = compressed;
        sound->decodeOnLoad = decodeOnLoad;
        Audio_PrepareAsset(sound, 0);
        return id;
    }

    // A group whose file holds these images, loaded: the ids of its sounds.
    std::vector<int32_t> LoadGroup(int32_t group, const std::vector<std::vector<uint8_t>>& images,
                                   bool decodeOnLoad = false) {
        std::vector<int32_t> ids;
        for (size_t i = 0; i < images.size(); ++i) {
            ids.push_back(AddGroupSound(group, static_cast<int32_t>(i)));
            g_Audio.assets.back()->decodeOnLoad = decodeOnLoad;
        }
        AudioGroup_BuildLists();
        folder_->Write(group, GroupFile(images));
        EXPECT_TRUE(AudioGroup_LoadFile(group));
        return ids;
    }
    static void FinishLoad(int32_t group) {
        WaitForLoader(group);
        Audio_Tick();
        EXPECT_TRUE(AudioGroup_IsLoaded(group));
    }

    // A frame of the run: the workers' pass, the tick, and mixing.
    static void Frames(int32_t n, int32_t frames = 2048) {
        for (int32_t i = 0; i < n; ++i) {
            Stream_StepWorkers();
            Audio_Tick();
            Mix(frames);
        }
    }

    // The title music as the game's music script keeps it: played again when
    // it does not play, then a few frames; the level of the mixed output in dBFS.
    double TitleLevel() {
        if (!Audio_IsPlaying(title_)) Audio_PlaySound(title_, kTitlePriority, true);
        Frames(6);
        constexpr int32_t kFrames = 8192;
        const auto [left, right] = Mix(kFrames);
        const double rms = std::sqrt((left + right) / (2.0 * kFrames));
        return rms > 0.0 ? 20.0 * std::log10(rms) : -1000.0;
    }

    int32_t title_ = -1;
    std::unique_ptr<GroupFolder> folder_;
};

// One damaging call or file, with the checks of what it must not do.
struct HostileCase {
    const char* what;
    std::function<void()> act;
};

TEST_F(HostileAudioTest, EachCaseLeavesTheTitleMusicPlayingWithinItsMemory) {
    const HostileCase cases[] = {
        {"a channel count past the sources the device has",
         [this] {
             const int32_t granted = AlDevice_SourceLimit();
             ASSERT_GT(granted, 0);
             Audio_SetChannelCount(40000);
             EXPECT_EQ(g_Audio.channelCount, granted);
             EXPECT_EQ(static_cast<int32_t>(g_Audio.sources.size()), granted);
             for (uint32_t source : g_Audio.sources) ASSERT_TRUE(alIsSource(source)) << "a source that exists";
             EXPECT_EQ(trace.Starting("Audio channel count 40000 is more than").size(), 1u);
             Audio_SetChannelCount(40000);
             EXPECT_EQ(trace.Count("Audio setting channel count to 256"), 1) << "asked again: nothing to do";
         }},
        {"a decode-on-load sound whose header claims a gigabyte",
         [this] {
             const std::vector<uint8_t> ogg =
                 OggPages::ClaimingLength(OggPages::Tone(), ((int64_t{1} << 30) - 4096) / 2);
             int32_t id = -1;
             const int64_t grew = PeakGrowthKb([&] { id = AddPrepared(ogg, false, true); });
             EXPECT_LT(grew, kMemoryLimitKb) << "sized from what the data decodes to";
             const AudioAsset* sound = Audio_GetAsset(id);
             ASSERT_GT(sound->alBuffer, 0);
             ALint bytes = 0;
             alGetBufferi(static_cast<ALuint>(sound->alBuffer), AL_SIZE, &bytes);
             // Three seconds of mono 16-bit samples (the last packet is not trimmed to the false length).
             EXPECT_NEAR(bytes, 2 * OggPages::kToneFrames, 4096);
             EXPECT_GE(Audio_PlaySound(id, 1.0f, false), kAudioVoiceBase);
         }},
        {"a damaged page in a looping stream",
         [this] {
             const std::vector<uint8_t> tone = OggPages::Tone();
             const size_t pages = OggPages::PagesOf(tone).size();
             ASSERT_GE(pages, 5u);
             const int32_t id = AddPrepared(OggPages::WithDamagedPage(tone, pages / 2), true);
             Audio_StopAll();  // the title music makes room: only this stream plays
             Frames(2);
             const int32_t voice = Audio_PlaySound(id, 1.0f, true);
             ASSERT_GE(voice, kAudioVoiceBase);
             // Past the hole and round the loop: 3 s of 44.1 kHz mono is about 4 halves a pass.
             Frames(60, 4096);
             EXPECT_TRUE(Audio_IsPlaying(voice)) << "the stream goes on after the hole";
             EXPECT_TRUE(trace.Starting("(").empty()) << "no worker message:\n" << trace.text;
             Audio_StopAll();
             Frames(2);
         }},
        {"a missing group file and one cut in half, asked for every frame",
         [this] {
             AddGroupSound(1, 0);
             AddGroupSound(2, 0);
             const std::vector<int32_t> good = LoadGroup(3, {MakeWav(1, 16, 22050, 2205)});
             std::vector<uint8_t> cut = GroupFile({MakeWav(1, 16, 22050, 22050)});
             cut.resize(cut.size() / 2);
             folder_->Write(2, cut);
             for (int32_t frame = 0; frame < 30; ++frame) {
                 EXPECT_FALSE(AudioGroup_LoadFile(1));
                 EXPECT_FALSE(AudioGroup_LoadFile(2));
                 Frames(1, 256);
             }
             EXPECT_EQ(trace.Count("Failed to load audiogroup1.dat"), 1);
             EXPECT_EQ(trace.Count("Format error loading audiogroup2.dat"), 1);
             EXPECT_EQ(AudioGroup_LoadProgress(1), -1);
             EXPECT_EQ(AudioGroup_LoadProgress(2), -1);
             FinishLoad(3);
             EXPECT_GE(Audio_PlaySound(good[0], 1.0f, false), kAudioVoiceBase) << "the other groups play on";
         }},
        {"a voice freed on its emitter, then its group unloaded",
         [this] {
             const std::vector<int32_t> ids = LoadGroup(1, {MakeWav(1, 16, 44100, 64)});
             FinishLoad(1);
             const ALuint buffer = static_cast<ALuint>(Audio_GetAsset(ids[0])->alBuffer);
             const int32_t e = Audio_EmitterCreate();
             ASSERT_GE(Audio_PlaySoundOn(e, ids[0], false, 1.0f), kAudioVoiceBase);
             Mix(4096);      // the sound plays to its end
             Audio_Tick();   // the emitter pass frees its voice
             ASSERT_TRUE(AudioGroup_Unload(1));
             Frames(2, 256);
             EXPECT_EQ(g_AudioGroups[1]->state, AUDIOGROUP_UNLOADED);
             EXPECT_FALSE(alIsBuffer(buffer)) << "deleted with its group, not kept alive by a source";
             EXPECT_TRUE(trace.Starting("Error setting listener").empty()) << trace.text;
             EXPECT_TRUE(trace.Starting("OpenAL error").empty()) << trace.text;
         }},
        {"a streamed voice on an emitter stolen by a plain play",
         [this] {
             Audio_SetChannelCount(3);
             Audio_PlaySound(title_, kTitlePriority, true);
             const int32_t music = AddPrepared(OggPages::Tone(), true);
             const int32_t e = Audio_EmitterCreate();
             Audio_EmitterPosition(e, 1000.0f, 50.0f, 20.0f);
             Audio_EmitterGain(e, 0.25f);
             Audio_EmitterFalloff(e, 7.0f, 5000.0f, 0.5f);
             ASSERT_GE(Audio_PlaySoundOn(e, music, true, 0.0f), kAudioVoiceBase);
             ASSERT_GE(Audio_PlaySound(music, 0.0f, true), kAudioVoiceBase);
             Frames(2);
             AudioVoice* onEmitter = VoiceAt(1);
             ASSERT_EQ(onEmitter->emitter, Audio_GetEmitter(e));
             const int32_t plain = Audio_PlaySound(music, 5.0f, true);  // steals the emitter's voice
             ASSERT_EQ(onEmitter->voiceId, plain);
             Frames(2);
             EXPECT_EQ(onEmitter->emitter, nullptr);
             const uint32_t source = Audio_VoiceSource(onEmitter);
             ALfloat x = -1, y = -1, z = -1;
             alGetSource3f(source, AL_POSITION, &x, &y, &z);
             EXPECT_EQ(x, 0.0f);
             EXPECT_EQ(y, 0.0f);
             EXPECT_EQ(z, 0.0f);
             EXPECT_EQ(SourceInt(source, AL_SOURCE_RELATIVE), AL_TRUE);
             EXPECT_FLOAT_EQ(SourceFloat(source, AL_GAIN), 1.0f) << "no emitter gain";
             EXPECT_FLOAT_EQ(SourceFloat(source, AL_PITCH), 1.0f);
             EXPECT_FLOAT_EQ(SourceFloat(source, AL_REFERENCE_DISTANCE), kAudioPlainReferenceDistance);
             EXPECT_FLOAT_EQ(SourceFloat(source, AL_ROLLOFF_FACTOR), kAudioPlainRolloff);
         }},
        {"a plain play on a voice that played at a position",
         [this] {
             const int32_t id = AddPrepared(MakeWav(1, 16, 22050, 22050), false);
             const int32_t at = Audio_PlaySoundAt(id, 10.0f, 0.0f, 0.0f, 10.0f, 1000.0f, 0.5f, true, 1.0f);
             ASSERT_GE(at, kAudioVoiceBase);
             Audio_StopSound(at);
             Frames(2, 256);
             const int32_t plain = Audio_PlaySound(id, 1.0f, true);
             ASSERT_EQ(VoiceAt(1)->voiceId, plain) << "the same voice and source";
             const uint32_t source = Audio_VoiceSource(VoiceAt(1));
             EXPECT_FLOAT_EQ(SourceFloat(source, AL_REFERENCE_DISTANCE), kAudioPlainReferenceDistance);
             EXPECT_FLOAT_EQ(SourceFloat(source, AL_ROLLOFF_FACTOR), kAudioPlainRolloff);
         }},
        {"lengths and gains asked while the group loads",
         [this] {
             std::vector<std::vector<uint8_t>> images;
             for (int32_t i = 0; i < 12; ++i) images.push_back(OggPages::Tone());
             const std::vector<int32_t> ids = LoadGroup(2, images, true);
             // The main thread reads and writes the records the loader is preparing.
             while (g_AudioGroups[2]->loader->m_running) {
                 for (int32_t id : ids) {
                     Audio_SoundLength(id);
                     Audio_SoundGain(id, 0.5f, 0);
                     Audio_SoundPitch(id, 1.5f);
                 }
             }
             FinishLoad(2);
             for (int32_t id : ids) {
                 EXPECT_NEAR(Audio_SoundLength(id), 3.0f, 0.01f);
                 EXPECT_EQ(Audio_SoundGetGain(id), 0.5f);
             }
         }},
        {"a looping stream of one sample",
         [this] {
             const int32_t id = AddPrepared(OggPages::OneSample(), true);
             ASSERT_GE(Audio_PlaySound(id, 1.0f, true), kAudioVoiceBase);
             s_rawSeeks = 0;
             Frames(8, 4096);
             EXPECT_LE(s_rawSeeks, 4) << "its one sample is repeated from memory, not decoded again for each copy";
             EXPECT_TRUE(Audio_IsPlaying(id));
         }},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(StartWithMusic());
        EXPECT_GT(TitleLevel(), kAudibleDbfs) << "before";
        trace.text.clear();
        const int64_t grew = PeakGrowthKb(c.act);
        EXPECT_LT(grew, kMemoryLimitKb);
        EXPECT_GT(TitleLevel(), kAudibleDbfs) << "the title music is heard after it";
        Sound_Quit();
        Sound_Reset();
        folder_.reset();
    }
}

}  // namespace
