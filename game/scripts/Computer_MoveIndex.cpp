// The computer player's move choice: which strategies may play this move
// (the level's switches, the score gap, the level and the test switches),
// then the strategies asked in a fixed order until one finds a cell; a short
// text of the choice is kept per player in MoveMsg.

#include "Computer_Common.h"

using namespace Compiled;
using namespace Computer;

namespace {

constexpr double kAllStrategiesLevel = 99;  // from this level on every strategy plays

// The level's switches, copied so that the move changes only its own copies.
struct Switches {
    // GetMoveIndex fills these by position, so the field order must match its initialiser list.
    double enable, early, late, best1, best2, block1, block2, random;
};

bool On(double s) { return Int(s) > 0; }

}  // namespace

// Takes no arguments: the player and the token come from the instance's _Player and _TokIx slots.
// Each strategy runs only while found is still kNone, so their order is their priority. The first
// and last ones have no switch and are open at every level.
ScriptValue* pfl_Script_GetMoveIndex(CInstance* self, CInstance* other, ScriptValue* result, int32_t, ScriptValue**) {
    CODE_FRAME("pfl_Script_GetMoveIndex");
    LINE(1);
    double found = kNone;
    const Local player = Slot(self, I::_Player);
    const Local opponent = CallScript(pfl_Script_GetOtherPlayer, self, other, player);
    const Local boardPrefix = Shell::Join("Brd ", Str(self, other, opponent + 1), " ");
    double bestCell = kNone, blockCell = kNone;
    const Local token = Slot(self, I::_TokIx);
    const int32_t p = Int(player);
    // Clears the text of the player's previous move, since append only adds to what is there.
    SetElement(Global(G::MoveMsg), p, "");
    auto append = [&](const Local& text) {
        SetElement(Global(G::MoveMsg), p, Element(Global(G::MoveMsg), p) + text);
    };
    LINE(2);
    Switches s{Num(Global(G::MOVE_ENABLE)), Num(Global(G::MOVE_EARLY)),  Num(Global(G::MOVE_LATE)),
               Num(Global(G::MOVE_BEST1)),  Num(Global(G::MOVE_BEST2)),  Num(Global(G::MOVE_BLOCK1)),
               Num(Global(G::MOVE_BLOCK2)), Num(Global(G::MOVE_RANDOM))};
    LINE(3);
    // Own score minus the opponent's, so a negative gap means this player is behind.
    const double gap = Num(TargetSlot(Int(Element(Global(G::ScoreInstArr), player)), I::_MyScore) -
                           TargetSlot(Int(Element(Global(G::ScoreInstArr), opponent)), I::_MyScore));
    const double delta = Num(Global(G::MOVE_DELTA));
    // After a large last score change, half the usual deficit is enough to bring in every
    // strategy. With a delta of 40 and a last change of 50, a gap of -25 is below -20 and enables
    // them; with a last change of 30 it would have to fall below -40. The OR keeps a switch the
    // level has already set.
    if (Lt(gap, 0) && Gt(Call(B::abs, self, other, Global(G::LastScoreDelta)), delta))
        s.enable = Int(s.enable) | (Lt(gap, Div(-delta, 2.0)) ? 1 : 0);
    else
        s.enable = Int(s.enable) | (Lt(gap, -delta) ? 1 : 0);
    LINE(4);
    if (Ge(CallScript(pfl_Script_GetGameLevel, self, other), kAllStrategiesLevel)) s.enable = 1;
    if (Cond(Global(G::TestIgnoreHand))) s.enable = 1;
    // The Test switch affects player 0 alone.
    if (Int(Global(G::Test)) > 0 && p == 0) s.enable = 1;
    LINE(5);
    // Enabling only ever adds strategies; without it the level's own switches stand as copied.
    if (Cond(Local(s.enable))) s.early = s.late = s.best1 = s.best2 = s.block1 = s.block2 = s.random = 1;
    LINE(6);
    // Overwrites found even with kNone, so call it only while nothing has been found. The label is
    // added on success alone, which leaves MoveMsg naming the one strategy that answered.
    auto ask = [&](const Local& answer, const char* label, bool onOpponent = false) {
        found = Num(answer);
        if (Ne(found, kNone)) append(onOpponent ? boardPrefix + label : Local(label));
    };
    LINE(61);
    ask(CallScript(pfl_Script_GetFirstIndex, self, other, player, token), " First Index: ");
    LINE(62);
    if (Eq(found, kNone) && On(s.early))
        ask(CallScript(pfl_Script_GetEarlyIndex, self, other, player, token, Global(G::MOVE_EARLY_COUNT)),
            " Early Index: ");
    LINE(63);
    // Both answers are held back from ask because their gains must be compared before either is
    // accepted. The block search is given the opponent as its player.
    if (Eq(found, kNone) && On(s.best1))
        bestCell = Num(CallScript(pfl_Script_GetBestIndex, self, other, player, token, 100, 100));
    if (Eq(found, kNone) && On(s.block1))
        blockCell = Num(CallScript(pfl_Script_GetBlockIndex, self, other, opponent, token, 100));
    LINE(64);
    if (Ne(bestCell, kNone) && Ne(blockCell, kNone)) {
        const bool blockWins = Gt(Global(G::BlockGain), Global(G::BestGain));
        if (Debugging()) {
            const Local block = Shell::Join(" >Block Gain= ", Str(self, other, Global(G::BlockGain)), " Block Index: ",
                                            Str(self, other, Local(blockCell)));
            const Local best = Shell::Join(" >Best Gain = ", Str(self, other, Global(G::BestGain)), " Best Index: ",
                                           Str(self, other, Local(bestCell)));
            if (blockWins)
                Trace(self, other, Shell::Join(block, " VS Best Gain = ", Str(self, other, Global(G::BestGain)),
                                               " Best Index: ", Str(self, other, Local(bestCell))));
            else
                Trace(self, other, Shell::Join(best, " VS Block Gain = ", Str(self, other, Global(G::BlockGain)),
                                               " Block Index: ", Str(self, other, Local(blockCell))));
        }
        // Equal gains go to the best cell, as the comparison is strict. Clearing the loser ensures
        // that at most one of the two ask calls below runs.
        if (blockWins) bestCell = kNone;
        else blockCell = kNone;
    }
    LINE(65);
    if (Ne(bestCell, kNone)) ask(Local(bestCell), " Best Index: ");
    if (Ne(blockCell, kNone)) ask(Local(blockCell), "Block Index: ", true);
    LINE(66);
    if (Eq(found, kNone) && On(s.late))
        ask(CallScript(pfl_Script_GetLateIndex, self, other, player, token, Global(G::MOVE_LATE_COUNT)), " Late Index: ");
    LINE(67);
    // The scripts of the first round are asked again, with 0 in place of 100 as their first
    // number, once the late strategy has found nothing.
    if (Eq(found, kNone) && On(s.best2))
        ask(CallScript(pfl_Script_GetBestIndex, self, other, player, token, 0,
                       CallScript(pfl_Script_GetFutureWeight, self, other, 100)),
            " 2nd Best Index: ");
    LINE(68);
    if (Eq(found, kNone) && On(s.block2))
        ask(CallScript(pfl_Script_GetBlockIndex, self, other, opponent, token, 0), " Block2 Index: ", true);
    LINE(69);
    if (Eq(found, kNone) && On(s.random)) {
        // Up to and including turn MOVE_EARLY_COUNT the opponent's board is tried first,
        // afterwards the own one. Whatever the order, the own player goes with 1 and 32 and the
        // opponent with 0 and 100, so the paired conditionals must be changed together.
        const bool ownFirst = Gt(Global(G::GameTurn), Global(G::MOVE_EARLY_COUNT));
        const Local& first = ownFirst ? player : opponent;
        const Local& second = ownFirst ? opponent : player;
        Local answer = CallScript(pfl_Script_GetRandomIndex, self, other, first, token, ownFirst ? 1 : 0,
                                  ownFirst ? 32 : 100);
        if (Eq(answer, kNone))
            answer = CallScript(pfl_Script_GetRandomIndex, self, other, second, token, ownFirst ? 0 : 1,
                                ownFirst ? 100 : 32);
        ask(answer, " Random Index: ");
    }
    LINE(610);
    // The last resort, so kNone leaves this script only when GetAnyIndex finds no blank cell
    // either.
    if (Eq(found, kNone)) ask(CallScript(pfl_Script_GetAnyIndex, self, other, player), " Any Index: ");
    LINE(7);
    if (Cond(Global(G::Debug))) {
        // The index joins MoveMsg only while Debug is on; otherwise the text ends with the
        // strategy's label.
        append(CallScript(pfl_Script_GetValidIndexStr, self, other, found));
        CallScript(pfl_Script_DLog, self, other, Element(Global(G::MoveMsg), p));
        CallScript(pfl_Script_DLog, self, other,
                   Shell::Join(" .......... End for Turn: ", Str(self, other, Local(Global(G::GameTurn))),
                               " Using Strategy: ",
                               Str(self, other, TargetSlot(BoardOf(player), I::_Strategy)), " ..............."));
        CallScript(pfl_Script_DLog, self, other, " ");
    }
    LINE(8);
    return Return(result, found);
}
