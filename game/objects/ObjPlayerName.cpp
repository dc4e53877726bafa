// ObjPlayerName, one player's name panel: the name of the chosen token set
// until the game is under way, then the player's name; either is cut to fit
// the panel.

#include "../scripts/Rules_Common.h"

using namespace Compiled;
using namespace Rules;

void pfl_Object_ObjPlayerName_Create_0(CInstance* self, CInstance*) {
    CODE_FRAME("pfl_Object_ObjPlayerName_Create_0");
    Slot(self, I::_Player) = -1;
    BuiltinSet(self, V::image_speed, 0);
    BuiltinSet(self, V::depth, 5000);
}

void pfl_Object_ObjPlayerName_Other_3(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjPlayerName_Other_3");
    static Scratch scratch_;
    Call(scratch_, B::instance_destroy, self, other);
}

void pfl_Object_ObjPlayerName_Draw_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjPlayerName_Draw_0");
    static Scratch scratch_;
    LINE(1);
    Call(scratch_, B::draw_self, self, other);
    LINE(2);
    const Local player = Slot(self, I::_Player);
    Local label, full;
    if (Lt(Global(G::GameTurn), 2) && Eq(Global(G::GState), 0)) {
        label = full = Element(Global(G::TextCharacterArr), Element(Global(G::CfgTokenSprIndex), player));
    } else {
        full = Element(Global(G::CfgPlayerName), player);
        label = CallScript(pfl_Script_StrLimit, self, other, full, 14, ".");
    }
    // Cut further to what the panel holds between its insets (fourteen letters
    // of this font run past its border, and further in the tall room's narrower
    // panels), as StrLimit cuts: a dot after what is kept, without the blanks
    // before it.
    const Local room = BuiltinGet(self, V::sprite_width) - 2 * kPanelTextInset - kPanelShadow;
    if (Gt(Call(B::string_width, self, other, label), room)) {
        Local kept = full;
        do {
            kept = CallScript(pfl_Script_GetTrimText, self, other,
                              Call(B::string_delete, self, other, kept, Call(B::string_length, self, other, kept), 1));
        } while (Gt(Call(B::string_width, self, other, kept + Local(".")), room) &&
                 Gt(Call(B::string_length, self, other, kept), 0));
        label = kept + Local(".");
    }
    LINE(3);
    Call(scratch_, B::draw_set_halign, self, other, 0);
    Call(scratch_, B::draw_set_valign, self, other, 0);
    LINE(4);
    CallScript(pfl_Script_DrawTextShadow, self, other, BuiltinGet(self, V::x) + kPanelTextInset,
               BuiltinGet(self, V::y) + kPanelTextY, label, 0, 1, 16777215, 1, 1, 0);
}
