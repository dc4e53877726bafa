// ObjRoomHelp: the help text as labels in a scroll box, a number in the text
// colouring the one line after it.

#include "../scripts/Menus.h"

using namespace Menus;

void pfl_Object_ObjRoomHelp_Create_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjRoomHelp_Create_0");
    LINE(1);
    // The parent's Create has to run first: _MenuX, _MenuY, _MenuH, _OkY and _MenuOutline are read
    // below and are not set here.
    pfl_Object_ObjRoomParent_Create_0(self, other);
    LINE(2);
    // The width is 640 less a margin of _MenuX on both sides; a _MenuX of 20 gives 600.
    const Local w = Local(640) - Local(Slot(self, I::_MenuX)) * 2;
    const Local winX = Layout(Local((BuiltinGet(self, V::room_width) - w) / 2), 0);
    // Starting at y 90, the box ends 50 pixels above the window's foot.
    const Local boxH = Local(Slot(self, I::_MenuH)) - 140;
    const Local okX = w - kOkInset, okY = Slot(self, I::_OkY);
    LINE(3);
    const Local window =
        CallScript(pfl_Script_lightui_create_window, self, other, winX + Slot(self, I::_MenuX), Slot(self, I::_MenuY), w,
                   Slot(self, I::_MenuH), Global(G::TextMenuHelp), Slot(self, I::_MenuOutline));
    // Inside this block self is the window, so the sizes taken from the controller's slots were
    // copied into locals beforehand.
    WITH(Int(window)) {
        CallScript(pfl_Script_lightui_set_font_color, self, other, kWhite);
        LINE(4);
        const Local box = Widget(pfl_Script_lightui_create_scroll_box, self, other, 10, 90, w - 56, boxH, 20);
        LINE(5);
        WITH(Int(box)) {
            const Local lines = Global(G::TextHelpArr);
            const int32_t count = Int(Call(B::array_length_1d, self, other, lines));
            Local colour(kWhite);
            int32_t row = 0;
            // i walks the array while row counts display lines, so a colour number uses up an
            // element but no row. For "A", 255, "B", "C": A is white at y 0, B red at y 36, C
            // white at y 72. Two numbers in succession leave one row empty.
            for (int32_t i = 0; i < count; ++row, ++i) {
                if (Cond(Call(B::is_real, self, other, Element(lines, i)))) {
                    colour = Element(lines, i);
                    ++i;
                }
                // A number as the last element has no line to colour.
                if (i < count && Cond(Call(B::is_string, self, other, Element(lines, i)))) {
                    const Local label = Widget(pfl_Script_lightui_create_label, self, other, 8, row * 36, Element(lines, i));
                    SetFontColor(self, other, label, Num(colour));
                }
                // Back to white, so that a colour reaches no further than its one line.
                colour = Local(kWhite);
            }
        }
        LINE(6);
        const Local ok = Widget(pfl_Script_lightui_create_icon_button, self, other, okX, okY, 7, "ButtonOK",
                                Scr::RoomOptionsButtonCallback);
        SetWidget(ok, I::_tooltipText, Global(G::TextTooltipReturn));
    }
}

// Escape sends the same id as the OK button, so both ways out run the same callback.
void pfl_Object_ObjRoomHelp_KeyPress_27(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjRoomHelp_KeyPress_27");
    CallScript(pfl_Script_RoomOptionsButtonCallback, self, other, "ButtonOK");
}
