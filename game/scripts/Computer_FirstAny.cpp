// The first and the last strategy of the move choice: GetFirstIndex places
// Fire and Block tokens and takes a blank centre for a character token;
// GetAnyIndex proposes any blank cell of either board.

#include "Computer_Common.h"

using namespace Compiled;
using namespace Computer;

namespace {

constexpr double kCentre = 2;           // column and row of the centre cell
// The index form of column 2, row 2 (2 + 5 * 2 = 12). The blank tests use kCentre and the answer
// uses this value, so both must go on naming the same cell.
constexpr double kCentreCell = 12;
constexpr double kOpeningTurns = 12;    // the opponent's centre is taken only before this turn
constexpr double kFireMinGrade = 32;

// Fire: the opponent's token whose removal lowers the opponent's evaluated
// score most; else an own Block, the opponent's first token, or any own token.
double FireIndex(Frame& frame_, CInstance* self, CInstance* other, int32_t own, int32_t their,
                 const Local& otherPlayer) {
    // Own cells are returned as plain cell indices, while cells of the opponent's board pass
    // through EncodeIndex first. Keep that difference when adding a choice here.
    double result = kNone;
    LINE(31);
    // The base is a plain-grade score and each trial an evaluation-grade one: a
    // cell wins only when the evaluated score without its token falls below
    // the plain score (kept as the game has always played).
    double base = Num(CallScript(pfl_Script_GetTotalScore, self, other, otherPlayer, 0, kFireMinGrade));
    LINE(32);
    double myBlock = kNone, myTaken = kNone, theirFirst = kNone;
    LINE(33);
    // One pass runs the trials and gathers the three fallbacks. Each fallback keeps its first hit,
    // which is the matching cell earliest in the search order.
    for (int32_t i = 0; i < kCells; ++i) {
        const SearchCell s = SearchOrder(self, other, i);
        const double m = GridAt(self, other, own, s.x, s.y);
        const double o = GridAt(self, other, their, s.x, s.y);
        if (Eq(m, kBlock) && Eq(myBlock, kNone)) myBlock = s.ix;
        if (Ne(m, kBlank) && Eq(myTaken, kNone)) myTaken = s.ix;
        // Blocks on the opponent's board are neither tried nor kept as a fallback, so Fire is
        // never aimed at one.
        if (Ne(o, kBlank) && Ne(o, kBlock)) {
            const double encoded = Num(CallScript(pfl_Script_EncodeIndex, self, other, s.ix));
            if (Eq(theirFirst, kNone)) theirFirst = encoded;
            // The trial changes the opponent's real grid, so the token must be written back before
            // the next cell. Otherwise later trials would be scored with several tokens missing
            // and the board would stay altered.
            SetGrid(self, other, their, s.x, s.y, kBlank);
            const double score = Num(CallScript(pfl_Script_GetTotalScore, self, other, otherPlayer, 1, kFireMinGrade));
            SetGrid(self, other, their, s.x, s.y, o);
            // The bar drops with every winner. With a base of 100 and trial scores 90, 95 and 80,
            // the first and third cells win in turn and the third is returned. On equal scores the
            // earlier cell stays.
            if (Lt(score, base)) {
                result = encoded;
                base = score;
            }
        }
    }
    const Local fId = Slot(self, I::fId);
    LINE(34);
    // With fewer than four active tokens an own Block is burnt even when a trial succeeded,
    // replacing that result. From four on it is only a fallback, ahead of the opponent's first
    // token.
    if ((Eq(result, kNone) || Lt(Global(G::GAME_ACTIVE_TOKENS), 4)) && Ne(myBlock, kNone)) {
        result = myBlock;
        Trace(self, other, fId + " Burning off my Board BLOCK Token");
    }
    LINE(35);
    if (Eq(result, kNone) && Ne(theirFirst, kNone)) {
        result = theirFirst;
        Trace(self, other, fId + " Picking A Random Fire Index from Opponent's board");
    }
    LINE(36);
    if (Eq(result, kNone) && Ne(myTaken, kNone)) {
        result = myTaken;
        Trace(self, other, fId + " Picking A Random Fire Index from My Board");
    }
    LINE(37);
    // Reached with no result only when the own board is empty and the opponent holds nothing but
    // Blocks or blanks. The caller then gets kNone.
    if (Eq(result, kNone)) CallScript(pfl_Script_ELog, self, other, "Fire Index not found");
    return result;
}

// Block: the opponent's most promising blank cell; else an own cell where a
// kind would lose score.
double BlockIndex(Frame& frame_, CInstance* self, CInstance* other, int32_t own, int32_t their) {
    double result = kNone;
    LINE(41);
    // Starting at -1 lets a rating of 0 still win, so a blank cell without any gain can be
    // proposed.
    double best = -1;
    LINE(42);
    // A full opponent's board skips the scan and leaves the choice to the search of the own board
    // below.
    if (Gt(TargetSlot(their, I::_BlankCount), 0))
        for (int32_t i = 0; i < kCells; ++i) {
            const SearchCell s = SearchOrder(self, other, i);
            if (Ne(GridAt(self, other, their, s.x, s.y), kBlank)) continue;
            for (Local c(0.0); Lt(c, Global(G::GAME_ACTIVE_TOKENS)); c += 1) {
                const double g1 = Entry(their, I::_GainArr1, Num(c), s.ix);
                if (Eq(g1, kNone)) continue;
                // The present gain dominates: gains of 3, 20 and 5 rate 300 + 200 + 5 = 505. A
                // cell takes the rating of its best kind, and since the test below is strict, ties
                // stay with the earlier cell.
                const double rating = 100 * g1 + 10 * Entry(their, I::_GainArr2, Num(c), s.ix) +
                                      Entry(their, I::_GainArrAI, Num(c), s.ix);
                if (Gt(rating, best)) {
                    result = Num(CallScript(pfl_Script_EncodeIndex, self, other, s.ix));
                    best = rating;
                }
            }
        }
    LINE(43);
    // The same variable now holds the lowest gain seen, so only gains of -1 or less qualify on the
    // own board.
    best = -1;
    LINE(44);
    if (Eq(result, kNone))
        for (int32_t i = 0; i < kCells; ++i) {
            const SearchCell s = SearchOrder(self, other, i);
            if (Ne(GridAt(self, other, own, s.x, s.y), kBlank)) continue;
            for (Local c(0.0); Lt(c, Global(G::GAME_ACTIVE_TOKENS)); c += 1) {
                const double g1 = Entry(own, I::_GainArr1, Num(c), s.ix);
                // Equal losses replace the earlier choice, unlike in the scan above. Gains of -2,
                // -5 and -5 end on the last cell. The kNone test keeps entries without a gain out
                // of the comparison.
                if (Ne(g1, kNone) && Le(g1, best)) {
                    result = s.ix;
                    best = g1;
                }
            }
        }
    return result;
}

}  // namespace

// GetFirstIndex(player, tok)
ScriptValue* pfl_Script_GetFirstIndex(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                      ScriptValue** args) {
    CODE_FRAME("pfl_Script_GetFirstIndex");
    const Local player(ARG(0));
    const Local tok(ARG(1));
    LINE(1);
    // Set before the strategies run because FireIndex reads this slot for its trace lines.
    Slot(self, I::fId) = "GetFirstIndex";
    double found = kNone;
    const int32_t own = BoardOf(player);
    const Local otherPlayer = CallScript(pfl_Script_GetOtherPlayer, self, other, player);
    const int32_t their = BoardOf(otherPlayer);
    LINE(2);
    if (Debugging())
        Trace(self, other, Shell::Join("TRACE: ", Slot(self, I::fId), "(player=", Str(self, other, player), ", tok=",
                                       Str(self, other, tok), ") Enter..."));
    LINE(3);
    if (Int(tok) == static_cast<int32_t>(kFire)) found = FireIndex(frame_, self, other, own, their, otherPlayer);
    LINE(4);
    if (Int(tok) == static_cast<int32_t>(kBlock)) found = BlockIndex(frame_, self, other, own, their);
    LINE(6);
    if (Cond(CallScript(pfl_Script_IsActiveToken, self, other, tok))) {
        // The own centre comes first and has no turn limit. The opponent's centre is tried only
        // when the own one is taken, up to turn 11. If neither applies, kNone tells GetMoveIndex
        // to go on to the next strategy.
        if (Eq(found, kNone) && Eq(GridAt(self, other, own, kCentre, kCentre), kBlank)) found = kCentreCell;
        if (Eq(found, kNone) && Eq(GridAt(self, other, their, kCentre, kCentre), kBlank) &&
            Lt(Global(G::GameTurn), kOpeningTurns))
            found = Num(CallScript(pfl_Script_EncodeIndex, self, other, kCentreCell));
    }
    LINE(7);
    if (Debugging() && Ne(found, kNone))
        Trace(self, other, " Found First Index = ", CallScript(pfl_Script_GetValidIndexStr, self, other, found));
    LINE(8);
    return Return(result, found);
}

// GetAnyIndex(myPlayer): the opponent's first blank cell from the centre
// outwards, or the own board's first (or second) blank cell from cell 24 inwards.
ScriptValue* pfl_Script_GetAnyIndex(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                    ScriptValue** args) {
    CODE_FRAME("pfl_Script_GetAnyIndex");
    const Local myPlayer(ARG(0));
    LINE(1);
    Slot(self, I::fId) = "GetAnyIndex";
    LINE(2);
    if (Debugging())
        Trace(self, other, Shell::Join("TRACE: ", Slot(self, I::fId), "(myPlayer:", Str(self, other, myPlayer),
                                       ") Start..."));
    LINE(3);
    double found = kNone;
    const int32_t own = BoardOf(myPlayer);
    const int32_t their = BoardOf(CallScript(pfl_Script_GetOtherPlayer, self, other, myPlayer));
    double ownFirst = kNone, ownSecond = kNone, theirFirst = kNone;
    LINE(4);
    // The counter lives in the instance's j slot and is read back on each pass, so a script called
    // from this loop must not write that slot on the same instance.
    for (Slot(self, I::j) = 0; Lt(Slot(self, I::j), kCells); Slot(self, I::j) += 1) {
        const int32_t j = Int(Slot(self, I::j));
        const SearchCell s = SearchOrder(self, other, j);
        if (Eq(GridAt(self, other, their, s.x, s.y), kBlank) && Eq(theirFirst, kNone))
            theirFirst = Num(CallScript(pfl_Script_EncodeIndex, self, other, s.ix));
        // The own board is walked in the reverse of the search order: j = 0 looks at position 24
        // and j = 24 at position 0. The own board thus offers its outermost blank cells.
        const SearchCell r = SearchOrder(self, other, kCells - 1 - j);
        if (Eq(GridAt(self, other, own, r.x, r.y), kBlank)) {
            if (Eq(ownFirst, kNone)) ownFirst = r.ix;
            else if (Eq(ownSecond, kNone)) ownSecond = r.ix;
        }
    }
    LINE(5);
    bool useOwn = Ne(ownFirst, kNone);
    bool useTheir = Ne(theirFirst, kNone);
    LINE(6);
    // When both boards have a blank cell, one draw from 0 to 99 decides: 0 to 49 takes the
    // opponent's board, 50 to 99 the own one. Both flags test the same draw, so exactly one stays
    // set.
    if (useOwn && useTheir) {
        const Local r = Call(B::irandom, self, other, 99);
        useOwn = Gt(r, 49);
        useTheir = Lt(r, 50);
    }
    LINE(7);
    if (useOwn) {
        found = ownFirst;
        const Local r2 = Call(B::irandom, self, other, 99);
        // The second blank cell replaces the first in half of the draws, and only while the game
        // zone is below 4. The draw is made even when there is no second cell.
        if (Gt(r2, 49) && Lt(CallScript(pfl_Script_GetGameZone, self, other), 4) && Ne(ownSecond, kNone))
            found = ownSecond;
    }
    LINE(8);
    if (useTheir) found = theirFirst;
    LINE(9);
    if (Debugging()) {
        // Both boards are full here. The error line is written only while Debug is on, but kNone
        // is returned either way.
        if (Eq(found, kNone))
            CallScript(pfl_Script_ELog, self, other, "NO Game Moves Found");
        else
            Trace(self, other, Shell::Join(Slot(self, I::fId), " Board=", Str(self, other, myPlayer), " Found Index="),
                  found);
    }
    LINE(10);
    return Return(result, found);
}
