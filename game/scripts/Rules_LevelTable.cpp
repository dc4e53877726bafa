// The level table of the 500 levels: per zone (and, in zones 0 to 3 and 9,
// per level) the character kinds, the computer player's switches and bounds,
// the preset Blocks, the dynamic Blocks and Fire and the training hints.

#include "Rules_LevelTable.h"

#include <initializer_list>
#include <vector>

using namespace Compiled;
using namespace Rules;

namespace {

using Cells = std::initializer_list<int32_t>;

// Holds the arguments of one run and the flags it gives back; the helpers write everything else
// into globals, the board or *hint. A zone function stores the kinds before it calls
// MakeTokenList, which passes that number on. The table runs again for each deck position, but
// AddPresetBlock refuses positions other than 0, so preset cells are entered only in the run with
// i at 0. Rules_RunLevelEntry fills the fields by position, so their order must match its braces.
struct Entry {
    CInstance* self;
    CInstance* other;
    double p;
    int32_t i;
    Local* hint;
    LevelEntryResult out;

    void Set(int32_t slot, double value) { Global(slot) = value; }
    // Only raises switches. No entry in the table lowers one, so a zone that names fewer of them
    // counts on the rest being down before it runs.
    void On(std::initializer_list<int32_t> switches) {
        for (int32_t s : switches) Global(s) = 1;
    }
    void Bounds(double early, double late, double delta) {
        Set(G::MOVE_EARLY_COUNT, early);
        Set(G::MOVE_LATE_COUNT, late);
        Set(G::MOVE_DELTA, delta);
    }
    bool NonSharable() { return Cond(CallScript(pfl_Script_IsNonSharable, self, other)); }
    void Kinds(double nonSharable, double sharable) { Set(G::GAME_ACTIVE_TOKENS, NonSharable() ? nonSharable : sharable); }
    void MakeTokenList() {
        CallScript(pfl_Script_MakeTokenList, self, other, p, i, Global(G::GAME_ACTIVE_TOKENS));
    }
    // One AddPresetBlock call with fixed cells.
    void Preset(Cells cells) {
        std::vector<Local> values(cells.begin(), cells.end());
        PresetValues(values.data(), static_cast<int32_t>(values.size()));
    }
    // AddPresetBlock(p, i, 9, cells...) in one call.
    void PresetValues(const Local* cells, int32_t n) {
        std::vector<Local> values = {Local(p), Local(i), Local(kBlock)};
        values.insert(values.end(), cells, cells + n);
        std::vector<ScriptValue*> pointers;
        // Taken after the last insert, because a growing vector moves its elements. The loop
        // variable is a reference, so Ptr() belongs to the stored element and not to a copy.
        for (Local& v : values) pointers.push_back(v.Ptr());
        Local result(0.0);
        pfl_Script_AddPresetBlock(self, other, result.Ptr(), static_cast<int32_t>(pointers.size()), pointers.data());
    }
    // One pattern of four drawn with choose(0, 1, 2, 3), placed in one call.
    void OneOf(Cells a, Cells b, Cells c, Cells d) {
        // The draw happens at each position, although only the pattern drawn at position 0 reaches
        // the preset map. Skipping it elsewhere would shift the random numbers that later draws
        // get.
        switch (Int(Call(B::choose, self, other, 0, 1, 2, 3))) {
            case 0: Preset(a); break;
            case 1: Preset(b); break;
            case 2: Preset(c); break;
            default: Preset(d); break;
        }
    }
    Local Pick(ScriptFunction picker) { return CallScript(picker, self, other, p); }
    void PresetPicked(ScriptFunction picker) {
        const Local cell = CallScript(picker, self, other);
        PresetValues(&cell, 1);
    }
    void PresetPickedTogether(ScriptFunction first, ScriptFunction second) {
        // Braces evaluate left to right, so the first picker draws before the second. The pairs
        // used in this file come from regions with no cell in common, so the two cells differ.
        const Local cells[2] = {CallScript(first, self, other), CallScript(second, self, other)};
        PresetValues(cells, 2);
    }
    void Blocks(const Local& n) { out.dynamicBlock = Cond(CallScript(pfl_Script_AddDynamicBlocks, self, other, i, n)); }
    void Fire() { out.dynamicFire = Cond(CallScript(pfl_Script_AddDynamicFire, self, other, i)); }
    // Training hint n: at position 0 its counter falls; the text shows while the counter was above 0.
    void Hint(int32_t n) {
        if (i != 0) return;
        // n indexes both tables, so it must lie in 0 to 5, and the two tables must keep the same
        // order.
        static constexpr int32_t kCounters[6] = {G::TextTrain0Count, G::TextTrain1Count, G::TextTrain2Count,
                                                 G::TextTrain3Count, G::TextTrain4Count, G::TextTrain5Count};
        static constexpr int32_t kTexts[6] = {G::TextTrain0, G::TextTrain1, G::TextTrain2,
                                              G::TextTrain3, G::TextTrain4, G::TextTrain5};
        // Copies the count before lowering it, so a counter at 1 still shows its text and then
        // stands at 0. Later runs take it below 0 and leave *hint as the caller had it.
        const Local before = Global(kCounters[n]);
        Global(kCounters[n]) = before - 1;
        if (Gt(before, 0)) *hint = Local(Global(kTexts[n]));
    }
    // The computer's first picture stays picture 0.
    void ComputerPicture() {
        if (Cond(CallScript(pfl_Script_IsPlayerComputer, self, other, p)))
            SetElement(Global(G::ImgIndex), At(static_cast<int32_t>(p), 0), 0);
    }
    void Strategy(double s) { Slot(self, I::_Strategy) = s; }
    // The two cells both boards share at levels 21 to 29, drawn by the first board that needs them.
    void SharedPattern(ScriptFunction first, ScriptFunction second) {
        // Each global is drawn only while it holds kNone, so the board that comes second, and
        // later positions of the first, reuse the same cells. Both must be back at kNone before a
        // new deal, or the old cells return.
        if (Eq(Global(G::PatternIndex1), kNone)) Global(G::PatternIndex1) = CallScript(first, self, other);
        if (Eq(Global(G::PatternIndex2), kNone)) Global(G::PatternIndex2) = CallScript(second, self, other);
        const Local a = Global(G::PatternIndex1), b = Global(G::PatternIndex2);
        PresetValues(&a, 1);
        PresetValues(&b, 1);
    }
};

void Zone0(Entry& e, int32_t level) {
    e.Set(G::GAME_ACTIVE_TOKENS, 2);
    // The late bound is 4 at levels 1 to 3 and 0 at the others; level 0 alone gets the larger
    // delta of 600.
    e.Bounds(2, level >= 1 && level <= 3 ? 4 : 0, level == 0 ? 600 : 500);
    e.MakeTokenList();
    switch (level) {
        case 0:
            // The two calls together cover the 16 outer cells, which leaves the inner nine (6 to
            // 8, 11 to 13, 16 to 18) free of presets.
            e.Preset({0, 1, 2, 3, 4, 5, 9, 10});
            e.Preset({14, 15, 19, 20, 21, 22, 23, 24});
            e.Hint(0);
            e.ComputerPicture();
            break;
        case 1:
            e.Preset({20, 21, 22, 23, 24, 4, 9, 14, 19});
            e.Hint(1);
            e.ComputerPicture();
            break;
        case 2:
            e.Preset({20, 21, 22, 23, 24});
            e.Hint(2);
            e.ComputerPicture();
            break;
        case 3:
            e.Blocks(3);
            e.Hint(3);
            break;
        case 4:
            e.Preset({0, 4, 20, 24});
            e.Fire();
            e.Hint(4);
            break;
        case 5:
            e.OneOf({0, 1, 5}, {4, 3, 9}, {23, 24, 19}, {15, 20, 21});
            e.Fire();
            e.Hint(5);
            break;
        case 6:
            e.OneOf({5, 10, 15, 1, 2, 3}, {1, 2, 3, 9, 14, 19}, {9, 14, 19, 21, 22, 23}, {21, 22, 23, 5, 10, 15});
            e.Blocks(3);
            e.Strategy(1);
            break;
        case 7:
            e.PresetPickedTogether(pfl_Script_GetBoardInnerCenterIndex, pfl_Script_GetBoardOuterCenterIndex);
            e.Fire();
            break;
        case 8:
            // Cell 13 is in both lists. The preset map keeps the first entry of a key, so these
            // calls give five Blocks, on 6, 7, 8, 11 and 13.
            e.Preset({11, 7, 13});
            e.Preset({6, 8, 13});
            e.Blocks(2);
            e.Fire();
            break;
        default:
            e.PresetPickedTogether(pfl_Script_GetBoardOuterCenterIndex, pfl_Script_GetBoardOuterCornerIndex);
            e.Blocks(2);
            e.Fire();
            break;
    }
}

void Zone1(Entry& e, int32_t level) {
    e.Set(G::GAME_ACTIVE_TOKENS, 2);
    e.On({G::MOVE_LATE});
    e.Bounds(4, 9999, 400);
    e.MakeTokenList();
    e.Blocks(2);
    e.Fire();
    switch (level - 10) {
        case 0: e.OneOf({0, 6, 12}, {4, 8, 12}, {24, 18, 12}, {20, 16, 12}); break;
        case 1: e.OneOf({3, 7, 11}, {9, 13, 17}, {21, 17, 13}, {11, 17, 23}); break;
        case 2:
            e.OneOf({6, 7, 8}, {16, 17, 18}, {6, 11, 16}, {8, 13, 18});
            e.Strategy(0);
            break;
        case 3:
            // There are only two patterns, so this draws from 0 and 1 itself instead of using
            // OneOf: the four corners, or the middles of the four edges.
            if (Int(Call(B::choose, e.self, e.other, 0, 1)) == 0) e.Preset({0, 4, 20, 24});
            else e.Preset({2, 14, 22, 10});
            break;
        case 4: e.OneOf({7, 16, 18}, {17, 6, 8}, {7, 13, 17}, {7, 11, 17}); break;
        case 5:
            e.OneOf({0, 1, 23, 24}, {20, 21, 3, 4}, {0, 5, 19, 24}, {4, 9, 15, 20});
            e.Strategy(0);
            break;
        case 6: e.OneOf({0, 1, 5, 6}, {3, 4, 8, 9}, {18, 19, 23, 24}, {15, 16, 20, 21}); break;
        case 7: e.OneOf({1, 5}, {18, 23}, {3, 9}, {15, 21}); break;
        case 8: e.OneOf({1, 5, 6}, {18, 23, 19}, {3, 9, 8}, {15, 21, 16}); break;
        default: e.OneOf({0, 24, 12}, {4, 20, 12}, {4, 24, 12}, {0, 20, 12}); break;
    }
}

void Zone2(Entry& e, int32_t level) {
    e.Kinds(2, 4);
    e.On({G::MOVE_LATE});
    e.Bounds(4, 99, level == 20 ? 200 : 300);
    e.MakeTokenList();
    e.Blocks(2);
    e.Fire();
    // Levels 21 to 29 give both boards one outer corner and one other outer cell; from 25 on the
    // corner is drawn first. Level 20 goes to OneOf, where each board draws its own pair lying
    // opposite across centre cell 12, such as 7 and 17.
    if (level >= 25) e.SharedPattern(pfl_Script_GetBoardOuterCornerIndex, pfl_Script_GetBoardOuterCenterIndex);
    else if (level >= 21) e.SharedPattern(pfl_Script_GetBoardOuterCenterIndex, pfl_Script_GetBoardOuterCornerIndex);
    else e.OneOf({7, 17}, {11, 13}, {6, 18}, {8, 16});
}

// Zones 3 to 8: kinds, switches, bounds, then the presets, the Blocks and the Fire.
void Zone3To8(Entry& e, int32_t zone, int32_t level) {
    // Must be done before MakeTokenList, which needs the count that Kinds stores. The delta
    // shrinks from 250 in zones 3 and 4 to 100 in zone 8.
    switch (zone) {
        case 3: e.Kinds(2, 4); e.On({G::MOVE_LATE, G::MOVE_RANDOM}); e.Bounds(4, 9999, 250); break;
        case 4: e.Kinds(2, 4); e.On({G::MOVE_LATE, G::MOVE_BEST2, G::MOVE_BLOCK2, G::MOVE_RANDOM}); e.Bounds(4, 9999, 250); break;
        case 5: e.Kinds(2, 4); e.On({G::MOVE_LATE, G::MOVE_BEST1, G::MOVE_BEST2, G::MOVE_RANDOM}); e.Bounds(4, 9999, 200); break;
        case 6: e.Kinds(2, 6); e.On({G::MOVE_LATE, G::MOVE_BEST1, G::MOVE_BLOCK2, G::MOVE_RANDOM}); e.Bounds(4, 9999, 200); break;
        case 7: e.Kinds(4, 6); e.On({G::MOVE_LATE, G::MOVE_BEST1, G::MOVE_BLOCK2, G::MOVE_RANDOM}); e.Bounds(4, 9999, 150); break;
        default: e.Kinds(4, 6); e.On({G::MOVE_LATE, G::MOVE_BEST1, G::MOVE_BLOCK1, G::MOVE_RANDOM}); e.Bounds(6, 9999, 100); break;
    }
    e.MakeTokenList();
    switch (zone) {
        case 3:
            // The parity swaps the regions: level 34 pairs a diagonal neighbour of the centre with
            // an edge cell that is no corner, level 35 a side neighbour with a board corner.
            if (level % 2 == 0) {  // IsEven(level)
                e.PresetPicked(pfl_Script_GetBoardInnerCornerIndex);
                e.PresetPicked(pfl_Script_GetBoardOuterCenterIndex);
            } else {
                e.PresetPicked(pfl_Script_GetBoardInnerCenterIndex);
                e.PresetPicked(pfl_Script_GetBoardOuterCornerIndex);
            }
            e.Blocks(1);
            break;
        case 4:
        case 5:
            e.PresetPickedTogether(pfl_Script_GetBoardOuterIndex, pfl_Script_GetBoardInnerIndex);
            e.Blocks(1);
            break;
        case 6: e.PresetPicked(pfl_Script_GetBoardInnerIndex); e.Blocks(2); break;
        case 7: e.PresetPicked(pfl_Script_GetBoardInnerIndex); e.Blocks(3); break;
        default: e.PresetPicked(pfl_Script_GetBoardOuterIndex); e.Blocks(2); break;
    }
    e.Fire();
}

void Zone9(Entry& e, int32_t level) {
    // From level 95 on both boards get 4 kinds without asking IsNonSharable; levels 90 to 94 get 4
    // or 6 by its answer. No presets are laid in this zone.
    if (level >= 95) e.Set(G::GAME_ACTIVE_TOKENS, 4);
    else e.Kinds(4, 6);
    e.Set(G::GAME_SHARE_TOKENS, 1);
    e.Bounds(4, 999, 0);
    e.MakeTokenList();
    e.Blocks(1);
    e.Fire();
}

// Zones 10 and up: kinds, then the presets and the dynamic Blocks; the Fire of
// zones 11 and up is the set-up's.
void ZoneFrom10(Entry& e, int32_t zone) {
    e.Set(G::GAME_ACTIVE_TOKENS, (zone >= 15 && zone <= 19) || (zone >= 25 && zone <= 29) ? 4 : 2);
    e.MakeTokenList();
    if (zone <= 14) {
        // The percentage is a global, so while it stays unchanged both boards get the same pair of
        // regions, though each draws its own cells. At 70 that is outer and inner corner, at 50
        // outer corner and inner centre, at 20 outer centre and inner corner.
        const Local percent = Global(G::FairPercent);
        if (Gt(percent, 66)) e.PresetPickedTogether(pfl_Script_GetBoardOuterCornerIndex, pfl_Script_GetBoardInnerCornerIndex);
        else if (Gt(percent, 33)) e.PresetPickedTogether(pfl_Script_GetBoardOuterCornerIndex, pfl_Script_GetBoardInnerCenterIndex);
        else e.PresetPickedTogether(pfl_Script_GetBoardOuterCenterIndex, pfl_Script_GetBoardInnerCornerIndex);
        e.Blocks(Global(G::FairRandom3));
        return;
    }
    if (zone <= 19) {
        const Local a = e.Pick(pfl_Script_GetBoardOuterCenterIndex);  // passed p, which it does not use
        e.PresetValues(&a, 1);
        e.PresetPicked(pfl_Script_GetBoardInnerIndex);
        e.Blocks(Global(G::FairRandom2));
        return;
    }
    // This picker does read the player: for player 1 it answers kNone from level 300 on. The
    // answer goes to AddPresetBlock as it is, which enters only cells 0 to 24.
    const Local handicap = e.Pick(pfl_Script_GetBoardHandicapIndex);
    e.PresetValues(&handicap, 1);
    if (zone <= 24) {
        e.PresetPicked(pfl_Script_GetBoardInnerCornerIndex);
        e.Blocks(Global(G::FairRandom3));
    } else if (zone <= 29) {
        e.PresetPicked(pfl_Script_GetBoardInnerCenterIndex);
        e.Blocks(Global(G::FairRandom2));
    } else if (zone <= 33 || (zone >= 37 && zone <= 39) || (zone >= 43 && zone <= 48)) {
        // The branches must stay in this order: the test for 42 below would also match 37 to 39,
        // which are taken out here first.
        e.Blocks(Global(G::FairRandom2));
    } else if (zone <= 42) {
        e.Blocks(Global(G::FairRandom3));  // zones 34 to 36 and 40 to 42
    }
    // zone 49 deals no dynamic Blocks
}

}  // namespace

LevelEntryResult Rules_RunLevelEntry(CInstance* self, CInstance* other, int32_t level, int32_t zone, double p,
                                     int32_t i, Local* hint) {
    // The empty braces start both flags at false, so an entry that skips Blocks or Fire reports
    // none; ZoneFrom10 never calls Fire.
    Entry e{self, other, p, i, hint, {}};
    if (zone == 0) Zone0(e, level);
    else if (zone == 1) Zone1(e, level);
    else if (zone == 2) Zone2(e, level);
    else if (zone <= 8) Zone3To8(e, zone, level);
    else if (zone == 9) Zone9(e, level);
    else ZoneFrom10(e, zone);
    return e.out;
}
