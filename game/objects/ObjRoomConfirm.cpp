// ObjRoomConfirm: the question before the game ends: Yes ends it; No,
// Escape or a press outside the window return to the main menu.

#include "../scripts/Menus.h"

using namespace Menus;

namespace {

// The tall layout would show this wide room letterboxed across the upright
// window, a small question in a black frame (its buttons some 30 pixels across
// on a small screen). There the room's view is of the layout's own shape: as
// wide as the question and its caption plate (which stands 24 pixels above the
// window) with a little margin, as tall as that shape makes it, centred on the
// question, so it reaches past the room's top and foot, where the view shows
// the room's background colour. It is the same room at the same size; the
// mouse is mapped through the view.
constexpr double kTallViewMargin = 20;

void ShowTheQuestionLarger(CInstance* self) {
    const double portWidth = Num(Global(G::RoomWidth)), portHeight = Num(Global(G::RoomHeight));
    const double w = Num(Slot(self, I::_MenuW)) + 2 * kTallViewMargin, h = w * portHeight / portWidth;
    const double centreX = Num(Slot(self, I::_MenuX)) + Num(Slot(self, I::_MenuW)) / 2;
    const double centreY = Num(Slot(self, I::_MenuY)) + Num(Slot(self, I::_MenuH)) / 2;
    BuiltinSet(self, V::view_enabled, 1);
    BuiltinSet(self, V::view_visible, 1, 0);
    BuiltinSet(self, V::view_xview, centreX - w / 2, 0);
    BuiltinSet(self, V::view_yview, centreY - h / 2, 0);
    BuiltinSet(self, V::view_wview, w, 0);
    BuiltinSet(self, V::view_hview, h, 0);
    BuiltinSet(self, V::view_xport, 0, 0);
    BuiltinSet(self, V::view_yport, 0, 0);
    BuiltinSet(self, V::view_wport, portWidth, 0);
    BuiltinSet(self, V::view_hport, portHeight, 0);
}

}  // namespace

void pfl_Object_ObjRoomConfirm_Create_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjRoomConfirm_Create_0");
    LINE(1);
    pfl_Object_ObjRoomParent_Create_0(self, other);
    LINE(2);
    Slot(self, I::_MenuW) = 550;
    Slot(self, I::_MenuH) = 350;
    Slot(self, I::_MenuX) = Div(BuiltinGet(self, V::room_width) - Slot(self, I::_MenuW), 2);
    Slot(self, I::_MenuY) = Div(BuiltinGet(self, V::room_height) - Slot(self, I::_MenuH), 2);
    LINE(3);
    const Local bx = Div(Slot(self, I::_MenuW), 4) - 40;
    const Local by = Div(Slot(self, I::_MenuH), 2) - 20;
    const Local halfWidth = Div(Slot(self, I::_MenuW), 2);
    LINE(4);
    const Local window =
        CallScript(pfl_Script_lightui_create_window, self, other, Slot(self, I::_MenuX), Slot(self, I::_MenuY),
                   Slot(self, I::_MenuW), Slot(self, I::_MenuH), Global(G::TextMenuConfirm), Slot(self, I::_MenuOutline));
    WITH(Int(window)) {
        CallScript(pfl_Script_lightui_set_font_color, self, other, kWhite);
        Widget(pfl_Script_lightui_create_icon_button, self, other, bx, by, 0, "ButtonExit", Scr::RoomConfirmButtonCallback);
        Widget(pfl_Script_lightui_create_label, self, other, bx + 80, by + 28, Global(G::TextTooltipConfirmYes));
        Widget(pfl_Script_lightui_create_icon_button, self, other, bx + halfWidth - 20, by, 1, "ButtonOK",
               Scr::RoomConfirmButtonCallback);
        Widget(pfl_Script_lightui_create_label, self, other, bx + 330, by + 28, Global(G::TextTooltipConfirmNo));
    }
    if (!Cond(Global(G::IsLandscape))) ShowTheQuestionLarger(self);
}

// A press outside the window (its edges count as inside) returns.
void pfl_Object_ObjRoomConfirm_Step_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjRoomConfirm_Step_0");
    if (!LeftOrRightPressed(self, other)) return;
    const Local x = Slot(self, I::_MenuX), y = Slot(self, I::_MenuY);
    const Local inside = Call(B::point_in_rectangle, self, other, BuiltinGet(self, V::mouse_x),
                              BuiltinGet(self, V::mouse_y), x, y, x + Slot(self, I::_MenuW), y + Slot(self, I::_MenuH));
    if (!Cond(inside)) CallScript(pfl_Script_RoomConfirmButtonCallback, self, other, "ButtonOK");
}

void pfl_Object_ObjRoomConfirm_KeyPress_89(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjRoomConfirm_KeyPress_89");
    CallScript(pfl_Script_RoomConfirmButtonCallback, self, other, "ButtonExit");
}
void pfl_Object_ObjRoomConfirm_KeyPress_78(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjRoomConfirm_KeyPress_78");
    CallScript(pfl_Script_RoomConfirmButtonCallback, self, other, "ButtonOK");
}
void pfl_Object_ObjRoomConfirm_KeyPress_27(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjRoomConfirm_KeyPress_27");
    CallScript(pfl_Script_RoomConfirmButtonCallback, self, other, "ButtonOK");
}
