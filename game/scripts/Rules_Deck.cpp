// Deck building: the character kind and base picture of each deck position,
// the players' kind lists, the picture rotation by zone and level, and the
// dynamic Blocks and Fire at the end of the deck.

#include "Rules_Common.h"

using namespace Compiled;
using namespace Rules;

namespace {

// Both conditions must hold: the level asks for sharing and the token set allows it. With a
// non-sharable set, a level that asks for sharing falls back to separate kinds for each player.
bool SharingOn(CInstance* self, CInstance* other) {
    return Int(Global(G::GAME_SHARE_TOKENS)) >= 1 && !Cond(CallScript(pfl_Script_IsNonSharable, self, other));
}

}  // namespace

// Only element 0, player 0's token set, is tested, so both players get the same answer whatever
// set player 1 has.
ScriptValue* pfl_Script_IsNonSharable(CInstance*, CInstance*, ScriptValue* result, int32_t, ScriptValue**) {
    CODE_FRAME("pfl_Script_IsNonSharable");
    return Return(result, Lt(Element(Global(G::CfgTokenSprIndex), 0), 8) ? 1 : 0);
}

// GetLevelTokenIndex(player, position, n)
ScriptValue* pfl_Script_GetLevelTokenIndex(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                           ScriptValue** args) {
    CODE_FRAME("pfl_Script_GetLevelTokenIndex");
    LINE(1);
    if (Ge(ARG(1), kDealt)) return Return(result, kNoToken);
    LINE(2);
    // Half of the n kinds belong to each player, and the kinds repeat every h positions, so n
    // should be even.
    const double h = Div(ARG(2), 2.0);
    LINE(3);
    double k = 0;
    if (SharingOn(self, other)) {
        k = Mod(ARG(1), h);
        // The last kind of the cycle is left unshifted, so both players hold it. With n = 6, h is
        // 3: player 0 gets 0, 1, 2 and player 1 gets 3, 4, 2.
        if (Eq(ARG(0), 1) && !Eq(k, h - 1)) k += h;
    } else {
        LINE(4);
        // Without sharing the halves stay apart: with n = 6, player 1 gets 3, 4, 5.
        k = Num(ARG(0)) * h + Mod(ARG(1), h);
    }
    LINE(5);
    return Return(result, k);
}

// GetLevelImageIndex(player, position, n)
ScriptValue* pfl_Script_GetLevelImageIndex(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                           ScriptValue** args) {
    CODE_FRAME("pfl_Script_GetLevelImageIndex");
    LINE(1);
    if (Ge(ARG(1), kDealt)) return Return(result, 0);
    LINE(2);
    Local image = CallScript(pfl_Script_GetLevelTokenIndex, self, other, 0, ARG(1), ARG(2));
    LINE(3);
    // The kind both players hold takes base picture 3, the one entry that ShuffleImages leaves
    // unturned for sharable sets.
    if (SharingOn(self, other) && Eq(image, Div(ARG(2), 2.0) - 1)) image = 3;
    return Return(result, image);
}

// MakeTokenList(player, position, n): the caller's _Tok and _Img; at position 0 the player's kind list.
ScriptValue* pfl_Script_MakeTokenList(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                      ScriptValue** args) {
    CODE_FRAME("pfl_Script_MakeTokenList");
    LINE(1);
    // The results go into slots of self, where BoardSetupLevels reads them; the return value
    // carries nothing.
    Slot(self, I::_Tok) = CallScript(pfl_Script_GetLevelTokenIndex, self, other, ARG(0), ARG(1), ARG(2));
    Slot(self, I::_Img) = CallScript(pfl_Script_GetLevelImageIndex, self, other, ARG(0), ARG(1), ARG(2));
    LINE(2);
    if (Eq(ARG(1), 0)) {
        // One call fills the picture rows of both players, so player 0's list has to be made
        // before player 1's pictures are looked up.
        if (Eq(ARG(0), 0)) CallScript(pfl_Script_ShuffleImages, self, other);
        const Local list = Element(Global(G::TokenList), ARG(0));
        // Position 0 starts a new deck, so the old list is emptied first; the first h positions
        // then name each of the player's kinds once.
        Call(B::ds_list_clear, self, other, list);
        const double h = Div(ARG(2), 2.0);
        for (int32_t i = 0; i < h; ++i)
            Call(B::ds_list_add, self, other, list,
                 CallScript(pfl_Script_GetLevelTokenIndex, self, other, ARG(0), i, ARG(2)));
    }
    return Return(result, 0);
}

ScriptValue* pfl_Script_ShuffleImages(CInstance* self, CInstance* other, ScriptValue* result, int32_t, ScriptValue**) {
    CODE_FRAME("pfl_Script_ShuffleImages");
    LINE(1);
    const double zone = Num(CallScript(pfl_Script_GetGameZone, self, other));
    const double level = Num(CallScript(pfl_Script_GetGameLevel, self, other));
    LINE(2);
    if (Cond(CallScript(pfl_Script_IsNonSharable, self, other))) {
        for (int32_t i = 0; i < 4; ++i) {
            // The zone turns player 0's pictures and the level turns player 1's. At level 50, zone
            // 5, the rows become 1, 2, 3, 0 and 2, 3, 0, 1.
            SetElement(Global(G::ImgIndex), At(0, i), Mod(zone + i, 4.0));
            SetElement(Global(G::ImgIndex), At(1, i), Mod(level + i, 4.0));
        }
    } else {
        LINE(3);
        for (int32_t i = 0; i < 3; ++i) {
            SetElement(Global(G::ImgIndex), At(0, i), Mod(zone + i, 3.0));
            SetElement(Global(G::ImgIndex), At(1, i), Mod(level + i, 3.0));
        }
        // Picture 3 stays in place for both players because it marks the shared kind; only
        // pictures 0 to 2 turn.
        SetElement(Global(G::ImgIndex), At(0, 3), 3);
        SetElement(Global(G::ImgIndex), At(1, 3), 3);
    }
    return Return(result, 0);
}

// AddDynamicBlocks(position, count): true for the last count dealt positions.
ScriptValue* pfl_Script_AddDynamicBlocks(CInstance*, CInstance*, ScriptValue* result, int32_t argc,
                                         ScriptValue** args) {
    CODE_FRAME("pfl_Script_AddDynamicBlocks");
    LINE(1);
    // The count is reloaded at position 0, so the positions must be asked in rising order, once
    // each.
    if (Eq(ARG(0), 0)) Global(G::DynamicBlockCount) = ARG(1);
    LINE(2);
    // Each hit lowers the count, which moves the match on by one. With a count of 3, positions 22,
    // 23 and 24 match in turn. Position 25 would match next, which is why BoardSetupLevels applies
    // a block below kDealt only.
    if (Eq(ARG(0), kDealt - Num(Global(G::DynamicBlockCount)))) {
        Global(G::DynamicBlockCount) -= 1;
        return Return(result, 1);
    }
    return Return(result, 0);
}

ScriptValue* pfl_Script_AddDynamicFire(CInstance*, CInstance*, ScriptValue* result, int32_t argc, ScriptValue** args) {
    CODE_FRAME("pfl_Script_AddDynamicFire");
    // The Fire starts on the first spare position; BoardSetupLevels later swaps it in among the
    // dealt tokens.
    return Return(result, Eq(ARG(0), kDealt) ? 1 : 0);
}
