// Music and effects on OpenAL Soft's null device: the audio groups load one
// per begin step in their order, the play music's index waits for them and
// then advances with each play-room start, and a new track stops every voice.
// The group-order case must run before anything else loads a group.

#include <vector>

#include "Files/Sound/Audio_Group.h"
#include "ShellAudio.h"
#include "ShellGame.h"

namespace {

using namespace ShellGame;
using namespace ShellAudio;
namespace S = Tessarin::Sound;
namespace R = Tessarin::Room;

constexpr int32_t kGroups = 7;

void LoadEveryGroup() {
    for (int step = 0; step < 2 * kGroups && Num(Global(G::AudioGroupsLoaded)) == 0; ++step) BeginStep();
    ASSERT_EQ(Num(Global(G::AudioGroupsLoaded)), 1);
}

TEST(ShellMusic, GroupsLoadOnePerBeginStepInTheirOrderAndHoldThePlayMusicAtItsFirstTrack) {
    for (int32_t g = 1; g <= kGroups; ++g) ASSERT_FALSE(AudioGroup_IsLoaded(g)) << "a group loaded before the steps";
    std::vector<int32_t> order;
    for (int step = 0; step < 2 * kGroups && Num(Global(G::AudioGroupsLoaded)) == 0; ++step) {
        bool before[kGroups + 1] = {};
        for (int32_t g = 1; g <= kGroups; ++g) before[g] = AudioGroup_IsLoaded(g);
        Global(G::MusIndex) = 2;  // as if a play room had started meanwhile
        BeginStep();
        if (!order.empty()) {
            EXPECT_EQ(Num(Global(G::MusIndex)), 0) << "held at the first track while loading";
        }
        int32_t started = 0;
        for (int32_t g = 1; g <= kGroups; ++g)
            if (AudioGroup_IsLoaded(g) && !before[g]) {
                order.push_back(g);
                ++started;
            }
        EXPECT_LE(started, 1) << "one group per step";
    }
    EXPECT_EQ(order, (std::vector<int32_t>{1, 3, 4, 2, 7, 5, 6}));
    EXPECT_EQ(Num(Global(G::AudioGroupsLoaded)), 1);

    // Loaded: each play-room start takes the next track, wrapping after the fourth.
    InRoom game(R::RoomGame);
    Global(G::MusIndex) = 0;
    std::vector<double> tracks;
    for (int start = 0; start < 5; ++start) {
        Script(pfl_Script_MainRoomStart);
        BeginStep();
        tracks.push_back(Num(Global(G::MusIndex)));
    }
    EXPECT_EQ(tracks, (std::vector<double>{1, 2, 3, 0, 1}));
    EXPECT_TRUE(Playing(S::MusPlay1_Sardana)) << "the begin step plays the room's track";
    {
        InRoom other(R::RoomMainMenu);
        Script(pfl_Script_MainRoomStart);
        EXPECT_EQ(Num(Global(G::MusIndex)), 1) << "other rooms do not advance it";
    }
    Builtin(B::audio_stop_all);
    AudioFrames();
}

TEST(ShellMusic, AnotherTrackStopsEveryVoiceFirstAndTheSameTrackGoesOn) {
    LoadEveryGroup();
    InRoom start(R::RoomStart);
    Global(G::CfgMusic) = 50;
    Global(G::CfgSound) = 50;
    Global(G::CfgAudioEnable) = 1;
    Audible(pfl_Script_PlaySoundHi, S::SndWin);
    const double effect = Num(Global(G::LastHiSoundInst));
    ASSERT_NE(effect, -4);
    ASSERT_TRUE(Playing(effect));

    Audible(pfl_Script_PlayMusic, S::MusPlay0_The_Path_of_the_Goblin_King, 1);
    const double first = Num(Global(G::LastMusicInst));
    EXPECT_NE(first, -4);
    EXPECT_FALSE(Playing(effect)) << "a new track stops the effects too";
    EXPECT_TRUE(Playing(first));
    EXPECT_DOUBLE_EQ(Num(Global(G::LastMusicGain)), 0.5);

    // The same track goes on; a new volume only changes its gain.
    Global(G::CfgMusic) = 80;
    Audible(pfl_Script_PlayMusic, S::MusPlay0_The_Path_of_the_Goblin_King, 1);
    EXPECT_EQ(Num(Global(G::LastMusicInst)), first);
    EXPECT_DOUBLE_EQ(Num(Global(G::LastMusicGain)), 0.8);

    Audible(pfl_Script_PlayMusic, S::MusPlay1_Sardana, 1);
    EXPECT_NE(Num(Global(G::LastMusicInst)), first);
    EXPECT_FALSE(Playing(first));
    EXPECT_TRUE(Playing(S::MusPlay1_Sardana));

    // Music off: everything stops and stays stopped.
    Global(G::CfgMusic) = 0;
    Audible(pfl_Script_PlayMusic, S::MusPlay2_Suonatore_di_Liuto, 1);
    EXPECT_EQ(Num(Global(G::LastMusicInst)), -4);
    EXPECT_FALSE(Playing(S::MusPlay1_Sardana));
    EXPECT_FALSE(Playing(S::MusPlay2_Suonatore_di_Liuto));

    // Effects off: the voice is forgotten, nothing plays.
    Global(G::CfgSound) = 0;
    Audible(pfl_Script_PlaySoundLo, S::SndWin);
    EXPECT_EQ(Num(Global(G::LastLoSoundInst)), -4);
    EXPECT_FALSE(Playing(S::SndWin));
    // A sound index without an asset is ignored.
    Global(G::CfgSound) = 50;
    Audible(pfl_Script_PlaySoundHi, 999);
    EXPECT_EQ(Num(Global(G::LastHiSoundInst)), effect);
}

TEST(ShellMusic, SettingTheMusicVolumeGivesThePlayingVoiceItsGain) {
    LoadEveryGroup();
    Global(G::CfgMusic) = 50;
    Global(G::CfgAudioEnable) = 1;
    Script(pfl_Script_PlayMusic, S::MusTitle_Thatched_Villagers, 1);
    const double voice = Num(Global(G::LastMusicInst));
    ASSERT_TRUE(Playing(voice));
    Script(pfl_Script_MainSetMusic, 3, 1);
    EXPECT_EQ(Num(Global(G::CfgMusic)), 0);
    EXPECT_TRUE(Playing(voice)) << "a volume below 5 changes no gain and stops nothing";
    Builtin(B::audio_stop_all);
    AudioFrames();
    Script(pfl_Script_MainSetMusic, 60, 1);
    AudioFrames();
    EXPECT_TRUE(Playing(S::MusTitle_Thatched_Villagers)) << "the title music starts again when asked";
    Builtin(B::audio_stop_all);
    AudioFrames();
}

}  // namespace
