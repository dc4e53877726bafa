// ObjRoomTitle: the title picture and its footers; the title music starts once
// its audio group has loaded; after 400 steps the prompt shows; any button
// released leads to the main menu.

#include "../scripts/Menus.h"

using namespace Menus;

void pfl_Object_ObjRoomTitle_Create_0(CInstance* self, CInstance*) {
    CODE_FRAME("pfl_Object_ObjRoomTitle_Create_0");
    // Set by the three mouse events or by Step itself, and acted on at the end of Step, so there
    // is one way out of the room.
    Slot(self, I::_LeaveTheRoom) = 0;
    Slot(self, I::_AudioGroupLoaded) = 0;
    Slot(self, I::_Msg) = "";
    // Ten seconds in steps; the 400 named above is this value in a room at 40 steps a second.
    BuiltinSet(self, V::alarm, BuiltinGet(self, V::room_speed) * 10, 0);
    BuiltinSet(self, V::depth, 0);
    // Chosen once, at creation, by the layout in force at that moment.
    BuiltinSet(self, V::sprite_index, Eq(Global(G::IsLandscape), 1) ? Spr::SprTitle : Spr::SprTitleP);
}

void pfl_Object_ObjRoomTitle_Destroy_0(CInstance*, CInstance*) {
    CODE_FRAME("pfl_Object_ObjRoomTitle_Destroy_0");
}

// Empty: it makes alarm 0 count.
void pfl_Object_ObjRoomTitle_Alarm_0(CInstance*, CInstance*) {
    CODE_FRAME("pfl_Object_ObjRoomTitle_Alarm_0");
}

void pfl_Object_ObjRoomTitle_Step_1(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjRoomTitle_Step_1");
    // Done in Begin Step, and so before Step and Draw of the same step.
    CallScript(pfl_Script_MainSetAspectRatio, self, other);
    CallScript(pfl_Script_MainScaleCanvas, self, other);
}

// Any button released, anywhere.
void pfl_Object_ObjRoomTitle_Mouse_56(CInstance* self, CInstance*) {
    CODE_FRAME("pfl_Object_ObjRoomTitle_Mouse_56");
    // Only leaves a note for Step. The prompt need not be showing yet, so a click can cut the wait
    // short.
    Slot(self, I::_LeaveTheRoom) = 1;
}
void pfl_Object_ObjRoomTitle_Mouse_57(CInstance* self, CInstance*) {
    CODE_FRAME("pfl_Object_ObjRoomTitle_Mouse_57");
    Slot(self, I::_LeaveTheRoom) = 1;
}
void pfl_Object_ObjRoomTitle_Mouse_58(CInstance* self, CInstance*) {
    CODE_FRAME("pfl_Object_ObjRoomTitle_Mouse_58");
    Slot(self, I::_LeaveTheRoom) = 1;
}

void pfl_Object_ObjRoomTitle_Step_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjRoomTitle_Step_0");
    LINE(1);
    // The sound cannot be played before its audio group is loaded, so progress is asked for on
    // each step until it is 100. The flag then keeps the music from being started again on every
    // later step.
    if (Eq(Slot(self, I::_AudioGroupLoaded), 0) &&
        Eq(Call(B::audio_group_load_progress, self, other, Tessarin::AudioGroup::audiogroup_MusTitle), 100)) {
        CallScript(pfl_Script_PlayMusic, self, other, S::MusTitle_Thatched_Villagers, 1);
        Slot(self, I::_AudioGroupLoaded) = 1;
    }
    LINE(2);
    // True from the moment the alarm has run out, and on every step after it. With ShowState at 0
    // the title does not wait for a button and leaves by itself.
    if (Eq(BuiltinGet(self, V::alarm, 0), -1)) {
        Slot(self, I::_Msg) = Global(G::TextClickToContinue);
        if (Eq(Global(G::ShowState), 0)) Slot(self, I::_LeaveTheRoom) = 1;
    }
    LINE(3);
    // Tested last, so a flag raised just above takes effect in the same step.
    if (Eq(Slot(self, I::_LeaveTheRoom), 1)) CallScript(pfl_Script_RoomOptionsButtonCallback, self, other, "ButtonOK");
}

void pfl_Object_ObjRoomTitle_Draw_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjRoomTitle_Draw_0");
    static Scratch scratch_;
    LINE(1);
    // Drawn first, as what follows is painted over it.
    Call(scratch_, B::draw_sprite, self, other, BuiltinGet(self, V::sprite_index), BuiltinGet(self, V::image_index),
         BuiltinGet(self, V::x), BuiltinGet(self, V::y));
    LINE(2);
    // Font, alignment and colour are global drawing state in GameMaker and hold until they are
    // changed; the last step of this event sets the alignment back.
    Call(scratch_, B::draw_set_font, self, other, Tessarin::Font::FontLarge);
    Call(scratch_, B::draw_set_halign, self, other, 1);
    Call(scratch_, B::draw_set_valign, self, other, 1);
    // Blue is the highest byte of a GameMaker colour, so this is yellow.
    Call(scratch_, B::draw_set_colour, self, other, 0x00FFFF);
    LINE(3);
    // The heartbeat test limits the log line, which would otherwise be written on every frame.
    if (Cond(Global(G::Debug)) && Lt(Global(G::GameRoomHeartBeat), 2))
        CallScript(pfl_Script_DLog, self, other, Local(" Operating System: ") + CallScript(pfl_Script_OsToStr, self, other));
    const Local roomWidth = BuiltinGet(self, V::room_width), roomHeight = BuiltinGet(self, V::room_height);
    LINE(4);
    // Nothing is shown until Step has filled in the message. It is placed 80 right of the middle:
    // x 580 in a room 1000 wide.
    if (Ne(Slot(self, I::_Msg), ""))
        MenuTooltip(self, other, Local(Div(roomWidth, 2) + 80), Local(Div(roomHeight, 2)), Slot(self, I::_Msg));
    LINE(5);
    const Local h = Call(B::sprite_get_height, self, other, Spr::SprFootPage);
    Local x1, y1;
    // In landscape both footers share the bottom line, the second starting 150 right of the
    // middle, at x 650 in a room 1000 wide.
    if (Eq(Global(G::IsLandscape), 1)) {
        Slot(self, I::xLoc0) = 0;
        Slot(self, I::yLoc0) = roomHeight - h;
        x1 = roomWidth * 0.5 + 150;
        y1 = Local(Slot(self, I::yLoc0));
    } else {
        Slot(self, I::xLoc0) = 0;
        // In an upright room they are stacked, with one free pixel between them: for a footer 40
        // high in a room 900 high, the first covers rows 819 to 858 and the second starts at 860.
        Slot(self, I::yLoc0) = roomHeight - h * 2 - 1;
        x1 = 0;
        y1 = roomHeight - h;
    }
    LINE(6);
    Call(scratch_, B::draw_sprite, self, other, Spr::SprFootPage, 0, Slot(self, I::xLoc0), Slot(self, I::yLoc0));
    Call(scratch_, B::draw_sprite, self, other, Spr::SprFootPage, 1, x1, y1);
    LINE(7);
    // Without this the centred alignment set above would carry over to whatever is drawn next.
    CallScript(pfl_Script_SetDefaultAlignment, self, other);
}
