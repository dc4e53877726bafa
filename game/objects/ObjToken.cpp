// ObjToken, one playing piece: its Step runs the token's state script and the
// fade-out; the alarms count for the state scripts; Alarm 5 restarts the play
// room in self-play.

#include <cmath>
#include <unordered_set>

#include "../scripts/Rules_Common.h"

using namespace Compiled;
using namespace Rules;

namespace {

// From full opacity a token needs 100 steps to vanish, unless alarm 4 ends the fade sooner.
constexpr double kFadePerStep = 0.01;

// The tokens whose unknown state has been reported.
std::unordered_set<int32_t> s_reportedTokens;

}  // namespace

// A new token is hidden, belongs to no player and has its own starting place as its destination,
// so it has nowhere to move until other values are set.
void pfl_Object_ObjToken_Create_0(CInstance* self, CInstance*) {
    CODE_FRAME("pfl_Object_ObjToken_Create_0");
    Slot(self, I::_Player) = -1;
    // State 0 is the one Step hands to TokenStateReady.
    Slot(self, I::_State) = 0;
    Slot(self, I::_TokIx) = -1;
    Slot(self, I::_atHome) = kNone;
    Slot(self, I::_PresetIndex) = kNone;
    Slot(self, I::_drag_x) = 0;
    Slot(self, I::_drag_y) = 0;
    Slot(self, I::_isDragging) = 0;
    Slot(self, I::_xDest) = BuiltinGet(self, V::xstart);
    Slot(self, I::_yDest) = BuiltinGet(self, V::ystart);
    Slot(self, I::_angleDelta) = 0;
    Slot(self, I::_speedDelta) = 0;
    Slot(self, I::_Order) = -1;
    Slot(self, I::_AICount) = -1;
    Slot(self, I::_PlacedIndex) = kNone;
    Slot(self, I::_EagerMousePressedX) = kNone;
    Slot(self, I::_EagerMousePressedY) = kNone;
    Slot(self, I::_TokenFadeoutsec) = 2;
    BuiltinSet(self, V::visible, 0);
    // Lower depths are drawn later, so tokens appear in front of objects with a higher depth.
    BuiltinSet(self, V::depth, -2000);
    BuiltinSet(self, V::image_index, 0);
    // Stops the animation, so image_index stays on the frame it is given.
    BuiltinSet(self, V::image_speed, 0);
}

void pfl_Object_ObjToken_Destroy_0(CInstance*, CInstance*) {}

// Self-play: the play room starts again (RoomGoto picks the portrait twin when upright).
void pfl_Object_ObjToken_Alarm_5(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjToken_Alarm_5");
    // The alarm does nothing unless self-play is on, so setting it in a normal game is harmless to
    // the room.
    if (Cond(Global(G::Test))) CallEntry(C::pfl_Script_RoomGoto, self, other, Tessarin::Room::RoomGame);
}

// Alarms 0, 1, 2 and 4 are the state scripts' timers: empty, so that they count.
void pfl_Object_ObjToken_Alarm_4(CInstance*, CInstance*) {}
void pfl_Object_ObjToken_Alarm_2(CInstance*, CInstance*) {}
void pfl_Object_ObjToken_Alarm_1(CInstance*, CInstance*) {}
void pfl_Object_ObjToken_Alarm_0(CInstance*, CInstance*) {}

// Runs the script for the current state, then the fade. Both early returns skip the fade too, so a
// token that is fading holds its opacity until the game state changes back.
void pfl_Object_ObjToken_Step_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjToken_Step_0");
    LINE(1);
    if (Eq(Global(G::GState), 6)) return;
    LINE(2);
    const int32_t state = Int(Slot(self, I::_State));
    // In game state 5, which Draw treats as paused, only a token in state 2 goes on, so a move
    // under way is completed.
    if (Eq(Global(G::GState), 5) && state != 2) return;
    LINE(3);
    // state was read before the call, so a script that changes _State takes effect in the next
    // step. There is no case for 5, which therefore counts as unknown.
    switch (state) {
        case 0: CallScript(pfl_Script_TokenStateReady, self, other); break;
        case 1: CallScript(pfl_Script_TokenStateSelected, self, other); break;
        case 2: CallScript(pfl_Script_TokenStateMoving, self, other); break;
        case 3: CallScript(pfl_Script_TokenStateAccepted, self, other); break;
        case 4: CallScript(pfl_Script_TokenStateRejected, self, other); break;
        case 6: CallScript(pfl_Script_TokenStateDone, self, other); break;
        default:
            // Reported once per token, not in every step while it lasts
            // (instance ids are never reused within a run).
            if (s_reportedTokens.insert(Int(BuiltinGet(self, V::id))).second)
                CallEntry(C::pfl_Script_ELog, self, other,
                          Local("Unknown Token State: ") + Call(B::string, self, other, Slot(self, I::_State)));
            break;
    }
    LINE(4);
    // Alarm 4 is the fade's clock: -1 means that it is not running.
    if (Gt(BuiltinGet(self, V::alarm, 4), -1)) {
        // The clamp makes the opacity end on exactly 0, which the test below compares with.
        BuiltinSet(self, V::image_alpha, Call(B::clamp, self, other, BuiltinGet(self, V::image_alpha) - kFadePerStep, 0, 1));
        // Whichever comes first ends the fade. With 60 steps on the alarm, a full token is still
        // at about 0.4 when it is put away.
        if (Eq(BuiltinGet(self, V::alarm, 4), 0) || Eq(BuiltinGet(self, V::image_alpha), 0)) {
            // Back at its starting place, hidden and opaque again, so that it shows in full the
            // next time it is made visible.
            BuiltinSet(self, V::x, BuiltinGet(self, V::xstart));
            BuiltinSet(self, V::y, BuiltinGet(self, V::ystart));
            BuiltinSet(self, V::image_alpha, 1);
            BuiltinSet(self, V::visible, 0);
        }
    }
}

// Game end: the token removes itself.
void pfl_Object_ObjToken_Other_3(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjToken_Other_3");
    Call(B::instance_destroy, self, other);
}

// Draw: the token, mirrored for player 1, with a floor shadow once placed and a
// red blink while it is the highlighted token (on during even seconds).
void pfl_Object_ObjToken_Draw_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjToken_Draw_0");
    if (!Cond(BuiltinGet(self, V::visible))) return;
    LINE(1);
    double xscale = Num(BuiltinGet(self, V::image_xscale));
    double drawX = Num(BuiltinGet(self, V::x));
    // Keeps the foot at y + 88 whatever the sprite's height: one 120 high is drawn 32 pixels
    // further up.
    const double drawY = Num(BuiltinGet(self, V::y)) - (Num(BuiltinGet(self, V::sprite_height)) - 88);
    LINE(2);
    const bool quality = Eq(Global(G::CfgGameQuality), 1);
    const bool paused = Eq(Global(G::GState), 5);
    // At a room speed of 60, heartbeats 0 to 59 are on and 60 to 119 off. A token with a preset
    // index does not blink, nor does any while the game is paused or in state 6.
    const bool blink = quality && Eq(Global(G::HighlighedTokInst), BuiltinGet(self, V::id)) && !paused &&
                       !Eq(Global(G::GState), 6) &&
                       Mod(Div(Global(G::GameRoomHeartBeat), BuiltinGet(self, V::room_speed)), 2) == 0 &&
                       Eq(Slot(self, I::_PresetIndex), kNone);
    LINE(3);
    // The shadow comes before the mirroring below because it needs the unshifted drawX, and before
    // the token so that it lies underneath.
    if (quality && !paused && (Eq(Slot(self, I::_State), 3) || Eq(Slot(self, I::_State), 6))) {
        // Colours are stored with red in the lowest byte, so 255 is pure red and 0 black.
        Call(B::draw_set_colour, self, other, blink ? 255 : 0);
        Call(B::draw_set_alpha, self, other, 0.4);
        const double w = Num(BuiltinGet(self, V::sprite_width)), h = Num(BuiltinGet(self, V::sprite_height));
        Call(B::draw_ellipse, self, other, drawX + 6, drawY + h - 20, drawX + w - 12, drawY + h + 2, 0);
        // The opacity is shared by later drawing and must not stay at 0.4.
        Call(B::draw_set_alpha, self, other, 1);
    }
    LINE(4);
    if (Eq(Slot(self, I::_Player), 1)) {
        // A negative scale flips the image to the other side of its origin, so drawX moves right
        // by the width: at scale 1 and width 80 the image covers the same 80 pixels as before.
        xscale = -xscale;
        drawX += std::abs(xscale) * Num(BuiltinGet(self, V::sprite_width));
    }
    LINE(5);
    // Captures by reference, so both calls use the mirrored scale and position.
    auto drawToken = [&](double colour, const Local& alpha) {
        Call(B::draw_sprite_ext, self, other, BuiltinGet(self, V::sprite_index), BuiltinGet(self, V::image_index), drawX,
             drawY, xscale, BuiltinGet(self, V::image_yscale), BuiltinGet(self, V::image_angle), colour, alpha);
    };
    // White leaves the sprite's own colours unchanged.
    drawToken(16777215, BuiltinGet(self, V::image_alpha));
    LINE(6);
    // A second, half-transparent red copy on top makes the blink.
    if (blink) drawToken(255, Local(0.5));
}
