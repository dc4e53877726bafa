// ObjRoomMainMenu: the hub: greets the player, shows level and score, the
// full-screen switch, the sixteen token sets and the icons to the other
// screens; adopts a name chosen on a name-entry screen and writes changed
// settings when the room is left.

#include "../scripts/Menus.h"
#include "../scripts/Settings.h"

using namespace Menus;

namespace {

// The bottom row's icons, left to right.
struct BottomIcon {
    // The icon's frame, passed straight to create_icon_button.
    int32_t frame;
    // Handed to the button along with RoomOptionsButtonCallback. The Escape handler below passes
    // "ButtonQuit" to the same callback, so a changed spelling has to be changed in both places.
    const char* id;
    // The index of a global, not the text itself: the table can be constexpr because the text is
    // looked up only when the window is built.
    int32_t tooltip;
};
constexpr BottomIcon kBottomRow[] = {{20, "ButtonQuit", G::TextTooltipQuitGame},
                                     {19, "ButtonSelect", G::TextTooltipGameOptions},
                                     {2, "ButtonHelp", G::TextTooltipHelp},
                                     {14, "ButtonScores", G::TextTooltipHighScores},
                                     {15, "ButtonLevels", G::TextTooltipSelectALevel}};


// The token-set grid, the labels and the bottom row, in both layouts. The
// upright window is too narrow for the full-screen row beside the name button
// (a long name ran under it, and its toggle crossed the frame): there it sits
// on the row of the first token-set heading, clear of the frame. Its token
// sets stand centred across the window (from 45 they sat left of centre).
struct MainMenuLayout {
    // The shift values move sets 8 to 15 away from sets 0 to 7. Set 13 is column 1, row 1 of the
    // second group: landscape puts it at x = 20 + 90 + 560 = 670, y = 180 + 140 = 320, portrait at
    // x = 75 + 115 = 190, y = 180 + 105 + 430 = 715.
    double gridLeft, columnStep, rowStep, advancedShiftX, advancedShiftY;
    // levelX serves both the level and the score line. fullScreenShift is added to the left margin
    // of 35, while fullScreenY is used as it stands.
    double levelX, levelY, scoreY, bottomY, bottomStep, fullScreenShift, fullScreenY;
};
// The values are matched to the members by position and all are doubles, so two swapped numbers
// still compile. Here the two groups of token sets stand side by side (shift 560, 0); in the
// portrait row they stand one above the other (shift 0, 430).
constexpr MainMenuLayout kMainMenuLandscape{20, 90, 140, 560, 0, 404, 382, 424, 474, 200, 540, 54};
constexpr MainMenuLayout kMainMenuPortrait{75, 115, 105, 0, 430, 357, 438, 488, 834, 110, 290, 136};

// Must run inside WITH on the new window, as Create does it, so that self is the window while the
// widgets are made. The step numbers carry on from Create's five.
void BuildWindowContents(CInstance*& self, CInstance*& other, const MainMenuLayout& L) {
    // Step 6.
    if (OnDesktop(self)) {
        // With the shift, the label lands at x 575 in landscape and 325 in portrait; the toggle
        // keeps a fixed 165 to its right and 4 lower.
        Widget(pfl_Script_lightui_create_label, self, other, 35 + L.fullScreenShift, L.fullScreenY,
               Global(G::TextScreenToggle));
        Widget(pfl_Script_lightui_create_toggle, self, other, 35 + L.fullScreenShift + 165, L.fullScreenY + 4,
               Global(G::CfgFullScreen), "FullScreenToggle", Scr::RoomOptionsToggleCallback);
    }
    // Step 7.
    const Local welcome =
        Widget(pfl_Script_lightui_create_label, self, other, 35, 80, Global(G::TextMenuGamePlayerWelcome1));
    // Colours are numbers in GameMaker's order, with red in the lowest byte and blue in the
    // highest: this one has equal parts of the three and is grey, and 65535 further down is
    // yellow, not cyan.
    SetFontColor(self, other, welcome, 12632256);
    const Local name = Local("  ") +
                       CallScript(pfl_Script_GetFormatUserName, self, other, Element(Global(G::CfgPlayerName), 0)) +
                       Local("  ");
    // Measured after the blanks were added, so the button grows with the name and keeps a margin
    // on both sides of it.
    const Local width = Call(B::string_width, self, other, name) + 10;
    const Local nameButton = Widget(pfl_Script_lightui_create_menu_button, self, other, 235, 64, width, name,
                                    "ButtonNameChange", Scr::RoomOptionsButtonCallback);
    SetWidget(nameButton, I::_tooltipText, Global(G::TextTooltipNameChange));
    // Step 8.
    for (int32_t i = 0; i < kTokenSets; ++i) {
        // Four columns and two rows to a group. For i = 6 this gives column 2, row 1, group 0; for
        // i = 8 it gives column 0, row 0, group 1, the first place of the second group.
        const int32_t column = i % 4, row = (i % 8) >= 4 ? 1 : 0, group = i >= 8 ? 1 : 0;
        const double x = L.gridLeft + L.columnStep * column + group * L.advancedShiftX;
        const double y = 180 + L.rowStep * row + group * L.advancedShiftY;
        // Only the first set of each group brings a heading, 44 above its icon. The first is
        // therefore at y 136 in both layouts, which is the portrait fullScreenY; changing the 180
        // or the 44 means changing that value too.
        if (i == 0) {
            const Local label =
                Widget(pfl_Script_lightui_create_label, self, other, x, y - 44, Global(G::TextLabelTokenSetEasy));
            SetFontColor(self, other, label, 65280);
        } else if (i == 8) {
            const Local label =
                Widget(pfl_Script_lightui_create_label, self, other, x, y - 44, Global(G::TextLabelTokenSetAdv));
            WITH(Int(label)) {
                CallScript(pfl_Script_lightui_set_font_color, self, other,
                           Call(B::make_colour_rgb, self, other, 220, 180, 10));
            }
        }
        // Step finds these buttons by the "SprTok" in their id and takes the set number from the
        // rest, so the prefix and the number must stay. Set 3 gets frame 43 and the id "SprTok3".
        const Local icon = Widget(pfl_Script_lightui_create_icon_button, self, other, x, y, 40 + i,
                                  Local("SprTok") + Str(self, other, Local(i)), Scr::RoomOptionsTokenSpriteCallback);
        SetWidget(icon, I::_tooltipText, Element(Global(G::TextCharacterArr), i));
    }
    // Step 9.
    const Local level = Widget(pfl_Script_lightui_create_label, self, other, L.levelX, L.levelY,
                               Local(Global(G::TextLevelLabel)) + Local("  ") + Str(self, other, CallScript(pfl_Script_LevelToStr, self, other)));
    SetFontColor(self, other, level, kWhite);
    // Step 10.
    const Local score = Widget(pfl_Script_lightui_create_label, self, other, L.levelX, L.scoreY,
                               Local(Global(G::TextScoreLabel)) + Local(" ") + Str(self, other, CallScript(pfl_Script_HighScoreToStr, self, other)));
    SetFontColor(self, other, score, 65535);
    // Step 11.
    double x = 35;
    for (const BottomIcon& b : kBottomRow) {
        const Local icon = Widget(pfl_Script_lightui_create_icon_button, self, other, x, L.bottomY, b.frame, b.id,
                                  Scr::RoomOptionsButtonCallback);
        SetWidget(icon, I::_tooltipText, Global(b.tooltip));
        // In landscape the five icons stand at x 35, 235, 435, 635 and 835, in portrait at 35,
        // 145, 255, 365 and 475.
        x += L.bottomStep;
    }
}

}  // namespace

void pfl_Object_ObjRoomMainMenu_Create_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjRoomMainMenu_Create_0");
    LINE(1);
    // Has to come first: it sets the _Menu slots from which the window is created below.
    pfl_Object_ObjRoomParent_Create_0(self, other);
    LINE(2);
    // Forgets the token set last pointed at and its countdown, both of which Step fills in again.
    Global(G::CharacterButtIndex) = kNoone;
    Global(G::CharacterButtCountD) = 0;
    Global(G::LastScoreDelta) = 0;
    Global(G::ConsecutiveLoses) = 0;
    LINE(3);
    // With music at 0 all audio is stopped. Otherwise the title track is started only when it is
    // not already playing, so that coming back from another screen does not start it over.
    if (Eq(Global(G::CfgMusic), 0)) {
        Call(B::audio_stop_all, self, other);
    } else if (!Cond(Call(B::audio_is_playing, self, other, S::MusTitle_Thatched_Villagers))) {
        CallScript(pfl_Script_PlayMusic, self, other, S::MusTitle_Thatched_Villagers, 1);
    }
    LINE(4);
    CallScript(pfl_Script_MainSetGameLevel, self, other, Global(G::CfgLevel));
    LINE(5);
    const Local window =
        CallScript(pfl_Script_lightui_create_window, self, other, Slot(self, I::_MenuX), Slot(self, I::_MenuY),
                   Slot(self, I::_MenuW), Slot(self, I::_MenuH), Global(G::TextMenuGameSelection), Slot(self, I::_MenuOutline));
    WITH(Int(window)) {
        CallScript(pfl_Script_lightui_set_font_color, self, other, kWhite);
        // The layout is picked once, at creation; nothing in this object's later events moves the
        // widgets.
        BuildWindowContents(self, other, Cond(Global(G::IsLandscape)) ? kMainMenuLandscape : kMainMenuPortrait);
    }
}

// Goes through every icon button on each step, marks the token sets that are in use and remembers
// the one under the pointer.
void pfl_Object_ObjRoomMainMenu_Step_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjRoomMainMenu_Step_0");
    WITH(O::obj_lightui_icon_button) {
        // The bottom row's buttons are icon buttons too; their ids do not contain "SprTok" and are
        // passed over here.
        if (Gt(Call(B::string_count, self, other, "SprTok", Slot(self, I::_id)), 0)) {
            LINE(1);
            const Local n = CallScript(pfl_Script_GetIndexFromString, self, other, Slot(self, I::_id));
            LINE(2);
            // Overwritten on each step with what MainSetTokenSprite returns for this set, so a
            // value written to _selected elsewhere does not last.
            Slot(self, I::_selected) = CallScript(pfl_Script_MainSetTokenSprite, self, other, 0, n);
            LINE(3);
            // While the pointer stays on the icon the countdown is set back to room_speed, one
            // second's worth of steps. After the pointer leaves, the index keeps its last value.
            if (Int(Slot(self, I::_hover)) > 0 || Int(Slot(self, I::_pressed)) > 0) {
                Global(G::CharacterButtIndex) = n;
                Global(G::CharacterButtCountD) = BuiltinGet(self, V::room_speed);
            }
        }
    }
}

// Room start: a name chosen on a name-entry screen becomes the current player.
void pfl_Object_ObjRoomMainMenu_Other_4(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjRoomMainMenu_Other_4");
    LINE(1);
    // There is no return after this call, so the rest of the event still runs in the same step.
    if (Eq(Global(G::NewPlayerName), Global(G::CfgGuestName)) && Eq(Global(G::CfgFirstTimer), 1))
        CallScript(pfl_Script_MainMenuGotoUsers, self, other, 0);
    LINE(2);
    // An empty entry counts as the guest. This stands after the first-timer test, which therefore
    // still sees the name as it was handed over.
    if (Eq(Global(G::NewPlayerName), "")) Global(G::NewPlayerName) = Global(G::CfgGuestName);
    LINE(3);
    const Local newName = Call(B::string_lower, self, other, Global(G::NewPlayerName));
    const Local current = Call(B::string_lower, self, other, Element(Global(G::CfgPlayerName), 0));
    // Both names are in lower case here, so "ANNA" typed for a stored "Anna" is no change of
    // player. With CfgFileIO other than 1 the new name is not adopted.
    if (Ne(newName, current) && Eq(Global(G::CfgFileIO), 1)) {
        // The order matters: the header and the outgoing player are written while CfgPlayerName
        // still holds the old name. Read the new player first and the old one's values could be
        // lost.
        CallScript(pfl_Script_MainCfgWriteHdr, self, other, Global(G::CfgUserSect), 0);
        CallScript(pfl_Script_MainCfgWrite, self, other, Element(Global(G::CfgPlayerName), 0), 0);
        CallScript(pfl_Script_MainCfgRead, self, other, "", Global(G::NewPlayerName));
        CallScript(pfl_Script_MainSetUserName, self, other, Global(G::NewPlayerName));
        // The same two writes again, now after the new name has been set; the second takes
        // whatever CfgPlayerName holds at this point.
        CallScript(pfl_Script_MainCfgWriteHdr, self, other, Global(G::CfgUserSect), 0);
        CallScript(pfl_Script_MainCfgWrite, self, other, Element(Global(G::CfgPlayerName), 0), 0);
        // Both parts have just been written, so neither is left marked as changed for the room's
        // end.
        Global(G::CfgUpdateHdr) = 0;
        Global(G::CfgUpdate) = 0;
        // Create ran before this event and built the window for the old player; entering the same
        // room again builds it anew. The names must be equal on that second pass, or the room
        // would restart over and over.
        CallScript(pfl_Script_RoomGoto, self, other, BuiltinGet(self, V::room));
    }
}

// Room end: the changed sections are written.
void pfl_Object_ObjRoomMainMenu_Other_5(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjRoomMainMenu_Other_5");
    LINE(1);
    CfgWriteChanged(self, other);
    LINE(2);
    // Done after the write, so the type set here is not part of what this event stores. Element 0
    // becomes 1 when Test is on and 0 when it is not; the options screen shows element 1.
    if (Cond(Global(G::Debug))) SetElement(Global(G::CfgPlayerType), 0, Cond(Global(G::Test)) ? 1 : 0);
}

void pfl_Object_ObjRoomMainMenu_Destroy_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjRoomMainMenu_Destroy_0");
    // Takes away every input box still alive, not just one.
    WITH(O::objInputBoxNoSurface) { Call(B::instance_destroy, self, other); }
}

void pfl_Object_ObjRoomMainMenu_KeyPress_27(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjRoomMainMenu_KeyPress_27");
    // Escape does the same as the first icon of the bottom row, by way of the same callback and
    // id.
    CallScript(pfl_Script_RoomOptionsButtonCallback, self, other, "ButtonQuit");
}
