// The board as drawn (the drawing built-ins recorded): the checkerboard, the
// yellow frame on the blank cell under the token in play, the star and the
// outer frame, the debug numbers; the board's end: its grid, tables, tokens
// and callouts go with it, at game end and at every room change; and a fault
// deep in its drawing reported with every code name and line on the way.

#include <array>
#include <algorithm>
#include <cstdio>

#include "Files/Code/Code_Error.h"
#include "Files/Support/Support_DsTables.h"
#include "Platform/Console.h"
#include "RulesGame.h"

namespace RulesTest {
namespace {

namespace V = Tessarin::Variable;
namespace S = Tessarin::Sprite;

class Board : public RulesGame {
protected:
    void SetUp() override {
        RulesGame::SetUp();
        EnterPlayRoom(3, 51);  // no presets: both boards blank
        Global(G::CfgGameQuality) = 0;
        Compiled::SetElement(Global(G::PlayerDkBoardSpr), 0, S::SprBoardBlack);
    }
    static std::vector<DrawCall> Calls(const char* name) {
        std::vector<DrawCall> out;
        for (const DrawCall& d : Seen().draws)
            if (d.name == name) out.push_back(d);
        return out;
    }
    // The cell numbers drawn in debug mode (the cell and the colour set before it), in order.
    static std::vector<std::pair<int32_t, double>> CellNumbers() {
        std::vector<std::pair<int32_t, double>> out;
        double colour = -1;
        for (const DrawCall& d : Seen().draws) {
            if (d.name == kDrawSetColour) colour = d.numbers[0];
            if (d.name != kDrawText || d.numbers.size() != 3) continue;
            const int32_t n = static_cast<int32_t>(d.numbers[2]);
            if (n >= 0 && n < 25 && d.numbers[0] == 18 + 92 * (n % 5) + 8 && d.numbers[1] == 46 + 90 * (n / 5) + 8)
                out.emplace_back(n, colour);
        }
        return out;
    }
    static void Pointer(int32_t x, int32_t y) {
        IO_QueueMouseMove(x, y);
        IO_Update();
    }
    static void DrawBoard(int32_t p) {
        Seen().draws.clear();
        CInstance* board = InstanceOf(RulesGame::Board(p));
        pfl_Object_ObjBoard_Draw_0(board, board);
    }
    static double Cell(int32_t p, int32_t slot, int32_t n) {
        return Num(Compiled::TargetSlot(static_cast<int32_t>(RulesGame::Board(p)), slot, n));
    }
    // The cell the yellow frame was drawn on, -1 for none: three rounded outlines inset by 1, 2 and 3, in
    // yellow (the counts of tokens left are drawn with rounded boxes too, outside the cells).
    static int32_t FramedCell(int32_t p) {
        const std::vector<DrawCall>& d = Seen().draws;
        int32_t framed = -1;
        for (size_t i = 0; i < d.size(); ++i)
            for (int32_t n = 0; n < 25 && d[i].name == kDrawRoundrect; ++n) {
                if (d[i].numbers[0] != Cell(p, I::_GridX1, n) + 1 || d[i].numbers[1] != Cell(p, I::_GridY1, n) + 1) continue;
                EXPECT_EQ(framed, -1) << "one frame at most";
                framed = n;
                EXPECT_TRUE(i > 0 && d[i - 1].name == kDrawSetColour && d[i - 1].numbers[0] == 65535) << "yellow";
                for (int32_t k = 1; k <= 3; ++k) {
                    const std::vector<double> inset = {Cell(p, I::_GridX1, n) + k, Cell(p, I::_GridY1, n) + k,
                                                       Cell(p, I::_GridX2, n) - k, Cell(p, I::_GridY2, n) - k, 1};
                    EXPECT_TRUE(i + k - 1 < d.size() && d[i + k - 1].numbers == inset) << "outline " << k;
                }
                i += 2;
                break;
            }
        return framed;
    }
};

// Board 0 stands at (18, 46), cells 92 x 90: cell 6 spans x 110-202, y 136-226; cell 12 x 202-294, y 226-316.
TEST_F(Board, TheFrameMarksOnlyTheBlankCellUnderThePointerOrTheDraggedTokensCentre) {
    const double token = Token(0, 0);
    const struct Case {
        const char* what;
        bool active;
        double state;
        int32_t x, y;
        bool dragging, occupied;
        int32_t framed;
    } cases[] = {
        {"pointer inside cell 6", true, 0, 156, 181, false, false, 6},
        {"no token in play", false, 0, 156, 181, false, false, -1},
        {"paused", true, 5, 156, 181, false, false, -1},
        {"on the left edge of cell 7", true, 0, 202, 181, false, false, -1},
        {"on the top edge of cell 11", true, 0, 156, 226, false, false, -1},
        {"an occupied cell", true, 0, 156, 181, false, true, -1},
        {"dragged: the token's centre in cell 12", true, 0, 156, 181, true, false, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Global(G::ActiveTokInst) = c.active ? token : -4;
        Global(G::GState) = c.state;
        SetGridCell(0, 6, c.occupied ? 2 : -1);
        SetSlot(token, I::_isDragging, c.dragging ? 1 : 0);
        // The token's centre (x + 44, y + 64) on the middle of cell 12.
        InstanceOf(token)->SetPosition(248 - 44, 271 - 64);
        Pointer(c.x, c.y);
        DrawBoard(0);
        EXPECT_EQ(FramedCell(0), c.framed);
        DrawBoard(1);
        EXPECT_EQ(FramedCell(1), -1) << "the pointer is over board 0";
    }
    // Player 1's board frames its own blank cell under the pointer (board 1 starts at x 538).
    Global(G::ActiveTokInst) = token;
    Global(G::GState) = 0;
    SetSlot(token, I::_isDragging, 0);
    Pointer(538 + 46, 46 + 45);
    DrawBoard(1);
    EXPECT_EQ(FramedCell(1), 0);
}

TEST_F(Board, CellsAreACheckerboardAndQualityAddsTheStarAndATwoColourFrame) {
    DrawBoard(0);
    std::vector<DrawCall> sprites = Calls(kDrawSprite);
    ASSERT_EQ(sprites.size(), 25u) << "no star without quality";
    for (int32_t n = 0; n < 25; ++n) {
        const std::vector<double> expected = {n % 2 == 1 ? double(S::SprBoardWhite) : double(S::SprBoardBlack), 0,
                                              18.0 + 92 * (n % 5), 46.0 + 90 * (n / 5)};
        EXPECT_EQ(sprites[n].numbers, expected) << "cell " << n;
    }
    EXPECT_TRUE(Calls(kDrawRectangleColour).empty());
    EXPECT_TRUE(CellNumbers().empty()) << "no cell numbers outside debug mode";

    Global(G::CfgGameQuality) = 1;
    DrawBoard(0);
    sprites = Calls(kDrawSprite);
    ASSERT_EQ(sprites.size(), 26u);
    // 37 x 35 star: 46 - 18 and 45 - 17 past the centre cell's corner (202, 226).
    EXPECT_EQ(sprites[25].numbers, (std::vector<double>{S::IcoStar, 0, 202 + 28, 226 + 28}));
    const std::vector<DrawCall> frame = Calls(kDrawRectangleColour);
    ASSERT_EQ(frame.size(), 2u);
    // The dark colour 0x204060 half as bright inside, half again as bright outside.
    const double darker = 0x102030, lighter = 0x306090;
    EXPECT_EQ(frame[0].numbers, (std::vector<double>{17, 45, 479, 497, darker, darker, darker, darker, 1}));
    EXPECT_EQ(frame[1].numbers, (std::vector<double>{16, 44, 480, 498, lighter, lighter, lighter, lighter, 1}));

    Global(G::Debug) = 1;
    DrawBoard(0);
    // Each cell's number 8 pixels into it, in the dark colour on odd cells and the light one on even cells.
    const std::vector<std::pair<int32_t, double>> numbers = CellNumbers();
    ASSERT_EQ(numbers.size(), 25u);
    for (int32_t n = 0; n < 25; ++n) {
        EXPECT_EQ(numbers[n].first, n);
        EXPECT_EQ(numbers[n].second, n % 2 == 1 ? 0x204060 : 0xC0E0F0) << "cell " << n;
    }
    Global(G::Debug) = 0;
}

// The grids of both boards in play, by board.
std::array<int32_t, 2> Grids() {
    return {static_cast<int32_t>(Num(Compiled::TargetSlot(static_cast<int32_t>(RulesGame::Board(0)), I::_Grid))),
            static_cast<int32_t>(Num(Compiled::TargetSlot(static_cast<int32_t>(RulesGame::Board(1)), I::_Grid)))};
}

TEST_F(Board, AtGameEndTheBoardTakesItsGridTablesTokensAndCalloutsWithIt) {
    CallByName("instance_create", {0, 0, double(O::ObjCBT)});
    ASSERT_GT(Command_InstanceNumber(O::ObjCBT), 0);
    ASSERT_GT(Command_InstanceNumber(O::ObjToken), 0);
    const int32_t grid = Grids()[0];
    ASSERT_NE(DsGrid_Get(grid), nullptr);
    CInstance* board = InstanceOf(RulesGame::Board(0));
    pfl_Object_ObjBoard_Other_3(board, board);
    EXPECT_TRUE(board->m_Marked) << "the board destroyed itself";
    EXPECT_EQ(DsGrid_Get(grid), nullptr);
    EXPECT_NE(DsGrid_Get(Grids()[1]), nullptr) << "the other board's grid stays";
    for (int32_t s : {I::_GridX1, I::_GridY2, I::_GainArrAI, I::_GainArr2, I::_TokCountArr, I::_StatLineSave}) {
        const Local v = Compiled::Slot(board, s);
        EXPECT_NE(v.m_Value.Kind(), VALUE_ARRAY) << s;
        EXPECT_EQ(Num(v), 0) << s;
    }
    EXPECT_EQ(Command_InstanceNumber(O::ObjToken), 0);
    EXPECT_EQ(Command_InstanceNumber(O::ObjCBT), 0);
}

// A room change removes instances without their Destroy events; the boards'
// grids are released all the same, and restarts do not pile them up.
TEST_F(Board, ARoomChangeReleasesTheBoardsGrids) {
    const std::array<int32_t, 2> first = Grids();
    for (int32_t restart = 0; restart < 3; ++restart) EnterPlayRoom(3, 60 + restart);
    const std::array<int32_t, 2> last = Grids();
    Run_GotoRoom(Tessarin::Room::RoomStart);
    for (int32_t g : {first[0], first[1], last[0], last[1]}) EXPECT_EQ(DsGrid_Get(g), nullptr) << "grid " << g;
    int32_t live = 0;
    for (int32_t g = 0; g < 64; ++g) live += DsGrid_Get(g) != nullptr;
    EXPECT_EQ(live, 0) << "no grid of a board outlives its room";
}

// The error report, written where the death test reads it.
class StderrConsole : public tagIConsole {
public:
    void OutputV(const char* format, va_list args) override { std::vfprintf(stderr, format, args); }
};

void FaultyColourRead(ScriptValue*, CInstance*, CInstance*, int32_t, ScriptValue*) { VM_RuntimeError("colour read fault"); }

// The board's Draw (line 7) draws the counts of tokens left (line 5), which darken the board's colour
// (line 2); a fault there ends the game, and the report names each of the three with its line, innermost first.
TEST_F(Board, AnErrorThreeCallsDeepReportsEachCodeNameWithItsLine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            static StderrConsole console;
            OutputConsole = &console;
            Global(G::CfgGameQuality) = 0;
            Code_Function_ReplaceHandler("color_get_red", FaultyColourRead);
            DrawBoard(0);
        },
        ::testing::ExitedWithCode(kExitRuntimeError),
        "ERROR!!! :: .*colour read fault.*"
        "called from - pfl_Script_DrawSetColorExt \\(line 2\\)\n"
        "called from - pfl_Script_BoardDrawRemainingTokens \\(line 5\\)\n"
        "called from - pfl_Object_ObjBoard_Draw_0 \\(line 7\\)\n");
}

// From the first room into the play room: the per-player arrays hold the placed instances, player 0's
// first, and a restart replaces them; the cells are laid out once, in the first Begin Step.
TEST_F(Board, ThePlayRoomRegistersItsPlacedInstancesAndLaysTheCellsOutOnce) {
    Run_GotoRoom(Tessarin::Room::RoomStart);
    struct Placed {
        int32_t slot, object;
        double x0, y0, x1, y1;
    };
    const struct {
        int32_t room;
        std::vector<Placed> placed;
        double name0Y, name1Y;
    } rooms[] = {
        {Tessarin::Room::RoomGame,
         {{G::BoardInstArr, O::ObjBoard, 18, 46, 538, 46}, {G::DeckInstArr, O::ObjDeck, 411, 502, 545, 502},
          {G::ScoreInstArr, O::ObjPlayerScore, 234, 2, 672, 2}},
         2, 2},
        {Tessarin::Room::RoomGameP,
         {{G::BoardInstArr, O::ObjBoard, 32, 504, 32, 30}, {G::DeckInstArr, O::ObjDeck, 517, 512, 520, 54},
          {G::ScoreInstArr, O::ObjPlayerScore, 505, 640, 507, 182}},
         472, 14},
    };
    for (const auto& r : rooms) {
        SCOPED_TRACE("room " + std::to_string(r.room));
        for (int32_t restart = 0; restart < 2; ++restart) {
            EnterPlayRoom(3, 80 + restart, r.room);
            // Every cell of both boards is drawn inside the room (the tall room's lower board lost its last row).
            const bool tall = r.room == Tessarin::Room::RoomGameP;
            for (int32_t p = 0; p < 2; ++p)
                for (int32_t n = 0; n < 25; ++n) {
                    EXPECT_GE(Cell(p, I::_GridY1, n), 0) << "player " << p << " cell " << n;
                    EXPECT_LE(Cell(p, I::_GridY2, n), tall ? 960 : 600) << "player " << p << " cell " << n;
                    EXPECT_LE(Cell(p, I::_GridX2, n), tall ? 640 : 1024) << "player " << p << " cell " << n;
                }
            for (const Placed& pl : r.placed)
                for (int32_t p = 0; p < 2; ++p) {
                    CInstance* i = InstanceOf(Elem(pl.slot, p));
                    ASSERT_NE(i, nullptr);
                    EXPECT_EQ(i->object_index, pl.object);
                    EXPECT_EQ(Slot(i->id, I::_Player), p) << "restart " << restart;
                    EXPECT_EQ(i->x, p == 0 ? pl.x0 : pl.x1);
                    EXPECT_EQ(i->y, p == 0 ? pl.y0 : pl.y1);
                    // Marked, so that the restart must bring fresh instances.
                    Compiled::Slot(i, I::_Player) = 7;
                    i->SetPosition(-1, -1);
                }
            // The name panels in the room's order (ids ascend with it): the portrait room lists player 1's first.
            std::vector<std::pair<double, double>> names;
            CInstance* self = nullptr;
            CInstance* other = nullptr;
            std::vector<CInstance*> panels;
            for (CInstance* i : Compiled::With(O::ObjPlayerName, self, other)) panels.push_back(i);
            std::sort(panels.begin(), panels.end(), [](CInstance* a, CInstance* b) { return a->id < b->id; });
            for (CInstance* i : panels) names.emplace_back(Num(Compiled::Slot(i, I::_Player)), i->y);
            if (r.room == Tessarin::Room::RoomGameP)
                EXPECT_EQ(names, (std::vector<std::pair<double, double>>{{1, r.name1Y}, {0, r.name0Y}}));
            else
                EXPECT_EQ(names, (std::vector<std::pair<double, double>>{{0, r.name0Y}, {1, r.name1Y}}));
        }
    }
    // Player 0's last cell in the landscape room, after the first Begin Step.
    EnterPlayRoom(3, 90);
    const std::vector<double> last = {Cell(0, I::_GridX1, 24), Cell(0, I::_GridY1, 24), Cell(0, I::_GridX2, 24),
                                      Cell(0, I::_GridY2, 24)};
    EXPECT_EQ(last, (std::vector<double>{386, 406, 478, 496}));
    // A second Begin Step changes nothing, even with another cell width; the level is set up once.
    const int32_t tokens = Command_InstanceNumber(O::ObjToken);
    CInstance* board = InstanceOf(RulesGame::Board(0));
    Compiled::Slot(board, I::_CelWidth) = 50;
    SetGridCell(0, 3, 4);
    pfl_Object_ObjBoard_Step_1(board, board);
    EXPECT_EQ(Cell(0, I::_GridX2, 24), 478);
    EXPECT_EQ(GridCell(0, 3), 4);
    EXPECT_EQ(Command_InstanceNumber(O::ObjToken), tokens);
}

}  // namespace
}  // namespace RulesTest
