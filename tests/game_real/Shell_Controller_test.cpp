// The controller's start-up tables, its room start, its alarms and the game
// end's release of the tables, and the window layout where the display
// built-ins answer.

#include <cctype>
#include <string>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Services.h"
#include "Files/Instance/Instance_Class.h"
#include "Files/Support/Support_DsTables.h"
#include "Files/Variable/Variable_RunState.h"
#include "ShellGame.h"

namespace {

using namespace ShellGame;
namespace O = Tessarin::Object;
namespace I = Tessarin::InstanceSlot;
namespace V = Tessarin::Variable;

// A built-in by name, for the checks the game's code does not make itself.
int32_t BuiltinId(const char* name) {
    // Starts below zero because the window test reads a negative id as a name with no built-in
    // behind it.
    int32_t id = -1;
    Code_Function_FindId(name, &id);
    return id;
}

// Every test here shares the one game the environment started, so the controller's create script
// runs again before each of them to rebuild the tables and globals. The pending room change is
// cleared on both sides, since a test may leave a request behind that no later test should find.
class ShellController : public ::testing::Test {
protected:
    void SetUp() override {
        Script(pfl_Script_MainCreate);
        g_RoomChangeCode = kRoomChangeNone;
    }
    void TearDown() override { g_RoomChangeCode = kRoomChangeNone; }
};

TEST_F(ShellController, StartUpFillsTheCellTablesAndPerPlayerEntries) {
    // Bit i of a pattern stands for cell i of a line, and only an unbroken run of three or more
    // earns a grade. So 23 (1 + 2 + 4 + 16) scores 100 for cells 0 to 2 with cell 4 apart, while
    // 27 (1 + 2 + 8 + 16) is two pairs and scores 0.
    const struct {
        int32_t pattern;
        double grade;
    } masks[] = {{31, 500}, {15, 250}, {30, 250}, {7, 100}, {14, 100}, {23, 100}, {28, 100},
                 {29, 100}, {27, 0},   {11, 0},   {21, 0},  {0, 0}};
    for (const auto& m : masks) EXPECT_EQ(At(G::MaskGain, m.pattern), m.grade) << m.pattern;
    // Read as pairs, the two tables visit each of the 25 cells once: the centre (2, 2), its eight
    // neighbours, then from entry 9 the outer ring, walked from (4, 3) round to (4, 4).
    const double spiralX[] = {2, 3, 1, 2, 2, 3, 1, 1, 3, 4, 4, 4, 4, 3, 2, 1, 0, 0, 0, 0, 0, 1, 2, 3, 4};
    const double spiralY[] = {2, 2, 2, 3, 1, 1, 1, 3, 3, 3, 2, 1, 0, 0, 0, 0, 0, 1, 2, 3, 4, 4, 4, 4, 4};
    for (int32_t k = 0; k < 25; ++k) {
        EXPECT_EQ(At(G::SpiralX, k), spiralX[k]) << k;
        EXPECT_EQ(At(G::SpiralY, k), spiralY[k]) << k;
    }
    // These values match the cell's offset from the centre: entry 2 has x 1, giving 1 - 2 = -1,
    // and entry 8 has y 3, giving 3 - 2 = 1.
    EXPECT_EQ(At(G::SpiralVX, 2), -1);
    EXPECT_EQ(At(G::SpiralVY, 8), 1);
    EXPECT_EQ(At(G::ZZV, 4), -2);
    EXPECT_EQ(At(G::MusPlay, 0), Tessarin::Sound::MusPlay0_The_Path_of_the_Goblin_King);
    EXPECT_EQ(At(G::MusPlay, 3), Tessarin::Sound::MusPlay3_Teller_of_the_Tales);
    EXPECT_EQ(Num(Global(G::MusIndex)), 0);
    // A two-dimensional element is reached through one index, row * 32000 + column, so this is row
    // 1, column 28.
    EXPECT_EQ(At(G::TokInstArr, 1 * 32000 + 28), -4);
    EXPECT_EQ(At(G::StatMask, 3 * 32000 + 4), 0);
    EXPECT_EQ(At(G::BoardInstArr, 1), -4);
    EXPECT_NE(At(G::TokenList, 0), At(G::TokenList, 1)) << "a list per player";
    EXPECT_EQ(Num(Global(G::FairRandom)), 99999999);
    EXPECT_EQ(Num(Compiled::BuiltinGet(Controller(), V::depth)), -100000);
    EXPECT_EQ(At(G::CfgPlayerType, 0), 0);
    EXPECT_EQ(At(G::CfgPlayerType, 1), 1);
    EXPECT_EQ(Num(Global(G::CurrentWidth)), -1);
    EXPECT_EQ(Num(Global(G::IsLandscape)), 1);
}

// The number a text names just before " points", or -1.
double PointsIn(const std::string& text) {
    // Only digits directly before the first " points" count: "100 points" gives 100, and a text
    // with no digit there gives -1, which equals none of the grades compared below.
    const size_t end = text.find(" points");
    if (end == std::string::npos) return -1;
    size_t start = end;
    while (start > 0 && std::isdigit(static_cast<unsigned char>(text[start - 1]))) --start;
    return start == end ? -1 : std::stod(text.substr(start, end - start));
}

TEST_F(ShellController, TheHelpAndTheHintsNameTheScoresTheGameGives) {
    // A run's grade is the grade of the mask of its cells; the help's scoring line
    // and the level's hint that speak of a run must say that grade.
    const struct {
        const char* run;  // how the help line starts
        int32_t mask;
        int32_t hint;
    } runs[] = {{"  3 in a row", 7, G::TextTrain0}, {"  4 in a row", 15, G::TextTrain1}, {"  5 in a row", 31, G::TextTrain2}};
    const int32_t entries = Compiled::Int(Builtin(B::array_length_1d, Global(G::TextHelpArr)));
    for (const auto& r : runs) {
        // The expected number comes from the live table, so changing a grade without changing the
        // texts fails here.
        const double grade = At(G::MaskGain, r.mask);
        int32_t found = 0;
        for (int32_t i = 0; i < entries; ++i) {
            const std::string line = TextAt(G::TextHelpArr, i);
            if (line.rfind(r.run, 0) != 0) continue;
            ++found;
            EXPECT_EQ(PointsIn(line), grade) << line;
        }
        // Without this count a missing or reworded help line would skip the comparison above and
        // pass unnoticed.
        EXPECT_EQ(found, 1) << r.run;
        const std::string hint = Text(Global(r.hint));
        EXPECT_EQ(PointsIn(hint), grade) << hint;
    }
}

TEST_F(ShellController, RoomStartResetsThePlayStateAndGivesTheBoardsTheirTurns) {
    CInstance* self = Controller();
    const int32_t boards[2] = {Compiled::Int(Builtin(B::instance_create, 0, 0, O::ObjBoard)),
                               Compiled::Int(Builtin(B::instance_create, 0, 0, O::ObjBoard))};
    Compiled::SetTargetSlot(boards[0], I::_Player, Compiled::Local(0));
    Compiled::SetTargetSlot(boards[1], I::_Player, Compiled::Local(1));
    Global(G::FirstMover) = 1;
    // Both start away from 0 so that the zeros read afterwards can only come from the room start.
    Global(G::GState) = 3;
    Global(G::GameRoomHeartBeat) = 12;
    Script(pfl_Script_MainRoomStart);
    EXPECT_EQ(Num(Compiled::TargetSlot(boards[0], I::_MyTurn)), 0);
    EXPECT_EQ(Num(Compiled::TargetSlot(boards[1], I::_MyTurn)), 1) << "player 1 moves first";
    EXPECT_EQ(Num(Global(G::GState)), 0);
    EXPECT_EQ(Num(Global(G::GameRoomHeartBeat)), 0);
    EXPECT_EQ(Num(Compiled::BuiltinGet(self, V::room_speed)), 50);
    EXPECT_EQ(Num(Compiled::BuiltinGet(self, V::background_showcolour)), 1);
    // instance_destroy destroys the instance that calls it.
    for (int32_t board : boards) {
        CInstance* instance = Instance_FindById(board);
        // The Builtin helper would pass the controller as self and destroy that instead of the
        // board.
        Compiled::Call(B::instance_destroy, instance, instance);
    }
}

TEST_F(ShellController, AlarmsClearTheMessageAndRestartThePlayRoomOnlyInTestMode) {
    CInstance* self = Controller();
    Global(G::DebugMsg) = "flash";
    pfl_Object_ObjMain_Alarm_0(self, self);
    EXPECT_EQ(Text(Global(G::DebugMsg)), "");
    Global(G::Test) = 0;
    pfl_Object_ObjMain_Alarm_1(self, self);
    EXPECT_EQ(g_RoomChangeCode, kRoomChangeNone);
    Global(G::Test) = 1;
    // This run comes second because it leaves a room change pending, which would hide whether the
    // run with Test at 0 had asked for one.
    pfl_Object_ObjMain_Alarm_1(self, self);
    EXPECT_EQ(g_RoomChangeCode, Tessarin::Room::RoomGame);
    Global(G::Test) = 0;
}

TEST_F(ShellController, GameEndReleasesTheTablesListsAndMaps) {
    // The ids are copied out first, because the release sets these globals to 0 and the old tables
    // could no longer be looked up.
    const int32_t lists[2] = {static_cast<int32_t>(At(G::TokenList, 0)), static_cast<int32_t>(At(G::TokenList, 1))};
    const int32_t maps[2] = {static_cast<int32_t>(At(G::TokenMap, 0)), static_cast<int32_t>(At(G::TokenMap, 1))};
    for (int32_t p = 0; p < 2; ++p) {
        // Each table must exist beforehand, or finding null after the release would prove nothing.
        ASSERT_NE(DsList_Get(lists[p]), nullptr);
        ASSERT_NE(DsMap_Get(maps[p]), nullptr);
    }
    Script(pfl_Script_MainDestroy);
    for (int32_t p = 0; p < 2; ++p) {
        EXPECT_EQ(DsList_Get(lists[p]), nullptr);
        EXPECT_EQ(DsMap_Get(maps[p]), nullptr);
    }
    for (int32_t slot : {G::SpiralX, G::MaskGain, G::TextEnmArr, G::TextHelpArr, G::CfgPlayerName, G::TokenList,
                         G::TokenMap})
        EXPECT_EQ(Num(Global(slot)), 0) << slot;
    Script(pfl_Script_MainCreate);  // the next tests find the game as it was
}

TEST_F(ShellController, OnTheDesktopTheWindowIsLeftAsTheRunnerMadeIt) {
    if (BuiltinId("display_get_width") < 0) GTEST_SKIP() << "waits for display_get_width (the display built-ins)";
    CInstance* self = Controller();
    // Alarm 3 is set to -1 beforehand so that a countdown left by earlier code can't be mistaken
    // for one the scaling script started.
    Compiled::BuiltinSet(self, V::alarm, -1.0, 3);
    Script(pfl_Script_MainScaleCanvas);
    EXPECT_EQ(Num(Global(G::CurrentWidth)), -1);
    EXPECT_EQ(Num(Compiled::BuiltinGet(self, V::alarm, 3)), -1) << "no resize, nothing to centre";
    Script(pfl_Script_MainSetAspectRatio);
    // Equal sides make the comparison false, so a square display is expected to get the landscape
    // room of 1024 by 600.
    const bool upright = Num(Builtin(B::display_get_width)) < Num(Builtin(B::display_get_height));
    EXPECT_EQ(Num(Global(G::IsLandscape)), upright ? 0 : 1);
    EXPECT_EQ(Num(Global(G::RoomWidth)), upright ? 640 : 1024);
    EXPECT_EQ(Num(Global(G::RoomHeight)), upright ? 960 : 600);
}

}  // namespace
