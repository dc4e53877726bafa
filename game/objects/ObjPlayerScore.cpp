// ObjPlayerScore, one player's score panel: its score with a drop shadow, red
// under a turning star while the player leads; in debug mode the computer's
// last move and, on player 1's panel after the game, the results so far.

#include "../scripts/Rules_Common.h"

using namespace Compiled;
using namespace Rules;

// The -1 stands for no player yet. Draw hands _Player to GetOtherPlayer and in debug mode indexes
// arrays with it, so a real player number has to be in place before the first draw.
void pfl_Object_ObjPlayerScore_Create_0(CInstance* self, CInstance*) {
    CODE_FRAME("pfl_Object_ObjPlayerScore_Create_0");
    Slot(self, I::_Player) = -1;
    Slot(self, I::_MyScore) = 0;
    // The panel's own sprite stays on one frame; the star's frame is worked out in Draw instead.
    BuiltinSet(self, V::image_speed, 0);
    BuiltinSet(self, V::depth, 5000);
}

void pfl_Object_ObjPlayerScore_Other_3(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjPlayerScore_Other_3");
    static Scratch scratch_;
    Call(scratch_, B::instance_destroy, self, other);
}

void pfl_Object_ObjPlayerScore_Draw_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjPlayerScore_Draw_0");
    static Scratch scratch_;
    LINE(1);
    // ScoreInstArr holds the score panels by player number, and the rival's score is read straight
    // out of its panel instance, so both entries must be filled before either panel draws.
    const Local otherPanel =
        Element(Global(G::ScoreInstArr), CallScript(pfl_Script_GetOtherPlayer, self, other, Slot(self, I::_Player)));
    const Local otherScore = TargetSlot(Int(otherPanel), I::_MyScore);
    LINE(2);
    Call(scratch_, B::draw_self, self, other);
    LINE(3);
    double textColour = 0, shadowColour = 16777215;
    LINE(4);
    // The comparison is strict, so on a tie neither panel shows the star and both scores stay
    // black on white.
    if (Gt(Slot(self, I::_MyScore), otherScore)) {
        textColour = 255;
        shadowColour = 65535;
        // The frame moves on by one each time the heartbeat grows by a sixth of room_speed, and
        // wraps at the sprite's frame count: at a room speed of 60, one frame per 10 beats.
        Slot(self, I::ix) = Mod(Div(Global(G::GameRoomHeartBeat), Div(BuiltinGet(self, V::room_speed), 6)),
                                Call(B::sprite_get_number, self, other, Tessarin::Sprite::SprPlayerScoreStar));
        Call(scratch_, B::draw_sprite, self, other, Tessarin::Sprite::SprPlayerScoreStar, Slot(self, I::ix),
             BuiltinGet(self, V::x) + 4, BuiltinGet(self, V::y) + 4);
    }
    LINE(5);
    Call(scratch_, B::draw_set_font, self, other, Tessarin::Font::FontSmall);
    LINE(6);
    // The text starts at x + 32 with or without the star, so the score does not shift when the
    // lead changes hands.
    CallScript(pfl_Script_DrawTextShadow, self, other, BuiltinGet(self, V::x) + 32, BuiltinGet(self, V::y) + kPanelTextY,
               Call(B::string, self, other, Slot(self, I::_MyScore)), textColour, 1, shadowColour, 1, 1, 0);
    LINE(7);
    if (Cond(Global(G::Debug))) {
        Call(scratch_, B::draw_set_colour, self, other, 65535);
        // A flashed message takes the place of the move text until ObjMain's alarm 0 empties it.
        if (Ne(Global(G::DebugMsg), "")) {
            Call(scratch_, B::draw_text, self, other, 20, 24, Global(G::DebugMsg));
        } else if (Eq(Element(Global(G::CfgPlayerType), Slot(self, I::_Player)), 1)) {
            Call(scratch_, B::draw_set_font, self, other, Tessarin::Font::FontSmall);
            // Player 0's move is written at x 80 and player 1's at x 630, which keeps the two
            // apart when both are played by the computer.
            Call(scratch_, B::draw_text, self, other,
                 CallScript(pfl_Script_Iff, self, other, Eq(Slot(self, I::_Player), 0) ? 1 : 0, 80, 630),
                 BuiltinGet(self, V::room_height) - 40, Element(Global(G::MoveMsg), Slot(self, I::_Player)));
        }
        // Tying this to player 1's panel draws the tally once instead of once per panel. With 3
        // won, 1 drawn and 2 lost the total reads 6.
        if (Eq(Slot(self, I::_Player), 1) && Eq(Global(G::GState), 6)) {
            const Local won = Global(G::DebugGamesWon), drawn = Global(G::DebugGamesDrawn),
                        lost = Global(G::DebugGamesLost);
            auto str = [&](const Local& v) { return Call(B::string, self, other, v); };
            Call(scratch_, B::draw_set_colour, self, other, 16777215);
            Call(scratch_, B::draw_text, self, other, Div(BuiltinGet(self, V::room_width), 2) - 180,
                 BuiltinGet(self, V::room_height) - 50,
                 Local("Stats W/D/L = ") + str(won) + " , " + str(drawn) + " , " + str(lost) + " Total = " +
                     str(won + drawn + lost));
        }
    }
    LINE(8);
    CallScript(pfl_Script_SetDefaultAlignment, self, other);
}
