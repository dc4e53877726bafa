// The listener and emitters on the loopback device: positions move the mixed
// output between the channels; emitter ids, reuse and growth; the listener's
// index rule, master gain and distance models.

#include "SoundFixture.h"
#include "Files/Support/Support_DsMap.h"

namespace {

class EmitterTest : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        Start({MakeWav(1, 16, kRate, kRate, 300.0)});
    }
    // Left minus right energy over the next mixed frames, after one tick has sent the positions.
    static double Balance() {
        Audio_Tick();
        Mix(1024);  // let the mixer's gain ramps settle
        const auto [left, right] = Mix(4096);
        EXPECT_GT(left + right, 1.0);
        return (left - right) / (left + right);
    }
};

TEST_F(EmitterTest, EmitterAndListenerPositionsMoveTheBalance) {
    const int32_t e = Audio_EmitterCreate();
    Audio_EmitterPosition(e, 100.0f, 0.0f, 0.0f);
    ASSERT_GT(Audio_PlaySoundOn(e, 0, true, 1.0f), kAudioVoiceBase);
    const double onPlusX = Balance();
    EXPECT_GT(std::fabs(onPlusX), 0.3);

    Audio_EmitterPosition(e, -100.0f, 0.0f, 0.0f);  // the voice follows on the next tick
    const double onMinusX = Balance();
    EXPECT_GT(std::fabs(onMinusX), 0.3);
    EXPECT_LT(onPlusX * onMinusX, 0.0);

    // The listener moved past the emitter puts it on the other side again.
    Audio_ListenerSetPosition(0, -200.0f, 0.0f, 0.0f);
    const double listenerMoved = Balance();
    EXPECT_LT(listenerMoved * onMinusX, 0.0);

    // A sound played at a position is placed the same way.
    Audio_ListenerSetPosition(0, 0.0f, 0.0f, 0.0f);
    Audio_StopAll();
    Audio_Tick();
    Audio_Tick();
    Audio_PlaySoundAt(0, 100.0f, 0.0f, 0.0f, 100.0f, 100000.0f, 1.0f, true, 1.0f);
    EXPECT_GT(Balance() * onPlusX, 0.0);
}

// Room x grows to the right: with the listener as it starts (looking along +z,
// y up) a sound at a larger x than the listener's is heard from the right.
TEST_F(EmitterTest, ASoundRightOfTheListenerIsHeardFromTheRight) {
    struct Case {
        const char* what;
        float listenerX;
        float lookAtZ;  // the listener turned round looks along -z
        bool onEmitter;
        float soundX;
        bool right;
    } cases[] = {
        {"emitter right of the listener", 0.0f, 1.0f, true, 100.0f, true},
        {"emitter left of the listener", 0.0f, 1.0f, true, -100.0f, false},
        {"played right of the listener", 0.0f, 1.0f, false, 100.0f, true},
        {"played left of the listener", 0.0f, 1.0f, false, -100.0f, false},
        {"listener moved right past the emitter", 200.0f, 1.0f, true, 100.0f, false},
        {"listener turned round", 0.0f, -1.0f, true, 100.0f, false},
    };
    const int32_t e = Audio_EmitterCreate();
    for (const Case& c : cases) {
        Audio_ListenerSetPosition(0, c.listenerX, 0.0f, 0.0f);
        Audio_ListenerSetOrientation(0, 0.0f, 0.0f, c.lookAtZ, 0.0f, 1.0f, 0.0f);
        Audio_EmitterPosition(e, c.soundX, 0.0f, 0.0f);
        const int32_t voice = c.onEmitter ? Audio_PlaySoundOn(e, 0, true, 1.0f)
                                          : Audio_PlaySoundAt(0, c.soundX, 0.0f, 0.0f, 100.0f, 100000.0f, 1.0f, true, 1.0f);
        ASSERT_GE(voice, kAudioVoiceBase) << c.what;
        const double balance = Balance();  // left minus right
        if (c.right) EXPECT_LT(balance, -0.3) << c.what;
        else EXPECT_GT(balance, 0.3) << c.what;
        Audio_StopVoice(Audio_FindVoice(voice), true);
        Audio_Tick();
    }
}

TEST_F(EmitterTest, EmitterGainScalesItsVoicesOnTheNextTick) {
    const int32_t e = Audio_EmitterCreate();
    Audio_PlaySoundOn(e, 0, true, 1.0f);
    Audio_Tick();
    Mix(1024);
    const auto [l1, r1] = Mix(4096);
    Audio_EmitterGain(e, 0.5f);
    Audio_EmitterGain(e, -1.0f);  // ignored
    EXPECT_EQ(Audio_EmitterGetGain(e), 0.5f);
    Audio_Tick();
    Mix(1024);
    const auto [l2, r2] = Mix(4096);
    EXPECT_NEAR((l2 + r2) / (l1 + r1), 0.25, 0.05);  // energy goes with the square of the gain
}

TEST_F(EmitterTest, FreedEmittersAreReusedWithTheirValuesAndTheTableGrowsByEight) {
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < 8; ++i) ids.push_back(Audio_EmitterCreate());
    EXPECT_EQ(ids, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(g_AudioSpace.emitters.size(), 8u);
    EXPECT_EQ(Audio_EmitterCreate(), 8);
    EXPECT_EQ(g_AudioSpace.emitters.size(), 16u);

    Audio_EmitterPosition(0, 5.0f, 6.0f, 7.0f);
    Audio_EmitterFalloff(0, 10.0f, 20.0f, 2.0f);
    const int32_t voice = Audio_PlaySoundOn(0, 0, true, 1.0f);
    Audio_EmitterFree(0);
    EXPECT_FALSE(Audio_EmitterExists(0));
    EXPECT_FALSE(Audio_IsPlaying(voice));  // soft-stopped with its emitter

    // A freed emitter's id reaches nothing until the emitter is created again.
    Audio_EmitterPosition(0, 99.0f, 99.0f, 99.0f);
    EXPECT_EQ(Audio_EmitterGetComponent(0, 0), 0.0f);
    EXPECT_EQ(Audio_PlaySoundOn(0, 0, true, 1.0f), -1);
    EXPECT_EQ(trace.Count("Audio_PlaySound Attempting to play sound on inactive emitter 0"), 1);

    EXPECT_EQ(Audio_EmitterCreate(), 0);
    EXPECT_EQ(Audio_EmitterGetComponent(0, 0), 5.0f);
    EXPECT_EQ(Audio_EmitterGetComponent(0, 2), 7.0f);
    EXPECT_EQ(g_AudioSpace.emitters[0]->falloffMax, 20.0f);

    for (int32_t bad : {-1, 16, 1000}) {
        EXPECT_FALSE(Audio_EmitterExists(bad));
        EXPECT_EQ(Audio_EmitterGetPitch(bad), 1.0f);
        EXPECT_EQ(Audio_EmitterGetListenerMask(bad), 1u);
        EXPECT_EQ(Audio_PlaySoundOn(bad, 0, false, 1.0f), -1);
    }
}

TEST_F(EmitterTest, OnlyListenerZeroExists) {
    Audio_ListenerSetPosition(1, 5.0f, 5.0f, 5.0f);
    EXPECT_EQ(g_AudioSpace.listener.x, 0.0f);
    EXPECT_EQ(Audio_ListenerGetData(1), -1);
    Audio_ListenerSetPosition(0, 5.0f, 6.0f, 7.0f);
    const int32_t map = Audio_ListenerGetData(0);
    ASSERT_GE(map, 0);

    Audio_SetMasterGain(0, -3.0f);
    EXPECT_EQ(Audio_GetMasterGain(0), 0.0f);
    ALfloat gain = 1.0f;
    alGetListenerf(AL_GAIN, &gain);
    EXPECT_EQ(gain, 0.0f);
    Audio_SetMasterGain(1, 0.5f);
    EXPECT_EQ(Audio_GetMasterGain(0), 0.0f);
    EXPECT_EQ(Audio_GetMasterGain(1), 0.0f);

    Audio_FalloffSetModel(3);
    EXPECT_EQ(alGetInteger(AL_DISTANCE_MODEL), AL_LINEAR_DISTANCE);
    Audio_FalloffSetModel(7);
    EXPECT_EQ(alGetInteger(AL_DISTANCE_MODEL), AL_LINEAR_DISTANCE);
    EXPECT_EQ(trace.Count("Attempting to set audio falloff to unknown model"), 1);
}

}  // namespace
