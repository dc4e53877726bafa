// The test game from its embedded container with sound: its SOND and AUDO
// chunks read by the new-audio readers, the device opened on OpenAL Soft's
// null back end, and the click effect its controller plays at every room
// start heard (as a playing voice) in both rooms.

#include <cstdlib>
#include <string>

#include "../Run/StepDriver.h"
#include "ConsoleLines.h"
#include "Files/Code/Code_Constant.h"
#include "Files/Code/Code_Function.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/Networking/Async_Requests.h"
#include "Files/Option/Option.h"
#include "Files/Support/Support_DsMap.h"
#include "Files/Support/Support_DsTables.h"
#include "Files/Runner/GameData_Chunks.h"
#include "Files/Runner/GameData_Load.h"
#include "Files/Sound/AlDevice.h"
#include "Files/Sound/Audio_Group.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Audio_Tick.h"
#include "Files/Sound/Audio_Voice.h"
#include "Files/Sound/Function_Sound.h"
#include "Files/Sound/Sound_Device.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Linux/GameLinkM.h"
#include "TestGame.h"
#include "TestGameChunks.h"

namespace {

class TestGameSoundTest : public StepTest {
protected:
    void SetUp() override {
        // The map table grows once and lives for the run: grow it before the blocks are counted.
        DsTable_Destroy(&g_DsMaps, DsMap_CreateFromPairs(0));
        StepTest::SetUp();
        savedTrace_ = TraceConsole;
        TraceConsole = &trace_;
        const char* drivers = getenv("ALSOFT_DRIVERS");
        savedDrivers_ = drivers != nullptr ? drivers : "";
        hadDrivers_ = drivers != nullptr;
        setenv("ALSOFT_DRIVERS", "null", 1);
        savedBits_ = g_GameOptions.bits;
        g_GameOptions.bits |= uint64_t{1} << kOptionNewAudio;  // the game's own option word sets it too
        Sound_Reset();
        Sound_Install();

        Game_FillLinkRecord(&game_);
        g_pGameLinkRecord = &game_;
        bytes_.assign(game_.container, game_.container + game_.containerSize);
        g_pContainerBase = bytes_.data();
        g_pContainerEnd = bytes_.data() + bytes_.size();
        TestGame_LoadChunks(bytes_, [this](const ByteView&, const ChunkInfo& chunk) {
            if (chunk.tag == GameData_Tag("SPRT")) {
                ASSERT_TRUE(Sprite_Load(chunk.body.data, static_cast<uint32_t>(chunk.body.size), bytes_.data()));
            } else if (chunk.tag == GameData_Tag("SOND") || chunk.tag == GameData_Tag("AGRP") ||
                       chunk.tag == GameData_Tag("AUDO")) {
                ASSERT_EQ(GameData_DispatchChunk(chunk), ChunkDispatch::Read);  // through the installed readers
            }
        });
        ASSERT_FALSE(HasFatalFailure());
        Sprite_InstallInstanceServices();
        ASSERT_TRUE(Object_Prepare());
        TestGame_ResetCalls();

        Code_Function_Free();
        Function_Sound_Register();
        Code_Function_FindId("audio_play_sound", &TestGame::Builtin::audio_play_sound.id);

        AlDevice_SetKind(AlDeviceKind::Default);
        Sound_OpenDevice();
        Audio_PrepareAssets();
    }

    void TearDown() override {
        Run_EndGame();  // stops every voice through the end-of-game hook
        Run_FreeCarryList();
        RoomStateArray_SetLength(0);
        Sound_Quit();
        Sound_Reset();
        GameData_ResetChunkReaders();
        Code_Function_Free();
        TestGame::Builtin::audio_play_sound.id = 0;
        Sprite_DeleteAll();
        g_pContainerBase = g_pContainerEnd = nullptr;
        TestGame_ResetCalls();
        g_GameOptions.bits = savedBits_;
        if (hadDrivers_) setenv("ALSOFT_DRIVERS", savedDrivers_.c_str(), 1);
        else unsetenv("ALSOFT_DRIVERS");
        TraceConsole = savedTrace_;
        StepTest::TearDown();
    }

    ConsoleLines trace_;
    GameLinkRecord game_{};
    std::vector<uint8_t> bytes_;

private:
    tagIConsole* savedTrace_ = nullptr;
    std::string savedDrivers_;
    bool hadDrivers_ = false;
    uint64_t savedBits_ = 0;
};

TEST_F(TestGameSoundTest, TheClickPlaysAtEveryRoomStart) {
    ASSERT_TRUE(Audio_IsOn()) << trace_.text;
    ASSERT_EQ(Audio_GetAssetCount(), TestGame::Sound::kCount);
    EXPECT_EQ(Audio_Find("SndClick"), TestGame::Sound::SndClick);
    // Sound names are asset names for constants and asset queries too.
    EXPECT_EQ(Code_Constant_FindAsset(CONSTANT_ASSET_AUDIO, "SndChime"), TestGame::Sound::SndChime);
    EXPECT_GT(Audio_GetAsset(TestGame::Sound::SndClick)->alBuffer, 0);
    EXPECT_GT(Audio_SoundLength(TestGame::Sound::SndClick), 0.0f);
    // The chime lives in an audio group that is not loaded: no data here, nothing prepared.
    EXPECT_EQ(Audio_GetAsset(TestGame::Sound::SndChime)->group, 1);
    EXPECT_EQ(Audio_GetAsset(TestGame::Sound::SndChime)->data, nullptr);

    StartGame();
    ASSERT_NE(g_pRunRoom, nullptr);
    EXPECT_EQ(TestGame_CallCount(TestGame::Code::pfl_Object_ObjController_Other_4), 1);
    EXPECT_TRUE(Audio_IsPlaying(TestGame::Sound::SndClick));
    EXPECT_EQ(g_AudioVoices.nextVoiceId, kAudioVoiceBase + 2);  // one voice played

    // Frames as the run loop makes them: the tick, then the step, until the balls change rooms.
    const int32_t firstRoom = g_RunState.roomIndex;
    for (int32_t frame = 0; frame < TestGame::kRoomStay + 5 && g_RunState.roomIndex == firstRoom; ++frame) {
        SoundTick();
        DoAStep();
        if (g_RoomChangeCode >= 0) Run_GotoRoom(g_RoomChangeCode);
    }
    ASSERT_NE(g_RunState.roomIndex, firstRoom);
    EXPECT_EQ(TestGame_CallCount(TestGame::Code::pfl_Object_ObjController_Other_4), 2);
    EXPECT_EQ(g_AudioVoices.nextVoiceId, kAudioVoiceBase + 3);
    const AudioVoice* second = nullptr;
    for (const auto& voice : g_AudioVoices.voices)
        if (voice->voiceId == kAudioVoiceBase + 2) second = voice.get();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->soundId, TestGame::Sound::SndClick);
    EXPECT_TRUE(second->active);  // started (a finished voice stays active until it is reused)
    EXPECT_EQ(trace_.Count("Error: no sound exists for soundid 0"), 0);
    for (const std::string& line : trace_.Lines()) EXPECT_EQ(line.find("rror"), std::string::npos) << line;
}

// The chime's group file lies beside the game: it loads on the loader thread,
// its Ogg Vorbis image is decoded into a buffer, and the chime plays.
TEST_F(TestGameSoundTest, TheChimesAudioGroupLoadsFromItsFileAndTheChimePlays) {
    ASSERT_TRUE(Audio_IsOn()) << trace_.text;
    LoadSave_SetGame(nullptr, false, TESTGAME_DATA_DIR "/data.win");
    Async_ResetForTests();
    const int32_t chime = TestGame::Sound::SndChime;
    EXPECT_STREQ(AudioGroup_Name(1), "audiogroup_sfx");
    EXPECT_EQ(Audio_PlaySound(chime, 1.0f, false), -1) << "its group is not loaded";
    ASSERT_TRUE(AudioGroup_LoadFile(1)) << trace_.text;
    g_AudioGroups[1]->loader->Join();
    SoundTick();
    ASSERT_TRUE(AudioGroup_IsLoaded(1)) << trace_.text;
    ASSERT_NE(Async_GetHead(), nullptr) << "the load's event 72 is posted";
    EXPECT_EQ(Async_GetHead()->m_pNext, nullptr) << "exactly one";
    EXPECT_GT(Audio_GetAsset(chime)->alBuffer, 0) << trace_.text;
    EXPECT_NE(trace_.text.find("Decoding ogg chime.ogg ...\n"), std::string::npos) << trace_.text;
    EXPECT_GT(Audio_SoundLength(chime), 0.0f);
    EXPECT_GE(Audio_PlaySound(chime, 1.0f, false), kAudioVoiceBase);
    EXPECT_TRUE(Audio_IsPlaying(chime));
    Async_ResetForTests();
    LoadSave_Reset();
}

// Music streams from the group's bytes on the stream workers' own threads.
TEST_F(TestGameSoundTest, TheMusicStreamsFromItsAudioGroup) {
    ASSERT_TRUE(Audio_IsOn()) << trace_.text;
    LoadSave_SetGame(nullptr, false, TESTGAME_DATA_DIR "/data.win");
    Async_ResetForTests();
    const int32_t music = TestGame::Sound::SndMusic;
    ASSERT_TRUE(AudioGroup_LoadFile(1)) << trace_.text;
    g_AudioGroups[1]->loader->Join();
    SoundTick();
    ASSERT_TRUE(AudioGroup_IsLoaded(1));
    EXPECT_TRUE(Audio_GetAsset(music)->compressed);
    const int32_t voice = Audio_PlaySound(music, 1.0f, true);
    ASSERT_GE(voice, kAudioVoiceBase) << trace_.text;
    EXPECT_TRUE(Audio_IsPlaying(voice));
    while (Audio_GetTrackPosition(voice) == 0.0f) SoundTick();  // the worker has started the source
    ASSERT_TRUE(AudioGroup_Unload(1));
    while (!AudioGroup_IsLoaded(1) && g_AudioGroups[1]->state != AUDIOGROUP_UNLOADED) SoundTick();
    EXPECT_EQ(g_AudioGroups[1]->state, AUDIOGROUP_UNLOADED) << "once the stream has let go of the group's bytes";
    EXPECT_FALSE(Audio_IsPlaying(voice));
    Async_ResetForTests();
    LoadSave_Reset();
}

}  // namespace
