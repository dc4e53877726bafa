// The menus' callbacks: what a released widget does with its id (and its new
// value): settings through the setters, rooms through RoomGoto; and a few
// small scripts of the menus.

#include "Menus.h"

using namespace Shell;

// RoomOptionsButtonCallback(id): the buttons of the main menu, options, levels, help and score rooms.
ScriptValue* pfl_Script_RoomOptionsButtonCallback(CInstance* self, CInstance* other, ScriptValue* result,
                                                  int32_t argc, ScriptValue** args) {
    // The id decides everything, in this order: a number is a level, a name in kRooms leads to a
    // room, and the remaining names have branches of their own. A name found nowhere is logged and
    // changes nothing. RoomOptionsModeRadioButtonCallback also calls this script, with
    // "ButtonPlay".
    CODE_FRAME("pfl_Script_RoomOptionsButtonCallback");
    const ScriptValue& id = ARG(0);
    LINE(1);
    // Numbers are dealt with before any comparison with names. The level is set first, then the
    // main menu opens.
    if (Cond(Call(B::is_real, self, other, id))) {
        CallScript(pfl_Script_MainSetGameLevel, self, other, id);
        CallScript(pfl_Script_RoomGoto, self, other, R::RoomMainMenu);
        return result;
    }
    LINE(2);
    // A button that does no more than open a room needs just an entry here. Several ids may share
    // a room, as ButtonLevel and ButtonLevels do.
    static const struct {
        const char* id;
        int32_t room;
    } kRooms[] = {{"ButtonLevel", R::RoomLevels}, {"ButtonSelect", R::RoomOptions}, {"ButtonPlay", R::RoomGame},
                  {"ButtonHelp", R::RoomHelp},    {"ButtonScores", R::RoomScores},  {"ButtonLevels", R::RoomLevels},
                  {"ButtonOK", R::RoomMainMenu}};
    // The room the button was pressed in: it decides whether a typed name is checked and which
    // entry room ButtonKeep returns to.
    const Local room = BuiltinGet(self, V::room);
    // ButtonOK pressed in RoomUsersKb or RoomUsersKbP first hands the input box's text to
    // UsersAskBeforeReplacing. If that returns true, the script ends here without changing rooms,
    // and the player's answer arrives in a later call as ButtonReplace or ButtonKeep.
    for (const auto& entry : kRooms)
        if (Eq(id, entry.id)) {
            // A typed name that would take over a stored player is asked about first.
            if (entry.room == R::RoomMainMenu && (Eq(room, R::RoomUsersKb) || Eq(room, R::RoomUsersKbP)) &&
                Menus::UsersAskBeforeReplacing(
                    self, other, CallScript(pfl_Script_inputbox_get_text, self, other, Global(G::InputBoxNameInst))))
                return result;
            CallScript(pfl_Script_RoomGoto, self, other, entry.room);
            return result;
        }
    // Kept out of kRooms on purpose of its effect: as an entry leading to RoomMainMenu it would
    // pass through the name check above and could raise the same question again.
    if (Eq(id, "ButtonReplace")) {  // the question's answers
        CallScript(pfl_Script_RoomGoto, self, other, R::RoomMainMenu);
    } else if (Eq(id, "ButtonKeep")) {
        // Goes by the current room, not by CfgKeyboard, and opens the entry room directly.
        // MainMenuGotoUsers would set NewPlayerName back to the current player's name and so lose
        // what was typed.
        const bool onScreenKeys = Eq(room, R::RoomUsersVkb) || Eq(room, R::RoomUsersVkbP);
        CallScript(pfl_Script_RoomGoto, self, other, onScreenKeys ? R::RoomUsersVkb : R::RoomUsersKb);  // the typed name kept
    } else if (Eq(id, "ButtonNameChange")) {
        // The 1 forces the name-entry room open, even when the first-run offer has already been
        // made.
        CallScript(pfl_Script_MainMenuGotoUsers, self, other, 1);
    } else if (Eq(id, "ButtonQuit")) {
        // Saved before the ways out part, because none of them saves here later:
        // RoomConfirmButtonCallback ends the game without writing. CfgFileIO is 0 when MainCreate
        // left a foreign settings file alone, and this test then keeps that file from being
        // overwritten.
        if (Cond(Global(G::CfgFileIO)))
            CallScript(pfl_Script_MainCfgWrite, self, other, Element(Global(G::CfgPlayerName), 0), 0);
        // Off the desktop the game returns to its title room instead of ending. On the desktop it
        // ends at once with Debug on, and otherwise asks in RoomConfirm first.
        if (!OnDesktop(self)) CallScript(pfl_Script_RoomGoto, self, other, R::RoomTitle);
        else if (Cond(Global(G::Debug))) Call(B::game_end, self, other);
        else CallScript(pfl_Script_RoomGoto, self, other, R::RoomConfirm);
    } else {
        CallScript(pfl_Script_ELog, self, other, "Invalid Room selection");
    }
    return result;
}

// RoomGameMenuButtonCallback(id): the in-game menu: abandon, restart or continue.
ScriptValue* pfl_Script_RoomGameMenuButtonCallback(CInstance* self, CInstance* other, ScriptValue* result,
                                                   int32_t argc, ScriptValue** args) {
    // The first three steps undo the pause for any id, and only then is the id looked at.
    // Continuing therefore needs no branch: an id other than ButtonAbandon or ButtonRestart just
    // resumes the game.
    CODE_FRAME("pfl_Script_RoomGameMenuButtonCallback");
    const ScriptValue& id = ARG(0);
    LINE(1);
    // The state from before the pause is kept on the pause button's instance, not in a global, so
    // it must have been stored there before this menu is used.
    Global(G::GState) = TargetSlot(O::ObjButtonPause, I::_gameStateSave);
    LINE(2);
    // Inside the block self is the window instance, not the caller. The windows are hidden, not
    // destroyed.
    WITH(O::obj_lightui_window) { BuiltinSet(self, V::visible, 0); }
    LINE(3);
    WITH(O::ObjButtonPause) { Slot(self, I::_active) = 1; }
    LINE(4);
    // Restarting enters RoomGame again, the same room that ButtonPlay opens.
    if (Eq(id, "ButtonAbandon")) CallScript(pfl_Script_RoomGoto, self, other, R::RoomMainMenu);
    else if (Eq(id, "ButtonRestart")) CallScript(pfl_Script_RoomGoto, self, other, R::RoomGame);
    return result;
}

// RoomConfirmButtonCallback(id): exit the game or go back.
ScriptValue* pfl_Script_RoomConfirmButtonCallback(CInstance* self, CInstance* other, ScriptValue* result,
                                                  int32_t argc, ScriptValue** args) {
    CODE_FRAME("pfl_Script_RoomConfirmButtonCallback");
    const ScriptValue& id = ARG(0);
    // Nothing is saved here: ButtonQuit has written the settings before it opens this room. Other
    // ids are ignored without a log entry.
    if (Eq(id, "ButtonExit")) Call(B::game_end, self, other);
    else if (Eq(id, "ButtonOK")) CallScript(pfl_Script_RoomGoto, self, other, R::RoomMainMenu);
    return result;
}

// RoomOptionsBoardColorCallback(id): "Board" followed by the colour set.
ScriptValue* pfl_Script_RoomOptionsBoardColorCallback(CInstance* self, CInstance* other, ScriptValue* result,
                                                      int32_t argc, ScriptValue** args) {
    CODE_FRAME("pfl_Script_RoomOptionsBoardColorCallback");
    const ScriptValue& id = ARG(0);
    // string_count takes the text to look for first and the text to search second. For "Board3" it
    // returns 1, and the whole id, not just its digits, goes to GetIndexFromString. An id without
    // "Board" changes nothing.
    if (Gt(Call(B::string_count, self, other, "Board", id), 0))
        CallScript(pfl_Script_MainSetBoardColor, self, other, 1,
                   CallScript(pfl_Script_GetIndexFromString, self, other, id));
    return result;
}

// RoomOptionsTokenSpriteCallback(id): "SprTok" followed by the token set.
ScriptValue* pfl_Script_RoomOptionsTokenSpriteCallback(CInstance* self, CInstance* other, ScriptValue* result,
                                                       int32_t argc, ScriptValue** args) {
    CODE_FRAME("pfl_Script_RoomOptionsTokenSpriteCallback");
    const ScriptValue& id = ARG(0);
    // The same test as for the board colours, with another prefix: an id without "SprTok" leaves
    // the token set as it is.
    if (Gt(Call(B::string_count, self, other, "SprTok", id), 0))
        CallScript(pfl_Script_MainSetTokenSprite, self, other, 1,
                   CallScript(pfl_Script_GetIndexFromString, self, other, id));
    return result;
}

// RoomOptionsModeRadioButtonCallback(id, value): the game mode, then play.
ScriptValue* pfl_Script_RoomOptionsModeRadioButtonCallback(CInstance* self, CInstance* other, ScriptValue* result,
                                                           int32_t argc, ScriptValue** args) {
    CODE_FRAME("pfl_Script_RoomOptionsModeRadioButtonCallback");
    // Stored before the call below, so the new mode is in place when RoomGame is requested. The id
    // in the first argument is not used, so all buttons of the group behave alike.
    Global(G::CfgMode) = Call(B::real, self, other, ARG(1));
    CallScript(pfl_Script_RoomOptionsButtonCallback, self, other, "ButtonPlay");
    return result;
}

// RoomOptionsPTypeRadioButtonCallback(id, value): human or computer for a side.
ScriptValue* pfl_Script_RoomOptionsPTypeRadioButtonCallback(CInstance* self, CInstance* other, ScriptValue* result,
                                                            int32_t argc, ScriptValue** args) {
    CODE_FRAME("pfl_Script_RoomOptionsPTypeRadioButtonCallback");
    const ScriptValue& id = ARG(0);
    const Local number = Call(B::real, self, other, ARG(1));
    // The digit at the end of the id is the side. MainCreate sets side 0 to 0 and side 1 to 1 at
    // each start, after the settings are read, so a choice made here does not carry over to the
    // next run.
    if (Eq(id, "ButtonRadioPType0")) SetElement(Global(G::CfgPlayerType), 0, number);
    else if (Eq(id, "ButtonRadioPType1")) SetElement(Global(G::CfgPlayerType), 1, number);
    return result;
}

// RoomOptionsSliderCallback(id, value): the music, sound and speed sliders.
ScriptValue* pfl_Script_RoomOptionsSliderCallback(CInstance* self, CInstance* other, ScriptValue* result,
                                                  int32_t argc, ScriptValue** args) {
    CODE_FRAME("pfl_Script_RoomOptionsSliderCallback");
    const ScriptValue& id = ARG(0);
    // Passed on without a range check, so the limits have to come from the slider or the setter.
    // An id that matches none of the three is ignored.
    const Local number = Call(B::real, self, other, ARG(1));
    if (Eq(id, "MusicSlider")) CallScript(pfl_Script_MainSetMusic, self, other, number, 1);
    else if (Eq(id, "SoundSlider")) CallScript(pfl_Script_MainSetSound, self, other, number, 1);
    else if (Eq(id, "SpeedSlider")) CallScript(pfl_Script_MainSetSpeed, self, other, number, 1);
    return result;
}

// RoomOptionsToggleCallback(id, value): the full-screen and quality toggles.
ScriptValue* pfl_Script_RoomOptionsToggleCallback(CInstance* self, CInstance* other, ScriptValue* result,
                                                  int32_t argc, ScriptValue** args) {
    CODE_FRAME("pfl_Script_RoomOptionsToggleCallback");
    const ScriptValue& id = ARG(0);
    // Out-of-range values are pulled in, so 5 becomes 1 and -1 becomes 0, but clamp does not
    // round: 0.5 would stay 0.5.
    const Local number = Call(B::clamp, self, other, ARG(1), 0, 1);
    if (Eq(id, "FullScreenToggle")) CallScript(pfl_Script_MainSetFullScreen, self, other, number);
    else if (Eq(id, "GameQualityToggle")) CallScript(pfl_Script_MainSetQuality, self, other, number);
    else CallScript(pfl_Script_ELog, self, other, "Invalid Options Toggle selection");
    return result;
}

// RoomUsersButtonCallback(name): a stored player's name was picked.
ScriptValue* pfl_Script_RoomUsersButtonCallback(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                                ScriptValue** args) {
    CODE_FRAME("pfl_Script_RoomUsersButtonCallback");
    // Set even when there is no input box to update. This picks a name for the entry room; the
    // current player in CfgPlayerName is not changed here.
    Global(G::NewPlayerName) = ARG(0);
    if (Cond(Call(B::instance_exists, self, other, Global(G::InputBoxNameInst))))
        CallScript(pfl_Script_inputbox_set_text, self, other, Global(G::InputBoxNameInst), Global(G::NewPlayerName));
    return result;
}

// RoomUsersDelButtonCallback(): changes nothing and returns the result as it came in.
ScriptValue* pfl_Script_RoomUsersDelButtonCallback(CInstance*, CInstance*, ScriptValue* result, int32_t,
                                                   ScriptValue**) {
    CODE_FRAME("pfl_Script_RoomUsersDelButtonCallback");
    return result;
}

// MainMenuGotoUsers(force): the name-entry room, offered once on a first run.
ScriptValue* pfl_Script_MainMenuGotoUsers(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                          ScriptValue** args) {
    CODE_FRAME("pfl_Script_MainMenuGotoUsers");
    // A copy, because the first-run test below may raise it to 1.
    Local force(ARG(0));
    LINE(1);
    // Example: the player is still "Player 1" and CfgFirstTimer is 1. A call with force 0 clears
    // the flag and opens name entry; the next such call finds the flag at 0 and does nothing. A
    // player with another name is not asked, and the flag then stays as it is.
    if (Eq(Element(Global(G::CfgPlayerName), 0), Global(G::CfgGuestName)) && Eq(Global(G::CfgFirstTimer), 1)) {
        Global(G::CfgFirstTimer) = 0;
        force = 1;
    }
    LINE(2);
    if (Cond(force)) {
        // Name entry starts from the current player's name here, at its door from
        // the main menu: the entry rooms themselves keep what was typed when the
        // player switches keyboards, or answers No to the replace question.
        Global(G::NewPlayerName) = Element(Global(G::CfgPlayerName), 0);
        // A CfgKeyboard of 0 means the on-screen keys, any other value the real keyboard.
        CallScript(pfl_Script_RoomGoto, self, other, Eq(Global(G::CfgKeyboard), 0) ? R::RoomUsersVkb : R::RoomUsersKb);
    }
    return result;
}

// FlashDebugMessage(message): shown for three seconds (the controller's alarm 0 clears it).
ScriptValue* pfl_Script_FlashDebugMessage(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                          ScriptValue** args) {
    CODE_FRAME("pfl_Script_FlashDebugMessage");
    const Local message(ARG(0));
    // Without an instance of ObjMain the block does not run, and the message is not set either.
    WITH(O::ObjMain) {
        Global(G::DebugMsg) = message;
        // Alarms count in steps, and room_speed is steps per second: at 50 this sets 150. A new
        // message during that time replaces the old one and starts the count again.
        BuiltinSet(self, V::alarm, BuiltinGet(self, V::room_speed) * 3, 0);
    }
    return result;
}

// GetFormatUserName(name): the name as the menus show it.
ScriptValue* pfl_Script_GetFormatUserName(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                          ScriptValue** args) {
    CODE_FRAME("pfl_Script_GetFormatUserName");
    return Return(result, CallScript(pfl_Script_StrLimit, self, other, ARG(0), 20, "..."));
}

// DisplayStatus(text, bColor, fColor, timeout, alpha0, alpha1, alphaStep, interrupt): a timed status box.
ScriptValue* pfl_Script_DisplayStatus(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                      ScriptValue** args) {
    CODE_FRAME("pfl_Script_DisplayStatus");
    const ScriptValue& text = ARG(0);
    // Tested before the instance is created, so an empty text leaves no box behind.
    if (Eq(text, "")) return result;
    // The box's Create event runs inside this call, before the slots below are filled. It cannot
    // use the values passed here, and whatever it sets in these slots is overwritten.
    const Local box = Call(B::instance_create, self, other, 0, 0, O::ObjDisplayStatus);
    const int32_t target = Int(box);
    SetTargetSlot(target, I::_timeout, ARG(3));
    SetTargetSlot(target, I::_bColor, ARG(1));
    SetTargetSlot(target, I::_fColor, ARG(2));
    SetTargetSlot(target, I::_alpha0, ARG(4));
    // The end value is stored slightly lower, 0.99 for an argument of 1, so code that compares it
    // with the exact value passed in will not find a match.
    SetTargetSlot(target, I::_alpha1, ARG(5) - 0.01);
    SetTargetSlot(target, I::_alphaStep, ARG(6));
    SetTargetSlot(target, I::_text, text);
    SetTargetSlot(target, I::_interrupt, ARG(7));
    return result;
}

// GetHighScores(): reads and changes nothing, and returns the result as it came in.
ScriptValue* pfl_Script_GetHighScores(CInstance*, CInstance*, ScriptValue* result, int32_t, ScriptValue**) {
    CODE_FRAME("pfl_Script_GetHighScores");
    return result;
}
