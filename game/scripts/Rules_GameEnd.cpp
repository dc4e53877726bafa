// The end of a game and the level's progress: when both boards are full (or
// neither player has a token left to play) the scores decide victory, defeat
// or a tie for player 0, the level moves, the best score and total are
// recorded, a status box shows the result, the music starts and the settings
// are saved. Also the accessors of the level settings.

#include "Rules_Common.h"

using namespace Compiled;
using namespace Rules;

namespace {

// 50 zones of 10 levels make up the 500 levels of kLevels, so a change to one of these needs the
// others changed too.
constexpr int32_t kZones = 50;
constexpr int32_t kLevelsPerZone = 10;
constexpr int32_t kDefeatsToRetreat = 3;

}  // namespace

ScriptValue* pfl_Script_GetGameLevel(CInstance*, CInstance*, ScriptValue* result, int32_t, ScriptValue**) {
    CODE_FRAME("pfl_Script_GetGameLevel");
    // Levels count from 0; LevelToStr adds 1 for display, so level 0 is shown as 1.
    return Return(result, Global(G::CfgLevel));
}

ScriptValue* pfl_Script_GetGameHighLevel(CInstance*, CInstance*, ScriptValue* result, int32_t, ScriptValue**) {
    CODE_FRAME("pfl_Script_GetGameHighLevel");
    return Return(result, Global(G::CfgHighLevel));
}

ScriptValue* pfl_Script_GetGameZone(CInstance* self, CInstance* other, ScriptValue* result, int32_t, ScriptValue**) {
    CODE_FRAME("pfl_Script_GetGameZone");
    const double zone = Div(CallScript(pfl_Script_GetGameLevel, self, other), kLevelsPerZone);
    // The clamp keeps the zone within 0 to 49 even for a level past the end: level 230 gives 23,
    // and 500 gives 49 instead of 50.
    return Return(result, Call(B::clamp, self, other, zone, 0, kZones - 1));
}

ScriptValue* pfl_Script_LevelToStr(CInstance* self, CInstance* other, ScriptValue* result, int32_t, ScriptValue**) {
    CODE_FRAME("pfl_Script_LevelToStr");
    return Return(result, Call(B::string, self, other, CallScript(pfl_Script_GetGameLevel, self, other) + 1));
}

ScriptValue* pfl_Script_HighScoreToStr(CInstance* self, CInstance* other, ScriptValue* result, int32_t,
                                       ScriptValue**) {
    CODE_FRAME("pfl_Script_HighScoreToStr");
    // This is the overall total CfgTotScr, not one of the per-level scores kept in CfgS.
    return Return(result, Call(B::string, self, other, Global(G::CfgTotScr)));
}

// TokenCheckGameEnd([noMoveLeft]): run by the token that has just settled. With
// the argument true (neither player has a token left to play) the game ends
// as it would with both boards full.
ScriptValue* pfl_Script_TokenCheckGameEnd(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                          ScriptValue** args) {
    CODE_FRAME("pfl_Script_TokenCheckGameEnd");
    const bool noMoveLeft = Cond(ARG(0));
    LINE(1);
    const Local blanks = CallScript(pfl_Script_GetBlankCount, self, other);
    if (Cond(Global(G::Debug)))
        CallEntry(C::pfl_Script_DLog, self, other, "Player", Slot(self, I::_Player) + 1, "Blanks = ", blanks);
    LINE(2);
    // The game goes on while cells are blank, unless no move is left. The test for state 6 keeps a
    // finished game from being counted twice, and no game can end before turn 2.
    if ((Gt(blanks, 0) && !noMoveLeft) || Eq(Global(G::GState), 6) || Lt(Global(G::GameTurn), 2))
        return Return(result, 0);
    LINE(3);
    // The final scores are taken from the two score panels as they stand; nothing is scored again
    // here, so the panels must be up to date when the token settles.
    const Local s0 = TargetSlot(Int(Element(Global(G::ScoreInstArr), 0)), I::_MyScore);
    const Local s1 = TargetSlot(Int(Element(Global(G::ScoreInstArr), 1)), I::_MyScore);
    // Level and total are read before the calls that may change them. The branches below compare
    // against these copies to word the message, and the level test receives them as they were.
    const Local level = CallScript(pfl_Script_GetGameLevel, self, other);
    const Local highLevel = CallScript(pfl_Script_GetGameHighLevel, self, other);
    const Local oldTotal = Global(G::CfgTotScr);
    // Set before the rest of the work, so any later check of the game's end returns early.
    Global(G::GState) = 6;
    Global(G::LastScoreDelta) = 0;
    LINE(4);
    int32_t music = 0;
    Local colour, message;
    if (Gt(s0, s1)) {
        LINE(41);
        music = Tessarin::Sound::MusWin_Volatile_Reaction;
        Global(G::ConsecutiveLoses) = 0;
        colour = CallEntry(C::pfl_Script_DrawSetColorExt, self, other, 32768, 50);
        LINE(42);
        // The level must lie inside the saved score array before its entry is read. The score is
        // passed on only when it beats the one stored for this level, together with the winning
        // margin.
        if (Lt(level, kLevels) && Lt(level, Call(B::array_length_1d, self, other, Global(G::CfgS))) &&
            Gt(s0, Element(Global(G::CfgS), level)))
            CallEntry(C::pfl_Script_MainSetGameScore, self, other, s0, s0 - s1);
        LINE(43);
        CallEntry(C::pfl_Script_MainSetGameLevel, self, other, level + 1);
        LINE(44);
        // The level is read back instead of assuming it moved, so the message says the level stays
        // if the request had no effect. LevelToStr runs after the change and names the level now
        // in force.
        const bool moved = Ne(CallScript(pfl_Script_GetGameLevel, self, other), level);
        message = Global(G::TextVictorious) + (moved ? Global(G::TextLevelAdvance) : Global(G::TextLevelStay)) +
                  CallScript(pfl_Script_LevelToStr, self, other);
        LINE(45);
        // The margin is recorded only for a human win over the computer, and it is then negative:
        // 600 against 450 gives -150. In all other cases it keeps the 0 set above.
        if (CallScript(pfl_Script_IsPlayerHuman, self, other, 0) && CallScript(pfl_Script_IsPlayerComputer, self, other, 1))
            Global(G::LastScoreDelta) = s1 - s0;
        LINE(46);
        Global(G::DebugGamesWon) += 1;
    } else if (Gt(s1, s0)) {
        LINE(51);
        music = Tessarin::Sound::MusLoss_Hall_of_the_Mountain_King;
        colour = CallEntry(C::pfl_Script_DrawSetColorExt, self, other, 255, 50);
        Global(G::ConsecutiveLoses) += 1;
        LINE(52);
        bool retreated = false;
        // The third defeat in a row asks for one level down and restarts the count, so a further
        // retreat takes three more defeats. A victory or a tie also clears the count.
        if (Ge(Global(G::ConsecutiveLoses), kDefeatsToRetreat)) {
            CallEntry(C::pfl_Script_MainSetGameLevel, self, other, level - 1);
            Global(G::ConsecutiveLoses) = 0;
            retreated = true;
        }
        LINE(53);
        // Both parts are needed for the retreat text: a retreat was asked for and the level really
        // changed. Otherwise the player is told that the level stays.
        const bool moved = retreated && Ne(CallScript(pfl_Script_GetGameLevel, self, other), level);
        message = Global(G::TextDefeated) + (moved ? Global(G::TextLevelRetreat) : Global(G::TextLevelStay)) +
                  CallScript(pfl_Script_LevelToStr, self, other);
        LINE(54);
        Global(G::DebugGamesLost) += 1;
    } else {
        LINE(61);
        music = Tessarin::Sound::MusDraw_Crusade;
        colour = Call(B::make_colour_rgb, self, other, 64, 64, 64);
        // A tie leaves the level alone, so LevelToStr names the level just played.
        message = Global(G::TextLevelTie) + CallScript(pfl_Script_LevelToStr, self, other);
        Global(G::ConsecutiveLoses) = 0;
        LINE(62);
        Global(G::DebugGamesDrawn) += 1;
    }
    LINE(5);
    // The room speed is in steps per second, so the times below hold at any speed: a timeout of
    // ten seconds is 600 steps at speed 60.
    const Local roomSpeed = BuiltinGet(self, V::room_speed);
    const int32_t box = Int(Call(B::instance_create, self, other, 0, BuiltinGet(self, V::room_height) * 0.5,
                                 Obj::ObjDisplayStatus));
    SetTargetSlot(box, I::_timeout, roomSpeed * 10);
    SetTargetSlot(box, I::_bColor, colour);
    SetTargetSlot(box, I::_alpha1, Local(0.8));
    SetTargetSlot(box, I::_Player, Slot(self, I::_Player));
    // The total can only differ from the copy if the calls above raised it, so this picks the text
    // for a new high total.
    if (Gt(Global(G::CfgTotScr), oldTotal)) {
        SetTargetSlot(box, I::_text, message + Global(G::TextNewTotalHighScore));
        // The step is sized to cover the whole total in three seconds: a total of 1800 at speed 60
        // gives 10 for each of 180 steps.
        SetTargetSlot(box, I::_scoreStep, Global(G::CfgTotScr) / (roomSpeed * 3));
    } else {
        SetTargetSlot(box, I::_text, message + Global(G::TextTotalHighScore));
        SetTargetSlot(box, I::_scoreStep, Local(0));
    }
    LINE(6);
    CallEntry(C::pfl_Script_PlayMusic, self, other, music, 1);
    LINE(7);
    // Below 2 the end check above returns at once, so no end is found until turns have been
    // counted again.
    Global(G::GameTurn) = 0;
    LINE(8);
    // A test run goes to ManageLevelTest and writes no settings here. Otherwise the write comes
    // last, so that it follows the changes to level, total and defeat count.
    if (Cond(Global(G::Test)))
        CallScript(pfl_Script_ManageLevelTest, self, other, level, highLevel);
    else if (Cond(Global(G::CfgFileIO)))
        CallEntry(C::pfl_Script_MainCfgWrite, self, other, Element(Global(G::CfgPlayerName), 0), 0);
    return Return(result, 0);
}
