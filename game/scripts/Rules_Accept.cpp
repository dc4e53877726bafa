// The end of a move: an accepted token glides onto its cell and settles (the
// turn passes, both scores are recomputed, a Fire hands its victim back, the
// game-end test runs); a rejected token glides home and is selected again.
// Also the score panel's update and the deck swap of the level set-up.

#include "Rules_Common.h"

using namespace Compiled;
using namespace Rules;

namespace {

// The first token a Fire at (x, y) burns. A Fire is never a victim (it never
// holds a cell), nor is a token already fading: its kind went back before.
double FindFireVictim(CInstance* self, CInstance* other, const Local& x, const Local& y, const Local& fireId) {
    // Stays kNoInstance when no token qualifies, which Settle tests before it touches the victim.
    double victim = kNoInstance;
    WITH(Obj::ObjToken) {
        if (Eq(BuiltinGet(self, V::id), fireId)) continue;
        // A running alarm 4 marks a token that Settle has already set to fade. Without this test a
        // second Fire on the same cell could pick it again and hand its kind back twice.
        if (Eq(Slot(self, I::_TokIx), kFire) || Gt(BuiltinGet(self, V::alarm, 4), -1)) continue;
        // Exact equality is enough because Settle puts a token on its _xDest and _yDest before
        // this search, so no leftover fraction from the glide can spoil the match.
        if (Eq(BuiltinGet(self, V::x), x) && Eq(BuiltinGet(self, V::y), y)) {
            victim = Num(BuiltinGet(self, V::id));
            break;
        }
    }
    return victim;
}

void Settle(Frame& frame_, CInstance* self, CInstance* other) {
    LINE(21);
    // move_towards_point leaves a speed behind that would carry the token on past its cell, so it
    // is cleared before the exact position is set.
    BuiltinSet(self, V::speed, 0);
    BuiltinSet(self, V::x, Slot(self, I::_xDest));
    BuiltinSet(self, V::y, Slot(self, I::_yDest));
    BuiltinSet(self, V::image_angle, 0);
    // Smaller depths draw in front, so a token lower in the room covers one above it: y 300 gives
    // depth -300, ahead of y 200 at -200.
    BuiltinSet(self, V::depth, -Num(BuiltinGet(self, V::y)));
    LINE(22);
    // Inside WITH, self is the board, so each board flips its own flag. A value other than 1
    // becomes 1.
    WITH(Obj::ObjBoard) { Slot(self, I::_MyTurn) = Eq(Slot(self, I::_MyTurn), 1) ? 0 : 1; }
    LINE(23);
    // This has to run before ActiveTokInst is cleared below, since TokenUpdateScore places the
    // bonus at the active token and creates none without it.
    WITH(Obj::ObjPlayerScore) {
        const Local score =
            CallScript(pfl_Script_GetTotalScore, self, other, Slot(self, I::_Player), 0, Global(G::GAME_WIN_SCORE));
        CallScript(pfl_Script_TokenUpdateScore, self, other, score);
    }
    LINE(24);
    // The Fire's victim is looked up only after the scores, so the panels have already been
    // updated when its kind goes back to the deck.
    if (Eq(Slot(self, I::_TokIx), kFire)) {
        const double victim = FindFireVictim(self, other, BuiltinGet(self, V::x), BuiltinGet(self, V::y),
                                             BuiltinGet(self, V::id));
        if (victim != kNoInstance) {
            const int32_t v = static_cast<int32_t>(victim);
            CallEntry(C::pfl_Script_DLog, self, other, " Fire Target Found: Order=", TargetSlot(v, I::_Order),
                      " Tok Type=", TargetSlot(v, I::_TokIx));
            const Local owner = TargetSlot(v, I::_Player);
            // The kind goes back only to a spare position that has not come up
            // yet (still ready): one that already passed would never play it.
            for (int32_t i = kDealt; i < kDeckSize; ++i) {
                const int32_t spare = static_cast<int32_t>(TokenAt(Num(owner), i));
                // A spare qualifies only while it has no kind and its state is still 0. If no
                // position passes, the kind is not handed back, but the victim fades all the same.
                if (!Eq(TargetSlot(spare, I::_TokIx), kNoToken) || !Eq(TargetSlot(spare, I::_State), 0)) continue;
                SetTargetSlot(spare, I::_TokIx, TargetSlot(v, I::_TokIx));
                SetTargetBuiltin(self, other, spare, V::image_index, TargetBuiltin(self, other, v, V::image_index));
                // The spare's order becomes its own deck position i, not the order the victim had.
                SetTargetSlot(spare, I::_Order, Local(i));
                break;
            }
            // Alarms count steps, so seconds are multiplied by room_speed. With a fade of 2
            // seconds at 30 steps a second, the victim gets 60 and the Fire 90, which is one
            // second longer.
            const Local roomSpeed = BuiltinGet(self, V::room_speed);
            SetTargetBuiltin(self, other, v, V::alarm, Slot(self, I::_TokenFadeoutsec) * roomSpeed, 4);
            BuiltinSet(self, V::alarm, (Slot(self, I::_TokenFadeoutsec) + 1) * roomSpeed, 4);
        } else {
            CallEntry(C::pfl_Script_DLog, self, other, "Warning: Fire Target Not Found");
        }
    }
    LINE(25);
    // From here on no token is in play; a score update made now would show no bonus until another
    // token becomes active.
    Global(G::ActiveTokInst) = kNoInstance;
    Global(G::HighlighedTokInst) = BuiltinGet(self, V::id);
    Global(G::GameTurn) += 1;
    LINE(26);
    // The end test comes after the turn flags, scores, Fire and turn counter, so it sees the
    // finished move.
    CallScript(pfl_Script_TokenCheckGameEnd, self, other);
    LINE(27);
    // Written last, so this state stands whatever the end test did to the token.
    Slot(self, I::_State) = 6;
}

}  // namespace

// Works over several calls: while alarm 2 runs and the cell is far, each call steers the token;
// the call that finds it close stops the alarm and plays the sound; the following call settles it.
// If alarm 2 has run out during the glide, the token settles at once without the sound.
ScriptValue* pfl_Script_TokenStateAccepted(CInstance* self, CInstance* other, ScriptValue* result, int32_t,
                                           ScriptValue**) {
    CODE_FRAME("pfl_Script_TokenStateAccepted");
    LINE(1);
    if (Gt(BuiltinGet(self, V::alarm, 2), -1)) {
        const Local width = BuiltinGet(self, V::sprite_width);
        const double d = Num(Call(B::point_distance, self, other, BuiltinGet(self, V::x), BuiltinGet(self, V::y),
                                  Slot(self, I::_xDest), Slot(self, I::_yDest)));
        // Within a quarter of the sprite's width the token counts as arrived, and Settle closes
        // the remaining gap. The Test switch skips the glide.
        if (Gt(d, Div(width, 4.0)) && !Cond(Global(G::Test))) {
            LINE(11);
            // The glide brakes in two stages, and the spin with it. For a sprite 80 wide, a
            // distance of 300 keeps full speed, 120 (up to 160) takes a quarter and 70 (up to 80)
            // an eighth.
            const double slow = Le(d, width) ? 8 : Le(d, width * 2) ? 4 : 1;
            const double speed = Num(Slot(self, I::_speedDelta)) / slow;
            const double spin = Num(Slot(self, I::_angleDelta)) / slow;
            // In state 5, the paused game, no new movement or spin is ordered, and the return
            // below still keeps this call from settling the token.
            if (!Eq(Global(G::GState), 5)) {
                Call(B::move_towards_point, self, other, Slot(self, I::_xDest), Slot(self, I::_yDest), speed);
                BuiltinSet(self, V::image_angle, BuiltinGet(self, V::image_angle) + spin);
            }
            return Return(result, 0);
        }
        LINE(12);
        // -1 switches the alarm off, which sends the next call past this block to Settle.
        BuiltinSet(self, V::alarm, -1, 2);
        // Tokens with a preset cell land silently.
        if (Eq(Slot(self, I::_PresetIndex), kNone))
            CallEntry(C::pfl_Script_PlaySoundLo, self, other, Tessarin::Sound::SndAccepted);
        return Return(result, 0);
    }
    LINE(2);
    // Settle opens no frame of its own, so it is given the one CODE_FRAME made here.
    Settle(frame_, self, other);
    return Return(result, 0);
}

// The glide ends when alarm 1 is off or the token is within one sprite width of _xDest and _yDest;
// then it snaps there and goes back to state 1.
ScriptValue* pfl_Script_TokenStateRejected(CInstance* self, CInstance* other, ScriptValue* result, int32_t,
                                           ScriptValue**) {
    CODE_FRAME("pfl_Script_TokenStateRejected");
    const Local width = BuiltinGet(self, V::sprite_width);
    LINE(1);
    if (Gt(BuiltinGet(self, V::alarm, 1), -1) &&
        Gt(Call(B::point_distance, self, other, BuiltinGet(self, V::x), BuiltinGet(self, V::y), Slot(self, I::_xDest),
                Slot(self, I::_yDest)),
           width)) {
        // The token steers for its start position plus half its size, while the distance test and
        // the snap use _xDest and _yDest, so both must mean the same place. A step of a third of
        // the width cannot leap over the stopping range: at width 60 it moves 20 and stops within
        // 60.
        Call(B::move_towards_point, self, other, BuiltinGet(self, V::xstart) + Div(width, 2.0),
             BuiltinGet(self, V::ystart) + Div(BuiltinGet(self, V::sprite_height), 2.0), Div(width, 3.0));
        BuiltinSet(self, V::image_angle, BuiltinGet(self, V::image_angle) + 5);
        return Return(result, 0);
    }
    LINE(2);
    BuiltinSet(self, V::speed, 0);
    // Switched off so that the alarm does not go off later, once the token is back home.
    BuiltinSet(self, V::alarm, -1, 1);
    BuiltinSet(self, V::x, Slot(self, I::_xDest));
    BuiltinSet(self, V::y, Slot(self, I::_yDest));
    BuiltinSet(self, V::image_angle, 0);
    Slot(self, I::_State) = 1;
    return Return(result, 0);
}

// TokenUpdateScore(score), in the context of a score panel.
ScriptValue* pfl_Script_TokenUpdateScore(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                         ScriptValue** args) {
    CODE_FRAME("pfl_Script_TokenUpdateScore");
    const Local score(ARG(0));
    const Local player = Slot(self, I::_Player);
    LINE(1);
    int32_t sound = -1;
    // 1 for a rise, -1 for a fall. A computer's panel going from 12 to 15 plays SndLoose, a
    // human's SndWin; an equal score leaves sound at -1, which is silent.
    const int32_t order = CompareAny(score, Slot(self, I::_MyScore));  // the sounds take the human's side
    if (CallScript(pfl_Script_IsPlayerHuman, self, other, player)) {
        if (order == 1) sound = Tessarin::Sound::SndWin;
        else if (order == -1) sound = Tessarin::Sound::SndLoose;
    } else if (CallScript(pfl_Script_IsPlayerComputer, self, other, player)) {
        if (order == 1) sound = Tessarin::Sound::SndLoose;
        else if (order == -1) sound = Tessarin::Sound::SndWin;
    }
    LINE(2);
    const Local change = score - Slot(self, I::_MyScore);
    const Local active = Global(G::ActiveTokInst);
    // No bonus for an unchanged score, nor when no token is active.
    if (Ne(change, 0) && Ne(active, kNoInstance)) {
        const double a = Num(active);
        // Half the width across and a quarter of the height down: an active token at (200, 300)
        // sized 80 by 80 puts the bonus at (240, 320).
        const Local bx = TargetBuiltin(self, other, a, V::x) + Div(TargetBuiltin(self, other, a, V::sprite_width), 2.0);
        const Local by = TargetBuiltin(self, other, a, V::y) + Div(TargetBuiltin(self, other, a, V::sprite_height), 4.0);
        const int32_t bonus = Int(Call(B::instance_create, self, other, bx, by, Obj::ObjBonus));
        // The change is signed, so a lost score reaches the bonus as a negative number.
        SetTargetSlot(bonus, I::_bonus, change);
        SetTargetSlot(bonus, I::_Player, player);
    }
    LINE(3);
    if (sound >= 0) CallEntry(C::pfl_Script_PlaySoundHi, self, other, sound);
    LINE(4);
    // Stored last, because the sound and the bonus both compare with the old score.
    Slot(self, I::_MyScore) = score;
    return Return(result, 0);
}

// TokenSwap(player, a, b): the two tokens exchange their kind, picture and preset cell.
ScriptValue* pfl_Script_TokenSwap(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                  ScriptValue** args) {
    CODE_FRAME("pfl_Script_TokenSwap");
    const double p = Num(ARG(0));
    // a and b are positions in the player's deck; TokenAt turns them into instances.
    const int32_t a = static_cast<int32_t>(TokenAt(p, Int(ARG(1))));
    const int32_t b = static_cast<int32_t>(TokenAt(p, Int(ARG(2))));
    // A's values are saved before B's overwrite them. Order, state and place in the room are not
    // exchanged, and equal positions change nothing.
    const Local kindA = TargetSlot(a, I::_TokIx), presetA = TargetSlot(a, I::_PresetIndex);
    const Local imageA = TargetBuiltin(self, other, a, V::image_index);
    SetTargetSlot(a, I::_TokIx, TargetSlot(b, I::_TokIx));
    SetTargetSlot(a, I::_PresetIndex, TargetSlot(b, I::_PresetIndex));
    SetTargetBuiltin(self, other, a, V::image_index, TargetBuiltin(self, other, b, V::image_index));
    SetTargetSlot(b, I::_TokIx, kindA);
    SetTargetSlot(b, I::_PresetIndex, presetA);
    SetTargetBuiltin(self, other, b, V::image_index, imageA);
    return Return(result, 0);
}
