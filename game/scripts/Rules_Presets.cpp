// Preset cells and cell pickers: the Blocks a level lays on a board from the
// start, entered into the player's preset map, and the scripts that pick a
// random cell of a board region.

#include "Rules_Common.h"

using namespace Compiled;
using namespace Rules;

namespace {

constexpr int32_t kCentreCellIndex = 12;

}  // namespace

// AddPresetBlock(player, position, code, cell, ...): true when every argument passed.
ScriptValue* pfl_Script_AddPresetBlock(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                       ScriptValue** args) {
    CODE_FRAME("pfl_Script_AddPresetBlock");
    LINE(1);
    if (argc < 4) return Return(result, 0);
    LINE(2);
    // Arguments are checked in order and a cell is entered as soon as it passes. A bad cell ends
    // the call with 0 but does not take back those before it: cells 3, 30, 5 enter only 3.
    for (int32_t k = 0; k < argc; ++k) {
        const ScriptValue& a = ARG(k);
        if (k == 0) {
            if (!(Ge(a, 0) && Le(a, 1))) return Return(result, 0);
        } else if (k == 1) {
            // Only position 0 is let through, so presets that a level repeats for each deck
            // position are entered once.
            if (!Cond(CallScript(pfl_Script_IsRealToken, self, other, a)) || !Eq(a, 0)) return Return(result, 0);
        } else if (k == 2) {
            if (!Cond(CallScript(pfl_Script_IsRealToken, self, other, a))) return Return(result, 0);
        } else {
            if (!(Ge(a, 0) && Le(a, 24))) return Return(result, 0);
            // The cell is the key and the code the value. ds_map_add leaves an existing key alone,
            // so the first code entered for a cell stays.
            Call(B::ds_map_add, self, other, Element(Global(G::TokenMap), ARG(0)), a, ARG(2));
        }
    }
    LINE(3);
    return Return(result, 1);
}

ScriptValue* pfl_Script_GetBoardInnerCenterIndex(CInstance* self, CInstance* other, ScriptValue* result, int32_t,
                                                 ScriptValue**) {
    CODE_FRAME("pfl_Script_GetBoardInnerCenterIndex");
    // The four cells that share a side with centre cell 12.
    return Return(result, Call(B::choose, self, other, 7, 13, 11, 17));
}

ScriptValue* pfl_Script_GetBoardInnerCornerIndex(CInstance* self, CInstance* other, ScriptValue* result, int32_t,
                                                 ScriptValue**) {
    CODE_FRAME("pfl_Script_GetBoardInnerCornerIndex");
    return Return(result, Call(B::choose, self, other, 6, 8, 16, 18));
}

ScriptValue* pfl_Script_GetBoardOuterCenterIndex(CInstance* self, CInstance* other, ScriptValue* result, int32_t,
                                                 ScriptValue**) {
    CODE_FRAME("pfl_Script_GetBoardOuterCenterIndex");
    // The twelve edge cells without the corners, each equally likely.
    return Return(result, Call(B::choose, self, other, 1, 2, 3, 5, 9, 10, 14, 15, 19, 21, 22, 23));
}

ScriptValue* pfl_Script_GetBoardOuterCornerIndex(CInstance* self, CInstance* other, ScriptValue* result, int32_t,
                                                 ScriptValue**) {
    CODE_FRAME("pfl_Script_GetBoardOuterCornerIndex");
    return Return(result, Call(B::choose, self, other, 0, 4, 20, 24));
}

ScriptValue* pfl_Script_GetBoardInnerIndex(CInstance* self, CInstance* other, ScriptValue* result, int32_t,
                                           ScriptValue**) {
    CODE_FRAME("pfl_Script_GetBoardInnerIndex");
    // irandom(99) gives 0 to 99, so 49 of 100 draws go to the side neighbours of the centre and 51
    // to the diagonal ones: 12.25 and 12.75 percent a cell.
    if (Lt(Call(B::irandom, self, other, 99), 49)) return Return(result, CallScript(pfl_Script_GetBoardInnerCenterIndex, self, other));
    return Return(result, CallScript(pfl_Script_GetBoardInnerCornerIndex, self, other));
}

ScriptValue* pfl_Script_GetBoardOuterIndex(CInstance* self, CInstance* other, ScriptValue* result, int32_t,
                                           ScriptValue**) {
    CODE_FRAME("pfl_Script_GetBoardOuterIndex");
    // 75 percent over 12 cells and 25 percent over 4 corners both come to 6.25 percent a cell, so
    // the 16 outer cells are equally likely.
    if (Lt(Call(B::irandom, self, other, 99), 75)) return Return(result, CallScript(pfl_Script_GetBoardOuterCenterIndex, self, other));
    return Return(result, CallScript(pfl_Script_GetBoardOuterCornerIndex, self, other));
}

ScriptValue* pfl_Script_GetBoardAnyButCenterIndex(CInstance* self, CInstance* other, ScriptValue* result, int32_t,
                                                  ScriptValue**) {
    CODE_FRAME("pfl_Script_GetBoardAnyButCenterIndex");
    Local cell(kCentreCellIndex);
    // Draws again until the cell is not 12, which leaves the other 24 equally likely.
    do cell = Call(B::irandom, self, other, 24);
    while (Eq(cell, kCentreCellIndex));
    return Return(result, cell);
}

// GetBoardHandicapIndex(player): a cell for the handicap Block by level, or none.
ScriptValue* pfl_Script_GetBoardHandicapIndex(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                              ScriptValue** args) {
    CODE_FRAME("pfl_Script_GetBoardHandicapIndex");
    LINE(1);
    const double level = Num(CallScript(pfl_Script_GetGameLevel, self, other));
    // Runs from 1 to 100. It is drawn before the level test, so it uses up a random number even
    // when the answer is none.
    const double chance = Num(Call(B::irandom, self, other, 99)) + 1;
    auto pick = [&](ScriptFunction picker) { return Return(result, CallScript(picker, self, other)); };
    LINE(2);
    if (Lt(level, 200)) return Return(result, kNone);
    LINE(3);
    if (Eq(ARG(0), 0)) {
        // Draws afresh instead of using chance: 95 to 99, 5 in 100, puts the Block on the centre
        // cell.
        if (Ge(level, 490)) {
            if (Gt(Call(B::irandom, self, other, 99), 94)) return Return(result, kCentreCellIndex);
            return pick(pfl_Script_GetBoardInnerIndex);
        }
        if (Ge(level, 400)) {
            // c grows from 0 at level 400 to 4.45 at 489 and moves weight from the outer cells
            // inward. At 440 it is 2: above 88 (12 percent) gives a side neighbour of the centre,
            // 49 to 88 (40 percent) a diagonal one, the rest an outer cell.
            const double c = (level - 400) / 20;
            if (Gt(chance, 90 - c)) return pick(pfl_Script_GetBoardInnerCenterIndex);
            if (Gt(chance, 50 - c)) return pick(pfl_Script_GetBoardInnerCornerIndex);
            return pick(pfl_Script_GetBoardOuterIndex);
        }
        if (Ge(level, 300)) {
            // The limit falls as the level rises: 55 at level 300, so 45 percent inner cells, and
            // 51 at level 380, so 49 percent.
            if (Gt(chance, 60 - (level - 200) / 20)) return pick(pfl_Script_GetBoardInnerIndex);
            return pick(pfl_Script_GetBoardOuterIndex);
        }
        // Levels 200 to 299 stay on the outer cells: 34 percent corners for this player, against
        // 67 percent for the other one below.
        if (Gt(chance, 66)) return pick(pfl_Script_GetBoardOuterCornerIndex);
        return pick(pfl_Script_GetBoardOuterCenterIndex);
    }
    LINE(4);
    // From level 300 on only player 0 gets a handicap cell.
    if (Ge(level, 300)) return Return(result, kNone);
    if (Gt(chance, 33)) return pick(pfl_Script_GetBoardOuterCornerIndex);
    return pick(pfl_Script_GetBoardOuterCenterIndex);
}
