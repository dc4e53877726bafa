// The computer in play: its selection pause (one evaluation call per step,
// none for a preset token) and self-play, both sides computer, games chained
// by the self-play level manager over levels and seeds, each watched by a
// step limit: every game ends with the panels' scores the grader's recount,
// every computer placement legal, no fatal error; a seed replays the same.

#include <string>

#include "ComputerGame.h"
#include "Files/Code/Code_Error.h"

namespace RulesTest {
namespace {

constexpr int32_t kStepLimit = 20000;  // the watchdog of one game

// --- what the code-table wrappers saw ---

struct EvaluationCall {
    int64_t step;
    double cell;
    bool preset;
};
struct MoveChoice {
    double kind, cell, code;  // the token in hand, the cell chosen, what that cell held
};
struct Watch {
    int64_t step = 0;
    std::vector<EvaluationCall> evaluations;
    std::vector<MoveChoice> moves;
    int32_t noMove = 0;
};
Watch& Seen2() {
    static Watch w;
    return w;
}

ScriptValue* WatchedBoardStats(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                               ScriptValue** args) {
    const bool preset = Num(Compiled::Slot(self, I::_PresetIndex)) != kNone;
    Seen2().evaluations.push_back({Seen2().step, Num(Compiled::Argument(argc, args, 0)), preset});
    return pfl_Script_BoardStats(self, other, result, argc, args);
}

ScriptValue* WatchedGetMoveIndex(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                 ScriptValue** args) {
    pfl_Script_GetMoveIndex(self, other, result, argc, args);
    const double cell = Num(*result), kind = Num(Compiled::Slot(self, I::_TokIx));
    if (cell == kNone) {
        ++Seen2().noMove;
        return result;
    }
    const int32_t player = static_cast<int32_t>(Num(Compiled::Slot(self, I::_Player)));
    const int32_t board = cell >= 100 ? 1 - player : player, c = static_cast<int32_t>(cell) % 100;
    const Local grid = Compiled::TargetSlot(static_cast<int32_t>(RulesGame::Board(board)), I::_Grid);
    const double code = Num(CallByName("ds_grid_get", {Num(grid), double(c % 5), double(c / 5)}));
    Seen2().moves.push_back({kind, cell, code});
    return result;
}

class ComputerPlay : public ComputerGame {
protected:
    void SetUp() override {
        ComputerGame::SetUp();
        Seen2() = Watch{};
        Wrap(C::pfl_Script_BoardStats, WatchedBoardStats, &savedStats_);
        Wrap(C::pfl_Script_GetMoveIndex, WatchedGetMoveIndex, &savedMove_);
        for (int32_t p = 0; p < 2; ++p) Compiled::SetElement(Global(G::CfgPlayerType), p, 1);
    }
    void TearDown() override {
        g_pGameLinkRecord->codeTable[C::pfl_Script_BoardStats].function = savedStats_;
        g_pGameLinkRecord->codeTable[C::pfl_Script_GetMoveIndex].function = savedMove_;
        Global(G::Test) = 0;
        Global(G::TestRandomly) = 0;
    }
    static void Wrap(int32_t code, ScriptFunction f, void (**saved)()) {
        CodeTableEntry* entry = &g_pGameLinkRecord->codeTable[code];
        *saved = entry->function;
        entry->function = reinterpret_cast<void (*)()>(f);
    }
    static void StepWatched(int32_t n = 1) {
        for (int32_t i = 0; i < n; ++i) {
            ++Seen2().step;
            Step();
        }
    }
    static int32_t Mover() { return Slot(Board(0), I::_MyTurn) == 1 ? 0 : 1; }

    void (*savedStats_)() = nullptr;
    void (*savedMove_)() = nullptr;
};

// --- the selection pause ---

struct PauseCase {
    double speed, kind, pause;
};

class Pause : public ComputerPlay, public ::testing::WithParamInterface<PauseCase> {};

TEST_P(Pause, AComputerTokenRatesOneCellPerStepThroughItsPause) {
    const PauseCase c = GetParam();
    Global(G::CfgGameSpeed) = c.speed;
    EnterPlayRoom(3, 21);  // no preset cells at level 3
    const double token = Token(Mover(), 0);
    if (c.kind >= 8) SetSlot(token, I::_TokIx, c.kind);
    int64_t selected = -1, moving = -1;
    double alarm = -1;
    for (int32_t s = 0; s < 400 && moving < 0; ++s) {
        StepWatched();
        const double state = Slot(token, I::_State);
        if (state == 1 && selected < 0 && InstanceOf(token)->visible) {
            selected = Seen2().step;
            alarm = InstanceOf(token)->alarm[0];
        }
        if (state >= 2 && moving < 0) moving = Seen2().step;
    }
    ASSERT_GE(selected, 0);
    ASSERT_GE(moving, 0);
    EXPECT_EQ(alarm, c.pause);
    // The state runs with alarm 0 not -1 in the step that starts the pause and in
    // the N steps after it (the alarm reads 0 in the last); it moves in the next.
    EXPECT_EQ(moving - selected, c.pause + 1) << "the token moves once the pause has run out";
    const std::vector<EvaluationCall>& calls = Seen2().evaluations;
    ASSERT_EQ(calls.size(), 26u);
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].cell, static_cast<double>(i) - 1) << "-1 first, then the cells in order";
        EXPECT_EQ(calls[i].step, selected + static_cast<int64_t>(i)) << "one call per step from the first";
    }
}

INSTANTIATE_TEST_SUITE_P(SpeedsAndKinds, Pause,
                         ::testing::Values(PauseCase{100, 0, 26}, PauseCase{50, 0, 38}, PauseCase{0, 0, 51},
                                           PauseCase{100, 9, 52}, PauseCase{50, 8, 76}, PauseCase{0, 9, 102}),
                         [](const ::testing::TestParamInfo<PauseCase>& info) {
                             return "Speed" + std::to_string(static_cast<int>(info.param.speed)) +
                                    (info.param.kind == 8 ? "Fire" : info.param.kind == 9 ? "Block" : "Character");
                         });

TEST_F(ComputerPlay, APresetTokenMakesNoEvaluationCall) {
    Global(G::Test) = 1;
    EnterPlayRoom(0, 17);  // the outer ring: 16 preset Blocks a side, played first
    auto placedPresets = [] {
        int32_t n = 0;
        for (int32_t p = 0; p < 2; ++p)
            for (int32_t i = 0; i < 29; ++i)
                n += Slot(Token(p, i), I::_PresetIndex) != kNone && Slot(Token(p, i), I::_State) == 6;
        return n;
    };
    for (int32_t s = 0; s < 3000 && placedPresets() < 32; ++s) StepWatched();
    EXPECT_EQ(placedPresets(), 32);
    for (int32_t s = 0; s < 500 && Seen2().evaluations.size() < 52; ++s) StepWatched();
    EXPECT_EQ(Seen2().evaluations.size(), 52u) << "the computer's own choices are rated";
    for (const EvaluationCall& e : Seen2().evaluations) EXPECT_FALSE(e.preset) << "step " << e.step;
}

// --- self-play ---

struct Outcome {
    bool ended = false;
    int32_t steps = 0;
    std::array<Cells, 2> boards{};
};

class SelfPlay : public ComputerPlay {
protected:
    // Plays the game in the room to its end or the watchdog.
    static Outcome PlayOn() {
        Outcome o;
        while (o.steps < kStepLimit && Num(Global(G::GState)) != 6 && !g_ErrorQuitting) {
            StepWatched();
            ++o.steps;
        }
        o.ended = Num(Global(G::GState)) == 6;
        o.boards = {Read(0), Read(1)};
        return o;
    }
    // The game ended by full boards or the end-of-moves rule, scored as the grader recounts.
    void ExpectSound(const Outcome& o, const std::string& what) {
        SCOPED_TRACE(what);
        ASSERT_FALSE(g_ErrorQuitting) << "a fatal error";
        ASSERT_TRUE(o.ended) << "no end within " << kStepLimit << " steps";
        const int32_t kinds = static_cast<int32_t>(Num(Global(G::GAME_ACTIVE_TOKENS)));
        for (int32_t p = 0; p < 2; ++p)
            EXPECT_EQ(Slot(Elem(G::ScoreInstArr, p), I::_MyScore), GraderBoard(o.boards[p], kinds, false, 100))
                << "player " << p << "'s panel";
        const auto blanks = std::count(o.boards[0].begin(), o.boards[0].end(), -1) +
                            std::count(o.boards[1].begin(), o.boards[1].end(), -1);
        if (blanks > 0) {  // the end-of-moves rule: nobody had a token left
            for (int32_t p = 0; p < 2; ++p)
                for (int32_t i = 0; i < 29; ++i) EXPECT_NE(Slot(Token(p, i), I::_State), 0) << "a token could still play";
        }
        for (const MoveChoice& m : Seen2().moves) {
            const bool fire = m.kind == 8;
            EXPECT_TRUE(fire ? m.code != -1 : m.code == -1)
                << "kind " << m.kind << " chosen for cell " << m.cell << " holding " << m.code;
        }
        Seen2().moves.clear();
    }
    // The self-play restart is due five seconds after the end (its alarm on
    // the token that ended the game; the restart itself is the rules' tested
    // path): the next game enters the play room at the level the manager set.
    static bool RestartDue() {
        for (int32_t p = 0; p < 2; ++p)
            for (int32_t i = 0; i < 29; ++i)
                if (InstanceOf(Token(p, i))->alarm[5] == RoomSpeed() * 5) return true;
        return false;
    }
    static void NextGame(int32_t seed) {
        ASSERT_TRUE(RestartDue()) << "no restart after the game";
        EnterPlayRoom(static_cast<int32_t>(Num(Global(G::CfgLevel))), seed);
    }
};

struct Chain {
    int32_t level, seed, games;
};

class SelfPlayChains : public SelfPlay, public ::testing::WithParamInterface<Chain> {};

// Two to three games a chain keep each test short under the sanitizers; the
// chains start where the level's parameters change (kinds in play, the
// all-strategies level 99, the zones with Fire and dynamic Blocks).
TEST_P(SelfPlayChains, GamesChainedOverTheLevelsEndSoundly) {
    const Chain c = GetParam();
    Global(G::Test) = 1;
    int32_t level = c.level;
    EnterPlayRoom(level, c.seed);
    for (int32_t game = 0; game < c.games; ++game) {
        const Outcome o = PlayOn();
        ExpectSound(o, "game " + std::to_string(game) + " at level " + std::to_string(level));
        EXPECT_EQ(Num(Global(G::CfgLevel)), level + 1) << "self-play moves on by one level";
        NextGame(c.seed + game + 1);
        level = static_cast<int32_t>(Num(Global(G::CfgLevel)));
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, SelfPlayChains,
                         ::testing::Values(Chain{0, 7, 3}, Chain{99, 8, 1}, Chain{205, 9, 2}, Chain{318, 10, 2}),
                         [](const ::testing::TestParamInfo<Chain>& info) {
                             return "From" + std::to_string(info.param.level) + "Seed" + std::to_string(info.param.seed);
                         });

TEST_F(SelfPlay, RandomLevelsChainedEndSoundly) {
    Global(G::Test) = 1;
    Global(G::TestRandomly) = 1;
    EnterPlayRoom(300, 99);
    for (int32_t game = 0; game < 3; ++game) {
        const int32_t level = static_cast<int32_t>(Num(Global(G::CfgLevel)));
        const Outcome o = PlayOn();
        ExpectSound(o, "game " + std::to_string(game) + " at level " + std::to_string(level));
        const double next = Num(Global(G::CfgLevel));
        EXPECT_TRUE(next >= 0 && next <= 499);
        NextGame(99 + game);
    }
}

TEST_F(SelfPlay, TheLastLevelGoesOnAtLevel0AndASeedReplaysTheSameBoards) {
    Global(G::Test) = 1;
    EnterPlayRoom(499, 4242);
    const Outcome first = PlayOn();
    ExpectSound(first, "level 499");
    EXPECT_EQ(Num(Global(G::CfgLevel)), 0);
    EnterPlayRoom(499, 4242);
    const Outcome again = PlayOn();
    ExpectSound(again, "level 499 again");
    EXPECT_EQ(again.boards, first.boards);
    EXPECT_EQ(again.steps, first.steps);
}

}  // namespace
}  // namespace RulesTest
