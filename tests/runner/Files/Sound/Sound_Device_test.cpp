// The device's life in the run: a machine without a device runs silent and
// says so once; a lost device is opened again and the sounds play on it.

#include "SoundFixture.h"

namespace {

using SoundDeviceTest = SoundTest;

TEST_F(SoundDeviceTest, NoDeviceRunsSilentlyAndSaysSoOnce) {
    AlDevice_SetKind(AlDeviceKind::Default);
    AlDevice_SetDeviceName("Tessarin test: no such device");
    Sound_OpenDevice();
    AlDevice_SetDeviceName(nullptr);
    EXPECT_TRUE(Sound_IsSilent());
    EXPECT_FALSE(Audio_IsOn());
    EXPECT_EQ(trace.Count("Sound: no audio device, running without sound"), 1);

    const int64_t afterOpening = g_AlDeviceCalls;  // only the attempt to open
    AddSound(MakeWav(1, 16, 22050, 100));
    Audio_PrepareAssets();
    for (int32_t frame = 0; frame < 3; ++frame) SoundTick();
    EXPECT_EQ(Audio_PlaySound(0, 1.0f, false), -1);
    EXPECT_EQ(Audio_EmitterCreate(), -1);
    Audio_StopAllImmediately();
    Sound_Quit();
    EXPECT_EQ(g_AlDeviceCalls, afterOpening);
}

TEST_F(SoundDeviceTest, ALostDeviceIsOpenedAgainAndItsSoundsPlay) {
    Start({MakeWav(1, 16, 22050, 22050)});
    const int32_t before = Audio_PlaySound(0, 1.0f, true);
    const int32_t emitter = Audio_EmitterCreate();
    Audio_PlaySoundOn(emitter, 0, true, 1.0f);
    Audio_SetMasterGain(0, 0.5f);
    Audio_FalloffSetModel(4);

    AlDevice_MarkDisconnected();
    SoundTick();
    EXPECT_EQ(trace.Count("Sound: the audio device was disconnected, opening it again"), 1);
    ASSERT_TRUE(Audio_IsOn());
    EXPECT_TRUE(AlDevice_IsOpen());
    EXPECT_FALSE(Audio_IsPlaying(before));  // the voices went with the old device
    EXPECT_TRUE(Audio_GetEmitter(emitter)->voices.empty());
    EXPECT_GT(Audio_GetAsset(0)->alBuffer, 0);  // prepared again on the new one
    ALfloat gain = 0.0f;
    alGetListenerf(AL_GAIN, &gain);
    EXPECT_EQ(gain, 0.5f);  // the scripts' listener settings carried over
    EXPECT_EQ(alGetInteger(AL_DISTANCE_MODEL), AL_LINEAR_DISTANCE_CLAMPED);
    const int32_t after = Audio_PlaySound(0, 1.0f, true);
    EXPECT_GT(after, before);
    EXPECT_TRUE(Audio_IsPlaying(after));
    const auto [left, right] = Mix(2048);
    EXPECT_GT(left + right, 1.0);
    Audio_EmitterPass();
    Audio_Tick();
}

TEST_F(SoundDeviceTest, AConnectedDeviceIsLeftAlone) {
    Start({MakeWav(1, 16, 22050, 22050)});
    const int32_t voice = Audio_PlaySound(0, 1.0f, true);
    SoundTick();
    EXPECT_TRUE(Audio_IsPlaying(voice));
    EXPECT_EQ(trace.Count("Sound: the audio device was disconnected, opening it again"), 0);
}

}  // namespace
