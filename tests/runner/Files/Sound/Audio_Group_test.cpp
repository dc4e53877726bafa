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
#include "Files/Sound/Audio_SyncGroup.h"
#include "Files/Sound/Audio_Stream.h"
#include "GroupFiles.h"
#include "PostedEvents.h"
#include "SoundFixture.h"

namespace {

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
        folder_ = std::make_unique<GroupFolder>("audiogroups");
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
        folder_.reset();
    }

    // The engine with `groups` groups, group-0 sound 0, and `perGroup` sounds in each other group.
    void StartGroups(int32_t groups, int32_t perGroup) {
        Sound_OpenDevice();
        ASSERT_TRUE(Audio_IsOn());
        MakeGroups(groups);
        AddSound(MakeWav(1, 16, 22050, 2205));
        for (int32_t g = 1; g < groups; ++g)
            for (int32_t i = 0; i < perGroup; ++i) AddGroupSound(g, i);
        Audio_PrepareAssets();
    }

    void WriteGroup(int32_t group, const std::vector<uint8_t>& bytes) { folder_->Write(group, bytes); }

    std::unique_ptr<GroupFolder> folder_;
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

// A group file that cannot be used is said once; the group is marked failed
// and never read again, and the other groups load and play on.
TEST_F(AudioGroupTest, ABadGroupFileFailsItsGroupOnceAndTheOthersPlayOn) {
    std::vector<uint8_t> good = GroupFile({MakeWav(1, 16, 22050, 100)});
    std::vector<uint8_t> zeroLength = good;
    std::memset(zeroLength.data() + 12, 0, 4);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;  // empty: no file at all
        const char* line;
    } cases[] = {
        {"missing", {}, "Failed to load audiogroup%d.dat"},
        {"wrong tag", GroupFile({MakeWav(1, 16, 22050, 100)}, "SOND"), "Format error loading audiogroup%d.dat"},
        {"zero chunk length", zeroLength, "Format error loading audiogroup%d.dat"},
        {"cut in half", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2),
         "Format error loading audiogroup%d.dat"},
        {"cut short by ten bytes", std::vector<uint8_t>(good.begin(), good.end() - 10),
         "Format error loading audiogroup%d.dat"},
        {"shorter than a header", {1, 2, 3}, "Format error loading audiogroup%d.dat"},
    };
    constexpr int32_t kFirst = 2;  // group 1 is the good one
    StartGroups(kFirst + static_cast<int32_t>(std::size(cases)), 1);
    WriteGroup(1, good);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const int32_t group = kFirst + static_cast<int32_t>(i);
        char line[64];
        std::snprintf(line, sizeof line, c.line, group);
        if (!c.bytes.empty()) WriteGroup(group, c.bytes);
        for (int32_t frame = 0; frame < 5; ++frame) {  // asked again every frame, as a game's loading loop does
            EXPECT_FALSE(AudioGroup_LoadFile(group)) << c.what;
            Audio_Tick();
        }
        EXPECT_EQ(trace.Count(line), 1) << c.what << ": said once, not read again\n" << trace.text;
        EXPECT_EQ(AudioGroup_LoadProgress(group), -1) << c.what;
        EXPECT_TRUE(AudioGroup_Failed(group)) << c.what;
        EXPECT_FALSE(AudioGroup_IsLoaded(group)) << c.what;
        EXPECT_EQ(g_AudioGroups[static_cast<size_t>(group)]->state, AUDIOGROUP_UNLOADED) << c.what;
        EXPECT_EQ(g_AudioGroups[static_cast<size_t>(group)]->fileData, nullptr) << c.what;
        EXPECT_EQ(Sound(group)->data, nullptr) << c.what;
        EXPECT_EQ(PostedGroupEvents(group), 0) << c.what;
    }
    // The good group loads and plays beside the failed ones, and so does group 0.
    ASSERT_TRUE(AudioGroup_LoadFile(1));
    WaitForLoader(1);
    Audio_Tick();
    EXPECT_TRUE(AudioGroup_IsLoaded(1));
    EXPECT_FALSE(AudioGroup_Failed(1));
    EXPECT_GE(Audio_PlaySound(1, 1.0f, false), kAudioVoiceBase);
    EXPECT_GE(Audio_PlaySound(0, 1.0f, false), kAudioVoiceBase);
    EXPECT_TRUE(Audio_IsPlaying(1));

    EXPECT_FALSE(AudioGroup_LoadFile(0));
    EXPECT_FALSE(AudioGroup_LoadFile(-1));
    EXPECT_FALSE(AudioGroup_LoadFile(99));
    EXPECT_TRUE(AudioGroup_IsLoaded(0));
    EXPECT_EQ(AudioGroup_LoadProgress(0), 100);
    EXPECT_EQ(AudioGroup_LoadProgress(99), 0);
    EXPECT_STREQ(AudioGroup_Name(2), "audiogroup2");
    EXPECT_STREQ(AudioGroup_Name(99), "<undefined>");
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

// A sync group's layer reading a group's bytes: unloading takes it out of its
// sync group first and frees the bytes only once the mixer has let go.
TEST_F(AudioGroupTest, UnloadTakesASyncGroupsLayerOutBeforeTheBytesGo) {
    SyncGroup_SetManualForTests(true);
    StartGroups(2, 1);
    g_Audio.assets[1]->compressed = true;
    WriteGroup(1, GroupFile({ChimeOgg()}));
    ASSERT_TRUE(AudioGroup_LoadFile(1));
    WaitForLoader(1);
    Audio_Tick();
    ASSERT_TRUE(AudioGroup_IsLoaded(1));
    const int32_t group = Audio_CreateSyncGroup(true);
    ASSERT_EQ(Audio_PlayInSyncGroup(group, 1), 0);
    Audio_StartSyncGroup(group);
    SyncGroup_StepMixers();
    ASSERT_TRUE(AudioGroup_Unload(1));
    Audio_Tick();
    EXPECT_EQ(g_AudioGroups[1]->state, AUDIOGROUP_UNLOADING) << "the mixer still holds the layer open";
    SyncGroup_StepMixers();  // the mixer closes the layer
    Audio_Tick();
    EXPECT_EQ(g_AudioGroups[1]->state, AUDIOGROUP_UNLOADED);
    for (int32_t period = 0; period < 4; ++period) {  // plays on, reading nothing of the freed bytes
        Mix(70000);
        SyncGroup_StepMixers();
    }
    Audio_DestroySyncGroup(group);
    SyncGroup_SetManualForTests(false);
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
