// ObjFps: the debugging frame-rate number in the top-left corner of every
// room, the average over the last ring of samples (a room speed's worth),
// green while the game keeps up with the room speed, red when it falls short.
// Only while Debug is set; otherwise it neither samples nor draws. One
// persistent instance lives from start-up to the end of the game.

#include "../scripts/Menus.h"

using namespace Menus;

void pfl_Object_ObjFps_Create_0(CInstance* self, CInstance*) {
    CODE_FRAME("pfl_Object_ObjFps_Create_0");
    Slot(self, I::_FpsArrSize) = BuiltinGet(self, V::room_speed);
    // The ring is made once here and written in place: cleared, then grown to
    // its size by writing its last element.
    Slot(self, I::_FpsArr) = 0;
    SetElement(Slot(self, I::_FpsArr), Slot(self, I::_FpsArrSize) - 1, 0);
    Slot(self, I::_FpsIx) = Slot(self, I::_FpsArrSize);  // past the end: the first sample goes to 0
    Slot(self, I::_FpsAverage) = 0;
    Slot(self, I::_FpsHeartbeat) = 0;
    Slot(self, I::_FpsColorFast) = 32768;
    Slot(self, I::_FpsColorSlow) = 255;
    Slot(self, I::_FpsX) = 8;
    Slot(self, I::_FpsY) = 32;
}

void pfl_Object_ObjFps_Destroy_0(CInstance* self, CInstance*) {
    CODE_FRAME("pfl_Object_ObjFps_Destroy_0");
    Slot(self, I::_FpsArr) = 0;  // releases the ring
}

// Begin Step: one sample a step; the average once a ring's worth of samples.
void pfl_Object_ObjFps_Step_1(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjFps_Step_1");
    LINE(1);
    if (Eq(Global(G::Debug), 0)) return;
    const Var size = Slot(self, I::_FpsArrSize);
    LINE(2);
    Slot(self, I::_FpsHeartbeat) += 1;
    Slot(self, I::_FpsIx) += 1;
    if (Ge(Slot(self, I::_FpsIx), size)) Slot(self, I::_FpsIx) = 0;
    LINE(3);
    SetElement(Slot(self, I::_FpsArr), Slot(self, I::_FpsIx), BuiltinGet(self, V::fps_real));
    LINE(4);
    if (Eq(Mod(Slot(self, I::_FpsHeartbeat), size), size - 1)) {
        LINE(41);
        Slot(self, I::_FpsAverage) = 0;
        LINE(42);
        for (int32_t i = 0; i < Int(size); ++i)
            Slot(self, I::_FpsAverage) += Element(Slot(self, I::_FpsArr), i);
        LINE(43);
        Slot(self, I::_FpsAverage) = Call(B::round, self, other, Slot(self, I::_FpsAverage) / size);
    }
}

void pfl_Object_ObjFps_Other_3(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjFps_Other_3");
    static Scratch scratch_;
    Call(scratch_, B::instance_destroy, self, other);
}

// Draw End: the number over everything else, in the font and alignment already set.
void pfl_Object_ObjFps_Draw_73(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjFps_Draw_73");
    static Scratch scratch_;
    LINE(1);
    if (Eq(Global(G::Debug), 0)) return;
    LINE(2);
    Call(scratch_, B::draw_set_colour, self, other,
         Lt(Slot(self, I::_FpsAverage), BuiltinGet(self, V::room_speed)) ? Slot(self, I::_FpsColorSlow)
                                                                          : Slot(self, I::_FpsColorFast));
    LINE(3);
    if (Gt(Slot(self, I::_FpsAverage), 0))
        Call(scratch_, B::draw_text, self, other, Slot(self, I::_FpsX), Slot(self, I::_FpsY),
             Str(self, other, Slot(self, I::_FpsAverage)));
}

// Empty: it keeps the runner from drawing the sprite.
void pfl_Object_ObjFps_Draw_0(CInstance*, CInstance*) {
    CODE_FRAME("pfl_Object_ObjFps_Draw_0");
}
