// ObjDeck, one player's deck picture: its starting values.

#include "../scripts/Rules_Common.h"

using namespace Compiled;
using namespace Rules;

void pfl_Object_ObjDeck_Create_0(CInstance* self, CInstance*) {
    CODE_FRAME("pfl_Object_ObjDeck_Create_0");
    Slot(self, I::_Player) = -1;
    Slot(self, I::_alphaStep) = 0.01;
    Slot(self, I::_maxAlpha) = 1;
    Slot(self, I::_minAlpha) = 0.6;
    BuiltinSet(self, V::image_speed, 0);
    BuiltinSet(self, V::image_alpha, 1);
    BuiltinSet(self, V::depth, 9000);
}
