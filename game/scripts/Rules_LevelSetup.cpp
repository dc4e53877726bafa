// The level set-up of one board: the draws both boards share, the deck of 29
// tokens, each position's token from the level table, the preset tokens, the
// level parameters, the shuffle under fixed rules and the training hint.

#include "Rules_LevelTable.h"

using namespace Compiled;
using namespace Rules;

namespace {

// Each pass tries one swap for 24 positions, so a shuffle makes up to 2400 swaps.
constexpr int32_t kShufflePasses = 100;
// The limits on tries end the random search when presets or Blocks leave no partner to find; the
// token then stays where it is.
constexpr int32_t kBlockSwapTries = 999;
constexpr int32_t kFireSwapTries = 99;
constexpr int32_t kFirstMoverFixedLevel = 300;
constexpr double kDefaultActiveTokens = 2;

// The token's _PresetIndex holds the board cell it is meant for, or kNone for an ordinary token.
// The shuffle and the swaps after it use this test to leave presets in place.
bool HasPreset(double token) { return Ne(TargetSlot(static_cast<int32_t>(token), I::_PresetIndex), kNone); }
bool IsKind(double token, double kind) { return Eq(TargetSlot(static_cast<int32_t>(token), I::_TokIx), kind); }

}  // namespace

// Every parameter a level entry may have changed goes back to its default, so nothing carries over
// from an earlier position, board or level.
void Rules_SetLevelParameters(double activeTokens) {
    Global(G::GAME_ACTIVE_TOKENS) = activeTokens;
    Global(G::GAME_WIN_SCORE) = 100;
    Global(G::GAME_SHARE_TOKENS) = 0;
    Global(G::MOVE_ENABLE) = 0;
    Global(G::MOVE_EARLY) = 1;
    for (int32_t s : {G::MOVE_LATE, G::MOVE_BEST1, G::MOVE_BEST2, G::MOVE_BLOCK1, G::MOVE_BLOCK2, G::MOVE_RANDOM,
                      G::MOVE_EARLY_COUNT, G::MOVE_LATE_COUNT, G::MOVE_DELTA})
        Global(s) = 0;
}

ScriptValue* pfl_Script_BoardSetupLevels(CInstance* self, CInstance* other, ScriptValue* result, int32_t,
                                         ScriptValue**) {
    CODE_FRAME("pfl_Script_BoardSetupLevels");
    LINE(1);
    // The globals set here are shared by both boards, and some are drawn for player 0 only, so
    // player 0's board has to be set up first.
    const int32_t level = Int(CallScript(pfl_Script_GetGameLevel, self, other));
    const int32_t zone = Int(CallScript(pfl_Script_GetGameZone, self, other));
    Local hint("");
    const Local p = Slot(self, I::_Player);
    const double pn = Num(p);
    double presetCount = kNone;
    LINE(2);
    // Both boards must see the same random draws, so only player 0's board makes them. FairPercent
    // lies in 1 to 100, and either first mover is equally likely until level 300, from where it is
    // fixed at 0.
    if (Eq(p, 0)) {
        Global(G::FairRandom2) = Call(B::choose, self, other, 1, 2);
        Global(G::FairRandom3) = Call(B::choose, self, other, 1, 2, 3);
        Global(G::FairPercent) = Call(B::irandom, self, other, 99) + 1;
        Global(G::FirstMover) = Lt(Call(B::irandom, self, other, 99), 50) ? 1 : 0;
        if (level >= kFirstMoverFixedLevel) Global(G::FirstMover) = 0;
        Global(G::PatternIndex1) = kNone;
        Global(G::PatternIndex2) = kNone;
    }
    LINE(3);
    if (Cond(Global(G::Debug)))
        CallEntry(C::pfl_Script_DLog, self, other, "Diagnostics: Setting up Game Mode=", Global(G::CfgMode), "Level=",
                  level, " Of Zone=", zone);
    LINE(4);
    const Local map = Element(Global(G::TokenMap), p);
    // Presets left from an earlier set-up would otherwise be dealt again below.
    Call(B::ds_map_clear, self, other, map);
    LINE(5);
    const double deck = Num(Element(Global(G::DeckInstArr), p));
    const Local deckX = TargetBuiltin(self, other, deck, V::x), deckY = TargetBuiltin(self, other, deck, V::y);
    // The sprite is found by its name, so set 8 needs an asset called SprTok8.
    const Local sprite = Call(B::asset_get_index, self, other,
                              Local("SprTok") + Call(B::string, self, other, Element(Global(G::CfgTokenSprIndex), p)));
    for (int32_t i = 0; i < kDeckSize; ++i) {
        const Local token = Call(B::instance_create, self, other, deckX, deckY, Obj::ObjToken);
        SetElement(Global(G::TokInstArr), At(static_cast<int32_t>(pn), i), token);
        const int32_t t = Int(token);
        SetTargetSlot(t, I::_Player, p);
        SetTargetBuiltin(self, other, t, V::sprite_index, sprite);
        SetTargetBuiltin(self, other, t, V::image_index, Local(0));
        SetTargetSlot(t, I::_PresetIndex, Local(kNone));
    }
    LINE(6);
    // The repeated values weight the draw: strategies 0 and 1 come up one time in three each, 2
    // and 3 one time in six each.
    Slot(self, I::_Strategy) = Call(B::choose, self, other, 0, 0, 1, 1, 2, 3);
    LINE(7);
    for (int32_t i = 0; i < kDeckSize; ++i) {
        LINE(71);
        // These defaults stand when the level entry sets nothing, which leaves a spare position
        // empty.
        Slot(self, I::_Tok) = kNoToken;
        Slot(self, I::_Img) = kNone;
        double presetCell = kNone;
        LINE(72);
        // The reset is repeated for every position, so the values that remain after the loop are
        // those of the last one, position 28. A level entry must therefore set its parameters
        // whatever position it is run for.
        Rules_SetLevelParameters(kDefaultActiveTokens);
        LINE(73);
        // Zone 20 starts at level 200. These values are set before the level entry runs, so the
        // entry can still replace them.
        if (zone >= 20) {
            Global(G::MOVE_ENABLE) = 1;
            Global(G::MOVE_EARLY_COUNT) = 4;
            Global(G::MOVE_LATE_COUNT) = 9999;
        }
        LINE(74);
        LevelEntryResult entry = Rules_RunLevelEntry(self, other, level, zone, pn, i, &hint);
        LINE(75);
        // From zone 11 on this replaces the entry's own answer, so position 25 alone gets the
        // Fire.
        if (zone > 10) entry.dynamicFire = Cond(CallScript(pfl_Script_AddDynamicFire, self, other, i));
        LINE(76);
        // Until here _Img is a base picture; the player's row of ImgIndex turns it into the
        // picture for this zone and level. Spare positions have no base picture and are skipped.
        if (i < kDealt) Slot(self, I::_Img) = Element(Global(G::ImgIndex), At(static_cast<int32_t>(pn), Int(Slot(self, I::_Img))));
        LINE(77);
        // The size is taken once, at position 0, after the entry has run and before the code below
        // starts removing presets.
        if (presetCount == kNone) presetCount = Num(Call(B::ds_map_size, self, other, map));
        LINE(78);
        // Each dealt position takes one preset while there are some: the key is the board cell,
        // the value the kind. It replaces the token chosen by the level entry. A kind that is not
        // an active token gets picture 5.
        if (i < kDealt && Gt(Call(B::ds_map_size, self, other, map), 0)) {
            const Local key = Call(B::ds_map_find_first, self, other, map);
            const Local value = Call(B::ds_map_find_value, self, other, map, key);
            Call(B::ds_map_delete, self, other, map, key);
            if (!Cond(Call(B::is_undefined, self, other, value))) {
                presetCell = Num(key);
                Slot(self, I::_Tok) = value;
                Slot(self, I::_Img) = Cond(CallScript(pfl_Script_IsActiveToken, self, other, value)) ? value : Local(5);
            }
        }
        LINE(79);
        // This comes after the presets, so a dynamic Block wins over whatever was chosen before.
        if (i < kDealt && entry.dynamicBlock) {
            Slot(self, I::_Tok) = kBlock;
            Slot(self, I::_Img) = 5;
        }
        LINE(710);
        if (i == kDealt && entry.dynamicFire) {
            Slot(self, I::_Tok) = kFire;
            Slot(self, I::_Img) = 4;
        }
        LINE(711);
        const int32_t t = static_cast<int32_t>(TokenAt(pn, i));
        SetTargetSlot(t, I::_TokIx, Slot(self, I::_Tok));
        SetTargetBuiltin(self, other, t, V::image_index, Slot(self, I::_Img));
        SetTargetSlot(t, I::_PresetIndex, Local(presetCell));
    }
    LINE(8);
    if (presetCount != kNone && presetCount > 0) {
        // Every preset adds 2 to both counts: with 4 presets, an early count of 4 becomes 12. It
        // has to follow the loop, which resets the counts at each position.
        Global(G::MOVE_EARLY_COUNT) += 2 * presetCount;
        Global(G::MOVE_LATE_COUNT) += 2 * presetCount;
    }
    LINE(9);
    // Only i stops at 23; j can be any dealt position, so the last one is shuffled too. Spare
    // positions are never touched.
    for (int32_t pass = 0; pass < kShufflePasses; ++pass)
        for (int32_t i = 0; i < kDealt - 1; ++i) {
            const int32_t j = Int(Call(B::irandom_range, self, other, 0, kDealt - 1));
            if (j != i && !HasPreset(TokenAt(pn, i)) && !HasPreset(TokenAt(pn, j)))
                CallScript(pfl_Script_TokenSwap, self, other, p, i, j);
        }
    LINE(10);
    // A Block may not stay on the first or last dealt position unless it is a preset. Partners
    // come from positions 1 to 23, so mending one end cannot put a Block on the other.
    for (int32_t i : {0, kDealt - 1}) {
        const double token = TokenAt(pn, i);
        if (!IsKind(token, kBlock) || HasPreset(token)) continue;
        for (int32_t tries = 0; tries < kBlockSwapTries; ++tries) {
            const int32_t j = Int(Call(B::irandom_range, self, other, 1, kDealt - 2));
            if (!HasPreset(TokenAt(pn, j)) && !IsKind(TokenAt(pn, j), kBlock)) {
                CallScript(pfl_Script_TokenSwap, self, other, p, i, j);
                break;
            }
        }
    }
    LINE(11);
    // The Fire trades places with a token from positions 3 to 22, so it never comes among the
    // first three or last two dealt. The token it replaces moves to spare position 25.
    if (IsKind(TokenAt(pn, kDealt), kFire)) {
        for (int32_t tries = 0; tries < kFireSwapTries; ++tries) {
            const int32_t j = Int(Call(B::irandom_range, self, other, 3, 22));
            if (!HasPreset(TokenAt(pn, j))) {
                CallScript(pfl_Script_TokenSwap, self, other, p, kDealt, j);
                break;
            }
        }
    }
    LINE(12);
    // The order is written after the last swap, so it matches the final place in the deck.
    for (int32_t i = 0; i < kDeckSize; ++i) {
        const int32_t t = static_cast<int32_t>(TokenAt(pn, i));
        SetTargetSlot(t, I::_Order, Local(i));
        if (Cond(Global(G::Debug)))
            CallEntry(C::pfl_Script_DLog, self, other, "Order ", i, " Tok",
                      CallScript(pfl_Script_TokenToStr, self, other, TargetSlot(t, I::_TokIx)), "img=",
                      TargetBuiltin(self, other, t, V::image_index));
    }
    LINE(13);
    // Both boards collect a hint, but only player 0's shows it, so it appears once, with a timeout
    // of seven seconds' worth of steps.
    if (pn == 0 && Ne(hint, "")) {
        const Local x = Cond(Global(G::IsLandscape)) ? Local(92) : Local(1);  // Iff(IsLandscape, 92, 1)
        const int32_t callout = Int(Call(B::instance_create, self, other, x,
                                         BuiltinGet(self, V::room_height) - 100, Obj::ObjCBT));
        SetTargetSlot(callout, I::_text, hint);
        SetTargetSlot(callout, I::_timeout, BuiltinGet(self, V::room_speed) * 7);
    }
    return Return(result, 0);
}
