#pragma once
// Shared between the two source files of the Math family: the handler
// signature and the handlers of the real-number built-ins (rounding, powers,
// logarithms, trigonometry, vectors), which the registrar lists in its order.

#include <cstdint>

#include "Files/Code/Code_Value.h"

class CInstance;

#define MATH_BUILTIN(name)                                                                              \
    void name([[maybe_unused]] ScriptValue* result, CInstance* /*self*/, CInstance* /*other*/,           \
              [[maybe_unused]] int32_t argc, [[maybe_unused]] ScriptValue* args)

namespace MathBuiltins {

MATH_BUILTIN(F_Abs);
MATH_BUILTIN(F_Round);
MATH_BUILTIN(F_Floor);
MATH_BUILTIN(F_Ceil);
MATH_BUILTIN(F_Sign);
MATH_BUILTIN(F_Frac);
MATH_BUILTIN(F_Sqrt);
MATH_BUILTIN(F_Sqr);
MATH_BUILTIN(F_Exp);
MATH_BUILTIN(F_Ln);
MATH_BUILTIN(F_Log2);
MATH_BUILTIN(F_Log10);
MATH_BUILTIN(F_Sin);
MATH_BUILTIN(F_Cos);
MATH_BUILTIN(F_Tan);
MATH_BUILTIN(F_ArcSin);
MATH_BUILTIN(F_ArcCos);
MATH_BUILTIN(F_ArcTan);
MATH_BUILTIN(F_ArcTan2);
MATH_BUILTIN(F_DSin);
MATH_BUILTIN(F_DCos);
MATH_BUILTIN(F_DTan);
MATH_BUILTIN(F_DArcSin);
MATH_BUILTIN(F_DArcCos);
MATH_BUILTIN(F_DArcTan);
MATH_BUILTIN(F_DArcTan2);
MATH_BUILTIN(F_DegToRad);
MATH_BUILTIN(F_RadToDeg);
MATH_BUILTIN(F_Power);
MATH_BUILTIN(F_LogN);
MATH_BUILTIN(F_PointDistance);
MATH_BUILTIN(F_PointDirection);
MATH_BUILTIN(F_LengthDirX);
MATH_BUILTIN(F_LengthDirY);
MATH_BUILTIN(F_PointDistance3D);
MATH_BUILTIN(F_DotProduct);
MATH_BUILTIN(F_DotProductNormalised);
MATH_BUILTIN(F_DotProduct3D);
MATH_BUILTIN(F_DotProduct3DNormalised);
MATH_BUILTIN(F_AngleDifference);

}  // namespace MathBuiltins
