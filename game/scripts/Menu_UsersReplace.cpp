// Before a name-entry screen hands on a new name that would take over a stored
// player (all twenty places are taken, so the last player's section would go
// to the new name), the screen says whose level and scores would go and asks.
// Yes leaves for the main menu, which takes the place over; No enters the
// screen again with the name as typed, to be changed, and every player stays.

#include "Menus.h"
#include "Settings.h"

using namespace Menus;

namespace {

// This question's own texts, beside the shared Yes and No labels.
constexpr const char* kTextReplaceCaption = "Replace A Player?";
constexpr const char* kTextListFull = "Every place for a player is taken:#";
constexpr const char* kTextReplacedBy = "#would be replaced by ";
// Frames of the kit's icon sprite: the check mark and the arrow back.
constexpr double kIconCheck = 7, kIconBack = 1;

// The widget kit's objects: the question replaces whatever the screen shows.
constexpr int32_t kKitObjects[] = {
    O::obj_lightui_checkbox,     O::obj_lightui_container,        O::obj_lightui_icon_button,
    O::obj_lightui_label,        O::obj_lightui_label_right_align, O::obj_lightui_level_button,
    O::obj_lightui_level_complete_badge, O::obj_lightui_menu_button, O::obj_lightui_panel,
    O::obj_lightui_panel_container, O::obj_lightui_radio,          O::obj_lightui_scroll_box,
    O::obj_lightui_scroll_box_dummy, O::obj_lightui_slider,         O::obj_lightui_toggle,
    O::obj_lightui_window};

bool QuestionShown(CInstance*& self, CInstance*& other) {
    bool shown = false;
    WITH(O::obj_lightui_icon_button) {
        if (Eq(Slot(self, I::_id), "ButtonReplace")) shown = true;
    }
    return shown;
}

void ShowQuestion(CInstance*& self, CInstance*& other, const Local& text) {
    for (int32_t object : kKitObjects) {
        WITH(object) { Call(B::instance_destroy, self, other); }
    }
    // The typed name stays in its box (the room's end hands it on), out of sight meanwhile.
    WITH(Global(G::InputBoxNameInst)) {
        BuiltinSet(self, V::visible, 0);
        Slot(self, I::InputBoxActive) = 0;
    }
    const double w = 600, h = 360;
    const Local x = Div(BuiltinGet(self, V::room_width) - w, 2);
    const Local window = CallScript(pfl_Script_lightui_create_window, self, other, x, 24, w, h,
                                    kTextReplaceCaption, 1);
    // Over the on-screen keyboard, and its widgets over it.
    constexpr double kWindowDepth = -90000, kWidgetDepth = -90100;
    Local children[5];
    WITH(Int(window)) {
        BuiltinSet(self, V::depth, kWindowDepth);
        CallScript(pfl_Script_lightui_set_font_color, self, other, kWhite);
        children[0] = Widget(pfl_Script_lightui_create_label, self, other, 40, 70, text);
        const double bx = w / 4 - 40, by = 220;
        // Yes carries the check mark of the screens' OK buttons (the red cross is the quit question's exit).
        children[1] = Widget(pfl_Script_lightui_create_icon_button, self, other, bx, by, kIconCheck, "ButtonReplace",
                             Scr::RoomOptionsButtonCallback);
        children[2] =
            Widget(pfl_Script_lightui_create_label, self, other, bx + 80, by + 28, Global(G::TextTooltipConfirmYes));
        children[3] = Widget(pfl_Script_lightui_create_icon_button, self, other, bx + w / 2 - 20, by, kIconBack, "ButtonKeep",
                             Scr::RoomOptionsButtonCallback);
        children[4] = Widget(pfl_Script_lightui_create_label, self, other, bx + w / 2 + 60, by + 28,
                             Global(G::TextTooltipConfirmNo));
    }
    // Placed at once: the on-screen keyboard asks from its Draw, before the widgets' next Step.
    for (const Local* button : {&children[1], &children[3]})
        SetWidget(*button, I::_baseDepth, kWidgetDepth);  // the depth a button takes back at every Step
    for (const Local& child : children) {
        SetWidgetDepth(self, other, child, kWidgetDepth);
        WITH(Int(child)) { CallScript(pfl_Script_lightui_object_positioning, self, other); }
    }
}

}  // namespace

namespace Menus {

bool UsersAskBeforeReplacing(CInstance* self, CInstance* other, const ScriptValue& typed) {
    if (!Eq(Global(G::CfgFileIO), 1)) return false;  // nothing is written: nobody is replaced
    if (QuestionShown(self, other)) return true;
    // The name as the main menu will take it.
    Local name = CallScript(pfl_Script_GetTrimText, self, other, typed);
    if (Eq(name, "")) name = Local(Global(G::CfgGuestName));
    if (Eq(Call(B::string_lower, self, other, name),
           Call(B::string_lower, self, other, Element(Global(G::CfgPlayerName), 0))))
        return false;
    Call(B::ini_open, self, other, Global(G::CfgFile));
    const bool placeFound = Ne(CallScript(pfl_Script_MainCfgReadUserSect, self, other, name, 0), "") ||
                            Ne(CfgFreeSection(self, other), "");
    // The place a new name takes when all are used: the last one.
    const Local last = PlayerSection(self, other, kMaxPlayers - 1);
    const Local lastName = Call(B::ini_read_string, self, other, last, "CfgPlayerName0", "");
    const Local level = CfgReadNumber(self, other, last, "CfgLevel", Local(0), kCfgLevel, 0, false);
    const Local score = CfgReadNumber(self, other, last, "CfgTotScr", Local(0), kCfgTotal, 0, false);
    Call(B::ini_close, self, other);
    if (placeFound) return false;
    const Local format = Local(Global(G::TextLevelLabel)) + Str(self, other, level + 1) + Local(",") +
                         Global(G::TextScoreLabel) + Str(self, other, score);
    ShowQuestion(self, other,
                 Join(kTextListFull, CallScript(pfl_Script_GetFormatUserName, self, other, lastName), " (",
                      CallScript(pfl_Script_GetTrimText, self, other, format), ")", kTextReplacedBy,
                      CallScript(pfl_Script_GetFormatUserName, self, other, name)));
    return true;
}

}  // namespace Menus
