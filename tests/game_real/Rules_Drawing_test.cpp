// The board-side drawing: the highlights of newly scored runs (ObjMatchLine
// instances with their end points, colours and thickness) and the deck
// counts drawn through the drawing built-ins (recorded).

#include <algorithm>

#include "RulesGame.h"

namespace RulesTest {
namespace {

// Each test puts cells on a blank board, runs the board's marking script and compares the lines it
// leaves. This record holds one line's slots as plain numbers, and its id serves to sort them, so
// that an index into the list stands for the order of creation.
struct LineSeen {
    int32_t id;
    double x0, y0, x1, y1, thick, dark, light;
};

class Drawing : public RulesGame {
protected:
    void SetUp() override {
        RulesGame::SetUp();
        EnterPlayRoom(3, 51);  // no presets: both boards blank
    }
    static std::vector<LineSeen> Lines() {
        std::vector<LineSeen> lines;
        CInstance* self = nullptr;
        CInstance* other = nullptr;
        for (CInstance* i : Compiled::With(O::ObjMatchLine, self, other)) {
            auto v = [i](int32_t s) { return Num(Compiled::Slot(i, s)); };
            lines.push_back({i->id, v(I::_X0), v(I::_Y0), v(I::_X1), v(I::_Y1), v(I::_Thick), v(I::_DkColor), v(I::_LtColor)});
        }
        std::sort(lines.begin(), lines.end(), [](const LineSeen& a, const LineSeen& b) { return a.id < b.id; });
        return lines;  // in the order of creation
    }
    // The board (the script's self) and the player (its argument) are passed separately, so that a
    // test can give a pair that does not match.
    static void MarkRuns(int32_t board, double player) {
        Script(pfl_Script_BoardDrawMatchLines, {player}, InstanceOf(Board(board)));
    }
    // The saved values form a two-dimensional array read through one flat index, row times 32000
    // plus column: d = 0, i = 2 is element 2, and d = 1, i = 2 would be 32002.
    static double Saved(int32_t board, int32_t d, int32_t i) {
        return Num(Compiled::Element(Compiled::Slot(InstanceOf(Board(board)), I::_StatLineSave), d * 32000 + i));
    }
};

TEST_F(Drawing, ARunIsMarkedOnceAndAgainWhenItGrows) {
    // A row has five cells, so 10, 11 and 12 are columns 0 to 2 of row 2.
    for (int32_t c : {10, 11, 12}) SetGridCell(0, c, 0);
    MarkRuns(0, 1);
    EXPECT_TRUE(Lines().empty()) << "another player's call marks nothing";
    MarkRuns(0, 0);
    ASSERT_EQ(Lines().size(), 1u);
    const LineSeen a = Lines()[0];
    // Board 0 stands at (18, 46); cells are 92 wide and 90 high.
    EXPECT_EQ(a.x0, 18 + 4);
    // Row 2 starts 180 below the board's top, and 45 more reaches its middle: y = 271.
    EXPECT_EQ(a.y0, 46 + 180 + 45);
    EXPECT_EQ(a.x1, 18 + 3 * 92 - 4);
    EXPECT_EQ(a.y1, a.y0);
    EXPECT_EQ(a.thick, 4);
    EXPECT_EQ(a.dark, 0x204060);
    EXPECT_EQ(a.light, 0xC0E0F0);
    EXPECT_EQ(Saved(0, 0, 2), 100);
    MarkRuns(0, 0);
    MarkRuns(0, 0);
    EXPECT_EQ(Lines().size(), 1u) << "an unchanged run is not marked again";
    // Cell 13 is column 3 of the same row. The first line is still there because no step has run,
    // so the longer one comes second.
    SetGridCell(0, 13, 0);
    MarkRuns(0, 0);
    ASSERT_EQ(Lines().size(), 2u);
    EXPECT_EQ(Lines()[1].thick, 6);
    EXPECT_EQ(Lines()[1].x1, 18 + 4 * 92 - 4);
    EXPECT_EQ(Saved(0, 0, 2), 250);
    // A highlight lives five seconds and then removes itself.
    Step(static_cast<int32_t>(RoomSpeed()) * 5 + 1);
    EXPECT_TRUE(Lines().empty());
}

TEST_F(Drawing, ColumnsDiagonalsAndTheMinimumGrade) {
    // Column 1, rows 2 to 4; then also row 1: mask 30 over rows 1 to 4.
    for (int32_t c : {11, 16, 21}) SetGridCell(1, c, 1);
    MarkRuns(1, 1);
    ASSERT_EQ(Lines().size(), 1u);
    // Cell 6 is row 1 of column 1, directly above 11, so the run grows from three cells to four.
    for (int32_t c : {6}) SetGridCell(1, c, 1);
    MarkRuns(1, 1);
    ASSERT_EQ(Lines().size(), 2u);
    const LineSeen col = Lines()[1];
    // Board 1's left edge is at 538; one cell further and half a cell more gives the middle of
    // column 1, x = 676.
    EXPECT_EQ(col.x0, 538 + 92 + 46);
    EXPECT_EQ(col.y0, 46 + 90 + 4);
    EXPECT_EQ(col.y1, 46 + 5 * 90 - 4);
    EXPECT_EQ(col.thick, 6);
    // Five on the main second diagonal of board 0.
    for (int32_t c : {4, 8, 12, 16, 20}) SetGridCell(0, c, 0);
    MarkRuns(0, 0);
    ASSERT_EQ(Lines().size(), 3u);
    // Both boards' lines share one list, so board 0's diagonal follows the two column lines of
    // board 1.
    const LineSeen d = Lines()[2];
    // The diagonal goes from the bottom left (14, 496) to the top right (482, 46), reaching 4
    // beyond the board at the sides, where row and column lines stop 4 short.
    EXPECT_EQ(d.x0, 18 - 4);
    EXPECT_EQ(d.y0, 46 + 5 * 90);
    EXPECT_EQ(d.x1, 18 + 5 * 92 + 4);
    EXPECT_EQ(d.y1, 46);
    EXPECT_EQ(d.thick, 8);
    // With a minimum grade of 250 a run of three is not marked.
    Global(G::GAME_WIN_SCORE) = 250;
    // These are rows 0 to 2 of column 0. Cell 15 stays blank, so the diagonal's cell 20 does not
    // join them, and a run of three is worth 100, below the 250 now asked for.
    for (int32_t c : {0, 5, 10}) SetGridCell(0, c, 0);
    MarkRuns(0, 0);
    EXPECT_EQ(Lines().size(), 3u);
}

class DeckCounts : public RulesGame {
protected:
    // Keeps the recorded order within one name, so index k is the k-th call of that built-in; the
    // order between different built-ins is lost.
    static std::vector<DrawCall> Calls(const std::string& name) {
        std::vector<DrawCall> calls;
        for (const DrawCall& c : Seen().draws)
            if (c.name == name) calls.push_back(c);
        return calls;
    }
    static void DrawDeck(int32_t p) {
        // Without this the calls of the room's earlier drawing, or of the other player, would be
        // counted too.
        Seen().draws.clear();
        Script(pfl_Script_BoardDrawRemainingTokens, {}, InstanceOf(Board(p)));
    }
};

TEST_F(DeckCounts, LandscapeTilesRunFromTheirEnds) {
    EnterPlayRoom(3, 52);
    // Four waiting tokens of three kinds make three tiles; kind 2 occurs twice and is drawn once
    // with the count 2.
    Waiting(0, {0, 2, 5, 2});
    Waiting(1, {5, 0, 2});
    for (int32_t p = 0; p < 2; ++p) {
        SCOPED_TRACE("player " + std::to_string(p));
        DrawDeck(p);
        const std::vector<DrawCall> sprites = Calls("draw_sprite_ext");
        ASSERT_EQ(sprites.size(), 3u);
        // Tiles are 65 apart, player 0's going left from 234 and player 1's going right from 755.
        const double xs[2][3] = {{234, 169, 104}, {755, 820, 885}};
        const double pictures[3] = {0, 2, 5};
        for (int32_t k = 0; k < 3; ++k) {
            // The numbers follow the arguments of draw_sprite_ext: 1 is the subimage, 2 and 3 the
            // position, 4 the horizontal scale, 7 the blend colour and 8 the alpha.
            EXPECT_EQ(sprites[k].numbers[1], pictures[k]);
            EXPECT_EQ(sprites[k].numbers[2], xs[p][k]);
            EXPECT_EQ(sprites[k].numbers[3], 535);
            EXPECT_EQ(sprites[k].numbers[4], 0.5);
            EXPECT_EQ(sprites[k].numbers[7], 16777215);
            EXPECT_EQ(sprites[k].numbers[8], 1);
        }
        const std::vector<DrawCall> frames = Calls("draw_roundrect");
        ASSERT_EQ(frames.size(), 6u) << "two passes per tile";
        // The last argument is the outline flag: the first pass fills the tile, the second draws
        // its border.
        EXPECT_EQ(frames[0].numbers, (std::vector<double>{xs[p][0] - 10, 511, xs[p][0] + 50, 597, 0}));
        EXPECT_EQ(frames[1].numbers[4], 1);
        const std::vector<DrawCall> texts = Calls("draw_text");
        ASSERT_EQ(texts.size(), 3u);
        EXPECT_EQ(texts[0].numbers, (std::vector<double>{xs[p][0], 505}));
        // For player 0 this is the tile of kind 2, for player 1 that of kind 5.
        EXPECT_EQ(texts[p == 0 ? 1 : 2].text, p == 0 ? "2" : "1");
        EXPECT_EQ(Calls("draw_set_alpha").front().numbers[0], 0.7);
    }
    // While the game is over nothing is drawn.
    Global(G::GState) = 6;
    DrawDeck(0);
    EXPECT_TRUE(Seen().draws.empty());
}

TEST_F(DeckCounts, PortraitTilesRunDownTheRightSide) {
    Global(G::IsLandscape) = 0;
    EnterPlayRoom(3, 53, Tessarin::Room::RoomGameP);
    // Three tokens of kind 1 and twelve of kind 4, to get a count of one digit and one of two.
    Waiting(0, {1, 1, 1, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4});
    DrawDeck(0);
    const std::vector<DrawCall> texts = Calls("draw_text");
    ASSERT_EQ(texts.size(), 2u);
    const double y0 = 640 + 35;  // player 0's score panel stands at y 640
    // Here a single digit is padded with two spaces, unlike the landscape counts.
    EXPECT_EQ(texts[0].text, "  3");
    EXPECT_EQ(texts[0].numbers, (std::vector<double>{570 - 38, y0 + 14}));
    EXPECT_EQ(texts[1].text, "12");
    // The second tile lies 44 below the first: y = 733 after 689.
    EXPECT_EQ(texts[1].numbers, (std::vector<double>{570 - 38, y0 + 44 + 14}));
    EXPECT_TRUE(Calls("draw_roundrect").empty());
}

}  // namespace
}  // namespace RulesTest
