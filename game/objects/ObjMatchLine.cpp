// ObjMatchLine, the highlight of a scored run: it lives five seconds.

#include "../scripts/Rules_Common.h"

using namespace Compiled;
using namespace Rules;

namespace {

constexpr double kLifeSeconds = 5;

}  // namespace

void pfl_Object_ObjMatchLine_Create_0(CInstance* self, CInstance*) {
    CODE_FRAME("pfl_Object_ObjMatchLine_Create_0");
    for (int32_t s : {I::_X0, I::_Y0, I::_X1, I::_Y1}) Slot(self, s) = 0;
    Slot(self, I::_DkColor) = 4210752;
    Slot(self, I::_LtColor) = 16777215;
    Slot(self, I::_Thick) = 3;
    Slot(self, I::_Timeout) = BuiltinGet(self, V::room_speed) * kLifeSeconds;
    Slot(self, I::_Alpha) = 1;
    Slot(self, I::_AlphaInc) = Local(1) / Slot(self, I::_Timeout);
    BuiltinSet(self, V::alarm, Slot(self, I::_Timeout), 0);
    BuiltinSet(self, V::depth, -100000);
}

void pfl_Object_ObjMatchLine_Alarm_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjMatchLine_Alarm_0");
    Call(B::instance_destroy, self, other);
}
