// ObjLabelTitle, the title line at the top of the play room: " Level " and the
// level shown 1-based (the game's title first when upright), or the game's
// title alone once the game is over.

#include "../scripts/Rules_Common.h"

using namespace Compiled;
using namespace Rules;

void pfl_Object_ObjLabelTitle_Create_0(CInstance* self, CInstance*) {
    CODE_FRAME("pfl_Object_ObjLabelTitle_Create_0");
    Slot(self, I::_text) = "";
    BuiltinSet(self, V::depth, 9000);
}

void pfl_Object_ObjLabelTitle_Draw_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjLabelTitle_Draw_0");
    static Scratch scratch_;
    LINE(1);
    Call(scratch_, B::event_inherited, self, other);
    if (Eq(Global(G::GState), 6)) {
        LINE(2);
        Slot(self, I::_text) = Global(G::TextGameLabel);
    } else {
        LINE(3);
        Slot(self, I::_text) = Global(G::TextLevelLabel) + " " + CallScript(pfl_Script_LevelToStr, self, other);
        if (!Cond(Global(G::IsLandscape)))
            Slot(self, I::_text) = Global(G::TextGameLabel) + " " + Slot(self, I::_text);
    }
    LINE(4);
    Call(scratch_, B::draw_set_halign, self, other, 0);
    Call(scratch_, B::draw_set_valign, self, other, 0);
    LINE(5);
    // Yellow over an opaque black shadow one pixel to the right, in the current font.
    CallScript(pfl_Script_DrawTextShadow, self, other, BuiltinGet(self, V::x), BuiltinGet(self, V::y) + 4,
               Slot(self, I::_text), 65535, 1, 0, 1, 1, 0);
    LINE(6);
    CallScript(pfl_Script_SetDefaultAlignment, self, other);
}
