// ObjPlayerScore, one player's score panel: its starting values.

#include "../scripts/Rules_Common.h"

using namespace Compiled;
using namespace Rules;

void pfl_Object_ObjPlayerScore_Create_0(CInstance* self, CInstance*) {
    CODE_FRAME("pfl_Object_ObjPlayerScore_Create_0");
    Slot(self, I::_Player) = -1;
    Slot(self, I::_MyScore) = 0;
    BuiltinSet(self, V::image_speed, 0);
    BuiltinSet(self, V::depth, 5000);
}
