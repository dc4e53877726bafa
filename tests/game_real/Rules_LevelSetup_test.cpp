// The level set-up of every level against the level table: the decks, the
// preset Blocks, the dynamic Blocks and Fire, the picture rows and the level
// parameters after both boards are set up.

#include <set>

#include "RulesGame.h"

namespace RulesTest {
namespace {

// What the level table deals at a level (the dynamic Blocks may be a shared draw).
struct Dealt {
    double blocks = 0;
    bool fire = false;
    int32_t fixedPresets = -1;  // the preset count of a level with fixed cells; -1 when drawn
};

Dealt Expected(int32_t level) {
    const int32_t zone = level / 10;
    const double fr2 = Num(Global(G::FairRandom2)), fr3 = Num(Global(G::FairRandom3));
    if (zone == 0) {
        const double blocks[10] = {0, 0, 0, 3, 0, 0, 3, 0, 2, 2};
        const bool fire[10] = {false, false, false, false, true, true, false, true, true, true};
        const int32_t presets[10] = {16, 9, 5, 0, 4, 3, 6, -1, 5, -1};
        return {blocks[level], fire[level], presets[level]};
    }
    if (zone <= 2) {
        const int32_t presets[20] = {3, 3, 3, 4, 3, 4, 4, 2, 3, 3, 2, -1, -1, -1, -1, -1, -1, -1, -1, -1};
        return {2, true, presets[level - 10]};
    }
    if (zone <= 9) {
        const double blocks[10] = {0, 0, 0, 1, 1, 1, 2, 3, 2, 1};
        return {blocks[zone], true, zone == 9 ? 0 : -1};
    }
    if (zone <= 14) return {fr3, zone > 10, -1};
    if (zone <= 19) return {fr2, true, -1};
    if (zone <= 24) return {fr3, true, -1};
    if (zone == 49) return {0, true, -1};
    const bool three = (zone >= 34 && zone <= 36) || (zone >= 40 && zone <= 42);
    return {three ? fr3 : fr2, true, -1};
}

class LevelSetup : public RulesGame, public ::testing::WithParamInterface<int32_t> {
protected:
    // Checks both decks of the level just set up.
    void CheckDecks(int32_t level) {
        SCOPED_TRACE("level " + std::to_string(level));
        const int32_t zone = level / 10;
        const Dealt dealt = Expected(level);
        EXPECT_EQ(Command_InstanceNumber(O::ObjToken), 58) << "29 tokens a side";
        for (int32_t p = 0; p < 2; ++p) {
            SCOPED_TRACE("player " + std::to_string(p));
            std::set<double> ids, cells;
            int32_t presets = 0, fires = 0, blocks = 0;
            bool presetRunEnded = false;
            for (int32_t i = 0; i < 29; ++i) {
                const double t = Token(p, i);
                ASSERT_NE(InstanceOf(t), nullptr) << "position " << i;
                ids.insert(t);
                EXPECT_EQ(Slot(t, I::_Player), p);
                EXPECT_EQ(Slot(t, I::_Order), i);
                const double kind = Slot(t, I::_TokIx), preset = Slot(t, I::_PresetIndex);
                const double image = InstanceOf(t)->image_index;
                if (preset != kNone) {
                    EXPECT_FALSE(presetRunEnded) << "preset tokens take the first positions; " << i << " is not";
                    EXPECT_EQ(kind, 9);
                    EXPECT_EQ(image, 5);
                    EXPECT_TRUE(preset >= 0 && preset <= 24);
                    EXPECT_TRUE(cells.insert(preset).second) << "each preset cell once";
                    ++presets;
                    continue;
                }
                presetRunEnded = true;
                if (kind == 8) {
                    ++fires;
                    EXPECT_TRUE(i >= 3 && i <= 22) << "the Fire at " << i;
                    EXPECT_EQ(image, 4);
                } else if (kind == 9) {
                    ++blocks;
                    EXPECT_TRUE(i != 0 && i != 24) << "an unpreset Block at " << i;
                    EXPECT_EQ(image, 5);
                } else if (i < 25 || (i == 25 && dealt.fire)) {
                    EXPECT_TRUE(Num(Script(pfl_Script_IsMyToken, {kind, p})) > 0.5) << "kind " << kind << " at " << i;
                } else {
                    EXPECT_EQ(kind, -2) << "spare position " << i;
                }
            }
            EXPECT_EQ(ids.size(), 29u);
            if (dealt.fixedPresets >= 0) {
                EXPECT_EQ(presets, dealt.fixedPresets);
            }
            EXPECT_EQ(blocks, dealt.blocks);
            EXPECT_EQ(fires, dealt.fire ? 1 : 0);
            // The picture rows: player 0's by zone, player 1's by level (sets 0 and 1 do not share).
            for (int32_t k = 0; k < 4; ++k)
                EXPECT_EQ(Elem2(G::ImgIndex, p, k), ((p == 0 ? zone : level) + k) % 4) << "ImgIndex[" << p << "][" << k << "]";
        }
    }
};

// Three seeds, each over the 500 levels in two halves (one test each, to stay
// well within a test's time).
TEST_P(LevelSetup, EveryLevelDealsItsDecksAsTheTableSays) {
    const int32_t seed = GetParam() / 2 + 1, first = GetParam() % 2 * 250;
    for (int32_t level = first; level < first + 250; ++level) {
        EnterPlayRoom(level, seed * 1000 + level);
        CheckDecks(level);
        if (HasFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(SeedsAndHalves, LevelSetup, ::testing::Range(0, 6));

class LevelParameters : public RulesGame {};

TEST_F(LevelParameters, AfterBothSetUps) {
    struct Case {
        int32_t level;
        double activeTokens, earlyCount, lateCount, delta;
    };
    for (const Case& c : {Case{0, 2, 34, 32, 600}, Case{300, 2, 4, 9999, 0}, Case{3, 2, 2, 4, 500},
                          Case{20, 2, 4 + 2 * 2, 99 + 2 * 2, 200}}) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        EnterPlayRoom(c.level, 7);
        EXPECT_EQ(Num(Global(G::GAME_ACTIVE_TOKENS)), c.activeTokens);
        EXPECT_EQ(Num(Global(G::GAME_WIN_SCORE)), 100);
        EXPECT_EQ(Num(Global(G::MOVE_EARLY_COUNT)), c.earlyCount);
        EXPECT_EQ(Num(Global(G::MOVE_LATE_COUNT)), c.lateCount);
        EXPECT_EQ(Num(Global(G::MOVE_DELTA)), c.delta);
    }
    EnterPlayRoom(300, 8);
    EXPECT_EQ(Num(Global(G::MOVE_ENABLE)), 1);
    EXPECT_EQ(Num(Global(G::FirstMover)), 0) << "from level 300 on player 0 opens";
}

TEST_F(LevelParameters, SharedDrawsAndHints) {
    // Levels 21 to 29: both boards get the two shared cells.
    for (int32_t level : {21, 27}) {
        EnterPlayRoom(level, 40 + level);
        std::set<double> cells[2];
        for (int32_t p = 0; p < 2; ++p)
            for (int32_t i = 0; i < 2; ++i) cells[p].insert(Slot(Token(p, i), I::_PresetIndex));
        EXPECT_EQ(cells[0], cells[1]) << "level " << level;
        EXPECT_EQ(cells[0], (std::set<double>{Num(Global(G::PatternIndex1)), Num(Global(G::PatternIndex2))}));
    }
    // A level's hint shows in its first two games: one callout each, then none.
    for (int32_t game = 0; game < 3; ++game) {
        EnterPlayRoom(4, 90 + game);
        EXPECT_EQ(Command_InstanceNumber(O::ObjCBT), game < 2 ? 1 : 0) << "game " << game;
    }
    EXPECT_EQ(Num(Global(G::TextTrain4Count)), -2) << "both boards lower the counter";
    // The first mover is drawn below level 300.
    std::set<double> movers;
    for (int32_t seed = 0; seed < 12; ++seed) {
        EnterPlayRoom(12, seed);
        movers.insert(Num(Global(G::FirstMover)));
    }
    EXPECT_EQ(movers, (std::set<double>{0, 1}));
}

}  // namespace
}  // namespace RulesTest
