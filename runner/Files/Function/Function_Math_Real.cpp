// The real-number built-ins of the Math family: rounding, powers and
// logarithms, single-precision trigonometry and the planar and spatial
// vector functions.

#include <cmath>
#include <cstdint>

#include "Files/Code/Code_Arguments.h"
#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Numbers.h"
#include "Files/Function/Function_Math.h"
#include "Files/Function/Function_Math_Internal.h"

namespace {

// The limit is in the unit of the result, so the inverse functions that return degrees snap below
// 0.00001 degrees, not radians. Math_Cos shares it, widened to double.
constexpr float kTrigSnap = 0.00001f;      // trig results closer to 0 than this are 0
constexpr float kLengthDirSnap = 0.0001f;  // lengthdir fractions below this are dropped

float Single(double d) { return Number_ToSingle(d); }

// The test is strict and false for NaN, so NaN passes through unchanged. dsin(180) takes the sine
// of pi as a float, about -8.7e-8, which becomes 0 here.
float Snap(float r) { return std::fabs(r) < kTrigSnap ? 0.0f : r; }

// The product and quotient are doubles and only the end value is rounded to float: 180 gives
// exactly kMathPi.
float DegreesToRadians(float degrees) { return Single(static_cast<double>(degrees) * kMathPi / 180.0); }
// Using the same kMathPi as the other direction makes float pi come back as exactly 180, and half
// of it as exactly 90.
float RadiansToDegrees(float radians) { return Single(static_cast<double>(radians) * 180.0 / kMathPi); }

void SetReal(ScriptValue* result, double d) { ScriptValue_SetReal(result, d); }

// The argument checks of the inverse functions; outside [-1, 1] they report
// (not fatal) and the result is 0.
bool InUnitRange(float x, const char* message) {
    // NaN fails both comparisons, so it is reported like any value out of range.
    if (x >= -1.0f && x <= 1.0f) return true;
    Error_Report(message, false);
    return false;
}

// The radian and the degree forms share these texts, so darcsin also reports arcsin().
constexpr const char* kArcSinError = "Error in function arcsin().";
constexpr const char* kArcCosError = "Error in function arccos().";

// Drops a fraction of less than 0.0001 (-0 comes out as 0).
float SnapToWhole(float v) {
    // trunc goes toward zero, so 5.00005 becomes 5 while 4.99995 keeps its value.
    float whole = std::trunc(v);
    return std::fabs(v - whole) < kLengthDirSnap ? whole + 0.0f : v;
}

// (a . b) / (|a| |b|) in single precision. A zero-length vector (also one
// too short for its length to survive in float) has no direction: 0.
float NormalisedDot(float dot, float lengthSquaredA, float lengthSquaredB) {
    // Taking two roots before multiplying keeps the product in float range: for lengths of 1e10
    // the squares are 1e20 and their product, 1e40, would overflow.
    float denominator = std::sqrt(lengthSquaredA) * std::sqrt(lengthSquaredB);
    return denominator == 0.0f ? 0.0f : dot / denominator;
}

}  // namespace

namespace MathBuiltins {

// --- rounding ---

MATH_BUILTIN(F_Abs) {
    // As in the other handlers here, too few arguments leave the result unwritten, so whatever the
    // caller put there stands.
    if (argc >= 1) SetReal(result, std::fabs(Arg_GetReal(args, 0)));
}

// Half to even under the default rounding mode; outside the int32 range the
// processor's "integer indefinite" -2147483648.
MATH_BUILTIN(F_Round) {
    // Rounding comes first, so the truncation has no fraction left to drop: 2.5 gives 2, 3.5 gives
    // 4.
    if (argc >= 1) SetReal(result, Number_TruncateToInt32(std::nearbyint(Arg_GetReal(args, 0))));
}

MATH_BUILTIN(F_Floor) {
    // Stays a double, so unlike F_Round it is not limited to the int32 range; -2.5 gives -3.
    if (argc >= 1) SetReal(result, std::floor(Arg_GetReal(args, 0)));
}

MATH_BUILTIN(F_Ceil) {
    if (argc >= 1) SetReal(result, std::ceil(Arg_GetReal(args, 0)));
}

MATH_BUILTIN(F_Sign) {
    if (argc >= 1) SetReal(result, Math_Sign(Arg_GetReal(args, 0)));
}

MATH_BUILTIN(F_Frac) {
    if (argc < 1) return;
    double x = Arg_GetReal(args, 0);
    // The fraction keeps the sign of x: -2.75 gives -0.75.
    SetReal(result, x - std::trunc(x));
}

// --- powers and logarithms ---

MATH_BUILTIN(F_Sqrt) {
    if (argc < 1) return;
    double x = Arg_GetReal(args, 0);
    // NaN and -0 are not below 0, so they reach std::sqrt without a report and come back
    // unchanged.
    if (x < 0) {
        Error_Report("Cannot apply sqrt to negative number.", false);
        SetReal(result, 0);
        return;
    }
    SetReal(result, std::sqrt(x));
}

MATH_BUILTIN(F_Sqr) {
    if (argc < 1) return;
    double x = Arg_GetReal(args, 0);
    SetReal(result, x * x);
}

MATH_BUILTIN(F_Exp) {
    if (argc >= 1) SetReal(result, std::exp(Arg_GetReal(args, 0)));
}

MATH_BUILTIN(F_Ln) {
    // There is no domain check as in F_Sqrt: 0 gives minus infinity and a negative number NaN,
    // without a report.
    if (argc >= 1) SetReal(result, std::log(Arg_GetReal(args, 0)));
}

MATH_BUILTIN(F_Log2) {
    // A quotient of two rounded logarithms, so a power of two may miss its whole number by the
    // last digit.
    if (argc >= 1) SetReal(result, std::log(Arg_GetReal(args, 0)) / std::log(2.0));
}

MATH_BUILTIN(F_Log10) {
    if (argc >= 1) SetReal(result, std::log10(Arg_GetReal(args, 0)));
}

MATH_BUILTIN(F_Power) {
    if (argc >= 2) SetReal(result, std::pow(Arg_GetReal(args, 0), Arg_GetReal(args, 1)));
}

MATH_BUILTIN(F_LogN) {
    // The base is the first argument: (2, 8) is ln 8 / ln 2, about 3.
    if (argc >= 2) SetReal(result, std::log(Arg_GetReal(args, 1)) / std::log(Arg_GetReal(args, 0)));
}

// --- trigonometry in single precision ---

MATH_BUILTIN(F_Sin) {
    // The float argument is widened for a double sine, then the result is rounded to float before
    // the snap tests it.
    if (argc >= 1) SetReal(result, Snap(Single(std::sin(double{Arg_GetFloat(args, 0)}))));
}

MATH_BUILTIN(F_Cos) {
    if (argc >= 1) SetReal(result, Snap(Single(std::cos(double{Arg_GetFloat(args, 0)}))));
}

MATH_BUILTIN(F_Tan) {
    if (argc >= 1) SetReal(result, Snap(Single(std::tan(double{Arg_GetFloat(args, 0)}))));
}

MATH_BUILTIN(F_ArcSin) {
    if (argc < 1) return;
    float x = Arg_GetFloat(args, 0);
    // The range check runs before asin, so a bad argument yields a report and 0 instead of NaN.
    SetReal(result, InUnitRange(x, kArcSinError) ? Snap(Single(std::asin(double{x}))) : 0.0f);
}

MATH_BUILTIN(F_ArcCos) {
    if (argc < 1) return;
    float x = Arg_GetFloat(args, 0);
    SetReal(result, InUnitRange(x, kArcCosError) ? Snap(Single(std::acos(double{x}))) : 0.0f);
}

MATH_BUILTIN(F_ArcTan) {
    if (argc >= 1) SetReal(result, Snap(Single(std::atan(double{Arg_GetFloat(args, 0)}))));
}

MATH_BUILTIN(F_ArcTan2) {
    if (argc < 2) return;
    // y comes first, as in std::atan2: (1, 0) gives a quarter turn.
    float y = Arg_GetFloat(args, 0), x = Arg_GetFloat(args, 1);
    SetReal(result, Snap(Single(std::atan2(double{y}, double{x}))));
}

MATH_BUILTIN(F_DSin) {
    if (argc >= 1) SetReal(result, Snap(Single(std::sin(double{DegreesToRadians(Arg_GetFloat(args, 0))}))));
}

MATH_BUILTIN(F_DCos) {
    if (argc >= 1) SetReal(result, Snap(Single(std::cos(double{DegreesToRadians(Arg_GetFloat(args, 0))}))));
}

MATH_BUILTIN(F_DTan) {
    // 90 degrees gives a large finite number, about -2.29e7, because the float nearest pi/2 lies
    // just above the true value.
    if (argc >= 1) SetReal(result, Snap(Single(std::tan(double{DegreesToRadians(Arg_GetFloat(args, 0))}))));
}

MATH_BUILTIN(F_DArcSin) {
    if (argc < 1) return;
    float x = Arg_GetFloat(args, 0);
    // The radians are rounded to float before conversion, so an argument of 1 gives exactly 90.
    SetReal(result, InUnitRange(x, kArcSinError) ? Snap(RadiansToDegrees(Single(std::asin(double{x})))) : 0.0f);
}

MATH_BUILTIN(F_DArcCos) {
    if (argc < 1) return;
    float x = Arg_GetFloat(args, 0);
    SetReal(result, InUnitRange(x, kArcCosError) ? Snap(RadiansToDegrees(Single(std::acos(double{x})))) : 0.0f);
}

MATH_BUILTIN(F_DArcTan) {
    if (argc >= 1) SetReal(result, Snap(RadiansToDegrees(Single(std::atan(double{Arg_GetFloat(args, 0)})))));
}

MATH_BUILTIN(F_DArcTan2) {
    if (argc < 2) return;
    float y = Arg_GetFloat(args, 0), x = Arg_GetFloat(args, 1);
    // The result runs from -180 to 180 and keeps the sign of y, unlike Math_PointDirection, which
    // flips it and returns 0 to 360.
    SetReal(result, Snap(RadiansToDegrees(Single(std::atan2(double{y}, double{x})))));
}

MATH_BUILTIN(F_DegToRad) {
    // Double arithmetic without a snap, unlike the float helper DegreesToRadians.
    if (argc >= 1) SetReal(result, Arg_GetReal(args, 0) * kMathPi / 180.0);
}

MATH_BUILTIN(F_RadToDeg) {
    if (argc >= 1) SetReal(result, Arg_GetReal(args, 0) * 180.0 / kMathPi);
}

// --- vectors ---

MATH_BUILTIN(F_PointDistance) {
    if (argc < 4) return;
    float dx = Arg_GetFloat(args, 2) - Arg_GetFloat(args, 0);
    float dy = Arg_GetFloat(args, 3) - Arg_GetFloat(args, 1);
    // The squares are floats, so a difference beyond about 1.8e19 overflows to infinity. From (1,
    // 1) to (4, 5) the result is 5.
    SetReal(result, std::sqrt(dx * dx + dy * dy));
}

MATH_BUILTIN(F_PointDirection) {
    if (argc < 4) return;
    SetReal(result, Math_PointDirection(Arg_GetFloat(args, 0), Arg_GetFloat(args, 1), Arg_GetFloat(args, 2),
                                        Arg_GetFloat(args, 3)));
}

MATH_BUILTIN(F_LengthDirX) {
    if (argc >= 2) SetReal(result, Math_LengthDirX(Arg_GetFloat(args, 0), Arg_GetFloat(args, 1)));
}

MATH_BUILTIN(F_LengthDirY) {
    if (argc >= 2) SetReal(result, Math_LengthDirY(Arg_GetFloat(args, 0), Arg_GetFloat(args, 1)));
}

MATH_BUILTIN(F_PointDistance3D) {
    if (argc < 6) return;
    float dx = Arg_GetFloat(args, 3) - Arg_GetFloat(args, 0);
    float dy = Arg_GetFloat(args, 4) - Arg_GetFloat(args, 1);
    float dz = Arg_GetFloat(args, 5) - Arg_GetFloat(args, 2);
    SetReal(result, std::sqrt(dx * dx + dy * dy + dz * dz));
}

MATH_BUILTIN(F_DotProduct) {
    if (argc < 4) return;
    // Computed in double with no snap, whereas the normalised form reads floats.
    SetReal(result, Arg_GetReal(args, 0) * Arg_GetReal(args, 2) + Arg_GetReal(args, 1) * Arg_GetReal(args, 3));
}

MATH_BUILTIN(F_DotProductNormalised) {
    if (argc < 4) return;
    float x1 = Arg_GetFloat(args, 0), y1 = Arg_GetFloat(args, 1);
    float x2 = Arg_GetFloat(args, 2), y2 = Arg_GetFloat(args, 3);
    // For (3, 4) and (4, 3) this is 24 / (5 * 5), about 0.96.
    SetReal(result, NormalisedDot(x1 * x2 + y1 * y2, x1 * x1 + y1 * y1, x2 * x2 + y2 * y2));
}

MATH_BUILTIN(F_DotProduct3D) {
    if (argc < 6) return;
    // Arguments 0 to 2 are the first vector, 3 to 5 the second.
    SetReal(result, Arg_GetReal(args, 0) * Arg_GetReal(args, 3) + Arg_GetReal(args, 1) * Arg_GetReal(args, 4) +
                        Arg_GetReal(args, 2) * Arg_GetReal(args, 5));
}

MATH_BUILTIN(F_DotProduct3DNormalised) {
    if (argc < 6) return;
    float x1 = Arg_GetFloat(args, 0), y1 = Arg_GetFloat(args, 1), z1 = Arg_GetFloat(args, 2);
    float x2 = Arg_GetFloat(args, 3), y2 = Arg_GetFloat(args, 4), z2 = Arg_GetFloat(args, 5);
    SetReal(result, NormalisedDot(x1 * x2 + y1 * y2 + z1 * z2, x1 * x1 + y1 * y1 + z1 * z1,
                                  x2 * x2 + y2 * y2 + z2 * z2));
}

// The signed difference a - b folded into [-180, 180), each step in float.
MATH_BUILTIN(F_AngleDifference) {
    if (argc < 2) return;
    // fmod keeps the sign of the difference, so d lies between -360 and 360, both excluded.
    float d = std::fmod(Arg_GetFloat(args, 0) - Arg_GetFloat(args, 1), 360.0f);
    // Adding 540, a full turn plus 180, makes d positive before the second fmod. For 10 and 350:
    // -340, then 200, then 20 after the final subtraction. A difference of 180 comes out as -180.
    d = std::fmod(d + 540.0f, 360.0f);
    SetReal(result, d - 180.0f);
}

}  // namespace MathBuiltins

// --- plain functions ---

double Math_Abs(double x) { return std::fabs(x); }

double Math_Sign(double x) {
    if (x > 0) return 1;
    return x == 0 ? 0 : -1;  // NaN is neither: -1
}

double Math_Cos(double radians) {
    double c = std::cos(radians);
    return std::fabs(c) < double{kTrigSnap} ? 0.0 : c;
}

float Math_PointDirection(float x1, float y1, float x2, float y2) {
    float dx = x2 - x1, dy = y2 - y1;
    // Vertical and zero-length vectors are settled here without atan2.
    if (dx == 0.0f) {
        if (dy > 0.0f) return 270.0f;  // y grows downwards
        if (dy < 0.0f) return 90.0f;
        return 0.0f;
    }
    float d = RadiansToDegrees(Single(std::atan2(double{dy}, double{dx})));
    // atan2 turns clockwise on a y-down screen, so the sign is flipped: offset (1, 1) has d = 45
    // and gives 315, (1, -1) gives 45. A tiny positive d can round to 360 itself.
    return d > 0.0f ? 360.0f - d : -d + 0.0f;  // + 0: never -0
}

float Math_LengthDirX(float length, float direction) {
    float c = Single(std::cos(double{DegreesToRadians(direction)}));
    // For length 10 and direction 90 the product is about -4.4e-7, which the snap turns into 0.
    return SnapToWhole(c * length);
}

float Math_LengthDirY(float length, float direction) {
    float s = Single(std::sin(double{DegreesToRadians(direction)}));
    // Negated because y grows downwards: length 10 in direction 90 gives -10, upwards, matching
    // Math_PointDirection.
    return SnapToWhole(-(s * length));
}
