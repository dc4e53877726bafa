// Streamed Ogg Vorbis on the loopback device. The workers run no threads of
// their own here: each test steps them, so a fill, a command snapshot or a
// race window happens exactly where the test puts it. The snapshot hook runs
// between a worker taking its commands and acting on them, which is where the
// main thread's next command can slip in.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <iterator>

#include <tremor/ivorbisfile.h>

#include "Files/IO/Linux/LoadSave.h"
#include "Files/Sound/Audio_Buffer.h"
#include "Files/Sound/Audio_Ogg.h"
#include "Files/Sound/Audio_Stream.h"
#include "SoundFixture.h"

namespace {

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> Chime() { return ReadFile(TESTGAME_ASSETS_DIR "/chime.ogg"); }

// The whole stream decoded by Tremor alone.
std::vector<char> Decode(const std::vector<uint8_t>& ogg, int32_t* rate, int32_t* frameBytes) {
    OggMemory memory{ogg.data(), static_cast<int64_t>(ogg.size()), 0};
    OggVorbis_File file;
    EXPECT_EQ(Ogg_OpenMemory(&file, &memory), 0);
    *rate = static_cast<int32_t>(ov_info(&file, -1)->rate);
    *frameBytes = ov_info(&file, -1)->channels == 1 ? 2 : 4;
    std::vector<char> pcm;
    char chunk[4096];
    int section = 0;
    for (long n; (n = ov_read(&file, chunk, sizeof chunk, &section)) > 0;) pcm.insert(pcm.end(), chunk, chunk + n);
    ov_clear(&file);
    return pcm;
}

std::vector<char> s_filled;
std::function<void()> s_inWindow;

class StreamTest : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        Stream_SetManualForTests(true);
        s_filled.clear();
        s_inWindow = nullptr;
        g_StreamFillHook = [](int32_t c, const char* pcm, int32_t bytes) {
            if (c == 0) s_filled.insert(s_filled.end(), pcm, pcm + bytes);
        };
        g_StreamSnapshotHook = [](int32_t) {
            if (s_inWindow) {
                std::function<void()> once = std::move(s_inWindow);
                s_inWindow = nullptr;
                once();
            }
        };
    }
    void TearDown() override {
        SoundTest::TearDown();
        g_StreamFillHook = nullptr;
        g_StreamSnapshotHook = nullptr;
        Stream_SetManualForTests(false);
    }
    // A compressed (streamed) sound made of these Ogg bytes, prepared.
    int32_t StartWithStream(const std::vector<uint8_t>& ogg) {
        Sound_OpenDevice();
        EXPECT_TRUE(Audio_IsOn());
        const int32_t id = AddSound(ogg);
        g_Audio.assets[static_cast<size_t>(id)]->compressed = true;
        Audio_PrepareAssets();
        return id;
    }
    static ALint SourceState(int32_t slot) {
        ALint state = 0;
        alGetSourcei(Audio_VoiceSource(VoiceAt(static_cast<size_t>(slot))), AL_SOURCE_STATE, &state);
        return state;
    }
    // Frames of mixing, worker passes and ticks until the voice in slot 0 is gone (bounded).
    static void PlayOut() {
        for (int32_t i = 0; i < 400 && VoiceAt(0)->active; ++i) {
            Mix(4096);
            Stream_StepWorkers();
            Audio_Tick();
        }
    }
};

TEST_F(StreamTest, ALoopingStreamGoesOnFromItsFirstSampleWithoutAGap) {
    const std::vector<uint8_t> ogg = Chime();
    int32_t rate = 0, frameBytes = 0;
    const std::vector<char> pcm = Decode(ogg, &rate, &frameBytes);
    ASSERT_GT(pcm.size(), 0u);
    const int32_t id = StartWithStream(ogg);
    ASSERT_GE(Audio_PlaySound(id, 1.0f, true), kAudioVoiceBase);
    for (int32_t i = 0; i < 6; ++i) {
        Stream_StepWorkers();
        Mix(8192);
    }
    const size_t wanted = 3 * pcm.size() + 1000;
    ASSERT_GE(s_filled.size(), wanted) << "several loops decoded";
    for (size_t i = 0; i < wanted; ++i)
        ASSERT_EQ(s_filled[i], pcm[i % pcm.size()]) << "byte " << i << " of the looped stream";
    EXPECT_TRUE(VoiceAt(0)->active);
    EXPECT_EQ(SourceState(0), AL_PLAYING);
}

TEST_F(StreamTest, SeekingLandsOnTheAskedPosition) {
    const std::vector<uint8_t> ogg = Chime();
    int32_t rate = 0, frameBytes = 0;
    const std::vector<char> pcm = Decode(ogg, &rate, &frameBytes);
    const int32_t id = StartWithStream(ogg);
    EXPECT_NEAR(Audio_SoundLength(id), static_cast<float>(pcm.size() / frameBytes) / rate, 1e-3);
    const int32_t voice = Audio_PlaySound(id, 1.0f, false);
    ASSERT_GE(voice, kAudioVoiceBase);
    Stream_StepWorkers();
    Mix(1024);
    s_filled.clear();
    Audio_SetTrackPosition(voice, 0.1f);
    Stream_StepWorkers();
    Audio_Tick();  // prints what the worker had to say
    const size_t at = static_cast<size_t>(rate / 10) * static_cast<size_t>(frameBytes);
    ASSERT_GE(s_filled.size(), 512u) << trace.text;
    ASSERT_LT(at + 512, pcm.size());
    EXPECT_TRUE(std::equal(s_filled.begin(), s_filled.begin() + 512, pcm.begin() + static_cast<long>(at)))
        << "the first decoded bytes after the seek are those at 0.1 s";
    EXPECT_NEAR(Audio_GetTrackPosition(voice), 0.1f, 1e-3);
}

TEST_F(StreamTest, AStreamThatEndsReleasesItsChannelAndTheVoiceIsReset) {
    const int32_t id = StartWithStream(Chime());
    ASSERT_GE(Audio_PlaySound(id, 1.0f, false), kAudioVoiceBase);
    Stream_StepWorkers();
    EXPECT_TRUE(Audio_IsPlaying(id));
    PlayOut();
    EXPECT_FALSE(VoiceAt(0)->active);
    EXPECT_FALSE(Stream_InUse(0));
    EXPECT_FALSE(Audio_IsPlaying(id));
}

TEST_F(StreamTest, ACorruptStreamEndsItsVoiceWithALogLineAndTheWorkerGoesOn) {
    const std::vector<uint8_t> ogg = Chime();
    std::vector<uint8_t> garbage(2000, 0x5A);
    std::vector<uint8_t> truncated(ogg.begin(), ogg.begin() + static_cast<long>(ogg.size() / 2));
    std::vector<uint8_t> scrambled = ogg;
    for (size_t i = scrambled.size() / 3; i < scrambled.size(); i += 7) scrambled[i] ^= 0xA5;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool loop;
        const char* line;  // null: only that the voice ends
    } cases[] = {
        {"not Ogg at all", garbage, false, "(0): ov_open_callbacks error"},
        {"not Ogg at all, looping", garbage, true, "(0): ov_open_callbacks error"},
        {"cut in the middle", truncated, false, nullptr},
        {"cut in the middle, looping", truncated, true, nullptr},
        {"pages damaged", scrambled, false, nullptr},
        {"pages damaged, looping", scrambled, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t id = StartWithStream(c.bytes);
        const int32_t voice = Audio_PlaySound(id, 1.0f, c.loop);
        ASSERT_GE(voice, kAudioVoiceBase);
        Stream_StepWorkers();
        Audio_Tick();
        if (c.loop && c.line == nullptr) Audio_StopSound(voice);  // a loop that still decodes is stopped
        PlayOut();
        EXPECT_FALSE(VoiceAt(0)->active);
        EXPECT_FALSE(Stream_InUse(0));
        if (c.line != nullptr) {
            EXPECT_NE(trace.text.find(c.line), std::string::npos) << trace.text;
        }
        // The worker still serves the next sound on the same channel.
        const int32_t good = AddSound(ogg);
        g_Audio.assets[static_cast<size_t>(good)]->compressed = true;
        Audio_PrepareAsset(g_Audio.assets[static_cast<size_t>(good)].get(), 0);
        ASSERT_GE(Audio_PlaySound(good, 1.0f, false), kAudioVoiceBase);
        Stream_StepWorkers();
        EXPECT_EQ(SourceState(0), AL_PLAYING);
        Sound_Quit();
        Sound_Reset();
        trace.text.clear();
    }
}

// Stop, then a new play on the same voice while the worker holds the stop in
// its snapshot: the channel stays reserved for the new stream and its voice.
TEST_F(StreamTest, APlayArrivingWhileTheWorkerStopsTheChannelKeepsItsVoice) {
    const int32_t id = StartWithStream(Chime());
    const int32_t first = Audio_PlaySound(id, 1.0f, true);
    Stream_StepWorkers();
    Audio_StopVoice(VoiceAt(0), true);
    int32_t second = -1;
    s_inWindow = [&] { second = Audio_PlaySound(id, 1.0f, true); };
    Stream_StepWorkers();  // acts on the stop
    ASSERT_GE(second, kAudioVoiceBase);
    EXPECT_NE(second, first);
    EXPECT_EQ(VoiceAt(0)->voiceId, second) << "the stopped streamed voice is taken again";
    Audio_Tick();
    ASSERT_TRUE(VoiceAt(0)->active) << "the new play's voice must not be reset";
    Stream_StepWorkers();  // starts the new stream
    EXPECT_EQ(SourceState(0), AL_PLAYING);
    EXPECT_TRUE(Audio_IsPlaying(second));
    Audio_StopVoice(VoiceAt(0), true);
    Stream_StepWorkers();
    Audio_Tick();
    EXPECT_FALSE(VoiceAt(0)->active);
    EXPECT_NE(SourceState(0), AL_PLAYING) << "no stream left playing without a voice";
}

TEST_F(StreamTest, AStopFollowedByASeekInTheSameFrameStops) {
    const int32_t id = StartWithStream(Chime());
    const int32_t voice = Audio_PlaySound(id, 1.0f, true);
    Stream_StepWorkers();
    ASSERT_EQ(SourceState(0), AL_PLAYING);
    Audio_StopVoice(VoiceAt(0), true);
    Audio_SetTrackPosition(voice, 0.1f);
    Stream_StepWorkers();
    Audio_Tick();
    EXPECT_NE(SourceState(0), AL_PLAYING);
    EXPECT_FALSE(Stream_InUse(0));
    EXPECT_FALSE(VoiceAt(0)->active);
}

TEST_F(StreamTest, APauseBeforeTheStreamStartsHolds) {
    const int32_t id = StartWithStream(Chime());
    // Paused while the play is still pending.
    const int32_t early = Audio_PlaySound(id, 1.0f, true);
    Audio_PauseSound(early);
    Stream_StepWorkers();
    EXPECT_EQ(SourceState(0), AL_PAUSED);
    Audio_ResumeSound(early);
    EXPECT_EQ(SourceState(0), AL_PLAYING);
    Audio_StopVoice(VoiceAt(0), true);
    Stream_StepWorkers();
    Audio_Tick();

    // Paused after the worker took the play but before it started the source.
    const int32_t late = Audio_PlaySound(id, 1.0f, true);
    s_inWindow = [&] { Audio_PauseSound(late); };
    Stream_StepWorkers();
    EXPECT_EQ(SourceState(0), AL_PAUSED);
    Stream_StepWorkers();
    EXPECT_EQ(SourceState(0), AL_PAUSED) << "servicing does not restart a paused stream";
    Audio_ResumeSound(late);
    EXPECT_EQ(SourceState(0), AL_PLAYING);
}

// The workers on their own threads: a stream plays, is stopped, and the workers end cleanly.
TEST_F(StreamTest, WorkerThreadsPlayAndStopAStream) {
    Stream_SetManualForTests(false);
    const int32_t id = StartWithStream(Chime());
    const int32_t voice = Audio_PlaySound(id, 1.0f, true);
    ASSERT_GE(voice, kAudioVoiceBase);
    while (SourceState(0) != AL_PLAYING) std::this_thread::yield();
    EXPECT_TRUE(Stream_InUse(0));
    Audio_StopVoice(VoiceAt(0), true);
    while (Stream_InUse(0)) std::this_thread::yield();
    Audio_Tick();
    EXPECT_FALSE(VoiceAt(0)->active);
}

}  // namespace

namespace {

// Streams named by scripts: the file found in the bundle folder and played
// through the workers; a stream destroyed while a worker is starting it keeps
// its record until the worker has let go.
class FileStreamTest : public StreamTest {
protected:
    void SetUp() override {
        StreamTest::SetUp();
        dir_ = std::filesystem::temp_directory_path() / ("streams." + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
        std::filesystem::copy_file(TESTGAME_ASSETS_DIR "/chime.ogg", dir_ / "music.ogg");
        LoadSave_SetGame(nullptr, false, (dir_ / "game.win").c_str());
        Sound_OpenDevice();
        ASSERT_TRUE(Audio_IsOn());
    }
    void TearDown() override {
        StreamTest::TearDown();
        LoadSave_Reset();
        std::filesystem::remove_all(dir_);
    }
    std::filesystem::path dir_;
};

TEST_F(FileStreamTest, AStreamPlaysFromItsFileAndIsDestroyed) {
    EXPECT_EQ(Audio_CreateStream("missing.ogg"), -1);
    EXPECT_NE(trace.text.find("audio_create_stream : could not file file 'missing.ogg'\n"), std::string::npos);
    const int32_t stream = Audio_CreateStream("music.ogg");
    ASSERT_EQ(stream, kAudioStreamBase);
    const int32_t voice = Audio_PlaySound(stream, 1.0f, true);
    ASSERT_GE(voice, kAudioVoiceBase);
    Stream_StepWorkers();
    EXPECT_EQ(SourceState(0), AL_PLAYING);
    EXPECT_EQ(Audio_DestroyStream(stream), 1);
    EXPECT_EQ(Audio_DestroyStream(stream), -1);
    EXPECT_EQ(Audio_DestroyStream(5), -1);
    EXPECT_NE(trace.text.find("audio_destroy_stream : Invalid stream id: 5\n"), std::string::npos);
    Stream_StepWorkers();
    Audio_Tick();
    EXPECT_FALSE(VoiceAt(0)->active);
    EXPECT_NE(SourceState(0), AL_PLAYING);
}

TEST_F(FileStreamTest, AStreamDestroyedWhileAWorkerStartsItIsNotFreedUnderIt) {
    const int32_t stream = Audio_CreateStream("music.ogg");
    ASSERT_GE(Audio_PlaySound(stream, 1.0f, true), kAudioVoiceBase);
    s_inWindow = [&] { EXPECT_EQ(Audio_DestroyStream(stream), 1); };
    Stream_StepWorkers();  // opens the file of the record it took in its snapshot
    Audio_Tick();
    Stream_StepWorkers();  // acts on the stop
    Audio_Tick();
    EXPECT_FALSE(VoiceAt(0)->active);
    EXPECT_FALSE(Stream_InUse(0));
}

}  // namespace
