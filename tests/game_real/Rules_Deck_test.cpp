// Deck building, preset cells and cell pickers, the score panel's update and
// the deck swap, and the play rooms' creation codes.

#include <map>
#include <set>

#include "RulesGame.h"

namespace RulesTest {
namespace {

// Tests the deck scripts by calling them directly with numbers and then reading what they returned
// or left in global arrays, the preset cell maps and instance slots. Each test begins in a play
// room entered at level 3 with a fixed seed, so tokens, boards and panels are real instances. The
// scripts also read globals such as the level, the token set and the player type, so tests set
// those just before a call. Some of that state outlives a test, so a test that depends on it sets
// or clears it first.
class Deck : public RulesGame {
protected:
    // The base set-up has to come first: it fills the instance arrays with -4, which would wipe
    // the boards, decks and panels registered by entering the room.
    void SetUp() override {
        RulesGame::SetUp();
        EnterPlayRoom(3, 61);
    }
    static double N(ScriptFunction f, std::vector<Local> args = {}) { return Num(Script(f, std::move(args))); }
    static double MapValue(int32_t p, double key) {
        const Local map = Compiled::Element(Global(G::TokenMap), p);
        const Local v = CallByName("ds_map_find_value", {Num(map), key});
        // A missing key does not come back as a real, so it is turned into -100, which no test
        // here uses as a cell code.
        return v.m_Value.Kind() == VALUE_REAL ? Num(v) : -100;
    }
    static double MapSize(int32_t p) {
        return Num(CallByName("ds_map_size", {Num(Compiled::Element(Global(G::TokenMap), p))}));
    }
    // The fixture creates the maps once per program, so cells entered earlier would otherwise
    // still be counted.
    static void ClearMap(int32_t p) { CallByName("ds_map_clear", {Num(Compiled::Element(Global(G::TokenMap), p))}); }
};

TEST_F(Deck, KindsPicturesAndTheSharedKind) {
    Global(G::GAME_SHARE_TOKENS) = 0;
    for (int32_t i = 0; i < 6; ++i) {
        // Six kinds are split in halves: player 0 cycles through 0 to 2 and player 1 through 3 to
        // 5, so index 4 gives 1 and 4.
        EXPECT_EQ(N(pfl_Script_GetLevelTokenIndex, {0, i, 6}), i % 3);
        EXPECT_EQ(N(pfl_Script_GetLevelTokenIndex, {1, i, 6}), 3 + i % 3);
    }
    // Index 25 is the first one past the 25 board cells and has no ordinary kind.
    EXPECT_EQ(N(pfl_Script_GetLevelTokenIndex, {0, 25, 6}), -2);
    EXPECT_EQ(N(pfl_Script_GetLevelImageIndex, {1, 27, 6}), 0);
    // Sharing needs a sharable set (8 and up) for player 0.
    Global(G::GAME_SHARE_TOKENS) = 1;
    EXPECT_EQ(N(pfl_Script_GetLevelTokenIndex, {1, 2, 6}), 5) << "sets below 8 never share";
    Compiled::SetElement(Global(G::CfgTokenSprIndex), 0, 9);
    // Kind 2 belongs to player 0 and replaces player 1's third kind: index 2 gives 2 where it gave
    // 5 above.
    const double shared[6] = {3, 4, 2, 3, 4, 2};
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(N(pfl_Script_GetLevelTokenIndex, {1, i, 6}), shared[i]);
    EXPECT_EQ(N(pfl_Script_GetLevelImageIndex, {0, 2, 6}), 3) << "the shared kind's picture";
    EXPECT_EQ(N(pfl_Script_GetLevelTokenIndex, {1, 0, 2}), 0) << "two kinds shared: both players play kind 0";
    // Pictures rotate by zone and level; a sharable set keeps picture 3.
    Global(G::CfgLevel) = 14;
    Script(pfl_Script_ShuffleImages);
    // Player 0's pictures shift by one and player 1's by two, over the first three only: kind 2 of
    // player 1 gets (2 + 2) % 3 = 1.
    const double sharable[2][4] = {{1, 2, 0, 3}, {2, 0, 1, 3}};
    for (int32_t p = 0; p < 2; ++p)
        for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(Elem2(G::ImgIndex, p, k), sharable[p][k]);
    Compiled::SetElement(Global(G::CfgTokenSprIndex), 0, 0);
    Script(pfl_Script_ShuffleImages);
    // With set 0 the same shifts run over all four pictures, so kind 2 of player 1 gets (2 + 2) %
    // 4 = 0.
    const double plain[2][4] = {{1, 2, 3, 0}, {2, 3, 0, 1}};
    for (int32_t p = 0; p < 2; ++p)
        for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(Elem2(G::ImgIndex, p, k), plain[p][k]);
}

TEST_F(Deck, DynamicBlocksAndFire) {
    std::vector<int32_t> yes;
    for (int32_t i = 0; i < 25; ++i)
        if (N(pfl_Script_AddDynamicBlocks, {i, 3}) > 0.5) yes.push_back(i);
    // A count of 3 picks the last three of the 25 positions, starting at 25 - 3 = 22.
    EXPECT_EQ(yes, (std::vector<int32_t>{22, 23, 24}));
    yes.clear();
    for (int32_t i = 0; i < 25; ++i)
        if (N(pfl_Script_AddDynamicBlocks, {i, 0}) > 0.5) yes.push_back(i);
    EXPECT_TRUE(yes.empty());
    EXPECT_EQ(N(pfl_Script_AddDynamicFire, {25}), 1);
    EXPECT_EQ(N(pfl_Script_AddDynamicFire, {24}), 0);
}

TEST_F(Deck, PresetBlocksTakeEveryArgumentOrStop) {
    ClearMap(0);
    ClearMap(1);
    // The arguments are player, position, code and then the cells, so this enters code 9 at cells
    // 0, 1 and 2.
    EXPECT_EQ(N(pfl_Script_AddPresetBlock, {0, 0, 9, 0, 1, 2}), 1);
    EXPECT_EQ(MapSize(0), 3);
    EXPECT_EQ(MapValue(0, 1), 9);
    EXPECT_EQ(N(pfl_Script_AddPresetBlock, {0, 3, 9, 12}), 0) << "only position 0 enters cells";
    EXPECT_EQ(N(pfl_Script_AddPresetBlock, {1, 0, 9}), 0) << "fewer than four arguments";
    EXPECT_EQ(N(pfl_Script_AddPresetBlock, {2, 0, 9, 12}), 0) << "no player 2";
    EXPECT_EQ(MapSize(1), 0);
    // A bad cell makes the result 0 but undoes nothing: cell 5, ahead of it, stays entered.
    EXPECT_EQ(N(pfl_Script_AddPresetBlock, {0, 0, 9, 5, kNone, 7}), 0);
    EXPECT_EQ(MapValue(0, 5), 9);
    EXPECT_EQ(MapValue(0, 7), -100) << "the call stopped at the bad cell";
    EXPECT_EQ(N(pfl_Script_AddPresetBlock, {0, 0, 9, 12}), 1);
    // The result is 1 even though the cell is taken, so it does not tell whether the code was
    // stored.
    EXPECT_EQ(N(pfl_Script_AddPresetBlock, {0, 0, 8, 12}), 1);
    EXPECT_EQ(MapValue(0, 12), 9) << "a cell keeps its first code";
}

TEST_F(Deck, PickersAndTheHandicapCell) {
    Random_SetSeed(3);
    // Cells are numbered x + 5 * y, so 12 is the centre, the inner sets are the ring of eight
    // around it and the outer sets are the border of sixteen.
    const std::set<double> innerEdges{7, 13, 11, 17}, innerCorners{6, 8, 16, 18},
        outerEdges{1, 2, 3, 5, 9, 10, 14, 15, 19, 21, 22, 23}, outerCorners{0, 4, 20, 24};
    auto in = [](const std::set<double>& a, double v) { return a.count(v) != 0; };
    for (int32_t k = 0; k < 200; ++k) {
        EXPECT_TRUE(in(innerEdges, N(pfl_Script_GetBoardInnerCenterIndex)));
        EXPECT_TRUE(in(innerCorners, N(pfl_Script_GetBoardInnerCornerIndex)));
        EXPECT_TRUE(in(outerEdges, N(pfl_Script_GetBoardOuterCenterIndex)));
        EXPECT_TRUE(in(outerCorners, N(pfl_Script_GetBoardOuterCornerIndex)));
        const double inner = N(pfl_Script_GetBoardInnerIndex), outer = N(pfl_Script_GetBoardOuterIndex);
        EXPECT_TRUE(in(innerEdges, inner) || in(innerCorners, inner));
        EXPECT_TRUE(in(outerEdges, outer) || in(outerCorners, outer));
        EXPECT_NE(N(pfl_Script_GetBoardAnyButCenterIndex), 12);
    }
    // Keyed by level * 10 + player: 4990 is player 0 at level 499.
    std::map<int32_t, std::set<double>> seen;
    for (int32_t level : {199, 250, 300, 499})
        for (int32_t p = 0; p < 2; ++p) {
            Global(G::CfgLevel) = level;
            for (int32_t k = 0; k < 300; ++k) seen[level * 10 + p].insert(N(pfl_Script_GetBoardHandicapIndex, {p}));
        }
    EXPECT_EQ(seen[1990], std::set<double>{kNone});
    EXPECT_EQ(seen[1991], std::set<double>{kNone});
    EXPECT_EQ(seen[3001], std::set<double>{kNone});
    // kNone is in neither set, so this also shows that a cell was handed out on every draw.
    for (int32_t key : {2500, 2501})
        for (double c : seen[key]) EXPECT_TRUE(in(outerEdges, c) || in(outerCorners, c)) << key << ": " << c;
    // This rests on chance within 300 seeded draws, so adding or removing random draws earlier in
    // the test can change the outcome.
    EXPECT_TRUE(seen[4990].count(12)) << "the centre, now and then, at level 499";
    for (double c : seen[4990]) EXPECT_TRUE(c == 12 || in(innerEdges, c) || in(innerCorners, c)) << c;
}

TEST_F(Deck, SwapAndTheScorePanel) {
    const double a = Token(0, 1), b = Token(0, 2);
    SetSlot(a, I::_TokIx, 0);
    SetSlot(b, I::_TokIx, 9);
    SetSlot(b, I::_PresetIndex, 12);
    InstanceOf(b)->image_index = 5;
    Script(pfl_Script_TokenSwap, {0, 1, 2});
    EXPECT_EQ(Slot(a, I::_TokIx), 9);
    EXPECT_EQ(Slot(a, I::_PresetIndex), 12);
    EXPECT_EQ(InstanceOf(a)->image_index, 5);
    EXPECT_EQ(Slot(a, I::_Order), 1) << "the order stays with the instance";
    // Swapping a token with itself must leave its values as they were.
    Script(pfl_Script_TokenSwap, {0, 1, 1});
    EXPECT_EQ(Slot(a, I::_TokIx), 9);
    // A human's panel: a higher score plays the win sound and pops a bonus over the token in play.
    const double panel = Elem(G::ScoreInstArr, 0);
    // The bonus is placed over the active token, so one must be set before the score changes.
    Global(G::ActiveTokInst) = InstanceOf(a)->id;
    Script(pfl_Script_TokenUpdateScore, {100}, InstanceOf(panel));
    EXPECT_EQ(Slot(panel, I::_MyScore), 100);
    EXPECT_EQ(Seen().soundsHi, (std::vector<int32_t>{Tessarin::Sound::SndWin}));
    ASSERT_EQ(Command_InstanceNumber(O::ObjBonus), 1);
    EXPECT_EQ(Num(Compiled::TargetSlot(O::ObjBonus, I::_bonus)), 100);
    // The computer's panel takes the human's side; an equal score does nothing.
    Compiled::SetElement(Global(G::CfgPlayerType), 0, 1);
    // The first call lowers the score from 100 to 60 and still earns a sound and a bonus; the
    // second finds 60 already there. The totals below include the human's one of each.
    Script(pfl_Script_TokenUpdateScore, {60}, InstanceOf(panel));
    Script(pfl_Script_TokenUpdateScore, {60}, InstanceOf(panel));
    EXPECT_EQ(Seen().soundsHi, (std::vector<int32_t>{Tessarin::Sound::SndWin, Tessarin::Sound::SndWin}));
    EXPECT_EQ(Command_InstanceNumber(O::ObjBonus), 2);
}

TEST_F(Deck, CreationCodesRegisterBothPlayRooms) {
    for (int32_t room : {Tessarin::Room::RoomGame, Tessarin::Room::RoomGameP}) {
        SCOPED_TRACE("room " + std::to_string(room));
        EnterPlayRoom(3, 62, room);
        for (int32_t p = 0; p < 2; ++p)
            for (auto [slot, object] : {std::pair{G::BoardInstArr, O::ObjBoard}, {G::DeckInstArr, O::ObjDeck},
                                        {G::ScoreInstArr, O::ObjPlayerScore}}) {
                const CInstance* i = InstanceOf(Elem(slot, p));
                ASSERT_NE(i, nullptr);
                EXPECT_EQ(i->object_index, object);
                EXPECT_EQ(Slot(i->id, I::_Player), p);
            }
        // A set, so two name panels claiming the same player would leave one number missing.
        std::set<double> names;
        CInstance* self = nullptr;
        CInstance* other = nullptr;
        for (CInstance* i : Compiled::With(O::ObjPlayerName, self, other)) names.insert(Num(Compiled::Slot(i, I::_Player)));
        EXPECT_EQ(names, (std::set<double>{0, 1}));
    }
    // The loop ends in RoomGameP, so that is the room measured here; y grows downwards, so the
    // larger y is the lower deck.
    EXPECT_GT(InstanceOf(Elem(G::DeckInstArr, 0))->y, InstanceOf(Elem(G::DeckInstArr, 1))->y)
        << "portrait: player 0's deck below";
}

}  // namespace
}  // namespace RulesTest
