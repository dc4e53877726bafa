// ObjBoard, one player's 5 x 5 board: its grid of cell codes, the cell
// rectangles and the evaluation tables; its first Begin Step lays out the
// cells and sets the level up; it draws its cells and frames, and takes its
// grid, its tables, the tokens and the callouts with it when it goes.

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

// Destroy: the grid and the tables go, and with the board every token and
// callout of the room.
void pfl_Object_ObjBoard_Destroy_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjBoard_Destroy_0");
    static Scratch scratch_;
    Call(scratch_, B::ds_grid_destroy, self, other, Slot(self, I::_Grid));
    for (int32_t s : {I::_GridX1, I::_GridY1, I::_GridX2, I::_GridY2, I::_GainArr1, I::_GainArr2, I::_GainArrAI,
                      I::_TokCountArr, I::_StatLineSave})
        Slot(self, s) = 0;
    WITH(Obj::ObjToken) { Call(scratch_, B::instance_destroy, self, other); }
    WITH(Obj::ObjCBT) { Call(scratch_, B::instance_destroy, self, other); }
}

// Room Start: nothing.
void pfl_Object_ObjBoard_Other_4(CInstance*, CInstance*) { CODE_FRAME("pfl_Object_ObjBoard_Other_4"); }

// Game End, and Room End too: a room change removes the instances without
// their Destroy events, and the grid would outlive the board; destroying the
// board here releases it and the tables.
void pfl_Object_ObjBoard_Other_3(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjBoard_Other_3");
    static Scratch scratch_;
    Call(scratch_, B::instance_destroy, self, other);
}

// Draw: the checkerboard of cells, a yellow frame on the blank cell under the
// token in play (under its centre while dragged), the star and the outer
// frame, then the counts of tokens left.
void pfl_Object_ObjBoard_Draw_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjBoard_Draw_0");
    static Scratch scratch_;
    LINE(1);
    Local px = kNone, py = kNone;
    const Local player = Slot(self, I::_Player);
    const Local dark = Element(Global(G::PlayerDkBoardC), player);
    const Local light = Element(Global(G::PlayerLtBoardC), player);
    const Local colouredCell = Element(Global(G::PlayerDkBoardSpr), player);
    const double plainCell = Tessarin::Sprite::SprBoardWhite;
    const Var x1 = Slot(self, I::_GridX1), y1 = Slot(self, I::_GridY1);
    const Var x2 = Slot(self, I::_GridX2), y2 = Slot(self, I::_GridY2);
    LINE(2);
    const Local starX = Element(x1, 12) + Div(Element(x2, 0) - Element(x1, 0), 2) -
                        Div(Call(B::sprite_get_width, self, other, Tessarin::Sprite::IcoStar), 2);
    const Local starY = Element(y1, 12) + Div(Element(y2, 0) - Element(y1, 0), 2) -
                        Div(Call(B::sprite_get_height, self, other, Tessarin::Sprite::IcoStar), 2);
    LINE(3);
    CallScript(pfl_Script_SetDefaultAlignment, self, other);
    LINE(4);
    WITH(Global(G::ActiveTokInst)) {
        if (Cond(Slot(self, I::_isDragging))) {
            px = BuiltinGet(self, V::x) + Div(BuiltinGet(self, V::sprite_width), 2);
            py = BuiltinGet(self, V::y) + Div(BuiltinGet(self, V::sprite_height), 2);
        } else {
            px = BuiltinGet(self, V::mouse_x);
            py = BuiltinGet(self, V::mouse_y);
        }
    }
    LINE(5);
    for (int32_t n = 0; n < 25; ++n) {
        const Local cx1 = Element(x1, n), cy1 = Element(y1, n), cx2 = Element(x2, n), cy2 = Element(y2, n);
        const bool odd = Mod(n, 2) == 1;
        Call(scratch_, B::draw_sprite, self, other, odd ? Local(plainCell) : colouredCell, 0, cx1, cy1);
        if (Ne(Global(G::ActiveTokInst), kNoInstance) && Ne(Global(G::GState), 5) && Ne(px, kNone) && Lt(cx1, px) &&
            Lt(px, cx2) && Lt(cy1, py) && Lt(py, cy2) &&
            Eq(Call(B::ds_grid_get, self, other, Slot(self, I::_Grid),
                    CallScript(pfl_Script_GetXFromIndex, self, other, n),
                    CallScript(pfl_Script_GetYFromIndex, self, other, n)),
               kBlank)) {
            Call(scratch_, B::draw_set_colour, self, other, 65535);
            for (int32_t k = 1; k <= 3; ++k)
                Call(scratch_, B::draw_roundrect, self, other, cx1 + k, cy1 + k, cx2 - k, cy2 - k, 1);
        }
        if (Cond(Global(G::Debug))) {
            Call(scratch_, B::draw_set_colour, self, other, CallScript(pfl_Script_Iff, self, other, odd ? 1 : 0, dark, light));
            Call(scratch_, B::draw_text, self, other, cx1 + 8, cy1 + 8, n);
        }
    }
    LINE(6);
    if (Eq(Global(G::CfgGameQuality), 1)) {
        Call(scratch_, B::draw_sprite, self, other, Tessarin::Sprite::IcoStar, 0, starX, starY);
        for (int32_t k = 1; k <= 2; ++k) {
            const Local darker = CallScript(pfl_Script_DrawSetColorExt, self, other, dark, -50);
            const Local lighter = CallScript(pfl_Script_DrawSetColorExt, self, other, dark, 50);
            const Local c = CallScript(pfl_Script_Iff, self, other, k == 1 ? 1 : 0, darker, lighter);
            Call(scratch_, B::draw_rectangle_colour, self, other, Element(x1, 0) - k, Element(y1, 0) - k,
                 Element(x2, 24) + k, Element(y2, 24) + k, c, c, c, c, 1);
        }
    }
    LINE(7);
    CallScript(pfl_Script_BoardDrawRemainingTokens, self, other);
}
