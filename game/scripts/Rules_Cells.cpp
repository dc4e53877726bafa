// Board cells, cell codes and cell indices: point-in-board, player kinds,
// token codes as text, cell index arithmetic and the guarded grid read.

#include "Rules_Common.h"

using namespace Compiled;
using namespace Rules;

namespace {

// The board instance of a player.
Local BoardInstanceOf(const ScriptValue& player) { return Element(Global(G::BoardInstArr), player); }

}  // namespace

// Takes player, x and y in room coordinates. The area runs from the first corner of cell 0 to the
// second corner of cell 24, the last of the 5 by 5 cells, so a point in a gap between cells would
// count as inside too.
ScriptValue* pfl_Script_IsInBoard(CInstance*, CInstance*, ScriptValue* result, int32_t argc, ScriptValue** args) {
    CODE_FRAME("pfl_Script_IsInBoard");
    const Local b = BoardInstanceOf(ARG(0));
    const int32_t board = Int(b);
    // The edges belong to the board; the tests stop at the first that fails.
    if (!Ge(ARG(1), TargetSlot(board, I::_GridX1, 0))) return Return(result, 0);
    if (!Ge(ARG(2), TargetSlot(board, I::_GridY1, 0))) return Return(result, 0);
    if (!Le(ARG(1), TargetSlot(board, I::_GridX2, 24))) return Return(result, 0);
    if (!Le(ARG(2), TargetSlot(board, I::_GridY2, 24))) return Return(result, 0);
    return Return(result, 1);
}

// Type 0 is a human and type 1 the computer. A player of another type is neither, so a false
// answer here does not prove a computer; ask IsPlayerComputer for that.
ScriptValue* pfl_Script_IsPlayerHuman(CInstance*, CInstance*, ScriptValue* result, int32_t argc, ScriptValue** args) {
    CODE_FRAME("pfl_Script_IsPlayerHuman");
    return Return(result, Eq(Element(Global(G::CfgPlayerType), ARG(0)), 0) ? 1 : 0);
}

ScriptValue* pfl_Script_IsPlayerComputer(CInstance*, CInstance*, ScriptValue* result, int32_t argc,
                                         ScriptValue** args) {
    CODE_FRAME("pfl_Script_IsPlayerComputer");
    return Return(result, Eq(Element(Global(G::CfgPlayerType), ARG(0)), 1) ? 1 : 0);
}

// The upper limit is a global, so the answer for the same code can change with the game's setting.
ScriptValue* pfl_Script_IsActiveToken(CInstance*, CInstance*, ScriptValue* result, int32_t argc, ScriptValue** args) {
    CODE_FRAME("pfl_Script_IsActiveToken");
    return Return(result, Ge(ARG(0), 0) && Lt(ARG(0), Global(G::GAME_ACTIVE_TOKENS)) ? 1 : 0);
}

// Unlike the active test this has a fixed range, 0 to 9, which takes in Fire (8) and BLK (9) but
// not the negative codes for burnt or empty cells.
ScriptValue* pfl_Script_IsRealToken(CInstance*, CInstance*, ScriptValue* result, int32_t argc, ScriptValue** args) {
    CODE_FRAME("pfl_Script_IsRealToken");
    return Return(result, Ge(ARG(0), 0) && Lt(ARG(0), 10) ? 1 : 0);
}

ScriptValue* pfl_Script_TokenToStr(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                   ScriptValue** args) {
    CODE_FRAME("pfl_Script_TokenToStr");
    // The special codes are settled first, so 8 and 9 show their names even if the active range
    // reached that far.
    switch (Int(ARG(0))) {
        case 8: return Return(result, "FIR");
        case 9: return Return(result, "BLK");
        case -2: return Return(result, "BRN");
        case -1: return Return(result, "");
        default: break;
    }
    const Local text = Call(B::string, self, other, ARG(0));
    if (CallScript(pfl_Script_IsActiveToken, self, other, ARG(0))) return Return(result, text);
    // Question marks flag a code that is neither named above nor active: -3 becomes "?-3?".
    return Return(result, Local("?") + text + "?");
}

// Takes a token kind and a player. Kinds outside the active range are refused before the player's
// list is searched; ds_list_find_index gives -1 for a kind that is not in it.
ScriptValue* pfl_Script_IsMyToken(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                  ScriptValue** args) {
    CODE_FRAME("pfl_Script_IsMyToken");
    if (!CallScript(pfl_Script_IsActiveToken, self, other, ARG(0))) return Return(result, 0);
    const Local list = Element(Global(G::TokenList), ARG(1));
    return Return(result, Ne(Call(B::ds_list_find_index, self, other, list, ARG(0)), -1) ? 1 : 0);
}

// Marks a cell index by adding 100, so 7 becomes 107. GetValidIndex takes the mark off again, but
// only once: an index encoded twice, 207, would come back as 107.
ScriptValue* pfl_Script_EncodeIndex(CInstance*, CInstance*, ScriptValue* result, int32_t argc, ScriptValue** args) {
    CODE_FRAME("pfl_Script_EncodeIndex");
    // kNone passes through unchanged, so "no cell" can still be recognised after encoding.
    if (Eq(ARG(0), kNone)) return Return(result, kNone);
    return Return(result, ARG(0) + 100);
}

ScriptValue* pfl_Script_GetValidIndex(CInstance*, CInstance*, ScriptValue* result, int32_t argc, ScriptValue** args) {
    CODE_FRAME("pfl_Script_GetValidIndex");
    if (Eq(ARG(0), kNone)) return Return(result, kNone);
    // Plain cell indices end at 24, so 100 or more can only be a marked one. Callers may pass
    // either form: 107 and 7 both give 7.
    if (Ge(ARG(0), 100)) return Return(result, ARG(0) - 100);
    return Return(result, ARG(0));
}

ScriptValue* pfl_Script_GetValidIndexStr(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                         ScriptValue** args) {
    CODE_FRAME("pfl_Script_GetValidIndexStr");
    return Return(result, Call(B::string, self, other, CallScript(pfl_Script_GetValidIndex, self, other, ARG(0))));
}

// Numbers the cells row by row: column 3, row 2 gives 2 * 5 + 3 = 13. A column or row outside 0 to
// 4 gives kNone rather than wrapping into a neighbouring row.
ScriptValue* pfl_Script_GetIndexFromXY(CInstance*, CInstance*, ScriptValue* result, int32_t argc, ScriptValue** args) {
    CODE_FRAME("pfl_Script_GetIndexFromXY");
    if (Ge(ARG(0), 0) && Lt(ARG(0), 5) && Ge(ARG(1), 0) && Lt(ARG(1), 5)) return Return(result, ARG(1) * 5 + ARG(0));
    return Return(result, kNone);
}

// The column is the remainder: 13 gives 3. A marked index gives the same column, since 100 is a
// multiple of 5, but kNone is not caught here and must be tested by the caller.
ScriptValue* pfl_Script_GetXFromIndex(CInstance*, CInstance*, ScriptValue* result, int32_t argc, ScriptValue** args) {
    CODE_FRAME("pfl_Script_GetXFromIndex");
    return Return(result, Mod(ARG(0), 5.0));
}

ScriptValue* pfl_Script_GetYFromIndex(CInstance*, CInstance*, ScriptValue* result, int32_t argc, ScriptValue** args) {
    CODE_FRAME("pfl_Script_GetYFromIndex");
    return Return(result, Div(ARG(0), 5.0));
}

ScriptValue* pfl_Script_GetValidGrid(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                     ScriptValue** args) {
    CODE_FRAME("pfl_Script_GetValidGrid");
    // Cells off the board read as kNone, so a caller can look at the neighbours of an edge cell
    // without checks of its own. The test comes before the board is looked up and keeps
    // ds_grid_get inside the grid.
    if (Lt(ARG(1), 0) || Ge(ARG(1), 5) || Lt(ARG(2), 0) || Ge(ARG(2), 5)) return Return(result, kNone);
    const Local grid = TargetSlot(Int(BoardInstanceOf(ARG(0))), I::_Grid);
    Local holder;
    return Return(result, GridCell(B::ds_grid_get, self, other, grid, Num(ARG(1)), Num(ARG(2)), holder));
}

// Players are numbered 0 and 1; a value other than 0 gives 0.
ScriptValue* pfl_Script_GetOtherPlayer(CInstance*, CInstance*, ScriptValue* result, int32_t argc, ScriptValue** args) {
    CODE_FRAME("pfl_Script_GetOtherPlayer");
    return Return(result, Eq(ARG(0), 0) ? 1 : 0);  // Iff(player == 0, 1, 0)
}

// Keeps only the digits and reads them as one number, so "C13" gives 13. A minus sign or decimal
// point is dropped as well: "-5" gives 5.
ScriptValue* pfl_Script_GetStringFromIndex(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                           ScriptValue** args) {
    CODE_FRAME("pfl_Script_GetStringFromIndex");
    return Return(result, Call(B::real, self, other, Call(B::string_digits, self, other, ARG(0))));
}
