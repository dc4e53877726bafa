// ObjBoard, one player's 5 x 5 board: its grid of cell codes, the cell
// rectangles and the evaluation tables; its first Begin Step lays out the
// cells and sets the level up.

#include "../scripts/Rules_Common.h"

using namespace Compiled;
using namespace Rules;

void pfl_Object_ObjBoard_Create_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjBoard_Create_0");
    Slot(self, I::_Player) = -1;
    Slot(self, I::_MyTurn) = 0;
    Slot(self, I::_CelWidth) = 92;
    Slot(self, I::_CelHeight) = 90;
    for (int32_t s : {I::_GridX1, I::_GridY1, I::_GridX2, I::_GridY2}) Slot(self, s) = 0;
    Slot(self, I::_Grid) = Call(B::ds_grid_create, self, other, 5, 5);
    Call(B::ds_grid_clear, self, other, Slot(self, I::_Grid), kBlank);
    for (int32_t d = 0; d < 4; ++d)
        for (int32_t i = 0; i < 5; ++i) SetElement(Slot(self, I::_StatLineSave), At(d, i), 0);
    Slot(self, I::_BlankCount) = 0;
    for (int32_t table : {I::_GainArrAI, I::_GainArr1, I::_GainArr2})
        for (int32_t r = 0; r < 4; ++r)
            for (int32_t c = 0; c < 25; ++c) SetElement(Slot(self, table), At(r, c), kNone);
    for (int32_t r = 0; r < 4; ++r) SetElement(Slot(self, I::_TokCountArr), r, 0);
    Slot(self, I::_Strategy) = 0;
    Slot(self, I::_Label) = "";
    Slot(self, I::_LevelInit) = 0;
    BuiltinSet(self, V::depth, 10000);
}

// Begin Step: once per board and game, the cell rectangles, a blank grid and the level set-up.
void pfl_Object_ObjBoard_Step_1(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjBoard_Step_1");
    if (!Eq(Slot(self, I::_LevelInit), 0)) return;
    LINE(1);
    const Local x = BuiltinGet(self, V::x), y = BuiltinGet(self, V::y);
    for (int32_t j = 0; j < 5; ++j)
        for (int32_t i = 0; i < 5; ++i) {
            const int32_t n = Int(CallScript(pfl_Script_GetIndexFromXY, self, other, i, j));
            SetElement(Slot(self, I::_GridX1), n, x + i * Num(Slot(self, I::_CelWidth)));
            SetElement(Slot(self, I::_GridY1), n, y + j * Num(Slot(self, I::_CelHeight)));
            SetElement(Slot(self, I::_GridX2), n, Element(Slot(self, I::_GridX1), n) + Slot(self, I::_CelWidth));
            SetElement(Slot(self, I::_GridY2), n, Element(Slot(self, I::_GridY1), n) + Slot(self, I::_CelHeight));
            Call(B::ds_grid_set, self, other, Slot(self, I::_Grid), i, j, kBlank);
        }
    LINE(2);
    CallScript(pfl_Script_BoardSetupLevels, self, other);
    LINE(3);
    Slot(self, I::_LevelInit) = 1;
}
