// Sync groups on the loopback device: layers of different lengths and channel
// counts mixed exactly in step, silent layers skipped and rejoining in step,
// the slot limit, the bound on groups and their need of a source, requests
// applied in the order made, the track position, damaged and empty layers, an
// audio group unloading under a playing group, and the mixer on its own thread.

#include "Files/Sound/Audio_SyncGroup.h"

#include <algorithm>
#include <map>

#include "../Function/BuiltinByName.h"
#include "OggLayers.h"
#include "Platform/Thread.h"
#include "SoundFixture.h"

namespace {

// The mix hook is a plain function and can't hold the fixture, so it reaches the running test's
// block map through this pointer. It is set only between SetUp and TearDown.
std::map<int32_t, std::vector<std::vector<int16_t>>>* g_blocks = nullptr;
int32_t g_blockChannels = 0;

// The count is in samples over all channels, not in frames. Blocks are appended in the order they
// are mixed, and Mismatches relies on that to turn a block's index into a position.
void RecordBlock(int32_t group, const int16_t* samples, int32_t count, int32_t channels) {
    (*g_blocks)[group].emplace_back(samples, samples + count);
    // One value for all groups: the channel count of the block mixed last. Mismatches reads it, so
    // blocks of groups with different channel counts must not be mixed in between.
    g_blockChannels = channels;
}

class SyncGroupTest : public SoundTest {
protected:
    static void SetUpTestSuite() { RegisterOnce("audio_create_sync_group", Function_Sound_Register); }
    // Manual mode and the hook are set before any test makes a group, so mixing happens only in
    // SyncGroup_StepMixers and every block from the first one on is recorded.
    void SetUp() override {
        SoundTest::SetUp();
        SyncGroup_SetManualForTests(true);
        g_blocks = &blocks;
        g_SyncGroupMixHook = RecordBlock;
        Start({});
    }
    // The order matters: the groups go while the hook and the map are still valid, and the hook is
    // cleared before g_blocks because RecordBlock dereferences that pointer without a check.
    void TearDown() override {
        SyncGroup_DestroyAll();
        g_SyncGroupMixHook = nullptr;
        g_blocks = nullptr;
        SyncGroup_SetManualForTests(false);
        SoundTest::TearDown();
    }

    // A compressed sound held in memory; its id.
    int32_t AddOgg(const std::vector<uint8_t>& ogg, float gain = 1.0f) {
        // The sound only points at these bytes, so the fixture keeps them. When m_oggs grows, its
        // inner vectors are moved and keep their heap buffers, so pointers handed out earlier stay
        // valid; the inner vectors must not be resized afterwards.
        m_oggs.push_back(ogg);
        auto sound = std::make_unique<AudioAsset>();
        sound->compressed = true;
        sound->compressedData = m_oggs.back().data();
        sound->compressedSize = static_cast<int32_t>(m_oggs.back().size());
        sound->fileName = "layer" + std::to_string(g_Audio.assets.size()) + ".ogg";
        sound->gain = gain;
        g_Audio.assets.push_back(std::move(sound));
        // The asset has been pushed by now, hence the minus one: with two assets present before
        // the call, file name and name both carry the number 2, which is also the id returned.
        g_Audio.names.push_back("layer" + std::to_string(g_Audio.assets.size() - 1));
        return static_cast<int32_t>(g_Audio.assets.size() - 1);
    }

    // Plays the group's source on until `count` blocks have been mixed (bounded).
    void MixBlocks(int32_t group, size_t count) {
        // Stepping first lets a group that was just started queue blocks before the device plays.
        // Each pass then plays some of the queue and steps again to refill it. The count is the
        // total recorded for the group, not the number to add, so callers that want more pass the
        // old size plus the extra.
        SyncGroup_StepMixers();
        for (int32_t pass = 0; pass < 200 && blocks[group].size() < count; ++pass) {
            Mix(8192);
            SyncGroup_StepMixers();
        }
        // A failed ASSERT leaves only this helper; the calling test runs on.
        ASSERT_GE(blocks[group].size(), count);
    }

    // Asks the device itself rather than the group's own flags. EXPECT is used because ASSERT
    // can't stand in a function that returns a value.
    static ALint SourceState(int32_t group) {
        SyncGroupInfo info;
        EXPECT_TRUE(SyncGroup_GetInfo(group, &info));
        ALint state = 0;
        alGetSourcei(info.source, AL_SOURCE_STATE, &state);
        return state;
    }

    // The sample at frame p, channel c of a layer mixed into `out` channels.
    static int32_t LayerSample(const DecodedLayer& l, int64_t p, int32_t c, int32_t out) {
        const int64_t f = p % l.frames;
        if (l.channels == out) return l.samples[static_cast<size_t>(f * l.channels + c)];
        if (l.channels == 1) return l.samples[static_cast<size_t>(f)];
        return (l.samples[static_cast<size_t>(2 * f)] + l.samples[static_cast<size_t>(2 * f + 1)]) / 2;
    }

    // Counts the samples of blocks [from, to) that differ from the layers' sum at the group position.
    int64_t Mismatches(int32_t group, const std::vector<const DecodedLayer*>& layers, size_t from, size_t to) {
        const int32_t out = g_blockChannels;
        const int64_t blockFrames = (kSyncBlockBytes / 2) / out;
        int64_t wrong = 0;
        for (size_t b = from; b < to; ++b) {
            const std::vector<int16_t>& block = blocks[group][b];
            for (int64_t f = 0; f < blockFrames; ++f) {
                for (int32_t c = 0; c < out; ++c) {
                    int32_t expected = 0;
                    for (const DecodedLayer* l : layers) expected += LayerSample(*l, b * blockFrames + f, c, out);
                    // The layers are summed in 32 bits and limited once at the end: 30000 + 10000
                    // gives 32767, while 30000 + 10000 - 20000 stays 20000. The range is
                    // symmetric, so -32768 is never expected.
                    expected = std::clamp(expected, -32767, 32767);
                    if (block[static_cast<size_t>(f * out + c)] != expected) ++wrong;
                }
            }
        }
        return wrong;
    }

    // Recorded blocks by group id, each block holding interleaved samples.
    std::map<int32_t, std::vector<std::vector<int16_t>>> blocks;

private:
    std::vector<std::vector<uint8_t>> m_oggs;
};

constexpr int32_t kLayerRate = 11025;
constexpr int32_t kShort = 27562;        // 2.5 s
// 110248 frames, an exact multiple of the short layer, so both layers wrap on the same frame at
// the long one's end.
constexpr int32_t kLong = 4 * kShort;    // 10 s

TEST_F(SyncGroupTest, LayersOfDifferentLengthsAndChannelCountsStayInStep) {
    struct Case {
        int32_t longChannels, shortChannels;
        int32_t outChannels;  // the first layer's
    };
    for (const Case& c : {Case{1, 1, 1}, Case{2, 1, 2}, Case{1, 2, 1}}) {
        const std::vector<uint8_t> longOgg = ReadLayer(c.longChannels == 1 ? "long_mono.ogg" : "long_stereo.ogg");
        const std::vector<uint8_t> shortOgg = ReadLayer(c.shortChannels == 1 ? "short_mono.ogg" : "short_stereo.ogg");
        const DecodedLayer longPcm = DecodeLayer(longOgg), shortPcm = DecodeLayer(shortOgg);
        ASSERT_EQ(longPcm.frames, kLong);
        ASSERT_EQ(shortPcm.frames, kShort);
        const int32_t group = static_cast<int32_t>(RealByName("audio_create_sync_group", {1}));
        ASSERT_GE(group, 0);
        blocks[group].clear();  // a destroyed group's id is taken again
        // The long layer goes in first and takes slot 0, which makes its channel count the group's
        // output count.
        EXPECT_EQ(RealByName("audio_play_in_sync_group", {group, AddOgg(longOgg), 0, 0}), 0);
        EXPECT_EQ(RealByName("audio_play_in_sync_group", {group, AddOgg(shortOgg)}), 1);
        CallByName("audio_start_sync_group", {group});
        EXPECT_EQ(RealByName("audio_sync_group_is_playing", {group}), 1);
        // Past the long layer's end: the short one has looped four times and more.
        const size_t count = static_cast<size_t>(kLong * 1.5 * c.outChannels / (kSyncBlockBytes / 2)) + 1;
        // The count spans 110248 * 1.5 = 165372 frames, cut to whole blocks plus one, so the
        // comparison also runs across the long layer's own wrap.
        MixBlocks(group, count);
        EXPECT_EQ(g_blockChannels, c.outChannels);
        EXPECT_EQ(Mismatches(group, {&longPcm, &shortPcm}, 0, count), 0)
            << c.longChannels << " + " << c.shortChannels << " channels";
        CallByName("audio_destroy_sync_group", {group});
        EXPECT_EQ(RealByName("audio_sync_group_is_playing", {group}), 0);
    }
}

TEST_F(SyncGroupTest, ASilentLayerIsNotDecodedAndJoinsInStepWhenRaised) {
    const std::vector<uint8_t> longOgg = ReadLayer("long_mono.ogg");
    const std::vector<uint8_t> shortOgg = ReadLayer("short_mono.ogg");
    const DecodedLayer longPcm = DecodeLayer(longOgg), shortPcm = DecodeLayer(shortOgg);
    const int32_t group = Audio_CreateSyncGroup(true);
    Audio_PlayInSyncGroup(group, AddOgg(longOgg));
    // The gain is zero before the layer is added, so no block is ever mixed with it audible until
    // the test raises it.
    const int32_t quiet = AddOgg(shortOgg, 0.0f);
    Audio_PlayInSyncGroup(group, quiet);
    Audio_StartSyncGroup(group);
    MixBlocks(group, 4);
    EXPECT_EQ(Mismatches(group, {&longPcm}, 0, 4), 0) << "silent: only the long layer is heard";
    SyncGroupInfo info;
    ASSERT_TRUE(SyncGroup_GetInfo(group, &info));
    EXPECT_EQ(info.layers[1].blocks, 0) << "a layer below 0.01 is never decoded";
    EXPECT_GT(info.layers[0].blocks, 0);

    g_Audio.assets[static_cast<size_t>(quiet)]->gain = 1.0f;
    SyncGroup_FramePass();  // hands the new gain to the mixer
    // Taken before any further mixing, so this is the index of the first block made with the new
    // gain. The later comparison uses absolute positions: a layer that joined from its own frame 0
    // would fail it.
    const size_t raised = blocks[group].size();
    MixBlocks(group, raised + 3);
    // The first block after the change ramps the gain up; from the next one on both are in step.
    EXPECT_EQ(Mismatches(group, {&longPcm, &shortPcm}, raised + 1, raised + 3), 0);
    ASSERT_TRUE(SyncGroup_GetInfo(group, &info));
    EXPECT_GT(info.layers[1].blocks, 0);
}

TEST_F(SyncGroupTest, TheSlotsRunOutAtAQuarterOfTheChannelsAndRefusalsAreNotCounted) {
    const int32_t sound = AddOgg(ReadLayer("tiny_mono.ogg"));
    const int32_t group = Audio_CreateSyncGroup(false);
    // The same sound may fill many slots; each add takes the next slot number, here 0 to 31.
    for (int32_t i = 0; i < kAudioDefaultChannels / 4; ++i) ASSERT_EQ(Audio_PlayInSyncGroup(group, sound), i);
    trace.text.clear();
    EXPECT_EQ(Audio_PlayInSyncGroup(group, sound), -1);
    EXPECT_EQ(Audio_PlayInSyncGroup(group, sound), -1);
    EXPECT_EQ(trace.Count("Too many sounds added to sync group, not adding this one."), 2);
    SyncGroupInfo info;
    ASSERT_TRUE(SyncGroup_GetInfo(group, &info));
    EXPECT_EQ(info.soundsAdded, 32) << "the refused sounds are not counted";
}

// Groups are bounded in number, and a group without a source of its own is refused.
TEST_F(SyncGroupTest, GroupsAreBoundedAndEachNeedsASource) {
    Audio_SetChannelCount(8);  // the pool leaves the device's other sources free
    std::vector<int32_t> made;
    // The size check ends the loop at the first refusal, since the list then falls behind the
    // counter.
    for (int32_t i = 0; i < kMaxSyncGroups && made.size() == static_cast<size_t>(i); ++i) {
        const int32_t group = Audio_CreateSyncGroup(false);
        if (group >= 0) made.push_back(group);
    }
    ASSERT_EQ(made.size(), static_cast<size_t>(kMaxSyncGroups));
    trace.text.clear();
    EXPECT_EQ(Audio_CreateSyncGroup(false), -1);
    EXPECT_EQ(trace.Lines(), (std::vector<std::string>{"Error: 128 sync groups exist already, no more can be made"}));
    Audio_DestroySyncGroup(made[5]);
    EXPECT_EQ(Audio_CreateSyncGroup(true), made[5]) << "a freed slot makes room";
    // Gives back the groups' slots and sources, so the refusal below can come only from the lack
    // of a source and not from the limit on groups.
    SyncGroup_DestroyAll();

    // Every source of the device taken: the group is refused, not made silent.
    std::vector<ALuint> taken;
    for (int32_t i = 0; i < 4096; ++i) {
        ALuint source = 0;
        // OpenAL keeps an error until it is read, so an old one is cleared here; otherwise it
        // would look like a failure of alGenSources.
        alGetError();
        alGenSources(1, &source);
        if (alGetError() != AL_NO_ERROR || source == 0) break;
        taken.push_back(source);
    }
    trace.text.clear();
    EXPECT_EQ(Audio_CreateSyncGroup(false), -1);
    EXPECT_EQ(trace.Lines(), (std::vector<std::string>{"Error: no audio source is free for a sync group"}));
    ASSERT_FALSE(taken.empty());
    alDeleteSources(1, &taken.back());
    // The source was just deleted and its name may now belong to the new group, so it must not be
    // deleted again with the rest.
    taken.pop_back();
    EXPECT_GE(Audio_CreateSyncGroup(false), 0);
    alDeleteSources(static_cast<ALsizei>(taken.size()), taken.data());
}

TEST_F(SyncGroupTest, AddingChecksTheSoundAndTheGroup) {
    // The fixture started with no sounds, so this one gets id 0, which the first case uses.
    AddSound(MakeWav(1, 16, 8000, 100));  // an uncompressed sound
    const int32_t ogg = AddOgg(ReadLayer("tiny_mono.ogg"));
    const int32_t group = Audio_CreateSyncGroup(true);
    struct Case {
        int32_t group, sound;
        const char* line;
    };
    const Case cases[] = {{group, 0, "Error: cannot play uncompressed sounds in a sync group"},
                          {group, 77, "Error: no sound exists for soundid 77"},
                          {group + 5, ogg, nullptr},
                          {-1, ogg, nullptr}};
    for (const Case& c : cases) {
        trace.text.clear();
        EXPECT_EQ(Audio_PlayInSyncGroup(c.group, c.sound), -1) << c.group << " " << c.sound;
        if (c.line != nullptr) {
            EXPECT_TRUE(trace.Has(c.line)) << trace.text;
        }
    }
    // Every add above was refused, so the group is still empty here.
    Audio_StartSyncGroup(group);
    EXPECT_FALSE(Audio_SyncGroupIsPlaying(group)) << "a group without sounds does not start";
}

TEST_F(SyncGroupTest, RequestsOfOnePeriodEndAsTheLastCallSays) {
    struct Case {
        const char* calls;  // s start, x stop, p pause, r resume; each within one period
        ALint state;
        bool playing;
    };
    const Case cases[] = {{"xs", AL_PLAYING, true}, {"sx", AL_STOPPED, false}, {"pr", AL_PLAYING, true},
                          {"rp", AL_PAUSED, true},  {"sp", AL_PAUSED, true},   {"psx", AL_STOPPED, false}};
    const int32_t sound = AddOgg(ReadLayer("short_stereo.ogg"));
    for (const Case& c : cases) {
        const int32_t group = Audio_CreateSyncGroup(true);
        Audio_PlayInSyncGroup(group, sound);
        Audio_StartSyncGroup(group);
        // Carries out the start, so each case begins from a source that really plays. The case's
        // calls then pile up with no step between them, and the single step after the loop has to
        // settle them all.
        SyncGroup_StepMixers();
        ASSERT_EQ(SourceState(group), AL_PLAYING);
        for (const char* p = c.calls; *p != '\0'; ++p) {
            if (*p == 's') Audio_StartSyncGroup(group);
            if (*p == 'x') Audio_StopSyncGroup(group);
            if (*p == 'p') Audio_PauseSyncGroup(group);
            if (*p == 'r') Audio_ResumeSyncGroup(group);
        }
        SyncGroup_StepMixers();
        const ALint state = SourceState(group);
        // A source that was rewound instead of stopped reports AL_INITIAL, which is accepted as
        // stopped too.
        EXPECT_TRUE(state == c.state || (c.state == AL_STOPPED && state == AL_INITIAL)) << c.calls << ": " << state;
        EXPECT_EQ(Audio_SyncGroupIsPlaying(group), c.playing) << c.calls;
        Audio_DestroySyncGroup(group);
    }
}

TEST_F(SyncGroupTest, TheTrackPositionCountsInTheFirstLayersRateOr44100WithoutOne) {
    const int32_t empty = Audio_CreateSyncGroup(true);
    EXPECT_EQ(RealByName("audio_sync_group_get_track_pos", {empty}), 0.0);
    EXPECT_EQ(RealByName("audio_sync_group_get_track_pos", {empty + 9}), -1.0);

    const int32_t group = Audio_CreateSyncGroup(true);
    Audio_PlayInSyncGroup(group, AddOgg(ReadLayer("short_mono.ogg")));
    Audio_StartSyncGroup(group);
    MixBlocks(group, 4);
    const double atLayerRate = Audio_SyncGroupGetTrackPos(group);
    EXPECT_GT(atLayerRate, 1.0) << "two blocks of 32768 frames at 11025 Hz have played";
    SyncGroup_ReleaseAudioGroup(0);  // the first layer's sound goes
    const double without = Audio_SyncGroupGetTrackPos(group);
    // Nothing is mixed between the two readings, so both stand for the same frame count: 11025
    // frames read as 1.0 with the layer and as 0.25 without it. Multiplying each by its rate
    // compares them in frames, with one frame of tolerance.
    EXPECT_NEAR(without * 44100.0, atLayerRate * kLayerRate, 1.0);
}

TEST_F(SyncGroupTest, DamagedAndEmptyLayersLeaveTheMixWithALogLine) {
    const std::vector<uint8_t> good = ReadLayer("short_mono.ogg");
    const DecodedLayer goodPcm = DecodeLayer(good);
    std::vector<uint8_t> damaged = good;
    // An Ogg stream opens with a page header, so overwriting the start spoils the file for the
    // decoder while the rest of the data stays intact.
    std::fill(damaged.begin(), damaged.begin() + std::min<size_t>(60, damaged.size()), uint8_t{0x33});
    const std::vector<uint8_t> empty = ReadLayer("empty.ogg");
    const int32_t group = Audio_CreateSyncGroup(true);
    Audio_PlayInSyncGroup(group, AddOgg(good));
    Audio_PlayInSyncGroup(group, AddOgg(damaged));
    Audio_PlayInSyncGroup(group, AddOgg(empty));
    // Five zero bytes are too short for even one Ogg page header, so opening this layer fails as
    // well.
    Audio_PlayInSyncGroup(group, AddOgg(std::vector<uint8_t>(5, 0)));
    Audio_StartSyncGroup(group);
    MixBlocks(group, 3);
    SyncGroup_FramePass();
    EXPECT_EQ(Mismatches(group, {&goodPcm}, 0, 3), 0) << "the good layer plays on alone";
    EXPECT_GE(trace.Starting("ov_open_callbacks error").size(), 2u) << trace.text;
    EXPECT_EQ(trace.Starting("Sync group " + std::to_string(group) + ": layer").size(), 1u) << trace.text;
}

TEST_F(SyncGroupTest, UnloadingAnAudioGroupTakesItsLayersOutFirst) {
    const int32_t group = Audio_CreateSyncGroup(true);
    Audio_PlayInSyncGroup(group, AddOgg(ReadLayer("short_mono.ogg")));
    Audio_StartSyncGroup(group);
    MixBlocks(group, 2);
    EXPECT_TRUE(SyncGroup_UsesAudioGroup(0));
    // This only asks for the layer's removal. The mixer closes it in its next step, and until then
    // the group still counts as using the audio group.
    SyncGroup_ReleaseAudioGroup(0);
    EXPECT_TRUE(SyncGroup_UsesAudioGroup(0)) << "until the mixer has closed the layer";
    SyncGroup_StepMixers();
    EXPECT_FALSE(SyncGroup_UsesAudioGroup(0));
    const size_t before = blocks[group].size();
    MixBlocks(group, before + 2);
    // Runs to the list's real size, as MixBlocks may record more blocks than it was asked for.
    for (size_t b = before; b < blocks[group].size(); ++b)
        EXPECT_TRUE(std::all_of(blocks[group][b].begin(), blocks[group][b].end(), [](int16_t s) { return s == 0; }))
            << "an empty mix still plays: silence";
}

// The mixer on its own thread (run under ThreadSanitizer too).
TEST_F(SyncGroupTest, TheMixerThreadPlaysPausesAndStops) {
    // Undoes the manual mode of SetUp before the group is made. The hook may now run on the
    // mixer's thread, so this test judges by the device's output and leaves the recorded blocks
    // alone.
    SyncGroup_SetManualForTests(false);
    const int32_t group = Audio_CreateSyncGroup(true);
    Audio_PlayInSyncGroup(group, AddOgg(ReadLayer("short_stereo.ogg")));
    Audio_PlayInSyncGroup(group, AddOgg(ReadLayer("half_mono.ogg")));
    Audio_StartSyncGroup(group);
    double energy = 0.0;
    for (int32_t tries = 0; tries < 500 && energy <= 1.0; ++tries) {
        SyncGroup_FramePass();
        const std::pair<double, double> e = Mix(2048);
        energy += e.first + e.second;
        if (energy <= 1.0) Thread_Sleep(4);  // until the mixer has queued its first blocks (bounded)
    }
    EXPECT_GT(energy, 1.0);
    // The four requests follow each other without waiting, so the thread may find them pending
    // together or one by one; either way the destroyed group must no longer count as playing.
    Audio_PauseSyncGroup(group);
    Audio_ResumeSyncGroup(group);
    Audio_StopSyncGroup(group);
    Audio_DestroySyncGroup(group);
    EXPECT_FALSE(Audio_SyncGroupIsPlaying(group));
}

}  // namespace
