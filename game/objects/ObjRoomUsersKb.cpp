// ObjRoomUsersKb: a player name typed on the keyboard, or one of the stored
// names picked from a list; the name goes to the main menu in NewPlayerName.

#include "../scripts/Menus.h"

using namespace Menus;

void pfl_Object_ObjRoomUsersKb_Create_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjRoomUsersKb_Create_0");
    LINE(1);
    pfl_Object_ObjRoomParent_Create_0(self, other);
    LINE(2);
    // NewPlayerName holds the name entered so far: the current player's from the
    // main menu, the text typed before a keyboard switch or a No to the replace
    // question (the entry rooms' ends hand it on).
    LINE(3);
    const Local w(600);
    const Local winX = Layout(Local(Div(BuiltinGet(self, V::room_width) - w, 2)), -20);
    // The upright window stands 12 pixels from the room's left edge: its OK button ends at the right edge.
    const Local okX = Layout(558, 544), okY = Slot(self, I::_OkY);
    LINE(4);
    const Local window =
        CallScript(pfl_Script_lightui_create_window, self, other, winX + Slot(self, I::_MenuX), Slot(self, I::_MenuY), w,
                   Slot(self, I::_MenuH), Global(G::TextMenuUsersEnterYourName), Slot(self, I::_MenuOutline));
    WITH(Int(window)) {
        CallScript(pfl_Script_lightui_set_font_color, self, other, kWhite);
        LINE(5);
        SetFontColor(self, other, Widget(pfl_Script_lightui_create_label, self, other, 40, 62, Global(G::TextEnterPlayerNameKb)),
                     65280);
        LINE(6);
        const Local box = Widget(pfl_Script_lightui_create_scroll_box, self, other, 50, 150, 505, Layout(300, 650), 2);
        LINE(7);
        if (Cond(Call(B::file_exists, self, other, Global(G::CfgFile)))) {
            Call(B::ini_open, self, other, Global(G::CfgFile));
            double y = 50;
            for (int32_t n = kMaxPlayers - 1; n >= 0; --n) {
                const Local section = PlayerSection(self, other, n);
                if (!Cond(Call(B::ini_section_exists, self, other, section))) continue;
                const Local name = Call(B::ini_read_string, self, other, section, "CfgPlayerName0", "");
                if (Eq(name, Global(G::CfgGuestName))) continue;
                if (Eq(Call(B::string_lower, self, other, name), Call(B::string_lower, self, other, Global(G::NewPlayerName))))
                    continue;
                WITH(Int(box)) {
                    const Local width = Call(B::string_width, self, other, "A") * 18 + 10;
                    const Local caption =
                        Local(" ") + CallScript(pfl_Script_GetFormatUserName, self, other, name) + Local(" ");
                    const Local button = Widget(pfl_Script_lightui_create_menu_button, self, other, 80, y, width, caption,
                                                name, Scr::RoomUsersButtonCallback);
                    SetWidget(button, I::_tooltipText, Global(G::TextTooltipNameSelect));
                }
                y += 75;
            }
            Call(B::ini_close, self, other);
        }
        LINE(8);
        const Local ok = Widget(pfl_Script_lightui_create_icon_button, self, other, okX, okY, 7, "ButtonOK",
                                Scr::RoomOptionsButtonCallback);
        SetWidget(ok, I::_tooltipText, Global(G::TextTooltipReturn));
    }
    LINE(9);
    WITH(Global(G::InputBoxNameInst)) { Call(B::instance_destroy, self, other); }
    LINE(10);
    Global(G::InputBoxNameInst) = CallScript(pfl_Script_inputbox_create, self, other, winX + 165 + Slot(self, I::_MenuX),
                                             95, 280, 40, 5, 0, Global(G::NewPlayerName), 0);
    LINE(11);
    const Local boxId = Global(G::InputBoxNameInst);
    CallScript(pfl_Script_inputbox_set_colours, self, other, boxId, 65280, 1, 12632256, 0.7, 0, 1, 255, 1,
               Call(B::make_colour_rgb, self, other, 210, 210, 0), 1, 0, 1);
    SetWidget(boxId, I::InputBoxActive, 1);
    const Local end = Call(B::string_length, self, other, TargetSlot(Int(boxId), I::InputBoxText));
    SetWidget(boxId, I::InputBoxCursorPosition, end);
    SetWidget(boxId, I::InputBoxCursorSecondaryPosition, end);
}

// The text beam over the name box, the default cursor elsewhere (set once).
void pfl_Object_ObjRoomUsersKb_Step_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjRoomUsersKb_Step_0");
    bool over = false;
    WITH(O::objInputBoxNoSurface) {
        const Local x = BuiltinGet(self, V::x), y = BuiltinGet(self, V::y);
        if (Cond(CallScript(pfl_Script_in_bounds, self, other, BuiltinGet(self, V::mouse_x), BuiltinGet(self, V::mouse_y),
                            x, y, x + Slot(self, I::InputBoxWidth), y + Slot(self, I::InputBoxHeight)))) {
            over = true;
            Call(B::window_set_cursor, self, other, -4);
        }
    }
    if (!over && Ne(Call(B::window_get_cursor, self, other), 0)) Call(B::window_set_cursor, self, other, 0);
}

// Room end: the box's text, without the blanks around it, is the name handed on
// (a name typed with a stray blank is still the same player).
void pfl_Object_ObjRoomUsersKb_Other_5(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjRoomUsersKb_Other_5");
    Global(G::NewPlayerName) = CallScript(pfl_Script_GetTrimText, self, other,
                                          CallScript(pfl_Script_inputbox_get_text, self, other, Global(G::InputBoxNameInst)));
}

void pfl_Object_ObjRoomUsersKb_Destroy_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjRoomUsersKb_Destroy_0");
    WITH(Global(G::InputBoxNameInst)) { Call(B::instance_destroy, self, other); }
}

void pfl_Object_ObjRoomUsersKb_KeyPress_13(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjRoomUsersKb_KeyPress_13");
    CallScript(pfl_Script_RoomOptionsButtonCallback, self, other, "ButtonOK");
}

void pfl_Object_ObjRoomUsersKb_KeyRelease_27(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjRoomUsersKb_KeyRelease_27");
    CallScript(pfl_Script_RoomOptionsButtonCallback, self, other, "ButtonOK");
}
