// The random strategy: on the own board a cell drawn among those sharing the
// highest rated gain (when it reaches the criterion), on the opponent's board
// the first cell where the token in hand gives the opponent least (when that
// stays below the criterion).

#include "Computer_Common.h"

using namespace Compiled;
using namespace Computer;

// GetRandomIndex(player, testTok, myBoard, crit)
ScriptValue* pfl_Script_GetRandomIndex(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                       ScriptValue** args) {
    CODE_FRAME("pfl_Script_GetRandomIndex");
    const Local player(ARG(0));
    const Local testTok(ARG(1));
    const Local myBoard(ARG(2));
    const Local crit(ARG(3));
    LINE(1);
    Slot(self, I::fId) = "GetRandomIndex";
    const Local fId = Slot(self, I::fId);
    LINE(2);
    if (Debugging())
        Trace(self, other, Shell::Join("TRACE: ", fId, "( Player:", Str(self, other, player), "My Board="),
              Str(self, other, myBoard) + " Start...");
    LINE(3);
    Local found(kNone);
    const int32_t board = BoardOf(player);
    LINE(4);
    if (!Cond(CallScript(pfl_Script_IsActiveToken, self, other, testTok)) || Eq(TargetSlot(board, I::_BlankCount), 0))
        return Return(result, kNone);
    LINE(5);
    double best = Num(crit);
    const bool own = Cond(myBoard);
    const Local list = Call(B::ds_list_create, self, other);
    LINE(6);
    for (int32_t i = 0; i < kCells; ++i) {
        const double ix = SearchOrder(self, other, i).ix;
        const double g = Entry(board, own ? I::_GainArrAI : I::_GainArr1, Num(testTok), ix);
        if (Eq(g, kNone)) continue;
        if (own && Ge(g, best)) {
            if (Gt(g, best)) Call(B::ds_list_clear, self, other, list);
            found = ix;
            best = g;
            Call(B::ds_list_add, self, other, list, found);
        } else if (!own && Lt(g, best)) {
            Call(B::ds_list_clear, self, other, list);
            found = CallScript(pfl_Script_EncodeIndex, self, other, ix);
            best = g;
            Call(B::ds_list_add, self, other, list, found);
        }
    }
    LINE(7);
    if (!Cond(Call(B::ds_list_empty, self, other, list))) {
        const Local n = Call(B::ds_list_size, self, other, list);
        if (Gt(n, 0)) found = Call(B::ds_list_find_value, self, other, list, Call(B::irandom, self, other, n - 1));
    }
    LINE(8);
    Call(B::ds_list_destroy, self, other, list);
    LINE(9);
    if (Debugging() && Ne(found, kNone))
        Trace(self, other, fId + " Found Index=", found, " Random Gain=", best, " MyBoard=", myBoard, " Crit=", crit);
    LINE(10);
    return Return(result, found);
}
