// The legacy sound layer's hardware on the loopback device: four sources per
// sound used in turn, fades counted in frames, the master volume, music from
// MP3 files (and MIDI sounds played as their MP3) through the media control
// interface, and the legacy built-ins' checks.

#include "Files/Sound/Sound_Hardware.h"

#include "../Code/ErrorCapture.h"
#include "Files/Code/Code_Constant.h"
#include "Files/Sound/Audio_Tick.h"
#include "Files/Sound/Sound_Mp3.h"
#include "LegacyAudioFixture.h"

namespace {

// Energy mixes 1024 frames after each play, so the sources' sample offsets grow apart. Without
// that step the offset comparison after the loop would have nothing to tell a restarted source
// from one that played on.
TEST_F(LegacyAudioTest, QuickPlaysOfOneSoundUseItsFourSourcesInTurn) {
    HardwareSound* blip = HardwareOf(0);
    ASSERT_NE(blip, nullptr) << "a preloaded WAV sound has its hardware sound";
    for (int32_t play = 0; play < 5; ++play) {
        CallByName("sound_play", {0});
        Energy(1024);
        const ALuint used = blip->sources[play % kHardwareSources];
        EXPECT_EQ(SourceInt(used, AL_SOURCE_STATE), AL_PLAYING) << "play " << play;
        // The next source must still be idle, which holds only until the turn wraps. With four
        // sources, plays 0 to 2 look at sources 1 to 3; at play 3 the index would be 4, past the
        // last source.
        if (play < kHardwareSources - 1) {
            EXPECT_NE(SourceInt(blip->sources[play + 1], AL_SOURCE_STATE), AL_PLAYING) << "play " << play;
        }
    }
    // The fifth play started source 0 again: it is behind source 1, which played on.
    EXPECT_LT(SourceInt(blip->sources[0], AL_SAMPLE_OFFSET), SourceInt(blip->sources[1], AL_SAMPLE_OFFSET));
    EXPECT_GT(Energy(256), 0.0) << "the sound is heard";
    EXPECT_EQ(RealByName("sound_isplaying", {0}), 1);
    CallByName("sound_stop", {0});
    EXPECT_EQ(RealByName("sound_isplaying", {0}), 0);
}

TEST_F(LegacyAudioTest, FadesTakeTheirTimeInFramesOfTheRoomSpeed) {
    struct Case {
        int32_t milliseconds;
        int32_t frames;  // at the speed of 30 used without a room
    };
    // Frames are milliseconds x 30 / 1000: 1000 gives 30 and 100 gives 3. 20 ms comes to 0.6 of a
    // frame and 0 ms to none, yet both still take one tick.
    for (const Case& c : {Case{1000, 30}, Case{100, 3}, Case{0, 1}, Case{20, 1}}) {
        // The case before left the hardware volume at 0, so it is raised again and one tick
        // carries it over; the assertion below confirms the start value before the fade begins.
        CallByName("sound_volume", {0, 1.0});
        SoundTick();
        HardwareSound* blip = HardwareOf(0);
        ASSERT_NE(blip, nullptr);
        ASSERT_EQ(blip->volume, 1.0f);
        CallByName("sound_fade", {0, 0.0, c.milliseconds});
        // Runs one tick fewer than the fade needs. For the one-frame cases no tick runs here, so
        // the check below also shows that sound_fade itself does not silence the sound; the next
        // tick does.
        for (int32_t frame = 1; frame < c.frames; ++frame) SoundTick();
        EXPECT_GT(blip->volume, 0.0f) << c.milliseconds << " ms: one frame before the end";
        SoundTick();
        EXPECT_EQ(blip->volume, 0.0f) << c.milliseconds << " ms: over after " << c.frames << " frames";
        EXPECT_EQ(Sound_Get(0)->volume, 1.0) << "a fade keeps the sound's own volume";
    }
}

TEST_F(LegacyAudioTest, PlayingSourcesFollowTheFadeAndTheMasterVolume) {
    HardwareSound* blip = HardwareOf(0);
    ASSERT_NE(blip, nullptr);
    // The master volume is set before the sound starts, so the source's gain after the first tick
    // must hold both factors: 0.8 x 0.5 = 0.4.
    CallByName("sound_global_volume", {0.5});
    CallByName("sound_play", {0});
    SoundTick();
    ALfloat gain = 0.0f;
    alGetSourcef(blip->sources[0], AL_GAIN, &gain);
    EXPECT_FLOAT_EQ(gain, 0.8f * 0.5f) << "the sound's volume times the master volume";
    CallByName("sound_fade", {0, 0.2, 100});
    // 100 ms is three frames at speed 30, so the fade has just reached its target and the gain is
    // 0.2 x 0.5 = 0.1.
    for (int32_t frame = 0; frame < 3; ++frame) SoundTick();
    alGetSourcef(blip->sources[0], AL_GAIN, &gain);
    EXPECT_FLOAT_EQ(gain, 0.2f * 0.5f);
}

TEST_F(LegacyAudioTest, MissingSoundsRaiseTheScriptErrorExceptForTheQuery) {
    struct Case {
        const char* name;
        std::vector<Val> args;
    };
    const std::vector<Case> cases = {{"sound_play", {9}},
                                     {"sound_stop", {9}},
                                     {"sound_volume", {9, 1}},
                                     {"sound_fade", {9, 0, 10}},
                                     {"sound_effect_echo", {9, 1, 1, 1, 1, 1}},
                                     {"sound_3d_set_sound_cone", {-1, 0, 0, 0, 0, 0, 0}},
                                     {"sound_pan", {9, 0.5}}};
    // A new ErrorCapture for each case keeps the message of one built-in from satisfying the check
    // of the next.
    for (const Case& c : cases) {
        ErrorCapture errors;
        CallByName(c.name, c.args);
        EXPECT_TRUE(errors.Says("Sound does not exist.")) << c.name;
    }
    // One capture spans both calls below, so the last check covers the query on missing sound 9 as
    // well as the echo call on sound 0.
    ErrorCapture errors;
    EXPECT_EQ(RealByName("sound_isplaying", {9}), 0);
    EXPECT_FALSE(errors.Reported()) << "sound_isplaying answers false without an error";
    CallByName("sound_effect_echo", {0, 1, 1, 1, 1, 1});
    EXPECT_FALSE(errors.Reported()) << "an existing sound is accepted";
}

TEST_F(LegacyAudioTest, WithTheNewAudioEngineTheLegacyBuiltinsDoNothing) {
    // The flag is switched after the fixture has made the hardware sounds, so sound 0 could still
    // be played. A call on 9 would raise the script error in legacy mode, and a first play of
    // sound 0 would start source 0; neither may happen.
    g_Audio.newAudio = true;
    ErrorCapture errors;
    CallByName("sound_play", {9});
    CallByName("sound_play", {0});
    EXPECT_FALSE(errors.Reported());
    ASSERT_NE(HardwareOf(0), nullptr);
    EXPECT_NE(SourceInt(HardwareOf(0)->sources[0], AL_SOURCE_STATE), AL_PLAYING);
    g_Audio.newAudio = false;
}

TEST_F(LegacyAudioTest, MidiEndingsBecomeMp3) {
    // Only a final ".mid" or ".midi" is exchanged. Earlier dots stay, a name without a dot is left
    // alone, and the match is case-sensitive, so "x.MID" is returned unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"theme.mid", "theme.mp3"}, {"theme.midi", "theme.mp3"}, {"a.b.mid", "a.b.mp3"},
        {"mid", "mid"},             {"x.MID", "x.MID"},          {"song.mp3", "song.mp3"}};
    for (const auto& [name, played] : cases) EXPECT_EQ(SoundHardware_MidiToMp3(name), played) << name;
}

TEST_F(LegacyAudioTest, Mp3MusicPlaysThroughTheMediaPlayerAndStops) {
    ASSERT_TRUE(WriteBytes(game + "/song.mp3", EncodeMp3(2, 44100, 1.0)));
    CallByName("sound_play", {1});
    EXPECT_EQ(Mp3_Counter(), 1);
    ASSERT_TRUE(MciMedia_IsOpen("MediaFile1")) << trace.text;
    EXPECT_EQ(RealByName("sound_isplaying", {1}), 1) << "asks the MP3 status";
    // The feeder is stepped by hand to queue decoded music before Energy mixes; the order matters
    // because the mix can only contain what is already queued.
    MciMedia_StepFeeder();
    EXPECT_GT(Energy(4096), 1.0) << "the music is heard";
    CallByName("sound_stop", {1});
    EXPECT_FALSE(MciMedia_IsOpen("MediaFile1")) << "stopping closes the music";
    EXPECT_EQ(Mp3_Counter(), 0);
    EXPECT_EQ(RealByName("sound_isplaying", {1}), 0);
}

TEST_F(LegacyAudioTest, AMidiSoundPlaysTheMp3OfItsName) {
    // Only theme.mp3 is written, so the open below can succeed only if the MIDI sound's name was
    // turned into the MP3's.
    ASSERT_TRUE(WriteBytes(game + "/theme.mp3", EncodeMp3(1, 22050, 0.5)));
    CallByName("sound_loop", {2});
    ASSERT_TRUE(MciMedia_IsOpen("MediaFile1")) << trace.text;
    MciMedia_StepFeeder();
    EXPECT_GT(Energy(4096), 1.0);
    CallByName("sound_stop_all");
    EXPECT_FALSE(MciMedia_IsOpen("MediaFile1"));
}

TEST_F(LegacyAudioTest, MusicFadesThroughTheMediaPlayersVolume) {
    ASSERT_TRUE(WriteBytes(game + "/song.mp3", EncodeMp3(2, 44100, 1.0)));
    CallByName("sound_play", {1});
    CallByName("sound_fade", {1, 0.0, 100});
    for (int32_t frame = 0; frame < 3; ++frame) SoundTick();
    EXPECT_EQ(g_SoundHardware.mp3Volume, 0.0f);
    // Starts at 1 so that a failed gain query cannot pass for a faded source.
    ALfloat gain = 1.0f;
    alGetSourcef(MciMedia_SourceForTests("MediaFile1"), AL_GAIN, &gain);
    EXPECT_EQ(gain, 0.0f) << "the volume reached the player's source";
}

TEST_F(LegacyAudioTest, LegacySoundNamesResolveAsConstants) {
    ScriptValue v{};
    ASSERT_TRUE(Code_Constant_Resolve("theme", &v));
    // A sound's name resolves to its index in the table. The same value is used for both lookups,
    // so 0 for "blip" also shows that the 2 from "theme" was overwritten.
    EXPECT_EQ(v.real, 2.0);
    EXPECT_TRUE(Code_Constant_Resolve("blip", &v));
    EXPECT_EQ(v.real, 0.0);
}

}  // namespace
