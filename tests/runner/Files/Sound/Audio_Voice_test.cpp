// Voices on the loopback device: choosing and stealing by priority, soft
// stops, fades in frames, pitch limits, lengths from the buffer, track
// positions, and script ids that no longer (or never) name a voice.

#include "SoundFixture.h"
#include "Files/Instance/Instance_Services.h"
#include "Files/Room/Room_Class.h"

namespace {

class VoiceTest : public SoundTest {
protected:
    // Sound 0: a one-second looping tone; sound 1: a tenth of a second.
    void SetUp() override {
        SoundTest::SetUp();
        Start({MakeWav(1, 16, kRate, kRate), MakeWav(1, 16, kRate, kRate / 10)});
    }
};

TEST_F(VoiceTest, VoicesAllocateThenStealTheEarliestOfTheLowestPriority) {
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < kAudioDefaultChannels; ++i) {
        const float priority = (i == 7 || i == 9) ? 2.0f : 5.0f;
        ids.push_back(Audio_PlaySound(0, priority, true));
        ASSERT_EQ(ids.back(), kAudioVoiceBase + 1 + i);
    }
    ASSERT_EQ(g_AudioVoices.voices.size(), static_cast<size_t>(kAudioDefaultChannels));
    for (int32_t id : ids) EXPECT_TRUE(Audio_IsPlaying(id));

    // Nothing below priority 2: nothing is stolen, nothing is stopped.
    EXPECT_EQ(Audio_PlaySound(0, 2.0f, true), -1);
    EXPECT_TRUE(Audio_IsPlaying(ids[7]));

    // Priority 3 takes voice 7 (the earliest of the two at 2), then voice 9.
    const int32_t first = Audio_PlaySound(0, 3.0f, true);
    EXPECT_EQ(VoiceAt(7)->voiceId, first);
    EXPECT_FALSE(Audio_IsPlaying(ids[7]));
    const int32_t second = Audio_PlaySound(0, 3.0f, true);
    EXPECT_EQ(VoiceAt(9)->voiceId, second);

    // All at 3 or 5 now: a priority-5 sound steals the first voice at 3.
    EXPECT_EQ(Audio_PlaySound(0, 3.0f, true), -1);
    const int32_t third = Audio_PlaySound(0, 5.0f, true);
    EXPECT_EQ(VoiceAt(7)->voiceId, third);
    EXPECT_EQ(g_AudioVoices.voices.size(), static_cast<size_t>(kAudioDefaultChannels));
}

TEST_F(VoiceTest, AFinishedVoiceIsReusedBeforeANewOneIsMade) {
    const int32_t shortVoice = Audio_PlaySound(1, 1.0f, false);
    Mix(kRate / 5);  // past its end
    EXPECT_FALSE(Audio_IsPlaying(shortVoice));
    const int32_t next = Audio_PlaySound(0, 1.0f, false);
    EXPECT_EQ(g_AudioVoices.voices.size(), 1u);
    EXPECT_EQ(VoiceAt(0)->voiceId, next);
}

TEST_F(VoiceTest, AStaleVoiceIdNeverReachesTheVoiceThatNowHoldsItsSlot) {
    const int32_t old = Audio_PlaySound(1, 1.0f, false);
    Mix(kRate / 5);
    const int32_t now = Audio_PlaySound(0, 1.0f, true);
    ASSERT_EQ(VoiceAt(0)->voiceId, now);  // the same slot and source

    Audio_StopSound(old);
    Audio_SoundGain(old, 0.25f, 0);
    Audio_SoundPitch(old, 2.0f);
    Audio_PauseSound(old);
    Audio_SetTrackPosition(old, 0.5f);
    EXPECT_TRUE(Audio_IsPlaying(now));
    EXPECT_FALSE(Audio_IsPaused(now));
    EXPECT_EQ(Audio_SoundGetGain(now), 1.0f);
    EXPECT_EQ(Audio_SoundGetPitch(now), 1.0f);
    EXPECT_EQ(VoiceAt(0)->stopping, 0);
    // Reads of the stale id give the "no such voice" answers.
    EXPECT_FALSE(Audio_IsPlaying(old));
    EXPECT_EQ(Audio_SoundGetGain(old), 0.0f);
    EXPECT_EQ(Audio_SoundGetPitch(old), 1.0f);
    EXPECT_EQ(Audio_SoundLength(old), -1.0f);
    EXPECT_STREQ(Audio_GetName(old), "<undefined>");
}

TEST_F(VoiceTest, IdsOutsideEveryRangeFindNothing) {
    for (int32_t id : {-1, 2, 99999, kAudioBufferSoundBase, kAudioQueueBase, kAudioStreamBase, kAudioVoiceBase,
                       kAudioVoiceBase + 999}) {
        EXPECT_EQ(Audio_GetAsset(id), nullptr) << id;
        EXPECT_FALSE(Audio_Exists(id)) << id;
        EXPECT_FALSE(Audio_IsPlaying(id)) << id;
        EXPECT_STREQ(Audio_GetName(id), "<undefined>") << id;
    }
    EXPECT_EQ(Audio_PlaySound(2, 1.0f, false), 0);
    EXPECT_EQ(trace.Count("Error: no sound exists for soundid 2"), 1);
    EXPECT_TRUE(g_AudioVoices.voices.empty());
}

TEST_F(VoiceTest, ASoftStopSilencesAtOnceAndEndsOnTheNextTick) {
    const int32_t voice = Audio_PlaySound(0, 1.0f, true);
    Mix(512);
    Audio_StopSound(voice);
    EXPECT_FALSE(Audio_IsPlaying(voice));  // a stopping voice is not found by its id
    EXPECT_TRUE(Audio_IsPlaying(0));       // ... but its source still runs
    Mix(256);  // the mixer's own short gain ramp
    const auto [left, right] = Mix(2048);
    EXPECT_LT(left + right, 1e-6);  // silent in the frame of the call
    EXPECT_TRUE(VoiceAt(0)->active);
    Audio_Tick();  // the next tick's voice pass stops it
    EXPECT_FALSE(VoiceAt(0)->active);
    EXPECT_FALSE(Audio_IsPlaying(0));
}

TEST_F(VoiceTest, FadesLastTheirFramesAndEndClamped) {
    // Frames for a fade: time / (1000 / speed), whole numbers, at least 1.
    struct Case { int32_t ms, speed, frames; };
    for (const Case& c : {Case{1000, 60, 62}, Case{1000, 30, 30}, Case{1000, 50, 50}, Case{10, 60, 1},
                          Case{0, 60, 1}, Case{1000, 2000, 1000}, Case{500, 0, 1}}) {
        EXPECT_EQ(Audio_FadeFrames(c.ms, c.speed), c.frames) << c.ms << " ms at " << c.speed;
    }
    // No room: speed 30, so 1000 ms is 30 frames.
    const int32_t voice = Audio_PlaySound(0, 1.0f, true);
    Audio_SoundGain(voice, 0.0f, 1000);
    for (int32_t frame = 1; frame < 30; ++frame) {
        Audio_Tick();
        EXPECT_GT(Audio_SoundGetGain(voice), 0.0f) << frame;
    }
    Audio_Tick();
    EXPECT_EQ(Audio_SoundGetGain(voice), 0.0f);
    // A fade that overshoots ends at the limit.
    Audio_SoundGain(voice, 1.7f, 100);
    for (int32_t frame = 0; frame < 5; ++frame) Audio_Tick();
    EXPECT_EQ(Audio_SoundGetGain(voice), 1.0f);
    // A sound record's fade runs too.
    Audio_SoundGain(0, 0.0f, 100);  // 3 frames
    for (int32_t frame = 0; frame < 3; ++frame) Audio_Tick();
    EXPECT_EQ(Audio_SoundGetGain(0), 0.0f);
}

TEST_F(VoiceTest, AFadeOfOneSecondInARoomAtSpeedSixtyTakesSixtyTwoFrames) {
    CRoom room;
    room.m_Speed = 60;
    g_pRunRoom = &room;
    const int32_t voice = Audio_PlaySound(0, 1.0f, true);
    Audio_SoundGain(voice, 0.0f, 1000);
    int32_t frames = 0;
    while (Audio_SoundGetGain(voice) > 0.0f && frames < 100) {
        Audio_Tick();
        ++frames;
    }
    g_pRunRoom = nullptr;
    EXPECT_EQ(frames, 62);
    // The source follows: silent once the fade is done.
    Mix(512);
    const auto [left, right] = Mix(2048);
    EXPECT_LT(left + right, 1e-6);
}

TEST_F(VoiceTest, SettingTheSameGainTwiceTouchesNothing) {
    const int32_t voice = Audio_PlaySound(0, 1.0f, true);
    Audio_SoundGain(voice, 0.5f, 0);
    const int64_t calls = g_AlDeviceCalls;
    Audio_SoundGain(voice, 0.5f, 0);
    EXPECT_EQ(g_AlDeviceCalls, calls);
    EXPECT_EQ(Audio_SoundGetGain(voice), 0.5f);
}

TEST_F(VoiceTest, PitchIsClampedOnTheVoiceAndTheSound) {
    const int32_t voice = Audio_PlaySound(0, 1.0f, true);
    struct Case { float asked, kept; };
    for (const Case& c : {Case{1000.0f, 256.0f}, Case{0.0f, 0.0039f}, Case{-3.0f, 0.0039f}, Case{1.5f, 1.5f}}) {
        Audio_SoundPitch(voice, c.asked);
        EXPECT_FLOAT_EQ(Audio_SoundGetPitch(voice), c.kept) << c.asked;
        ALfloat onSource = 0.0f;
        alGetSourcef(Audio_VoiceSource(VoiceAt(0)), AL_PITCH, &onSource);
        EXPECT_FLOAT_EQ(onSource, c.kept) << c.asked;
        Audio_SoundPitch(0, c.asked);
        EXPECT_FLOAT_EQ(Audio_SoundGetPitch(0), c.kept) << c.asked;
    }
}

TEST_F(VoiceTest, LengthComesFromTheBufferSizeBitsChannelsAndRate) {
    struct Case { int32_t channels, bits, rate, frames; float seconds; };
    const Case cases[] = {{1, 16, 22050, 22050, 1.0f}, {2, 16, 11025, 22050, 2.0f}, {1, 8, 8000, 4000, 0.5f},
                          {2, 8, 44100, 11025, 0.25f}};
    for (const Case& c : cases) {
        const int32_t id = AddSound(MakeWav(c.channels, c.bits, c.rate, c.frames));
        Audio_PrepareAsset(Audio_GetAsset(id), 0);
        EXPECT_FLOAT_EQ(Audio_SoundLength(id), c.seconds) << c.channels << " x " << c.bits << " at " << c.rate;
        EXPECT_EQ(Audio_GetAsset(id)->totalSamples, c.frames);
    }
    // A voice id gives its sound's length.
    EXPECT_FLOAT_EQ(Audio_SoundLength(Audio_PlaySound(1, 1.0f, false)), 0.1f);
}

TEST_F(VoiceTest, TrackPositionsNeverGoBackwards) {
    const int32_t voice = Audio_PlaySound(1, 1.0f, false);
    float last = 0.0f;
    bool moved = false;
    for (int32_t chunk = 0; chunk < 24; ++chunk) {  // 24 x 256 mixed frames pass the sound's 0.1 s
        Mix(256);
        const float now = Audio_GetTrackPosition(voice);
        EXPECT_GE(now, last) << chunk;
        moved = moved || now > last;
        last = now;
    }
    EXPECT_TRUE(moved);
    EXPECT_FLOAT_EQ(last, Audio_SoundLength(1));  // played to its end

    // A sound id gives the start position of its next play, set only inside its length.
    Audio_SetTrackPosition(0, 0.25f);
    EXPECT_FLOAT_EQ(Audio_GetTrackPosition(0), 0.25f);
    Audio_SetTrackPosition(0, 5.0f);
    EXPECT_FLOAT_EQ(Audio_GetTrackPosition(0), 0.25f);
    const int32_t fromStart = Audio_PlaySound(0, 1.0f, false);
    EXPECT_GE(Audio_GetTrackPosition(fromStart), 0.24f);
}

TEST_F(VoiceTest, PauseAndResumeOneVoiceOrEverySoundOfAnId) {
    const int32_t a = Audio_PlaySound(0, 1.0f, true);
    const int32_t b = Audio_PlaySound(0, 1.0f, true);
    const int32_t c = Audio_PlaySound(1, 1.0f, true);
    Audio_PauseSound(a);
    EXPECT_TRUE(Audio_IsPaused(a));
    EXPECT_TRUE(Audio_IsPlaying(a));  // paused counts as playing
    EXPECT_FALSE(Audio_IsPaused(b));
    Audio_PauseSound(0);
    EXPECT_TRUE(Audio_IsPaused(b));
    EXPECT_FALSE(Audio_IsPaused(c));
    Audio_ResumeAll();
    EXPECT_FALSE(Audio_IsPaused(0));
    Audio_PauseAll();
    EXPECT_TRUE(Audio_IsPaused(c));
}

TEST_F(VoiceTest, ChannelCountChangeRebuildsThePool) {
    const int32_t e = Audio_EmitterCreate();
    Audio_PlaySoundOn(e, 0, true, 1.0f);
    Audio_SetChannelCount(1);
    EXPECT_EQ(g_Audio.channelCount, 2);
    EXPECT_TRUE(g_AudioVoices.voices.empty());
    EXPECT_TRUE(Audio_GetEmitter(e)->voices.empty());  // no pointer to a deleted voice is kept
    EXPECT_EQ(trace.Count("Audio setting channel count to 2"), 1);
    Audio_SetChannelCount(2);
    EXPECT_EQ(trace.Count("Audio setting channel count to 2"), 1);
    EXPECT_NE(Audio_PlaySound(0, 1.0f, true), -1);
    EXPECT_NE(Audio_PlaySound(0, 1.0f, true), -1);
    EXPECT_EQ(Audio_PlaySound(0, 1.0f, true), -1);
    Audio_EmitterPass();  // the emitter's emptied list is walked safely
}

}  // namespace
