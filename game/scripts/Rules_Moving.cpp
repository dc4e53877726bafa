// The moving state: a human drags or clicks the token in play onto a cell,
// the computer takes the cell of its move choice, a preset token goes to its
// cell; the token's code is written into the chosen grid at once.

#include "Rules_Common.h"

using namespace Compiled;
using namespace Rules;

namespace {

bool AnyButton(Ref check, CInstance* self, CInstance* other) {
    return Cond(Call(check, self, other, 1)) || Cond(Call(check, self, other, 2));
}

// The first cell of a board whose rectangle holds (cx, cy), edges included; -1 when none.
int32_t CellUnder(int32_t board, double cx, double cy) {
    // The scan goes up from 0, so a point on an edge shared by two rectangles goes to the lower
    // index.
    for (int32_t i = 0; i < 25; ++i)
        if (Le(TargetSlot(board, I::_GridX1, i), cx) && Ge(TargetSlot(board, I::_GridX2, i), cx) &&
            Le(TargetSlot(board, I::_GridY1, i), cy) && Ge(TargetSlot(board, I::_GridY2, i), cy))
            return i;
    return -1;
}

// Drop step 5.1 / 5.2 on one board: whether the cell under the drop point takes the token.
bool TryBoard(CInstance* self, CInstance* other, int32_t board, double cx, double cy, bool encode) {
    // Writes to the token only on success. On a miss _PlacedIndex stays kNone, which HumanPath
    // takes as the cue to try the other board.
    const int32_t i = CellUnder(board, cx, cy);
    if (i < 0) return false;
    const Local c = Call(B::ds_grid_get, self, other, TargetSlot(board, I::_Grid),
                         CallScript(pfl_Script_GetXFromIndex, self, other, i),
                         CallScript(pfl_Script_GetYFromIndex, self, other, i));
    const bool fire = Eq(Slot(self, I::_TokIx), kFire);
    // A Fire needs an occupied cell and any other token a blank one, so a Fire dropped on a blank
    // cell is refused just like a Block on an occupied one.
    if (!((!fire && Eq(c, kBlank)) || (fire && Ne(c, kBlank)))) return false;
    Slot(self, I::_xDest) = TargetSlot(board, I::_GridX1, i) + 4;
    Slot(self, I::_yDest) = TargetSlot(board, I::_GridY1, i) + 4;
    // An own cell is stored plain as 0 to 24 and a cell of the other board encoded, so that Finish
    // can tell them apart by the limit of 100.
    Slot(self, I::_PlacedIndex) = encode ? CallScript(pfl_Script_EncodeIndex, self, other, i) : Local(i);
    return true;
}

// One pass of a human turn. Until a drop happens it returns with _PlacedIndex still kNone, so the
// caller skips Finish and the token stays in this state. A preset bypasses the mouse; otherwise a
// stored press, a live press off the token or a release leads to the drop test.
void HumanPath(Frame& frame_, CInstance* self, CInstance* other, int32_t own, int32_t otherBoard) {
    LINE(1);
    bool dropNow = false;
    LINE(2);
    if (Ne(Slot(self, I::_PresetIndex), kNone)) {
        Slot(self, I::_PlacedIndex) = Slot(self, I::_PresetIndex);
        const int32_t placed = Int(Slot(self, I::_PlacedIndex));
        Slot(self, I::_xDest) = TargetSlot(own, I::_GridX1, placed) + 4;
        Slot(self, I::_yDest) = TargetSlot(own, I::_GridY1, placed) + 4;
        return;
    }
    const Local halfW = Local(Div(BuiltinGet(self, V::sprite_width), 2.0));
    const Local halfH = Local(Div(BuiltinGet(self, V::sprite_height), 2.0));
    LINE(3);
    // A press stored earlier is used up here as a click: the token is centred on it and both
    // values go back to kNone, or the same press would drop the token again on the next pass.
    if (Ne(Slot(self, I::_EagerMousePressedX), kNone)) {
        BuiltinSet(self, V::x, Slot(self, I::_EagerMousePressedX) - halfW);
        BuiltinSet(self, V::y, Slot(self, I::_EagerMousePressedY) - halfH);
        Slot(self, I::_EagerMousePressedX) = kNone;
        Slot(self, I::_EagerMousePressedY) = kNone;
        dropNow = true;
        Slot(self, I::_isDragging) = 0;
    } else if (AnyButton(B::mouse_check_button_pressed, self, other) && Rules_PressIsMove(self, other)) {
        // A press while paused, or on the pause button, is no move: it neither takes hold nor drops.
        const Local mx = BuiltinGet(self, V::mouse_x), my = BuiltinGet(self, V::mouse_y);
        if (Cond(Call(B::position_meeting, self, other, mx, my, BuiltinGet(self, V::id)))) {
            // Keeps the grip point, so the token does not jump under the pointer: with x at 100
            // and the mouse at 110 the offset is 10, and a mouse at 150 then puts x at 140.
            Slot(self, I::_drag_x) = mx - BuiltinGet(self, V::x);
            Slot(self, I::_drag_y) = my - BuiltinGet(self, V::y);
            Slot(self, I::_isDragging) = 1;
        } else {
            BuiltinSet(self, V::x, mx - halfW);
            BuiltinSet(self, V::y, my - halfH);
            dropNow = true;
        }
    }
    LINE(4);
    if (!(AnyButton(B::mouse_check_button_released, self, other) || dropNow)) {
        if (AnyButton(B::mouse_check_button, self, other) && Ge(Slot(self, I::_isDragging), 1)) {
            BuiltinSet(self, V::x, BuiltinGet(self, V::mouse_x) - Slot(self, I::_drag_x));
            BuiltinSet(self, V::y, BuiltinGet(self, V::mouse_y) - Slot(self, I::_drag_y));
        }
        return;
    }
    LINE(5);
    // Taken after the moves above, because the drop is judged by the token's centre, not by the
    // pointer.
    const double cx = Num(BuiltinGet(self, V::x) + halfW), cy = Num(BuiltinGet(self, V::y) + halfH);
    LINE(51);
    TryBoard(self, other, own, cx, cy, false);
    LINE(52);
    if (Eq(Slot(self, I::_PlacedIndex), kNone)) TryBoard(self, other, otherBoard, cx, cy, true);
    const bool found = Ne(Slot(self, I::_PlacedIndex), kNone);
    LINE(53);
    // A missed click puts the token back at its start and keeps the state, so the player can try
    // again. A missed drag goes to state 4 with alarm 1 set: a game speed of 90 gives (100 - 90) *
    // 2 = 20 steps.
    if (!found) {
        if (dropNow) {
            BuiltinSet(self, V::x, BuiltinGet(self, V::xstart));
            BuiltinSet(self, V::y, BuiltinGet(self, V::ystart));
        } else {
            BuiltinSet(self, V::alarm, (100 - Num(Global(G::CfgGameSpeed))) * 2, 1);
            Slot(self, I::_State) = 4;
        }
    }
    LINE(54);
    // Finish measures the glide from the current x and y, so a clicked token must be back at its
    // start first; a dragged one glides from where it was let go.
    if (found && dropNow) {
        BuiltinSet(self, V::x, BuiltinGet(self, V::xstart));
        BuiltinSet(self, V::y, BuiltinGet(self, V::ystart));
    }
    LINE(55);
    Slot(self, I::_isDragging) = 0;
    LINE(56);
    if (dropNow && !found) CallEntry(C::pfl_Script_PlaySoundLo, self, other, Tessarin::Sound::SndRejected);
}

void ComputerPath(Frame& frame_, CInstance* self, CInstance* other, int32_t own, int32_t otherBoard) {
    LINE(1);
    if (Ne(Slot(self, I::_PresetIndex), kNone)) Slot(self, I::_PlacedIndex) = Slot(self, I::_PresetIndex);
    else Slot(self, I::_PlacedIndex) = CallEntryOr(kNone, C::pfl_Script_GetMoveIndex, self, other);  // no move choice: no move
    LINE(2);
    if (Ne(Slot(self, I::_PlacedIndex), kNone)) {
        // Values from 100 up name a cell of the other board, so both the index and the board for
        // the destination change.
        if (Ge(Slot(self, I::_PlacedIndex), 100)) {
            const int32_t v = Int(CallScript(pfl_Script_GetValidIndex, self, other, Slot(self, I::_PlacedIndex)));
            Slot(self, I::_xDest) = TargetSlot(otherBoard, I::_GridX1, v) + 4;
            Slot(self, I::_yDest) = TargetSlot(otherBoard, I::_GridY1, v) + 4;
        } else {
            const int32_t v = Int(Slot(self, I::_PlacedIndex));
            Slot(self, I::_xDest) = TargetSlot(own, I::_GridX1, v) + 4;
            Slot(self, I::_yDest) = TargetSlot(own, I::_GridY1, v) + 4;
        }
        BuiltinSet(self, V::x, BuiltinGet(self, V::xstart));
        BuiltinSet(self, V::y, BuiltinGet(self, V::ystart));
        return;
    }
    LINE(3);
    // With no cell, _PlacedIndex stays kNone, so Finish is skipped and neither grid is written.
    // The destination becomes the start position and state 4 takes over.
    CallEntry(C::pfl_Script_FlashDebugMessage, self, other, Global(G::DebugMsg) + "FAILED MOVING");
    Slot(self, I::_xDest) = BuiltinGet(self, V::xstart);
    Slot(self, I::_yDest) = BuiltinGet(self, V::ystart);
    BuiltinSet(self, V::alarm, (100 - Num(Global(G::CfgGameSpeed))) * 2, 1);
    CallEntry(C::pfl_Script_PlaySoundLo, self, other, Tessarin::Sound::SndRejected);
    Slot(self, I::_State) = 4;
}

void Finish(CInstance* self, CInstance* other, int32_t own, int32_t otherBoard) {
    const Local width = BuiltinGet(self, V::sprite_width);
    const bool fire = Eq(Slot(self, I::_TokIx), kFire);
    auto distance = [&] {
        return Num(Call(B::point_distance, self, other, BuiltinGet(self, V::x), BuiltinGet(self, V::y),
                        Slot(self, I::_xDest), Slot(self, I::_yDest)));
    };
    // 1: glide speed and spin
    if (fire || Eq(Slot(self, I::_TokIx), kBlock)) {
        Slot(self, I::_speedDelta) = Div(width, 4.0);
        // Spreads about one full turn over the glide: at width 64 the speed is 16, and at distance
        // 159 the spin is 16 / 160 * 360 = 36 degrees a step for about ten steps. The + 1 keeps
        // the division valid at distance 0.
        Slot(self, I::_angleDelta) = Num(Slot(self, I::_speedDelta)) / (distance() + 1) * 360;
    } else {
        Slot(self, I::_speedDelta) = Div(width, 2.0);
        Slot(self, I::_angleDelta) = 0.4;
    }
    // 2: short glides are slowed
    const double d = distance();
    // At width 64 a distance of 50 divides by 4, 100 divides by 2, and 128 or more changes
    // nothing. The spin is divided too, so the turn over the whole glide stays the same.
    const double slow = Lt(d, width) ? 4 : Lt(d, width * 2) ? 2 : 1;
    if (slow > 1) {
        Slot(self, I::_speedDelta) = Slot(self, I::_speedDelta) / slow;
        Slot(self, I::_angleDelta) = Slot(self, I::_angleDelta) / slow;
    }
    // 3: the grid write; a Fire leaves its cell blank
    const Local value = fire ? Local(kBlank) : Local(Slot(self, I::_TokIx));
    const Local placed = Slot(self, I::_PlacedIndex);
    const bool onOwn = Lt(placed, 100);
    const Local v = onOwn ? placed : CallScript(pfl_Script_GetValidIndex, self, other, placed);
    Call(B::ds_grid_set, self, other, TargetSlot(onOwn ? own : otherBoard, I::_Grid),
         CallScript(pfl_Script_GetXFromIndex, self, other, v), CallScript(pfl_Script_GetYFromIndex, self, other, v),
         value);
    // 4: the glide time; a preset token is there at once
    if (Eq(Slot(self, I::_PresetIndex), kNone)) {
        // At game speed 50 this is 50 * 8 = 400 steps. A preset token sets no alarm here.
        BuiltinSet(self, V::alarm, (100 - Num(Global(G::CfgGameSpeed))) * 8, 2);
    } else {
        BuiltinSet(self, V::x, Slot(self, I::_xDest));
        BuiltinSet(self, V::y, Slot(self, I::_yDest));
    }
    // 5
    Slot(self, I::_State) = 3;
}

}  // namespace

ScriptValue* pfl_Script_TokenStateMoving(CInstance* self, CInstance* other, ScriptValue* result, int32_t,
                                         ScriptValue**) {
    CODE_FRAME("pfl_Script_TokenStateMoving");
    LINE(1);
    const Local player = Slot(self, I::_Player);
    const int32_t own = Int(Element(Global(G::BoardInstArr), player));
    const int32_t otherBoard =
        Int(Element(Global(G::BoardInstArr), CallScript(pfl_Script_GetOtherPlayer, self, other, player)));
    LINE(2);
    // Cleared before either path runs: HumanPath tries the other board only while this is kNone,
    // and a cell left from an earlier move would send the token on to Finish.
    Slot(self, I::_PlacedIndex) = kNone;
    LINE(3);
    // With a player type other than 0 or 1 no cell is chosen, so Finish is skipped and the state
    // does not change.
    switch (Int(Element(Global(G::CfgPlayerType), player))) {
        case 0: HumanPath(frame_, self, other, own, otherBoard); break;
        case 1: ComputerPath(frame_, self, other, own, otherBoard); break;
        default: break;
    }
    LINE(4);
    if (Ne(Slot(self, I::_PlacedIndex), kNone)) Finish(self, other, own, otherBoard);
    return Return(result, 0);
}
