// The settings setters: each limits its value to its range, stores it,
// applies its effect at once and marks the settings file as changed;
// MainCfgApply runs them in a fixed order so that read settings take effect.

#include "Shell.h"

using namespace Shell;

namespace {

// A volume 0 to 100; below 5 is off.
Local Volume(CInstance* self, CInstance* other, const ScriptValue& volume) {
    // The limit comes before the cut-off: -3 and 4 give 0, 5 stays 5, and 130 gives 100.
    Local v = Call(B::clamp, self, other, volume, 0, 100);
    if (Lt(v, 5)) v = 0;
    return v;
}

// The board colour sets: dark and light cell colours (red, green, blue) and the board sprite.
struct BoardColours {
    int32_t dark[3];
    int32_t light[3];
    int32_t sprite;
};
// The row number is the set number stored as CfgPlayerBoardIx, so reordering the rows would change
// the board of players already saved. Neighbouring rows (0, 1), (2, 3) and (4, 5) are the two
// sides of one game, and the number of rows has to agree with kCfgBoardSet's upper end of 5.
constexpr BoardColours kBoardSets[] = {
    {{32, 32, 96}, {140, 140, 164}, Tessarin::Sprite::SprBoardBlue},
    {{160, 60, 0}, {200, 170, 150}, Tessarin::Sprite::SprBoardBrown},
    {{128, 32, 32}, {255, 128, 128}, Tessarin::Sprite::SprBoardRed},
    {{128, 0, 128}, {255, 128, 255}, Tessarin::Sprite::SprBoardPurple},
    {{0, 128, 0}, {192, 192, 192}, Tessarin::Sprite::SprBoardGreen},
    {{32, 32, 32}, {240, 240, 240}, Tessarin::Sprite::SprBoardBlack},
};

// The margin grades of a won game: at least 500, above 250, above 100.
double Grade(double margin) {
    // The bounds differ at their edges: 500 itself gives 0.3, while 250 gives 0.1 and 100 gives 0.
    // The grade stays below one half, so rounding a whole score plus its grade gives the score
    // back; kCfgBestScore allows for the largest, 0.3.
    if (margin >= 500) return 0.3;
    if (margin > 250) return 0.2;
    if (margin > 100) return 0.1;
    return 0;
}

}  // namespace

ScriptValue* pfl_Script_MainSetFullScreen(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                          ScriptValue** args) {
    CODE_FRAME("pfl_Script_MainSetFullScreen");
    Global(G::CfgFullScreen) = Call(B::clamp, self, other, ARG(0), 0, 1);
    // Off the desktop the value is kept in memory, but neither the window nor the header's mark is
    // touched.
    if (OnDesktop(self)) {
        Call(B::window_set_fullscreen, self, other, Global(G::CfgFullScreen));
        Global(G::CfgUpdateHdr) = 1;
    }
    return result;
}

ScriptValue* pfl_Script_MainSetKeyboard(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                        ScriptValue** args) {
    CODE_FRAME("pfl_Script_MainSetKeyboard");
    Global(G::CfgKeyboard) = Call(B::clamp, self, other, ARG(0), -1, 1);
    // A mark and no write: CfgWriteChanged later writes the header once for however many setters
    // marked it, and clears the mark.
    Global(G::CfgUpdateHdr) = 1;
    return result;
}

ScriptValue* pfl_Script_MainSetQuality(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                       ScriptValue** args) {
    CODE_FRAME("pfl_Script_MainSetQuality");
    Global(G::CfgGameQuality) = Call(B::clamp, self, other, ARG(0), 0, 1);
    // Off the desktop, quality 0 switches the application surface off and 1 switches it on. On the
    // desktop the value is just stored.
    if (!OnDesktop(self)) Call(B::application_surface_enable, self, other, Global(G::CfgGameQuality));
    Global(G::CfgUpdateHdr) = 1;
    return result;
}

// MainSetMusic(volume, startTitle).
ScriptValue* pfl_Script_MainSetMusic(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                     ScriptValue** args) {
    CODE_FRAME("pfl_Script_MainSetMusic");
    LINE(1);
    Global(G::CfgMusic) = Volume(self, other, ARG(0));
    LINE(2);
    if (Gt(Global(G::CfgMusic), 0) && Ne(Global(G::LastMusicInst), kNoone)) {
        // The gain runs from 0 to 1, so volume 50 gives 0.5; the music fades to it over 500
        // milliseconds.
        Call(B::audio_sound_gain, self, other, Global(G::LastMusicInst), Num(Global(G::CfgMusic)) / 100, 500);
        // The title music is asked for only while it is not playing, so repeated calls do not
        // start it again over itself.
        if (Cond(ARG(1)) && !Cond(Call(B::audio_is_playing, self, other, S::MusTitle_Thatched_Villagers)))
            CallScript(pfl_Script_PlayMusic, self, other, S::MusTitle_Thatched_Villagers, 1);
    }
    LINE(3);
    Global(G::CfgUpdate) = 1;
    return result;
}

// MainSetSound(volume, test).
ScriptValue* pfl_Script_MainSetSound(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                     ScriptValue** args) {
    CODE_FRAME("pfl_Script_MainSetSound");
    LINE(1);
    Global(G::CfgSound) = Volume(self, other, ARG(0));
    LINE(2);
    if (Gt(Global(G::CfgSound), 0))
        for (int32_t voice : {G::LastHiSoundInst, G::LastLoSoundInst})
            if (Cond(Call(B::audio_exists, self, other, Global(voice))))
                Call(B::audio_sound_gain, self, other, Global(voice), Num(Global(G::CfgSound)) / 100, 0);
    LINE(3);
    // The test sound comes after the new volume is stored and applied, and is not started while it
    // is still playing, so quick calls in a row do not pile it up.
    if (Cond(ARG(1)) && !Cond(Call(B::audio_is_playing, self, other, S::SndWin)))
        CallScript(pfl_Script_PlaySoundHi, self, other, S::SndWin);
    LINE(4);
    Global(G::CfgUpdate) = 1;
    return result;
}

// MainSetSpeed(speed, test).
ScriptValue* pfl_Script_MainSetSpeed(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                     ScriptValue** args) {
    CODE_FRAME("pfl_Script_MainSetSpeed");
    // Unlike the volumes, a speed has no cut-off near 0: 3 stays 3.
    Global(G::CfgGameSpeed) = Call(B::clamp, self, other, ARG(0), 0, 100);
    if (Cond(ARG(1)) && !Cond(Call(B::audio_is_playing, self, other, S::SndWin)))
        CallScript(pfl_Script_PlaySoundHi, self, other, S::SndWin);
    Global(G::CfgUpdate) = 1;
    return result;
}

// MainSetVirtualPlayerName(): the opponent's name for its token set and the level's zone.
ScriptValue* pfl_Script_MainSetVirtualPlayerName(CInstance* self, CInstance* other, ScriptValue* result, int32_t,
                                                 ScriptValue**) {
    CODE_FRAME("pfl_Script_MainSetVirtualPlayerName");
    const Local zone = CallScript(pfl_Script_GetGameZone, self, other);
    // The row is the opponent's token set, side 1, so that entry must be up to date before this
    // runs.
    const int32_t row = Int(Element(Global(G::CfgTokenSprIndex), 1));
    const int32_t column = Int(Mod(zone, 10));
    // The two-dimensional name table is addressed by one number, 32000 to a row: token set 3 in
    // zone 12 takes column 2 and so entry 96002. The file is not marked here; MainSetGameLevel
    // does that after its call.
    SetElement(Global(G::CfgPlayerName), 1, Element(Global(G::TextEnmArr), row * 32000 + column));
    return result;
}

// MainSetGameLevel(level): the stored level, 0 to 499.
ScriptValue* pfl_Script_MainSetGameLevel(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                         ScriptValue** args) {
    CODE_FRAME("pfl_Script_MainSetGameLevel");
    // Limited first, so 500 is stored as 499 and -1 as 0, and the caller gets the limited level
    // back. It is stored before the opponent is named, because the name depends on the level's
    // zone.
    Global(G::CfgLevel) = Call(B::clamp, self, other, ARG(0), 0, kLevelCount - 1);
    CallScript(pfl_Script_MainSetVirtualPlayerName, self, other);
    Global(G::CfgUpdate) = 1;
    return Return(result, Global(G::CfgLevel));
}

ScriptValue* pfl_Script_MainSetUserName(CInstance*, CInstance*, ScriptValue* result, int32_t argc,
                                        ScriptValue** args) {
    CODE_FRAME("pfl_Script_MainSetUserName");
    Local name(ARG(0));
    if (Eq(name, "")) name = Local(Global(G::CfgGuestName));
    // Sets no mark: MainCfgWrite and CfgWriteFresh, which call this, write the player's section
    // right afterwards.
    SetElement(Global(G::CfgPlayerName), 0, name);
    return result;
}

// MainSetTokenSprite(apply, set): 1 when side 0's token set is set afterwards.
ScriptValue* pfl_Script_MainSetTokenSprite(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                           ScriptValue** args) {
    CODE_FRAME("pfl_Script_MainSetTokenSprite");
    const ScriptValue& apply = ARG(0);
    const ScriptValue& set = ARG(1);
    LINE(1);
    // Both stay kNone for a set outside 0 to 15; nothing is stored then.
    Local mine(kNone), theirs(kNone);
    LINE(2);
    if (Ge(set, 0) && Lt(set, 16)) {
        mine = set;
        // The opponent gets the other set of the pair: 6 goes with 7, and 7 with 6. The two sides
        // therefore never share a set, and both stay within 0 to 15.
        theirs = Cond(CallScript(pfl_Script_IsEven, self, other, set)) ? set + 1 : set - 1;
    }
    LINE(3);
    // With apply 0 no set is stored, and the result tells whether the given set is the one in use.
    if (Ne(mine, kNone) && Int(apply) > 0) {
        SetElement(Global(G::CfgTokenSprIndex), 0, mine);
        SetElement(Global(G::CfgTokenSprIndex), 1, theirs);
        Global(G::CfgUpdate) = 1;
    }
    LINE(4);
    // Has to follow the storing above: it names the opponent again, and that name depends on side
    // 1's token set.
    CallScript(pfl_Script_MainSetGameLevel, self, other, CallScript(pfl_Script_GetGameLevel, self, other));
    LINE(5);
    return Return(result, Eq(Element(Global(G::CfgTokenSprIndex), 0), mine) ? 1 : 0);
}

// MainSetBoardColor(apply, set): 1 when side 0's colour set is set afterwards.
ScriptValue* pfl_Script_MainSetBoardColor(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                          ScriptValue** args) {
    CODE_FRAME("pfl_Script_MainSetBoardColor");
    const ScriptValue& apply = ARG(0);
    const ScriptValue& set = ARG(1);
    LINE(1);
    // Sets pair up (0, 1), (2, 3), (4, 5); any other value takes the black and green pair.
    int32_t mineSet = 5, theirSet = 4;
    // Set 5 needs no turn of the loop, as the starting values already stand for it. Set 2 gives
    // rows 2 and 3, set 3 gives rows 3 and 2, set 4 gives rows 4 and 5.
    for (int32_t s = 0; s < 5; ++s)
        if (Eq(set, s)) {
            mineSet = s;
            theirSet = s % 2 == 0 ? s + 1 : s - 1;
        }
    const bool lowerOfPair = Eq(set, 0) || Eq(set, 2) || Eq(set, 4);
    const Local mineIndex(set);
    // The same pairing for the stored numbers: set 2 puts 3 on the other side, set 3 puts 2 there.
    const Local theirIndex = lowerOfPair ? set + 1 : set - 1;
    LINE(2);
    if (Int(apply) > 0) {
        // Colours, sprite and set number change together for both sides. The file holds just the
        // set number, so the colours and the sprite are rebuilt from it here when MainCfgApply
        // runs after a read.
        for (int32_t side = 0; side < 2; ++side) {
            const BoardColours& c = kBoardSets[side == 0 ? mineSet : theirSet];
            SetElement(Global(G::PlayerDkBoardC), side, Call(B::make_colour_rgb, self, other, c.dark[0], c.dark[1], c.dark[2]));
            SetElement(Global(G::PlayerLtBoardC), side,
                       Call(B::make_colour_rgb, self, other, c.light[0], c.light[1], c.light[2]));
            SetElement(Global(G::PlayerDkBoardSpr), side, c.sprite);
            SetElement(Global(G::CfgPlayerBoardIx), side, side == 0 ? mineIndex : theirIndex);
        }
        Global(G::CfgUpdate) = 1;
    }
    LINE(3);
    // With apply 0 this is a question: is the given set the one side 0 has now?
    return Return(result, Eq(Element(Global(G::CfgPlayerBoardIx), 0), set) ? 1 : 0);
}

// MainSetGameScore(score, margin): records a won game's score at the current level.
ScriptValue* pfl_Script_MainSetGameScore(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                         ScriptValue** args) {
    CODE_FRAME("pfl_Script_MainSetGameScore");
    Local score(ARG(0));
    const ScriptValue& margin = ARG(1);
    LINE(1);
    const Local levelValue = CallScript(pfl_Script_GetGameLevel, self, other);
    // Levels from 500 on have no entry in the score list, so nothing is stored or marked for them.
    if (Ge(levelValue, kLevelCount)) return result;
    const int32_t level = Int(levelValue);
    LINE(2);
    // The grade is added only to a score that beats the stored best on its own. With 412.1 stored,
    // another 412 stays ungraded whatever the margin and changes nothing below; 413 with a margin
    // of 260 becomes 413.2.
    if (Gt(score, BestScore(self, other, level))) score = score + Grade(Num(margin));
    LINE(3);
    // A level won again is not a new best level: the scores after it stay listed.
    const bool newHighLevel = Lt(Global(G::CfgHighLevel), level);
    // Raised before the total is added up, since the sum runs to this level. The comparison is
    // kept in newHighLevel because step 5 still needs its answer after the change.
    if (newHighLevel) Global(G::CfgHighLevel) = level;
    LINE(4);
    if (Gt(score, BestScore(self, other, level))) {
        // Stored before the sum below, so that the total counts the new score and not the one it
        // replaces.
        SetElement(Global(G::CfgS), level, score);
        double total = 0;
        for (int32_t l = 0; l <= Int(Global(G::CfgHighLevel)); ++l) {
            const Local entry = BestScore(self, other, l);
            // Levels without a score are left out, as their -1 would lower the total. Rounding
            // drops the grades: 300 and 413.2 add up to 713.
            if (Ne(entry, -1)) total += Num(Call(B::round, self, other, entry));
        }
        Global(G::CfgTotScr) = total;
    }
    LINE(5);
    // Puts the end mark after a new best level, where CfgPutPlayer and MainCfgRead stop: a first
    // win at level 7 sets entry 8 to -1. The last level, 499, has no entry after it.
    if (level < kLevelCount - 1 && newHighLevel) SetElement(Global(G::CfgS), level + 1, -1);
    LINE(6);
    Global(G::CfgUpdate) = 1;
    return result;
}

// MainCfgApply(): every setting takes effect, in a fixed order.
ScriptValue* pfl_Script_MainCfgApply(CInstance* self, CInstance* other, ScriptValue* result, int32_t,
                                     ScriptValue**) {
    CODE_FRAME("pfl_Script_MainCfgApply");
    const Local name("MainCfgApply");
    if (Cond(Global(G::Debug))) CallScript(pfl_Script_DLog, self, other, Join("TRACE: ", name, "() Start..."));
    LINE(1);
    Call(B::window_set_fullscreen, self, other, Global(G::CfgFullScreen));
    LINE(2);
    Call(B::window_set_caption, self, other, Global(G::TextGameCaption));
    LINE(3);
    CallScript(pfl_Script_MainSetKeyboard, self, other, Global(G::CfgKeyboard));
    LINE(4);
    // Also names the opponent, for the token set held in memory now; the token step below names it
    // again once both sides' sets are settled.
    CallScript(pfl_Script_MainSetGameLevel, self, other, Global(G::CfgLevel));
    LINE(5);
    // Only side 0's number is passed on, and side 1's is worked out from it: a stored pair of 2
    // and 5 becomes 2 and 3. The token sets below are paired again in the same way.
    CallScript(pfl_Script_MainSetBoardColor, self, other, 1, Element(Global(G::CfgPlayerBoardIx), 0));
    LINE(6);
    CallScript(pfl_Script_MainSetTokenSprite, self, other, 1, Element(Global(G::CfgTokenSprIndex), 0));
    LINE(7);
    CallScript(pfl_Script_MainSetQuality, self, other, Global(G::CfgGameQuality));
    LINE(8);
    // The 0 in these three calls keeps them from starting the title music or playing the test
    // sound. As the setters mark what they set, the next CfgWriteChanged writes the header and the
    // section again.
    CallScript(pfl_Script_MainSetMusic, self, other, Global(G::CfgMusic), 0);
    CallScript(pfl_Script_MainSetSound, self, other, Global(G::CfgSound), 0);
    CallScript(pfl_Script_MainSetSpeed, self, other, Global(G::CfgGameSpeed), 0);
    LINE(9);
    // The name box need not exist when the settings are applied; its text is set only if it does.
    if (Cond(Call(B::instance_exists, self, other, Global(G::InputBoxNameInst))))
        CallScript(pfl_Script_inputbox_set_text, self, other, Global(G::InputBoxNameInst),
                   Element(Global(G::CfgPlayerName), 0));
    if (Cond(Global(G::Debug))) CallScript(pfl_Script_DLog, self, other, Join(name, "() End..."));
    return result;
}
