// Self-play: the level of the next game when the game plays against itself,
// and the reset of the level parameters.

#include "Rules_Common.h"

using namespace Compiled;
using namespace Rules;

namespace {

constexpr int32_t kRestartSeconds = 5;

}  // namespace

// ManageLevelTest(level, highLevel): highLevel is passed but not used.
ScriptValue* pfl_Script_ManageLevelTest(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                        ScriptValue** args) {
    CODE_FRAME("pfl_Script_ManageLevelTest");
    LINE(1);
    if (CallScript(pfl_Script_IsPlayerComputer, self, other, 0) && CallScript(pfl_Script_IsPlayerComputer, self, other, 1))
        BuiltinSet(self, V::alarm, BuiltinGet(self, V::room_speed) * kRestartSeconds, 5);
    LINE(2);
    if (Cond(Global(G::TestRandomly))) {
        const Local next = Ne(Call(B::irandom, self, other, 2), 0) ? Call(B::irandom_range, self, other, 100, 499)
                                                                    : Call(B::irandom_range, self, other, 0, 99);
        CallEntry(C::pfl_Script_MainSetGameLevel, self, other, next);
        SetElement(Global(G::CfgPlayerBoardIx), 0, Call(B::irandom, self, other, 5));
        CallEntry(C::pfl_Script_MainSetBoardColor, self, other, 1, Element(Global(G::CfgPlayerBoardIx), 0));
        SetElement(Global(G::CfgTokenSprIndex), 0, Call(B::irandom, self, other, 15));
        CallEntry(C::pfl_Script_MainSetTokenSprite, self, other, 1, Element(Global(G::CfgTokenSprIndex), 0));
        return Return(result, 0);
    }
    LINE(3);
    const Local next = Ge(ARG(0) + 1, kLevels) ? Local(0) : ARG(0) + 1;
    CallEntry(C::pfl_Script_MainSetGameLevel, self, other, next);
    return Return(result, 0);
}

ScriptValue* pfl_Script_ResetMoveEnable(CInstance*, CInstance*, ScriptValue* result, int32_t, ScriptValue**) {
    CODE_FRAME("pfl_Script_ResetMoveEnable");
    Rules_SetLevelParameters(10);  // not the 2 every level set-up starts from
    return Return(result, 0);
}
