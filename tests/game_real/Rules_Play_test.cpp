// Whole games played headless with both sides human, and a human against the
// computer: the driver clicks and drags tokens onto cells (refused drops too,
// and presses during the selection pause), every game must end within a step
// limit, and the panels' scores must equal the grader's recount of the final
// boards; the human's game against the computer ends with its result, its
// level change and the player's settings saved. Also staged cases of a game
// that could wait for ever, and the token step's gates.

#include <fstream>
#include <iterator>
#include <random>

#include "PlayGeometry.h"
#include "RulesGame.h"
#include "RulesGrader.h"

namespace RulesTest {
namespace {

constexpr int32_t kStepLimit = 20000;  // the watchdog of one game

using PlayGeometry::Point;

// The centre of a cell of a board, in room pixels.
Point CellCentre(int32_t board, int32_t cell) { return PlayGeometry::CellCentre(RulesGame::Board(board), cell); }

// One mouse action per step.
struct Action {
    enum Kind { kDown, kUp, kMove } kind;
    Point at;
};

class Play : public RulesGame {
protected:
    std::mt19937 rng_{1};
    std::vector<Action> plan_;
    double planFor_ = -4;
    int32_t planState_ = -1;
    bool buttonDown_ = false;
    Point mouse_{0, 0};
    int32_t refusedDrops_ = 0, drags_ = 0, clicks_ = 0, eager_ = 0;

    int32_t Roll(int32_t n) { return static_cast<int32_t>(rng_() % static_cast<uint32_t>(n)); }

    static Point TokenCentre(double token) { return PlayGeometry::TokenCentre(token); }
    // A cell of either board that takes the token (taking) or refuses it; false when there is none.
    bool PickCell(double token, bool taking, Point* out) {
        const bool fire = Slot(token, I::_TokIx) == 8;
        std::vector<Point> cells;
        for (int32_t b = 0; b < 2; ++b)
            for (int32_t c = 0; c < 25; ++c) {
                const bool takes = fire ? GridCell(b, c) != -1 : GridCell(b, c) == -1;
                if (takes == taking) cells.push_back(CellCentre(b, c));
            }
        if (cells.empty()) return false;
        *out = cells[Roll(static_cast<int32_t>(cells.size()))];
        return true;
    }

    // Plans the mouse for the token in play, by its state.
    void PlanFor(double token) {
        plan_.clear();
        planFor_ = token;
        planState_ = static_cast<int32_t>(Slot(token, I::_State));
        Point target{}, bad{};
        if (!PickCell(token, true, &target)) return;
        const bool canRefuse = PickCell(token, false, &bad);
        if (planState_ == 1) {  // a press during the selection pause places the token there
            if (InstanceOf(token)->visible && Roll(2) == 0) {
                ++eager_;
                plan_ = {{Action::kDown, target}, {Action::kUp, target}};
            }
            return;
        }
        if (planState_ != 2) return;
        switch (Roll(canRefuse ? 5 : 3)) {
            case 0:
            case 1:
                ++clicks_;
                plan_ = {{Action::kDown, target}, {Action::kUp, target}};
                break;
            case 2: {
                ++drags_;
                const Point from = TokenCentre(token);
                const Point mid{(from.x + target.x) / 2, (from.y + target.y) / 2};
                plan_ = {{Action::kMove, from}, {Action::kDown, from}, {Action::kMove, mid}, {Action::kMove, target},
                         {Action::kUp, target}};
                break;
            }
            case 3:  // a click on a cell that refuses the token: home at once, then the release sends it round
                ++refusedDrops_;
                plan_ = {{Action::kDown, bad}, {Action::kUp, bad}};
                break;
            default: {  // a drag let go over a refusing cell
                ++refusedDrops_;
                const Point from = TokenCentre(token);
                plan_ = {{Action::kMove, from}, {Action::kDown, from}, {Action::kMove, bad}, {Action::kUp, bad}};
                break;
            }
        }
    }

    void Drive() {
        double active = Num(Global(G::ActiveTokInst));
        // The computer plays its own tokens.
        if (active != -4 && Elem(G::CfgPlayerType, static_cast<int32_t>(Slot(active, I::_Player))) == 1) active = -4;
        const int32_t state = active == -4 ? -1 : static_cast<int32_t>(Slot(active, I::_State));
        if (active != planFor_ || state != planState_) {
            plan_.clear();
            if (buttonDown_) {  // let go first
                IO_QueueMouseUp(1, mouse_.x, mouse_.y);
                buttonDown_ = false;
                planFor_ = -4;
                return;
            }
            if (active != -4) PlanFor(active);
            else planFor_ = -4, planState_ = -1;
        }
        if (plan_.empty()) return;
        const Action a = plan_.front();
        plan_.erase(plan_.begin());
        mouse_ = a.at;
        IO_QueueMouseMove(a.at.x, a.at.y);
        if (a.kind == Action::kDown) IO_QueueMouseDown(1, a.at.x, a.at.y), buttonDown_ = true;
        if (a.kind == Action::kUp) IO_QueueMouseUp(1, a.at.x, a.at.y), buttonDown_ = false;
    }

    struct Outcome {
        int32_t steps = 0;
        bool ended = false;
        int32_t blanks = -1;
    };

    // Plays a game at the level to its end (or the watchdog); stage runs after the set-up.
    Outcome PlayGame(int32_t level, int32_t seed, const std::function<void()>& stage = {},
                     int32_t room = Tessarin::Room::RoomGame) {
        rng_.seed(seed);
        plan_.clear();
        planFor_ = -4;
        buttonDown_ = false;
        Global(G::Test) = 1;  // glides end at once
        EnterPlayRoom(level, seed, room);
        if (stage) stage();
        Outcome o;
        while (o.steps < kStepLimit && Num(Global(G::GState)) != 6) {
            Seen().draws.clear();  // no game here reads its drawing: only the step at hand's is kept
            Drive();
            Step();
            ++o.steps;
        }
        o.ended = Num(Global(G::GState)) == 6;
        o.blanks = static_cast<int32_t>(Num(Script(pfl_Script_GetBlankCount)));
        return o;
    }

    static std::array<int32_t, 25> Grid(int32_t p) {
        std::array<int32_t, 25> g{};
        for (int32_t c = 0; c < 25; ++c) g[c] = static_cast<int32_t>(GridCell(p, c));
        return g;
    }
    static bool AnyReady(int32_t p) {
        for (int32_t i = 0; i < 29; ++i)
            if (Slot(Token(p, i), I::_State) == 0) return true;
        return false;
    }
    // The game ended by full boards or by the end-of-moves rule, with the panels' scores the grader's.
    void ExpectEndedWithRecountedScores(const Outcome& o, const std::string& what) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(o.ended) << "the game did not end within " << kStepLimit << " steps";
        if (o.blanks > 0) {
            EXPECT_FALSE(AnyReady(0) || AnyReady(1)) << "blanks left while a token could still play";
        }
        const double kinds = Num(Global(G::GAME_ACTIVE_TOKENS));
        for (int32_t p = 0; p < 2; ++p)
            EXPECT_EQ(Slot(Elem(G::ScoreInstArr, p), I::_MyScore),
                      GraderBoard(Grid(p), static_cast<int32_t>(kinds), false, 100))
                << "player " << p << "'s panel";
        EXPECT_EQ(Command_InstanceNumber(O::ObjDisplayStatus), 1);
    }
};

// One game per case (level, seed), so that each test stays short.
struct GameCase {
    int32_t level, seed;
};
std::vector<GameCase> GameCases() {
    std::vector<GameCase> cases;
    for (int32_t level : {0, 1, 2, 3, 4, 5, 6, 8, 13, 19, 27, 35, 64, 95, 105, 160, 230, 310, 420, 499})
        cases.push_back({level, 100 + level});
    for (int32_t seed = 1; seed <= 6; ++seed)
        for (int32_t level : {9, 44, 77, 150, 260}) cases.push_back({level, seed * 1000 + level});
    return cases;
}

void PrintTo(const GameCase& c, std::ostream* out) { *out << "level " << c.level << " seed " << c.seed; }

class PlayGames : public Play, public ::testing::WithParamInterface<GameCase> {};

TEST_P(PlayGames, AHumanGameEndsWithTheScoresItsBoardsHold) {
    const GameCase c = GetParam();
    const Outcome o = PlayGame(c.level, c.seed);
    ExpectEndedWithRecountedScores(o, "level " + std::to_string(c.level) + " seed " + std::to_string(c.seed));
    EXPECT_GT(clicks_ + drags_ + eager_, 0);
}

INSTANTIATE_TEST_SUITE_P(LevelsAndSeeds, PlayGames, ::testing::ValuesIn(GameCases()),
                         [](const ::testing::TestParamInfo<GameCase>& info) {
                             return "Level" + std::to_string(info.param.level) + "Seed" + std::to_string(info.param.seed);
                         });

TEST_F(Play, APortraitGameEndsToo) {
    Global(G::IsLandscape) = 0;
    const Outcome o = PlayGame(12, 77, {}, Tessarin::Room::RoomGameP);
    EXPECT_EQ(InstanceOf(Board(0))->y, 504) << "player 0's board is the lower one";
    EXPECT_EQ(InstanceOf(Board(1))->y, 30);
    ExpectEndedWithRecountedScores(o, "portrait");
}

TEST_F(Play, TheDriverMovesEveryWay) {
    const Outcome o = PlayGame(3, 4242);
    ExpectEndedWithRecountedScores(o, "level 3");
    EXPECT_EQ(o.blanks, 0) << "no presets at level 3: the boards fill";
    EXPECT_GT(clicks_, 5);
    EXPECT_GT(drags_, 3);
    EXPECT_GT(refusedDrops_, 3);
    EXPECT_GT(eager_, 5);
    EXPECT_FALSE(Seen().soundsLo.empty());
}

TEST_F(Play, PresetTokensPlaceThemselvesForTheComputerToo) {
    for (int32_t p = 0; p < 2; ++p) Compiled::SetElement(Global(G::CfgPlayerType), p, 1);
    Global(G::Test) = 1;
    EnterPlayRoom(0, 17);  // the outer ring: 16 preset Blocks a side
    auto presetsDone = [] {
        for (int32_t p = 0; p < 2; ++p)
            for (int32_t i = 0; i < 16; ++i)
                if (Slot(Token(p, i), I::_State) != 6) return false;
        return true;
    };
    for (int32_t s = 0; s < 2000 && !presetsDone(); ++s) Step();
    ASSERT_TRUE(presetsDone());
    for (int32_t p = 0; p < 2; ++p)
        for (int32_t i = 0; i < 16; ++i) {
            const double t = Token(p, i), cell = Slot(t, I::_PresetIndex);
            EXPECT_EQ(GridCell(p, static_cast<int32_t>(cell)), 9) << "player " << p << " cell " << cell;
            const Point at = CellCentre(p, static_cast<int32_t>(cell));
            EXPECT_EQ(InstanceOf(t)->x, at.x - 46 + 4);
            EXPECT_EQ(InstanceOf(t)->y, at.y - 45 + 4);
        }
    for (int32_t c : {6, 7, 8, 11, 12, 13, 16, 17, 18}) EXPECT_EQ(GridCell(0, c), -1) << "the inner cells stay blank";
}

// The human (player 0) against the computer, as the game is played: glides take their time, and at the
// end the result is shown, the level moves and player 0's settings are written to "tessarin.ini".
TEST_F(Play, AHumanAgainstTheComputerEndsWithTheResultTheLevelChangeAndTheSettingsSaved) {
    const std::string ini = RULES_TEST_HOME "/data/Tessarin/tessarin.ini";
    struct RealSettingsWrite {
        RealSettingsWrite() { Swap(reinterpret_cast<void (*)()>(pfl_Script_MainCfgWrite)); }
        ~RealSettingsWrite() { Swap(saved); }
        void Swap(void (*f)()) {
            void (*&entry)() = g_pGameLinkRecord->codeTable[C::pfl_Script_MainCfgWrite].function;
            if (saved == nullptr) saved = entry;
            entry = f;
        }
        void (*saved)() = nullptr;
    } realWrite;
    for (int32_t seed : {5, 6}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::remove(ini.c_str());
        SetShellGlobals();
        Compiled::SetElement(Global(G::CfgPlayerType), 1, 1);
        const double level = 3;  // no presets: the boards fill
        const Outcome o = PlayGame(static_cast<int32_t>(level), seed, [] {
            Global(G::Test) = 0;
            Global(G::CfgFileIO) = 1;
        });
        ExpectEndedWithRecountedScores(o, "against the computer");
        EXPECT_EQ(o.blanks, 0) << "full boards";
        EXPECT_GT(clicks_ + drags_, 5) << "the human placed tokens";
        const double s0 = GraderBoard(Grid(0), static_cast<int32_t>(Num(Global(G::GAME_ACTIVE_TOKENS))), false, 100);
        const double s1 = GraderBoard(Grid(1), static_cast<int32_t>(Num(Global(G::GAME_ACTIVE_TOKENS))), false, 100);
        // Victory moves the level up; one defeat or a tie keeps it (shown as the level + 1).
        const double next = s0 > s1 ? level + 1 : level;
        const std::string shown = std::to_string(static_cast<int32_t>(next) + 1);
        const std::string text = s0 > s1   ? "Victorious! Advancing To Level  " + shown + "#NEW Total Score  "
                                 : s1 > s0 ? "Defeated! Staying At Level  " + shown + "#Total Score  "
                                           : "The Game Is a Tie At Level " + shown + "#Total Score  ";
        EXPECT_EQ(Num(Global(G::CfgLevel)), next);
        const Local shownText = Compiled::TargetSlot(O::ObjDisplayStatus, I::_text);
        ASSERT_NE(ScriptValue_GetText(shownText.Ptr()), nullptr);
        EXPECT_EQ(std::string(ScriptValue_GetText(shownText.Ptr())), text);
        std::ifstream file(ini);
        ASSERT_TRUE(file.good()) << "tessarin.ini written";
        const std::string written((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        const std::string levelLine = "CfgLevel=\"" + std::to_string(static_cast<int32_t>(next)) + "\"";
        EXPECT_NE(written.find(levelLine), std::string::npos) << written;
    }
}

// --- staged cases of a game that could wait for ever ---

TEST_F(Play, APlayerWithoutAReadyTokenPassesAndWithNoneOnEitherSideTheGameEnds) {
    EnterPlayRoom(3, 5);
    // Player 0 to move, with every token done (the one in play too); player 1 still has ready ones.
    for (int32_t i = 0; i < 29; ++i) SetSlot(Token(0, i), I::_State, 6);
    Global(G::ActiveTokInst) = -4;
    SetSlot(Board(0), I::_MyTurn, 1);
    SetSlot(Board(1), I::_MyTurn, 0);
    const double turn = Num(Global(G::GameTurn));
    Step();
    EXPECT_EQ(Slot(Board(0), I::_MyTurn), 0);
    EXPECT_EQ(Num(Global(G::GameTurn)), turn + 1);
    EXPECT_NE(Num(Global(G::ActiveTokInst)), -4) << "player 1's first ready token took the turn";
    // Now nobody has a token left, with blanks on the boards: the game ends.
    const double active = Num(Global(G::ActiveTokInst));
    for (int32_t i = 0; i < 29; ++i) SetSlot(Token(1, i), I::_State, 6);
    Global(G::ActiveTokInst) = -4;
    SetSlot(Board(1), I::_MyTurn, 1);
    SetSlot(Board(0), I::_MyTurn, 0);
    Global(G::GameTurn) = 10;
    Step();
    EXPECT_GT(Num(Script(pfl_Script_GetBlankCount)), 0);
    EXPECT_EQ(Num(Global(G::GState)), 6) << "the game ended as full boards would";
    EXPECT_EQ(Command_InstanceNumber(O::ObjDisplayStatus), 1);
    (void)active;
}

TEST_F(Play, AStagedShortDeckGameEndsByTheEndOfMoves) {
    for (int32_t seed = 0; seed < 4; ++seed) {
        // Only the first six positions of each deck are left to play.
        const Outcome o = PlayGame(3, 70 + seed, [] {
            for (int32_t p = 0; p < 2; ++p)
                for (int32_t i = 6; i < 29; ++i) SetSlot(Token(p, i), I::_State, 6);
        });
        EXPECT_GT(o.blanks, 0);
        ExpectEndedWithRecountedScores(o, "seed " + std::to_string(seed));
    }
}

// A Fire settling at a victim's cell, with self the Fire.
class Fire : public RulesGame {
protected:
    // Puts token t of player p on cell c of board b as a placed token.
    static void Place(double t, int32_t b, int32_t c) {
        CInstance* i = InstanceOf(t);
        i->SetPosition(static_cast<float>(Num(Compiled::TargetSlot(static_cast<int32_t>(Board(b)), I::_GridX1, c)) + 4),
                       static_cast<float>(Num(Compiled::TargetSlot(static_cast<int32_t>(Board(b)), I::_GridY1, c)) + 4));
        SetSlot(t, I::_State, 6);
        i->visible = true;
    }
    // Settles a Fire token of player p on cell c of board b.
    static double BurnAt(int32_t p, int32_t b, int32_t c, double fire) {
        SetSlot(fire, I::_TokIx, 8);
        Place(fire, b, c);
        SetSlot(fire, I::_xDest, InstanceOf(fire)->x);
        SetSlot(fire, I::_yDest, InstanceOf(fire)->y);
        SetSlot(fire, I::_State, 3);
        InstanceOf(fire)->SetAlarm(2, -1);
        Global(G::ActiveTokInst) = InstanceOf(fire)->id;
        Script(pfl_Script_TokenStateAccepted, {}, InstanceOf(fire));
        (void)p;
        return Num(Global(G::GameTurn));
    }
};

TEST_F(Fire, TheBurntKindGoesBackToASparePositionNotYetComeUp) {
    EnterPlayRoom(3, 21);
    const double victim = Token(1, 2);
    const double kind = Slot(victim, I::_TokIx);
    Place(victim, 1, 12);
    // Player 1's spare position 25 has come up already (passed, done).
    SetSlot(Token(1, 25), I::_State, 6);
    BurnAt(0, 1, 12, Token(0, 4));
    EXPECT_EQ(Slot(Token(1, 25), I::_TokIx), -2) << "a position that already passed would never play it";
    EXPECT_EQ(Slot(Token(1, 26), I::_TokIx), kind);
    EXPECT_EQ(Slot(Token(1, 26), I::_Order), 26);
    EXPECT_EQ(InstanceOf(victim)->alarm[4], 2 * RoomSpeed()) << "the victim fades for two seconds";
    EXPECT_EQ(InstanceOf(Token(0, 4))->alarm[4], 3 * RoomSpeed()) << "the Fire outlasts it by one";
}

TEST_F(Fire, TheVictimIsNeverAFireNorAFadingToken) {
    EnterPlayRoom(3, 22);
    // An earlier Fire still lies on cell 7, and a burnt token still fades there; the new token on it is the victim.
    const double oldFire = Token(1, 5), fading = Token(0, 6), placed = Token(0, 7);
    SetSlot(oldFire, I::_TokIx, 8);
    Place(oldFire, 0, 7);
    Place(fading, 0, 7);
    InstanceOf(fading)->SetAlarm(4, 50);
    Place(placed, 0, 7);
    const double kind = Slot(placed, I::_TokIx);
    BurnAt(1, 0, 7, Token(1, 8));
    EXPECT_EQ(InstanceOf(placed)->alarm[4], 2 * RoomSpeed()) << "the token on the cell burns";
    EXPECT_EQ(Slot(Token(0, 25), I::_TokIx), kind);
    EXPECT_EQ(InstanceOf(oldFire)->alarm[4], -1);
    EXPECT_EQ(InstanceOf(fading)->alarm[4], 50);
}

// --- the token step's gates ---

class TokenStep : public RulesGame {};

TEST_F(TokenStep, AnUnknownStateIsReportedOncePerToken) {
    EnterPlayRoom(3, 31);
    SetSlot(Token(0, 20), I::_State, 5);
    SetSlot(Token(1, 20), I::_State, 7);
    Step(5);
    EXPECT_EQ(Seen().errors, (std::vector<std::string>{"Unknown Token State: 5", "Unknown Token State: 7"}));
}

TEST_F(TokenStep, PausedOnlyTheMovingTokenRunsAndAPressIsNoMove) {
    EnterPlayRoom(3, 32);
    const double active = Num(Global(G::ActiveTokInst));
    ASSERT_NE(active, -4);
    for (int32_t s = 0; s < 200 && Slot(active, I::_State) != 2; ++s) Step();  // the selection pause runs out
    ASSERT_EQ(Slot(active, I::_State), 2);
    Global(G::GState) = 5;
    const Point cell = CellCentre(0, 12);
    IO_QueueMouseMove(cell.x, cell.y);
    IO_QueueMouseDown(1, cell.x, cell.y);
    Step();
    EXPECT_EQ(Slot(active, I::_State), 2) << "a press while paused places nothing";
    EXPECT_EQ(GridCell(0, 12), -1);
    IO_QueueMouseUp(1, cell.x, cell.y);
    Step();
    Global(G::GState) = 0;
    // The release (a drop at home) sent the token round through the rejected state.
    for (int32_t s = 0; s < 20 && Slot(active, I::_State) != 2; ++s) Step();
    ASSERT_EQ(Slot(active, I::_State), 2);
    // A press on the pause button is no move either: not even a click beside the boards, which would
    // send the token home with the rejection sound. It pauses the game (with the button's click alone);
    // Escape resumes.
    ASSERT_TRUE(Num(CallByName("position_meeting", {20, 530, double(O::ObjButtonPause)})) > 0.5);
    Seen().soundsLo.clear();
    IO_QueueMouseMove(20, 530);
    IO_QueueMouseDown(1, 20, 530);
    Step();
    EXPECT_EQ(Seen().soundsLo, std::vector<int32_t>{Tessarin::Sound::SndButtonClick});
    EXPECT_EQ(Num(Global(G::GState)), 5);
    EXPECT_EQ(Slot(active, I::_State), 2);
    EXPECT_EQ(InstanceOf(active)->x, InstanceOf(active)->xstart) << "the token did not move";
    IO_QueueMouseUp(1, 20, 530);
    Step();
    IO_QueueKeyDown(27, false);
    Step();
    IO_QueueKeyUp(27);
    ASSERT_EQ(Num(Global(G::GState)), 0);
    // Round again after that release; then a click places it.
    for (int32_t s = 0; s < 20 && Slot(active, I::_State) != 2; ++s) Step();
    ASSERT_EQ(Slot(active, I::_State), 2);
    IO_QueueMouseMove(cell.x, cell.y);
    IO_QueueMouseDown(1, cell.x, cell.y);
    Step();
    EXPECT_EQ(Slot(active, I::_State), 3);
    EXPECT_NE(GridCell(0, 12), -1);
}

}  // namespace
}  // namespace RulesTest
