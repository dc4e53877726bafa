// The Sound family's table (every name, argument count and place), its
// switches, and a run with audio off that must not call OpenAL at all.

#include "SoundFixture.h"
#include "Files/Code/Code_Value.h"

namespace {

// One row of the expected table: a name and the argument count it must be registered with. The
// order test checks rows by position, and the silent run calls them by name.
struct Expected {
    const char* name;
    int32_t argumentCount;
};

// The script API of audio, in registration order.
const Expected kTable[] = {
    {"sound_play", 1}, {"sound_loop", 1}, {"sound_stop", 1}, {"sound_stop_all", 0}, {"sound_isplaying", 1},
    {"sound_volume", 2}, {"sound_fade", 3}, {"sound_pan", 2}, {"sound_background_tempo", 1},
    {"sound_global_volume", 1}, {"sound_set_search_directory", 1}, {"sound_effect_set", 2},
    {"sound_effect_chorus", 8}, {"sound_effect_compressor", 7}, {"sound_effect_echo", 6},
    {"sound_effect_flanger", 8}, {"sound_effect_gargle", 3}, {"sound_effect_equalizer", 4},
    {"sound_effect_reverb", 5}, {"sound_3d_set_sound_position", 4}, {"sound_3d_set_sound_velocity", 4},
    {"sound_3d_set_sound_distance", 3}, {"sound_3d_set_sound_cone", 7}, {"cd_init", 0}, {"cd_present", 0},
    {"cd_number", 0}, {"cd_playing", 0}, {"cd_paused", 0}, {"cd_track", 0}, {"cd_length", 0},
    {"cd_track_length", 1}, {"cd_position", 0}, {"cd_track_position", 0}, {"cd_play", 2}, {"cd_stop", 0},
    {"cd_pause", 0}, {"cd_resume", 0}, {"cd_set_position", 1}, {"cd_set_track_position", 1},
    {"cd_open_door", 0}, {"cd_close_door", 0}, {"MCI_command", 1}, {"audio_listener_position", 3},
    {"audio_listener_velocity", 3}, {"audio_listener_orientation", 6}, {"audio_emitter_position", 4},
    {"audio_emitter_velocity", 4}, {"audio_system", 0}, {"audio_emitter_create", 0}, {"audio_emitter_free", 1},
    {"audio_play_sound", 3}, {"audio_play_sound_on", 4}, {"audio_play_sound_at", 9},
    {"audio_falloff_set_model", 1}, {"audio_stop_sound", 1}, {"audio_pause_sound", 1},
    {"audio_resume_sound", 1}, {"audio_pause_all", 0}, {"audio_resume_all", 0}, {"audio_is_playing", 1},
    {"audio_is_paused", 1}, {"audio_exists", 1}, {"audio_master_gain", 1}, {"audio_emitter_exists", 1},
    {"audio_get_type", 1}, {"audio_emitter_gain", 2}, {"audio_emitter_pitch", 2}, {"audio_emitter_falloff", 4},
    {"audio_channel_num", 1}, {"audio_play_music", 2}, {"audio_stop_music", 0}, {"audio_pause_music", 0},
    {"audio_resume_music", 0}, {"audio_music_is_playing", 0}, {"audio_music_gain", 2},
    {"audio_sound_gain", 3}, {"audio_sound_pitch", 2}, {"audio_stop_all", 0}, {"audio_sound_length", 1},
    {"audio_emitter_get_gain", 1}, {"audio_emitter_get_pitch", 1}, {"audio_emitter_get_x", 1},
    {"audio_emitter_get_y", 1}, {"audio_emitter_get_z", 1}, {"audio_emitter_get_vx", 1},
    {"audio_emitter_get_vy", 1}, {"audio_emitter_get_vz", 1}, {"audio_listener_set_position", 4},
    {"audio_listener_set_velocity", 4}, {"audio_listener_set_orientation", 7}, {"audio_listener_get_data", 1},
    {"audio_set_master_gain", 2}, {"audio_get_master_gain", 1}, {"audio_sound_get_gain", 1},
    {"audio_sound_get_pitch", 1}, {"audio_get_name", 1}, {"audio_sound_set_track_position", 2},
    {"audio_sound_get_track_position", 1}, {"audio_group_load", 1}, {"audio_group_unload", 1},
    {"audio_group_is_loaded", 1}, {"audio_group_load_progress", 1}, {"audio_group_name", 1},
    {"audio_group_stop_all", 1}, {"audio_group_set_gain", 3}, {"audio_create_buffer_sound", 6},
    {"audio_free_buffer_sound", 1}, {"audio_create_play_queue", 3}, {"audio_free_play_queue", 1},
    {"audio_queue_sound", 4}, {"audio_start_recording", 1}, {"audio_stop_recording", 1},
    {"audio_get_recorder_count", 0}, {"audio_get_recorder_info", 1}, {"audio_sound_get_listener_mask", 1},
    {"audio_sound_set_listener_mask", 2}, {"audio_emitter_get_listener_mask", 1},
    {"audio_emitter_set_listener_mask", 2}, {"audio_get_listener_mask", 0}, {"audio_set_listener_mask", 1},
    {"audio_get_listener_info", 1}, {"audio_get_listener_count", 0}, {"audio_create_sync_group", 1},
    {"audio_destroy_sync_group", 1}, {"audio_play_in_sync_group", 4}, {"audio_start_sync_group", 1},
    {"audio_pause_sync_group", 1}, {"audio_resume_sync_group", 1}, {"audio_stop_sync_group", 1},
    {"audio_sync_group_get_track_pos", 1}, {"audio_sync_group_debug", 1}, {"audio_sync_group_is_playing", 1},
    {"audio_create_stream", 1}, {"audio_destroy_stream", 1}, {"audio_debug", 1},
};

class SoundBuiltinTest : public SoundTest {
protected:
    // The base fixture comes first, then the function table is emptied so that the Sound family
    // alone fills it from index 0; the order test relies on that when it compares entry i with row
    // i of kTable.
    void SetUp() override {
        SoundTest::SetUp();
        Code_Function_Free();
        Function_Sound_Register();
    }
    // Undoes the set-up in reverse: the function table goes before the base fixture is torn down.
    void TearDown() override {
        Code_Function_Free();
        SoundTest::TearDown();
    }

    // Calls a built-in by name with real arguments; the result as it came back.
    static ScriptValue Call(const char* name, std::vector<double> arguments = {}) {
        int32_t id = -1;
        EXPECT_TRUE(Code_Function_FindId(name, &id)) << name;
        std::vector<ScriptValue> values;
        for (double a : arguments) values.push_back(ScriptValue_Real(a));
        // Addresses are taken only once the values are all in place, because a later push_back
        // could reallocate the vector and leave earlier pointers dangling.
        std::vector<ScriptValue*> pointers;
        for (ScriptValue& v : values) pointers.push_back(&v);
        // Starts undefined, so a handler that writes no result can be told from one that returns
        // 0; the legacy and silent-run checks expect exactly this kind back.
        ScriptValue result = ScriptValue_Undefined();
        VM_CallBuiltin(nullptr, nullptr, &result, static_cast<int32_t>(pointers.size()), id, pointers.data());
        return result;
    }
    static double Real(const char* name, std::vector<double> arguments = {}) {
        // A result that is not a real number fails the check here, so a caller comparing with 0.0
        // cannot pass by accident on an undefined result.
        const ScriptValue r = Call(name, std::move(arguments));
        EXPECT_EQ(r.Kind(), VALUE_REAL) << name;
        return r.real;
    }
};

TEST_F(SoundBuiltinTest, TheWholeTableInItsOrder) {
    // The counts are asserted before the loop, so its fixed bound of 135 stays inside both tables;
    // the last one also shows that nothing besides the Sound family is registered.
    ASSERT_EQ(std::size(kTable), 135u);
    ASSERT_EQ(Function_Sound_Count(), 135);
    ASSERT_EQ(g_BuiltinFunctionCount, 135);
    for (int32_t i = 0; i < 135; ++i) {
        EXPECT_STREQ(g_pBuiltinFunctions[i].name, kTable[i].name) << i;
        EXPECT_EQ(g_pBuiltinFunctions[i].argumentCount, kTable[i].argumentCount) << kTable[i].name;
        EXPECT_NE(g_pBuiltinFunctions[i].handler, nullptr) << kTable[i].name;
    }
}

TEST_F(SoundBuiltinTest, ScriptsPlayStopAndQueryThroughTheTable) {
    Start({MakeWav(1, 16, 22050, 22050)});
    EXPECT_EQ(Real("audio_system"), 1.0);
    // Looped, so the one-second sound cannot run out before the playing check that follows.
    const double voice = Real("audio_play_sound", {0, 10, 1});
    // Voice ids count up from kAudioVoiceBase: this first play gets base + 1, and the play at the
    // end of the test gets base + 2 although the first voice has been stopped by then.
    EXPECT_EQ(voice, kAudioVoiceBase + 1);
    EXPECT_EQ(Real("audio_is_playing", {voice}), 1.0);
    EXPECT_EQ(Real("audio_exists", {0}), 1.0);
    // A voice id works here as well as a sound id: it yields the name of the sound being played,
    // sound 0.
    const ScriptValue name = Call("audio_get_name", {voice});
    EXPECT_STREQ(ScriptValue_GetText(&name), "snd0");
    // The result is const and freeing needs a value it may change, so a copy is passed; the text
    // is compared before that, since it must not be read afterwards.
    ScriptValue copy = name;
    ScriptValue_Free(&copy);
    // Asks for more than the limit: 1000 goes in and 256 is read back. The pitch is set on sound 0
    // itself, not on the voice.
    Call("audio_sound_pitch", {0, 1000});
    EXPECT_FLOAT_EQ(static_cast<float>(Real("audio_sound_get_pitch", {0})), 256.0f);
    // No tick runs between the stop and the query, so the voice must cease to count as playing at
    // once.
    Call("audio_stop_sound", {voice});
    EXPECT_EQ(Real("audio_is_playing", {voice}), 0.0);
    // A handler given fewer arguments than it reads takes 0 for the rest.
    EXPECT_EQ(Real("audio_play_sound", {}), kAudioVoiceBase + 2);
}

TEST_F(SoundBuiltinTest, DeprecatedBuiltinsSaySo) {
    Start({});
    EXPECT_EQ(Real("audio_music_is_playing"), 0.0);
    EXPECT_EQ(trace.Count("audio_music_is_playing :: deprecated function"), 1);
    // Goes through Call because only the notice matters here, not the kind of the result.
    Call("audio_music_gain", {0, 1});
    EXPECT_EQ(trace.Count("audio_music_gain :: deprecated function"), 1);

    EXPECT_EQ(Real("cd_present"), 0.0);
    // Passes no argument at all, since a number would be a script error for this built-in; the
    // answer must still be text.
    const ScriptValue mci = Call("MCI_command", {});
    EXPECT_EQ(mci.Kind(), VALUE_STRING);
    ScriptValue copy = mci;
    ScriptValue_Free(&copy);
    // The legacy layer stays silent while the new-audio engine runs.
    EXPECT_EQ(Call("sound_isplaying", {0}).Kind(), VALUE_UNDEFINED);
    // Group 0 counts as loaded although the test loads no group; group 1 does not.
    EXPECT_EQ(Real("audio_group_is_loaded", {0}), 1.0);
    EXPECT_EQ(Real("audio_group_is_loaded", {1}), 0.0);
}

// -noaudio, -headless: the run is silent, says so once, and never calls OpenAL.
TEST_F(SoundBuiltinTest, ASilentRunMakesNoOpenAlCall) {
    struct Case { bool noAudio, headless; const char* line; };
    // Each case sets one switch and clears the other, so either must silence the engine by itself.
    for (const Case& c : {Case{true, false, "Sound: audio is off (-noaudio), running without sound"},
                          Case{false, true, "Sound: headless run, running without sound"}}) {
        // Both cases run in one test, so engine state and trace text left by the round before are
        // dropped; a leftover notice would upset the count of 1 below.
        Sound_Reset();
        trace.text.clear();
        g_AudioOff = c.noAudio;
        g_isHeadless = c.headless;
        AlDevice_SetKind(AlDeviceKind::Default);
        // Zeroed after the reset and before the open, so the count checked below covers the open,
        // the frames, the built-in calls and the shutdown, but nothing the reset did.
        AlDevice_ResetCallCount();

        Sound_OpenDevice();
        AddSound(MakeWav(1, 16, 22050, 100));
        Audio_PrepareAssets();
        for (int32_t frame = 0; frame < 3; ++frame) SoundTick();
        for (const Expected& entry : kTable) {
            // MCI_command reads its command as text (a number is a script error); the CD tests cover it.
            if (std::string(entry.name) == "MCI_command") continue;
            // Nine arguments are enough for the widest entry, audio_play_sound_at; narrower ones
            // are handed more than they declare. The leading 0 is the id of the sound added above.
            const ScriptValue r = Call(entry.name, {0, 1, 1, 1, 1, 1, 1, 1, 1});
            if (r.Kind() == VALUE_STRING) {
                ScriptValue copy = r;
                ScriptValue_Free(&copy);
            }
        }
        EXPECT_EQ(Call("audio_play_sound", {0, 1, 0}).Kind(), VALUE_UNDEFINED);  // the result is left untouched
        Audio_StopAllImmediately();
        Sound_Quit();

        EXPECT_EQ(g_AlDeviceCalls, 0) << c.line;
        // One notice for the whole round: the open, three ticks and the loop's 134 calls (135 rows
        // less MCI_command) must not repeat it.
        EXPECT_EQ(trace.Count(c.line), 1);
        EXPECT_FALSE(Audio_Exists(0));
        EXPECT_FALSE(AlDevice_IsOpen());
    }
}

}  // namespace
