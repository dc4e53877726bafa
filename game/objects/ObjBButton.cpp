// ObjBButton: the big play button of the main menu (and of the play room once
// a game is over): the two players' token sets on the face of their pair, a
// preview of a hovered token set, and a release over it starts a game.

#include "../scripts/Menus.h"

using namespace Menus;

namespace {

// The token sprite of a set: none (-1) for a set outside 0-15, which names no
// sprite; drawing with it would be a fatal error, so that side is left out.
Local TokenSprite(CInstance* self, CInstance* other, const Local& set) {
    // The sprite is found by its asset name, for example SprTok7 for set 7, so renaming such an
    // asset breaks the lookup without a compile error.
    return Call(B::asset_get_index, self, other, Local("SprTok") + Str(self, other, set));
}
bool IsSprite(const Local& sprite) { return Ge(sprite, 0); }

}  // namespace

void pfl_Object_ObjBButton_Create_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjBButton_Create_0");
    // The parent runs first, so the values set below replace any it gave to the same variables.
    pfl_Object_ObjButtonParent_Create_0(self, other);
    Slot(self, I::_LeaveTheRoom) = 0;
    Slot(self, I::_pulsate) = 1;
    Slot(self, I::_alphaMin) = 0.6;
    Slot(self, I::_alphaMax) = 1;
    // From 1 down to 0.6 in steps of 0.01 takes 40 draws; the Draw event turns the sign round at
    // either end.
    Slot(self, I::_alphaStep) = -0.01;
    BuiltinSet(self, V::depth, -100000);
    Slot(self, I::_tooltipText) = Global(G::TextTooltipStart);
}

void pfl_Object_ObjBButton_Step_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjBButton_Step_0");
    LINE(1);
    pfl_Object_ObjButtonParent_Step_0(self, other);
    LINE(2);
    if (InRooms(self, R::RoomGame, R::RoomGameP)) {
        BuiltinSet(self, V::visible, Eq(Global(G::GState), 6) ? 1 : 0);
        // A hidden button stops here, before the release test, so it cannot start a game while
        // play is going on.
        if (!Cond(BuiltinGet(self, V::visible))) return;
        Slot(self, I::_pulsate) = 0;
    } else if (Cond(Slot(self, I::_hover)) && InRooms(self, R::RoomMainMenu, R::RoomMainMenuP)) {
        // Hovering the button itself ends a preview at once, so its face returns to the configured
        // sets and the play overlay shows again.
        Global(G::CharacterButtIndex) = kNoone;
        Global(G::CharacterButtCountD) = 0;
    }
    LINE(3);
    if (Cond(Slot(self, I::_hover)) && LeftOrRightReleased(self, other)) {
        CallScript(pfl_Script_PlaySoundLo, self, other, S::SndButtonClick);
        // The flag is tested further down in this same step, so the callback runs without a step's
        // delay. It is not reset here, so later steps that get that far call it again.
        Slot(self, I::_LeaveTheRoom) = 1;
    }
    LINE(4);
    if (Cond(Slot(self, I::_LeaveTheRoom)))
        CallScript(pfl_Script_RoomOptionsModeRadioButtonCallback, self, other, "ButtonRadioGMode", 0);
}

void pfl_Object_ObjBButton_Draw_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjBButton_Draw_0");
    static Scratch scratch_;
    LINE(1);
    CallScript(pfl_Script_lightuiHighLight, self, other);
    LINE(2);
    if (Cond(Slot(self, I::_pulsate))) {
        Slot(self, I::_alpha) = Call(B::clamp, self, other, Slot(self, I::_alpha) + Slot(self, I::_alphaStep),
                                     Slot(self, I::_alphaMin), Slot(self, I::_alphaMax));
        // The clamp makes the alpha land exactly on a limit, which is what lets these equality
        // tests catch the turn: 0.61 goes to 0.6 and the step becomes +0.01.
        if (Eq(Slot(self, I::_alpha), Slot(self, I::_alphaMin)) || Eq(Slot(self, I::_alpha), Slot(self, I::_alphaMax)))
            Slot(self, I::_alphaStep) = -Local(Slot(self, I::_alphaStep));
    }
    LINE(3);
    Local left(kNoone), right(kNoone);
    if (Ne(Global(G::CharacterButtIndex), kNoone) && InRooms(self, R::RoomMainMenu, R::RoomMainMenuP)) {
        // The countdown runs per Draw event, not per step. A count of 3 shows the preview for two
        // draws; the third brings it to 0, clears the index and falls through to the configured
        // sets below.
        Global(G::CharacterButtCountD) = Call(B::clamp, self, other, Global(G::CharacterButtCountD) - 1, 0, 99999);
        if (Eq(Global(G::CharacterButtCountD), 0)) {
            Global(G::CharacterButtIndex) = kNoone;
        } else {
            left = Local(Global(G::CharacterButtIndex));
            // Sets pair up as even and following odd number, with the hovered one on the left: 4
            // gives 4 and 5, while 7 gives 7 and 6.
            right = Cond(CallScript(pfl_Script_IsOdd, self, other, left)) ? Local(left - 1) : Local(left + 1);
        }
    }
    if (Eq(left, kNoone)) {
        // A configured number of 16 or more leaves its side at kNoone. On the left that suppresses
        // the whole face, since the drawing below tests only left; on the right only that token is
        // skipped, through IsSprite.
        if (Lt(Element(Global(G::CfgTokenSprIndex), 0), 16)) left = Element(Global(G::CfgTokenSprIndex), 0);
        if (Lt(Element(Global(G::CfgTokenSprIndex), 1), 16)) right = Element(Global(G::CfgTokenSprIndex), 1);
    }
    LINE(4);
    const Local x = BuiltinGet(self, V::x), y = BuiltinGet(self, V::y);
    const Local w = BuiltinGet(self, V::sprite_width), h = BuiltinGet(self, V::sprite_height);
    const Local alpha = Slot(self, I::_alpha);
    if (Ne(alpha, 0) && Ne(left, kNoone)) {
        // Half the left set's number picks the frame of the button, so set 6 gives frame 3; the
        // right set has no say in it.
        Call(scratch_, B::draw_sprite_ext, self, other, BuiltinGet(self, V::sprite_index), Local(Div(left, 2)), x, y,
             BuiltinGet(self, V::image_xscale), BuiltinGet(self, V::image_yscale), 0, BuiltinGet(self, V::image_blend),
             alpha);
        Local sprite = TokenSprite(self, other, left);
        if (IsSprite(sprite)) {
            // The two half-size grey frames are drawn before the full-size one so that they lie
            // behind it, and fainter: an alpha of 0.6 becomes 0.4.
            Call(scratch_, B::draw_sprite_ext, self, other, sprite, 5, x + 50, y + 10, 0.5, 0.5, 0, 0xC0C0C0, alpha / 1.5);
            Call(scratch_, B::draw_sprite_ext, self, other, sprite, 4, x + Div(w, 2) - 20, y + Div(h, 2), 0.5, 0.5, 0,
                 0xC0C0C0, alpha / 1.5);
            Call(scratch_, B::draw_sprite_ext, self, other, sprite, 0, x + 10, y + 25, 1, 1, 0, 0xFFFFFF, alpha);
        }
        sprite = TokenSprite(self, other, right);
        if (IsSprite(sprite)) {
            const Local sw = Call(B::sprite_get_width, self, other, sprite);
            // A negative x scale mirrors the sprite about its origin, so the position is moved
            // right by the drawn width to make up for it: for a width of 60, by 30 at half scale
            // and by 60 at full scale.
            Call(scratch_, B::draw_sprite_ext, self, other, sprite, 5, x + Div(w, 2) + Div(sw, 2), y + 10, -0.5, 0.5,
                 0, 0xC0C0C0, alpha / 1.5);
            Call(scratch_, B::draw_sprite_ext, self, other, sprite, 1, x + Div(w, 2) - 10 + sw, y + 25, -1, 1, 0,
                 0xFFFFFF, alpha);
        }
    }
    LINE(5);
    // The overlay is left out while a preview counts down, so the previewed tokens stay uncovered.
    if (Le(Global(G::CharacterButtCountD), 0)) {
        // The margin comes from the width alone and serves both axes: a width of 148 gives 50.
        const Local inset = Local(Div(w - 48, 2));
        Call(scratch_, B::draw_sprite_ext, self, other, Spr::SprPlayOverlay, 0, x + inset, y + inset, 1, 1, 0,
             BuiltinGet(self, V::image_blend), 0.6);
    }
    LINE(6);
    if (Cond(Slot(self, I::_active)) && Cond(Slot(self, I::_tooltipShow)))
        SpriteButtonTooltip(self, other);
}
