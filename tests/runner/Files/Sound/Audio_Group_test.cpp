// Audio groups: the group file beside the game read whole and checked, the
// loader thread preparing the group's sounds with rising progress, exactly
// one event 72 per load, unloading once nothing plays from the group, and
// loading again.

#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <utility>
#include <mutex>
#include <thread>

#include "Files/Function/Function_Data_Structures.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/Sound/Audio_Group.h"
#include "Files/Sound/Audio_Stream.h"
#include "PostedEvents.h"
#include "SoundFixture.h"

namespace {

// A group file: an 8-byte container header, the AUDO chunk header, then its body
// (entry table with offsets from the file start, each entry a u32 count and the bytes).
std::vector<uint8_t> GroupFile(const std::vector<std::vector<uint8_t>>& images, const char* tag = "AUDO") {
    std::vector<uint8_t> f(16, 0);
    std::memcpy(f.data(), "FORM", 4);
    std::memcpy(f.data() + 8, tag, 4);
    auto put = [&](size_t at, uint32_t v) { std::memcpy(f.data() + at, &v, 4); };
    f.resize(f.size() + 4 + 4 * images.size());
    put(16, static_cast<uint32_t>(images.size()));
    for (size_t i = 0; i < images.size(); ++i) {
        put(20 + 4 * i, static_cast<uint32_t>(f.size()));
        const std::vector<uint8_t> entry = AudoEntry(images[i]);
        f.insert(f.end(), entry.begin(), entry.end());
    }
    put(12, static_cast<uint32_t>(f.size() - 16));
    put(4, static_cast<uint32_t>(f.size() - 8));
    return f;
}

// Events 72 waiting in the request list for the group.
int32_t PostedGroupEvents(double group) {
    int32_t n = 0;
    for (const AsyncMapEventRecord* e : PostedEvents(ASYNC_EVENT_SAVE_LOAD)) n += MapReal(e->mapId, "group_id") == group;
    return n;
}

// The loader waits in its hook until the test lets one more sound through.
struct Gate {
    std::mutex m;
    std::condition_variable cv;
    int32_t permits = 0;
    void Pass() {
        std::unique_lock<std::mutex> hold(m);
        cv.wait(hold, [this] { return permits > 0; });
        --permits;
    }
    void Allow(int32_t n) {
        { std::lock_guard<std::mutex> hold(m); permits += n; }
        cv.notify_all();
    }
};
Gate* s_gate = nullptr;

class AudioGroupTest : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        Async_ResetForTests();
        dir_ = std::filesystem::temp_directory_path() / ("audiogroups." + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
        LoadSave_SetGame(nullptr, false, (dir_ / "game.win").c_str());
    }
    void TearDown() override {
        if (s_gate != nullptr) s_gate->Allow(1000);
        g_AudioGroupLoaderHook = nullptr;
        g_AudioPrepareHook = nullptr;
        SoundTest::TearDown();  // joins any loader
        g_StreamSnapshotHook = nullptr;
        Stream_SetManualForTests(false);
        s_gate = nullptr;
        Async_ResetForTests();
        LoadSave_Reset();
        std::filesystem::remove_all(dir_);
    }

    // The engine with `groups` groups, group-0 sound 0, and `perGroup` sounds in each other group.
    void StartGroups(int32_t groups, int32_t perGroup) {
        Sound_OpenDevice();
        ASSERT_TRUE(Audio_IsOn());
        for (int32_t g = 0; g < groups; ++g) {
            g_AudioGroups.push_back(std::make_unique<AudioGroup>());
            g_AudioGroups.back()->index = g;
            g_AudioGroups.back()->name = "audiogroup" + std::to_string(g);
        }
        g_Audio.groupCount = groups;
        AddSound(MakeWav(1, 16, 22050, 2205));
        for (int32_t g = 1; g < groups; ++g) {
            for (int32_t i = 0; i < perGroup; ++i) {
                auto sound = std::make_unique<AudioAsset>();
                sound->group = g;
                sound->audoIndex = i;
                g_Audio.assets.push_back(std::move(sound));
                g_Audio.names.push_back("g" + std::to_string(g) + "s" + std::to_string(i));
            }
        }
        Audio_PrepareAssets();
    }

    void WriteGroup(int32_t group, const std::vector<uint8_t>& bytes) {
        std::ofstream out(dir_ / ("audiogroup" + std::to_string(group) + ".dat"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    static void WaitForLoader(int32_t group) {
        while (g_AudioGroups[static_cast<size_t>(group)]->loader->m_running) std::this_thread::yield();
    }

    std::filesystem::path dir_;
    Gate gate_;  // outlives the test body: the teardown opens it for a loader still waiting
};

AudioAsset* Sound(int32_t id) { return Audio_GetAsset(id); }

TEST_F(AudioGroupTest, LoadsWithRisingProgressPostsOneEventUnloadsAndLoadsAgain) {
    StartGroups(2, 2);
    WriteGroup(1, GroupFile({MakeWav(1, 16, 22050, 22050), MakeWav(2, 8, 11025, 1000)}));
    Gate& gate = gate_;
    s_gate = &gate;
    g_AudioGroupLoaderHook = [](AudioAsset*) { s_gate->Pass(); };

    EXPECT_EQ(Audio_PlaySound(1, 1.0f, false), -1) << "not loaded yet";
    ASSERT_TRUE(AudioGroup_LoadFile(1));
    EXPECT_FALSE(AudioGroup_LoadFile(1)) << "already loading";
    EXPECT_EQ(g_AudioGroups[1]->state, AUDIOGROUP_LOADING);
    EXPECT_EQ(AudioGroup_LoadProgress(1), 0);
    Audio_Tick();
    EXPECT_FALSE(AudioGroup_IsLoaded(1)) << "the loader has not ended";

    gate.Allow(1);
    while (AudioGroup_LoadProgress(1) == 0) std::this_thread::yield();
    EXPECT_EQ(AudioGroup_LoadProgress(1), 50);
    gate.Allow(1);
    WaitForLoader(1);
    EXPECT_EQ(AudioGroup_LoadProgress(1), 100);
    EXPECT_EQ(PostedGroupEvents(1), 0) << "the event comes from the frame pass";
    Audio_Tick();
    EXPECT_TRUE(AudioGroup_IsLoaded(1));
    EXPECT_EQ(AudioGroup_LoadProgress(1), 100);
    Audio_Tick();
    Audio_Tick();
    EXPECT_EQ(PostedGroupEvents(1), 1) << "exactly one event per load";
    EXPECT_GT(Sound(1)->alBuffer, 0);
    EXPECT_GT(Sound(2)->alBuffer, 0);
    EXPECT_NE(trace.text.find("Audio group 1 -> Loaded\n"), std::string::npos);

    const int32_t voice = Audio_PlaySound(1, 1.0f, true);
    ASSERT_GE(voice, kAudioVoiceBase);
    const ALuint buffer = static_cast<ALuint>(Sound(1)->alBuffer);
    ASSERT_TRUE(AudioGroup_Unload(1));
    EXPECT_FALSE(AudioGroup_Unload(1));
    Audio_Tick();  // the soft stop completes in this frame's voice pass
    EXPECT_EQ(g_AudioGroups[1]->state, AUDIOGROUP_UNLOADING) << "a voice was still live at the group pass";
    Audio_Tick();
    EXPECT_EQ(g_AudioGroups[1]->state, AUDIOGROUP_UNLOADED);
    EXPECT_FALSE(alIsBuffer(buffer)) << "deleted, not leaked";
    EXPECT_EQ(Sound(1)->data, nullptr) << "no reference into the freed file";
    EXPECT_EQ(Sound(1)->alBuffer, -1);
    EXPECT_EQ(Audio_PlaySound(1, 1.0f, false), -1);

    gate.Allow(2);
    ASSERT_TRUE(AudioGroup_LoadFile(1)) << "loads again with the same loader";
    WaitForLoader(1);
    Audio_Tick();
    EXPECT_TRUE(AudioGroup_IsLoaded(1));
    EXPECT_EQ(PostedGroupEvents(1), 2);
    EXPECT_GE(Audio_PlaySound(1, 1.0f, false), kAudioVoiceBase);
}

TEST_F(AudioGroupTest, BadGroupFilesAreRefusedAndLeaveTheGroupUnloaded) {
    StartGroups(4, 1);
    std::vector<uint8_t> good = GroupFile({MakeWav(1, 16, 22050, 100)});
    std::vector<uint8_t> zeroLength = good;
    std::memset(zeroLength.data() + 12, 0, 4);
    std::vector<uint8_t> truncated(good.begin(), good.end() - 10);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* line;
    } cases[] = {
        {"wrong tag", GroupFile({MakeWav(1, 16, 22050, 100)}, "SOND"), "Format error loading audiogroup3.dat\n"},
        {"zero chunk length", zeroLength, "Format error loading audiogroup3.dat\n"},
        {"truncated", truncated, "Format error loading audiogroup3.dat\n"},
        {"shorter than a header", {1, 2, 3}, "Format error loading audiogroup3.dat\n"},
    };
    for (const Case& c : cases) {
        trace.text.clear();
        WriteGroup(3, c.bytes);
        EXPECT_FALSE(AudioGroup_LoadFile(3)) << c.what;
        EXPECT_NE(trace.text.find(c.line), std::string::npos) << c.what << "\n" << trace.text;
        EXPECT_EQ(g_AudioGroups[3]->state, AUDIOGROUP_UNLOADED) << c.what;
        EXPECT_EQ(g_AudioGroups[3]->fileData, nullptr) << c.what;
        EXPECT_EQ(Sound(3)->data, nullptr) << c.what;
    }
    trace.text.clear();
    EXPECT_FALSE(AudioGroup_LoadFile(2));
    EXPECT_NE(trace.text.find("Failed to load audiogroup2.dat\n"), std::string::npos);
    EXPECT_FALSE(AudioGroup_LoadFile(0));
    EXPECT_FALSE(AudioGroup_LoadFile(-1));
    EXPECT_FALSE(AudioGroup_LoadFile(4));
    EXPECT_TRUE(AudioGroup_IsLoaded(0));
    EXPECT_EQ(AudioGroup_LoadProgress(0), 100);
    EXPECT_EQ(AudioGroup_LoadProgress(9), 0);
    EXPECT_STREQ(AudioGroup_Name(2), "audiogroup2");
    EXPECT_STREQ(AudioGroup_Name(9), "<undefined>");
    for (int32_t i = 0; i < 3; ++i) Audio_Tick();
    EXPECT_EQ(PostedGroupEvents(3), 0);
}

// An entry whose length runs past the file's end is refused alone; the rest of the group loads.
TEST_F(AudioGroupTest, AnEntryRunningPastTheFileLeavesOnlyThatSoundWithoutData) {
    StartGroups(2, 2);
    std::vector<uint8_t> file = GroupFile({MakeWav(1, 16, 22050, 100), MakeWav(1, 16, 22050, 100)});
    uint32_t second = 0;
    std::memcpy(&second, file.data() + 24, 4);
    const uint32_t huge = 0x7FFFFFF0u;
    std::memcpy(file.data() + second, &huge, 4);
    WriteGroup(1, file);
    ASSERT_TRUE(AudioGroup_LoadFile(1));
    WaitForLoader(1);
    Audio_Tick();
    EXPECT_TRUE(AudioGroup_IsLoaded(1));
    EXPECT_GT(Sound(1)->alBuffer, 0);
    EXPECT_EQ(Sound(2)->data, nullptr);
    EXPECT_LE(Sound(2)->alBuffer, 0);
}

// An OpenAL error raised elsewhere while the loader makes a buffer must not cost the sound its buffer.
TEST_F(AudioGroupTest, AnErrorRaisedBesideTheLoaderDoesNotLoseTheSoundsBuffer) {
    StartGroups(2, 1);
    WriteGroup(1, GroupFile({MakeWav(1, 16, 22050, 100)}));
    g_AudioPrepareHook = [] { alSourcePlay(0xFFFFFFu); };  // an invalid name: the context's error is set
    ASSERT_TRUE(AudioGroup_LoadFile(1));
    WaitForLoader(1);
    Audio_Tick();
    ASSERT_TRUE(AudioGroup_IsLoaded(1));
    EXPECT_GT(Sound(1)->alBuffer, 0);
}

// A sound that ended by itself leaves its voice active with the buffer on its
// source: the unload lets go of it, so the buffer is really deleted.
TEST_F(AudioGroupTest, UnloadAfterASoundEndedByItselfDeletesItsBuffer) {
    StartGroups(2, 1);
    WriteGroup(1, GroupFile({MakeWav(1, 16, 44100, 64)}));
    ASSERT_TRUE(AudioGroup_LoadFile(1));
    WaitForLoader(1);
    Audio_Tick();
    ASSERT_GE(Audio_PlaySound(1, 1.0f, false), kAudioVoiceBase);
    Mix(4096);  // plays to its end
    ASSERT_FALSE(Audio_IsPlaying(1));
    const ALuint buffer = static_cast<ALuint>(Sound(1)->alBuffer);
    ASSERT_TRUE(AudioGroup_Unload(1));
    Audio_Tick();
    Audio_Tick();
    EXPECT_EQ(g_AudioGroups[1]->state, AUDIOGROUP_UNLOADED);
    EXPECT_FALSE(alIsBuffer(buffer));
}

}  // namespace

namespace {

std::vector<uint8_t> ChimeOgg() {
    std::ifstream in(TESTGAME_ASSETS_DIR "/chime.ogg", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A group's music still being decoded by a stream worker after its voice went
// on to another sound: the group's bytes stay until the worker lets go.
TEST_F(AudioGroupTest, UnloadWaitsForAStreamStillReadingTheGroup) {
    Stream_SetManualForTests(true);
    StartGroups(2, 1);
    g_Audio.assets[1]->compressed = true;
    const int32_t other = AddSound(ChimeOgg());
    g_Audio.assets[static_cast<size_t>(other)]->compressed = true;
    Audio_PrepareAsset(g_Audio.assets[static_cast<size_t>(other)].get(), 0);
    WriteGroup(1, GroupFile({ChimeOgg()}));
    ASSERT_TRUE(AudioGroup_LoadFile(1));
    WaitForLoader(1);
    Audio_Tick();
    ASSERT_TRUE(AudioGroup_IsLoaded(1));
    ASSERT_GE(Audio_PlaySound(1, 1.0f, true), kAudioVoiceBase);
    Stream_StepWorkers();
    Mix(70000);  // the first half has played: the next pass decodes more of the group's bytes

    static std::function<void()> s_window;
    s_window = [&] {
        Audio_StopVoice(VoiceAt(0), true);
        ASSERT_GE(Audio_PlaySound(other, 1.0f, true), kAudioVoiceBase);  // takes the same voice
        ASSERT_TRUE(AudioGroup_Unload(1));
        Audio_Tick();
        Audio_Tick();
        EXPECT_EQ(g_AudioGroups[1]->state, AUDIOGROUP_UNLOADING) << "the worker still reads the group's bytes";
    };
    g_StreamSnapshotHook = [](int32_t) {
        if (s_window) std::exchange(s_window, nullptr)();
    };
    Stream_StepWorkers();  // refills from the group's bytes after the window
    g_StreamSnapshotHook = nullptr;
    Stream_StepWorkers();  // the new play: the old stream stops
    Audio_Tick();
    EXPECT_EQ(g_AudioGroups[1]->state, AUDIOGROUP_UNLOADED);
    EXPECT_EQ(VoiceAt(0)->soundId, other);
    EXPECT_TRUE(VoiceAt(0)->active);
    Stream_SetManualForTests(false);
}

}  // namespace

namespace {

// A device pulled out and opened again: the loaded group's sounds get their buffers back.
TEST_F(AudioGroupTest, ALoadedGroupPlaysAgainAfterTheDeviceIsReopened) {
    StartGroups(2, 1);
    WriteGroup(1, GroupFile({MakeWav(1, 16, 22050, 2205)}));
    ASSERT_TRUE(AudioGroup_LoadFile(1));
    WaitForLoader(1);
    Audio_Tick();
    ASSERT_TRUE(AudioGroup_IsLoaded(1));
    AlDevice_MarkDisconnected();
    SoundTick();
    EXPECT_TRUE(AudioGroup_IsLoaded(1));
    EXPECT_GT(Sound(1)->alBuffer, 0);
    EXPECT_GE(Audio_PlaySound(1, 1.0f, false), kAudioVoiceBase);
    EXPECT_TRUE(Audio_IsPlaying(1));
}

}  // namespace
