// The number of blank cells of both boards together (the game-end test reads
// it; the computer player's board statistics share the family).

#include "Rules_Common.h"

using namespace Compiled;
using namespace Rules;

ScriptValue* pfl_Script_GetBlankCount(CInstance* self, CInstance* other, ScriptValue* result, int32_t, ScriptValue**) {
    CODE_FRAME("pfl_Script_GetBlankCount");
    const Local grid0 = TargetSlot(Int(Element(Global(G::BoardInstArr), 0)), I::_Grid);
    const Local grid1 = TargetSlot(Int(Element(Global(G::BoardInstArr), 1)), I::_Grid);
    int32_t count = 0;
    for (int32_t j = 0; j < 5; ++j)
        for (int32_t i = 0; i < 5; ++i) {
            if (Eq(Call(B::ds_grid_get, self, other, grid0, i, j), kBlank)) ++count;
            if (Eq(Call(B::ds_grid_get, self, other, grid1, i, j), kBlank)) ++count;
        }
    return Return(result, count);
}
