// The token states of the turn: ready (who takes the turn), selected (the
// pause in which the token rises out of the deck, and the computer rates the
// cells) and done. A player to move with no ready token left passes; with
// none on either side the game ends.

#include "Rules_Common.h"

using namespace Compiled;
using namespace Rules;

namespace {

Local MyBoard(CInstance* self) { return Element(Global(G::BoardInstArr), Slot(self, I::_Player)); }

// Flips the turn: every board's _MyTurn becomes 0 when it was 1, else 1.
void PassTurn(CInstance* self, CInstance* other) {
    WITH(Obj::ObjBoard) { Slot(self, I::_MyTurn) = Eq(Slot(self, I::_MyTurn), 1) ? 0 : 1; }
}

// Whether a token of the player still waits in the deck (state 0).
bool HasReadyToken(double player) {
    for (int32_t i = 0; i < kDeckSize; ++i)
        if (Eq(TargetSlot(static_cast<int32_t>(TokenAt(player, i)), I::_State), 0)) return true;
    return false;
}

}  // namespace

// A press of the mouse that is a move: not while the game is paused and not on the pause button.
bool Rules_PressIsMove(CInstance* self, CInstance* other) {
    if (Eq(Global(G::GState), 5)) return false;
    return !Cond(Call(B::position_meeting, self, other, BuiltinGet(self, V::mouse_x), BuiltinGet(self, V::mouse_y),
                      Obj::ObjButtonPause));
}

ScriptValue* pfl_Script_TokenStateReady(CInstance* self, CInstance* other, ScriptValue* result, int32_t, ScriptValue**) {
    CODE_FRAME("pfl_Script_TokenStateReady");
    LINE(1);
    if (!(Cond(TargetSlot(Int(MyBoard(self)), I::_MyTurn)) && Eq(Global(G::ActiveTokInst), kNoInstance)))
        return Return(result, 0);
    LINE(2);
    if (Eq(Slot(self, I::_Order), 28))
        SetTargetBuiltin(self, other, Num(Element(Global(G::DeckInstArr), Slot(self, I::_Player))), V::image_index,
                         Local(1));
    LINE(3);
    if (Eq(Slot(self, I::_TokIx), kNoToken)) {
        Global(G::GameTurn) += 1;
        PassTurn(self, other);
        Slot(self, I::_State) = 6;
        return Return(result, 0);
    }
    LINE(4);
    Global(G::ActiveTokInst) = BuiltinGet(self, V::id);
    Slot(self, I::_State) = 1;
    return Return(result, 0);
}

ScriptValue* pfl_Script_TokenStateSelected(CInstance* self, CInstance* other, ScriptValue* result, int32_t,
                                           ScriptValue**) {
    CODE_FRAME("pfl_Script_TokenStateSelected");
    const bool special = Eq(Slot(self, I::_TokIx), kBlock) || Eq(Slot(self, I::_TokIx), kFire);
    LINE(1);
    if (!Cond(BuiltinGet(self, V::visible))) {
        LINE(11);
        Slot(self, I::_EagerMousePressedX) = kNone;
        Slot(self, I::_EagerMousePressedY) = kNone;
        LINE(12);
        if (Eq(Slot(self, I::_PresetIndex), kNone)) {
            const double pause = Div(100 - Num(Global(G::CfgGameSpeed)), 4.0) + 26;
            if (special) {
                CallEntry(C::pfl_Script_PlaySoundLo, self, other, Tessarin::Sound::SndBonus);
                BuiltinSet(self, V::alarm, pause * 2, 0);
            } else {
                BuiltinSet(self, V::alarm, pause, 0);
            }
        }
        LINE(13);
        BuiltinSet(self, V::x, BuiltinGet(self, V::xstart));
        BuiltinSet(self, V::y, BuiltinGet(self, V::ystart) + BuiltinGet(self, V::sprite_height));
        BuiltinSet(self, V::depth, -10000);
        BuiltinSet(self, V::visible, 1);
    }
    LINE(2);
    if (Ne(BuiltinGet(self, V::alarm, 0), -1)) {
        LINE(21);
        double step = Div(BuiltinGet(self, V::sprite_height), 25.0);
        const Local ystart = BuiltinGet(self, V::ystart);
        const Local lowest = ystart + BuiltinGet(self, V::sprite_height);
        if (Eq(Element(Global(G::CfgPlayerType), Slot(self, I::_Player)), 1)) {
            LINE(22);
            BuiltinSet(self, V::y, Call(B::clamp, self, other, BuiltinGet(self, V::y) - step, ystart, lowest));
            if (Lt(Slot(self, I::_AICount), 25)) {
                CallEntry(C::pfl_Script_BoardStats, self, other, Slot(self, I::_AICount), Slot(self, I::_Player),
                          Slot(self, I::_TokIx));
                Slot(self, I::_AICount) += 1;
            }
            return Return(result, 0);
        }
        LINE(23);
        if (special) step *= 0.2;
        BuiltinSet(self, V::y, Call(B::clamp, self, other, BuiltinGet(self, V::y) - step, ystart, lowest));
        const bool down = Cond(Call(B::mouse_check_button, self, other, 1)) ||
                          Cond(Call(B::mouse_check_button, self, other, 2));
        if (!(down && Ne(Global(G::StatusDisplaying), 1) && Rules_PressIsMove(self, other))) return Return(result, 0);
        BuiltinSet(self, V::alarm, 0, 0);
        Slot(self, I::_EagerMousePressedX) = BuiltinGet(self, V::mouse_x);
        Slot(self, I::_EagerMousePressedY) = BuiltinGet(self, V::mouse_y);
    }
    LINE(3);
    BuiltinSet(self, V::x, BuiltinGet(self, V::xstart));
    BuiltinSet(self, V::y, BuiltinGet(self, V::ystart));
    Slot(self, I::_AICount) = -1;
    Slot(self, I::_State) = 2;
    return Return(result, 0);
}

// A placed token (or a passed empty position) takes no further part. While no
// token is in play and the turn is its player's, it also sees that the player
// has a ready token left: without one the turn passes, and when the other
// player has none either the game ends, so a game cannot wait for ever.
ScriptValue* pfl_Script_TokenStateDone(CInstance* self, CInstance* other, ScriptValue* result, int32_t,
                                       ScriptValue**) {
    CODE_FRAME("pfl_Script_TokenStateDone");
    if (Ne(Global(G::ActiveTokInst), kNoInstance) || !Cond(TargetSlot(Int(MyBoard(self)), I::_MyTurn)))
        return Return(result, 0);
    const double player = Num(Slot(self, I::_Player));
    if (HasReadyToken(player)) return Return(result, 0);
    if (HasReadyToken(Num(CallScript(pfl_Script_GetOtherPlayer, self, other, player)))) {
        Global(G::GameTurn) += 1;
        PassTurn(self, other);
        return Return(result, 0);
    }
    CallScript(pfl_Script_TokenCheckGameEnd, self, other, 1);
    return Return(result, 0);
}
