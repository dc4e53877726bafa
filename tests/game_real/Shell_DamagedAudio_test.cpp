// The real game with the title music's audio group file cut in half beside
// it: the game starts, the other groups load one after another as before,
// its effects and its other music play, and the damaged group is said once
// in the log (not read again every step, not asked to play every step).

#include <unistd.h>

#include <climits>
#include <string>

#include "ConsoleLines.h"
#include "ShellAudio.h"
#include "ShellGame.h"

namespace {

using namespace ShellGame;
using namespace ShellAudio;
namespace S = Tessarin::Sound;
namespace R = Tessarin::Room;
namespace AG = Tessarin::AudioGroup;

constexpr int32_t kGroups = 7;

std::string BesideTheGame(const std::string& name) {
    char path[PATH_MAX] = {};
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string dir = n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string(".");
    return dir.substr(0, dir.rfind('/') + 1) + name;
}

// A file cut to its first half for the life of the object, then whole again.
class CutInHalf {
public:
    explicit CutInHalf(std::string path) : m_path(std::move(path)), m_whole(ReadFile(m_path)) {
        WriteFile(m_path, m_whole.substr(0, m_whole.size() / 2));
    }
    ~CutInHalf() { WriteFile(m_path, m_whole); }
    size_t WholeSize() const { return m_whole.size(); }

private:
    std::string m_path;
    std::string m_whole;
};

// The trace console's lines while the object lives.
class TraceLines {
public:
    TraceLines() : m_saved(TraceConsole) { TraceConsole = &lines; }
    ~TraceLines() { TraceConsole = m_saved; }
    ConsoleLines lines;

private:
    tagIConsole* m_saved;
};

TEST(DamagedAudio, OneGroupCutInHalfFailsOnceAndTheGamePlaysOnWithoutIt) {
    const int32_t title = AG::audiogroup_MusTitle;
    const std::string name = "audiogroup" + std::to_string(title) + ".dat";
    CutInHalf cut(BesideTheGame(name));
    ASSERT_GT(cut.WholeSize(), 1000u);
    TraceLines trace;
    Global(G::CfgMusic) = 50;
    Global(G::CfgSound) = 50;
    Global(G::CfgAudioEnable) = 1;
    {
        InRoom room(R::RoomTitle);
        for (int step = 0; step < 60; ++step) {
            BeginStep();
            AudioFrames();
        }
    }
    EXPECT_EQ(Num(Global(G::AudioGroupsLoaded)), 1) << "the groups after it loaded all the same";
    for (int32_t g = 1; g <= kGroups; ++g) EXPECT_EQ(AudioGroup_IsLoaded(g), g != title) << "group " << g;
    EXPECT_EQ(Num(Builtin(B::audio_group_load_progress, title)), -1);
    EXPECT_EQ(trace.lines.Count("Format error loading " + name), 1) << trace.lines.text;
    EXPECT_TRUE(trace.lines.Starting("MusTitle_Thatched_Villagers: Audio Group").empty())
        << "the title music is not asked for step after step";

    // The effects play.
    Audible(pfl_Script_PlaySoundHi, S::SndWin);
    const double effect = Num(Global(G::LastHiSoundInst));
    EXPECT_NE(effect, -4);
    EXPECT_TRUE(Playing(effect));

    // The play room's music plays.
    {
        InRoom room(R::RoomGame);
        Script(pfl_Script_MainRoomStart);
        BeginStep();
        AudioFrames();
        const double track = Compiled::Num(Compiled::Element(Global(G::MusPlay), Global(G::MusIndex)));
        EXPECT_TRUE(Playing(track)) << "track " << track;
    }
    Builtin(B::audio_stop_all);
    AudioFrames();
    EXPECT_EQ(trace.lines.Count("Format error loading " + name), 1) << "said once for the whole run";
}

}  // namespace
