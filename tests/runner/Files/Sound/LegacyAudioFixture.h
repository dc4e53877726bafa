#pragma once
// Test support: the legacy sound layer on OpenAL Soft's loopback device with
// the new-audio option off, a game folder holding the music files, and a
// container of legacy sounds:
//   0 "blip"   a one-second WAV (kind 0, preloaded)
//   1 "song"   music from "song.mp3" (kind 1)
//   2 "theme"  music from "theme.mid" (kind 1)
// The media player's feeder runs only when the test steps it.

#include <cmath>
#include <vector>

#include "../Function/BuiltinByName.h"
#include "../IO/SaveAreaFixture.h"
#include "Files/Option/Option.h"
#include "Files/Runner/GameData_Load.h"
#include "Files/Sound/AlDevice.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Function_Sound.h"
#include "Files/Sound/Sound_Device.h"
#include "Files/Sound/Sound_Legacy.h"
#include "Files/Sound/Sound_MciMedia.h"
#include "Mp3Fixture.h"
#include "SondContainer.h"
#include "SoundFixture.h"

class LegacyAudioTest : public SaveAreaTest {
protected:
    static void SetUpTestSuite() {
        RegisterOnce("sound_play", Function_Sound_Register);
        Sound_Install();  // legacy sound names as constants
    }
    void SetUp() override {
        SaveAreaTest::SetUp();
        Sound_Reset();
        m_savedBits = g_GameOptions.bits;
        g_GameOptions.bits &= ~(uint64_t{1} << kOptionNewAudio);
        g_AudioOff = false;
        g_isHeadless = false;
        AlDevice_SetKind(AlDeviceKind::Loopback);
        MciMedia_SetManualForTests(true);
        Sound_OpenDevice();
        ASSERT_FALSE(Audio_IsOff());
        ASSERT_FALSE(g_Audio.newAudio);
        c_.Build({{"blip", 0, 1, 0, 0.8f}, {"song", 1, 0, -1, 1.0f, ".mp3"}, {"theme", 1, 0, -1, 1.0f, ".mid"}},
                 {MakeWav(1, 16, 44100, 44100)});
        g_pContainerBase = c_.bytes.data();
        g_pContainerEnd = c_.bytes.data() + c_.bytes.size();
        ASSERT_TRUE(SoundLegacy_Load(c_.bytes.data() + c_.sondBody, c_.sondLength, c_.bytes.data()));
        ASSERT_TRUE(SoundLegacy_LoadWaves(c_.bytes.data() + c_.audoBody, c_.audoLength, c_.bytes.data()));
        SoundLegacy_Prepare();
    }
    void TearDown() override {
        Sound_Quit();
        SoundLegacy_Reset();
        Sound_Reset();
        MciMedia_SetManualForTests(false);
        AlDevice_SetKind(AlDeviceKind::Default);
        g_GameOptions.bits = m_savedBits;
        g_pContainerBase = g_pContainerEnd = nullptr;
        SaveAreaTest::TearDown();
    }

    // The hardware sound of a legacy sound (null when it has none).
    static HardwareSound* HardwareOf(int32_t sound) {
        const LegacySoundSlot* slot = SoundLegacy_Slot(Sound_Get(sound)->handle);
        return slot != nullptr ? slot->hardware : nullptr;
    }

    static ALint SourceInt(ALuint source, ALenum what) {
        ALint v = 0;
        alGetSourcei(source, what, &v);
        return v;
    }

    // The summed energy of n mixed stereo frames.
    static double Energy(int32_t frames) {
        std::vector<float> out(static_cast<size_t>(frames) * 2, 0.0f);
        EXPECT_TRUE(AlDevice_Render(out.data(), frames));
        double e = 0.0;
        for (float s : out) e += static_cast<double>(s) * s;
        return e;
    }

    ContainerBytes c_;

private:
    uint64_t m_savedBits = 0;
};
