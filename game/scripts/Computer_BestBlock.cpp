// The best and the block strategy: the own cell where the token in hand
// gains most, and the opponent's cell most worth spoiling; each leaves the
// gain of its choice in BestGain or BlockGain for the move choice to compare.

#include "Computer_Common.h"

using namespace Compiled;
using namespace Computer;

namespace {

// Both searches walk the cells in SearchOrder and read the gain tables of one board, so BoardStats
// must have rated the cells beforehand. They rank candidates by VirtualGain and settle ties by the
// rating in _GainArrAI. Each returns an index or kNone and passes the gain on through a global,
// which it sets to kNone on entry so that an early return leaves no result of an earlier search
// behind.
constexpr double kBestMinTokens = 2;  // the best strategy builds on two tokens of the kind at least

}  // namespace

// GetBestIndex(player, testTok, min1, min2): min2 only appears in the trace.
ScriptValue* pfl_Script_GetBestIndex(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                     ScriptValue** args) {
    CODE_FRAME("pfl_Script_GetBestIndex");
    const Local player(ARG(0));
    const Local testTok(ARG(1));
    const Local min1(ARG(2));
    LINE(1);
    Slot(self, I::fId) = "GetBestIndex";
    const Local fId = Slot(self, I::fId);
    double bestIx = kNone, bestGain = 0, bestAI = 0;
    Global(G::BestGain) = kNone;
    LINE(2);
    if (Debugging())
        Trace(self, other, Shell::Join(fId, "(player=", Str(self, other, player), "Tok=", Str(self, other, testTok),
                                       "min1", Str(self, other, min1), "min2=", Str(self, other, ARG(3)),
                                       ")  Start..."));
    LINE(3);
    const int32_t board = BoardOf(player);
    Local note = fId + "(): ";
    LINE(4);
    // The active-kind test comes first so that _TokCountArr is not indexed with a kind outside the
    // active ones. The counts are those gathered by BoardStats.
    if (!Cond(CallScript(pfl_Script_IsActiveToken, self, other, testTok)) || Eq(TargetSlot(board, I::_BlankCount), 0) ||
        !Ge(TargetSlot(board, I::_TokCountArr, Int(testTok)), kBestMinTokens)) {
        if (Debugging())
            Trace(self, other, fId, " returned because it failed testTok justificaton, testTok=", testTok);
        return Return(result, kNone);
    }
    LINE(5);
    for (int32_t i = 0; i < kCells; ++i) {
        const double ix = SearchOrder(self, other, i).ix;
        const double g = Entry(board, I::_GainArr1, Num(testTok), ix);
        // kNone marks a cell that is occupied or not rated since the last reset. The minimum
        // applies to the plain gain, while the ranking below uses the virtual one.
        if (Eq(g, kNone) || Lt(g, min1)) continue;
        const double v = VirtualGain(board, Num(testTok), ix);
        const double ai = Entry(board, I::_GainArrAI, Num(testTok), ix);
        if (Lt(v, bestGain)) {
            // For cells with virtual gain and rating 40/5, 40/9 and 30/50, the second wins: it
            // ties on gain and beats the first on rating, and the third falls short on gain. A
            // full tie keeps the cell met earlier in the search order. As both bests start at 0, a
            // virtual gain of 0 needs a rating above 0 to be chosen.
            if (Debugging()) note = note + " virtualGain < bestGain Ix=" + Str(self, other, Local(ix));
        } else if (Gt(v, bestGain) || (Eq(v, bestGain) && Gt(ai, bestAI))) {
            bestGain = v;
            bestAI = ai;
            // The plain gain is published, not the virtual gain that decided the ranking.
            Global(G::BestGain) = g;
            bestIx = ix;
            if (Debugging()) Trace(self, other, fId + " bestGain=", bestGain, " @Index=", bestIx, " testTok=", testTok);
        } else if (Debugging()) {
            note = note + " virtualGain == bestGain Ix=" + Str(self, other, Local(ix));
        }
    }
    LINE(6);
    if (Debugging()) {
        if (Ne(bestIx, kNone))
            Trace(self, other, fId + " BestGain=", Global(G::BestGain), " @Index=", bestIx, " ...End");
        else
            Trace(self, other, note + " Index Not Found ...End");
    }
    LINE(7);
    return Return(result, bestIx);
}

// GetBlockIndex(player, testTok, minGain): player is the opponent of the one who moves.
ScriptValue* pfl_Script_GetBlockIndex(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                      ScriptValue** args) {
    CODE_FRAME("pfl_Script_GetBlockIndex");
    const Local player(ARG(0));
    const Local testTok(ARG(1));
    const Local minGain(ARG(2));
    LINE(1);
    Slot(self, I::fId) = "GetBlockIndex";
    const Local fId = Slot(self, I::fId);
    double blockIx = kNone;
    Global(G::BlockGain) = kNone;
    // The board searched belongs to player, so the one who moves has to be looked up to tell the
    // two sides' kinds apart.
    const Local mover = CallScript(pfl_Script_GetOtherPlayer, self, other, player);
    LINE(2);
    if (Debugging())
        Trace(self, other, Shell::Join("TRACE: ", fId, "(player="), player, " Tok=", testTok, " MinGain=", minGain,
              ") Start...");
    LINE(3);
    const int32_t board = BoardOf(player);
    LINE(4);
    if (!Cond(CallScript(pfl_Script_IsActiveToken, self, other, testTok)) || Eq(TargetSlot(board, I::_BlankCount), 0)) {
        if (Debugging()) Trace(self, other, fId + "() FAILED Blocking Justification Tok=", testTok, " ...End");
        return Return(result, kNone);
    }
    LINE(5);
    // The first candidate is measured against ten times minGain, on the scale of the virtual gain.
    // With minGain 30 the bar is 300: 299 is dropped, 300 passes only with a rating above 0, and
    // 301 passes whatever its rating.
    double best = Num(minGain) * 10, bestAI = 0;
    LINE(6);
    for (int32_t i = 0; i < kCells; ++i) {
        const double ix = SearchOrder(self, other, i).ix;
        const double own = Entry(board, I::_GainArr1, Num(testTok), ix);
        if (Eq(own, kNone)) continue;
        for (Local c(0.0); Lt(c, Global(G::GAME_ACTIVE_TOKENS)); c += 1) {
            // Kinds of the mover are left out, so what is weighed is what the board's owner could
            // gain with the remaining kinds on this cell.
            if (Cond(CallScript(pfl_Script_IsMyToken, self, other, c, mover))) continue;
            const double g1 = Entry(board, I::_GainArr1, Num(c), ix);
            // A kind counts if the token in hand would give the owner less than minGain here, or
            // if the kind itself would give more than that token. With minGain 30, an own of 20
            // lets the remaining kinds through, while an own of 50 lets through only those gaining
            // more than 50.
            if (!(Lt(own, minGain) || Gt(g1, own))) continue;
            Slot(self, I::virtualGain) = VirtualGain(board, Num(c), ix);
            const double v = Num(Slot(self, I::virtualGain));
            const double ai = Entry(board, I::_GainArrAI, Num(c), ix);
            if (Lt(v, best)) continue;
            // Lower values have already been skipped, so the second test decides only between
            // equal virtual gains.
            if (Gt(v, best) || Gt(ai, bestAI)) {
                best = v;
                bestAI = ai;
                // The prevented gain would only come later, so it is scaled down: with 6 active
                // kinds, 60 becomes 60 / 3 = 20.
                Global(G::BlockGain) = CallScript(pfl_Script_GetFutureWeight, self, other, g1);
                // The caller receives the index as EncodeIndex returns it, whereas GetBestIndex
                // hands back the bare cell index.
                blockIx = Num(CallScript(pfl_Script_EncodeIndex, self, other, ix));
                if (Debugging()) Trace(self, other, ix, c, " Found New blockGain =", g1);
            } else if (Debugging()) {
                Trace(self, other, ix, c, "Was Beat by AI");
            }
        }
    }
    LINE(7);
    if (Debugging()) {
        if (Eq(blockIx, kNone))
            Trace(self, other, fId + " Index Not Found ...End");
        else
            Trace(self, other, fId + "() Block Gain=", Global(G::BlockGain), " Found Block @ Index=",
                  CallScript(pfl_Script_GetValidIndexStr, self, other, blockIx) + " ...End");
    }
    LINE(8);
    return Return(result, blockIx);
}
