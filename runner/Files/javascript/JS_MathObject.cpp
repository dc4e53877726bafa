// The Math standard object. The one- and two-argument functions share one
// shape: fewer arguments than needed give NaN, each needed argument goes
// through ToNumber (TypeError "NoMessage" when it does not convert), and the
// C library computes the result.

#include "Files/javascript/JS_MathObject.h"

#include <cmath>
#include <cstdint>

#include "Files/Code/Code_Variable.h"
#include "Files/javascript/JS_Convert.h"
#include "Files/javascript/JS_CoreMethods.h"
#include "Files/javascript/JS_Exception.h"
#include "Files/javascript/JS_Global.h"

namespace {

using Local = JSLocalValue;

// ToNumber of one argument; false (after the TypeError when it does not convert) on failure.
bool ArgumentToNumber(const ScriptValue* value, double* out) {
    // A conversion that threw returns false without a further error, so callers only need to stop.
    // The output is written in either case, as NaN when no real number came out.
    Local n;
    const int32_t rc = JS_ToNumber(&n.v, value);
    if (rc == JS_NOT_CONVERTED) JS_ThrowTypeError("NoMessage");
    *out = n.v.Kind() == VALUE_REAL ? n.v.real : JS_NaN();
    return rc == JS_DONE;
}

// The first `needed` arguments as numbers; NaN as the result when there are fewer.
bool NumberArgs(ScriptValue* result, int32_t argc, ScriptValue* args, int32_t needed, double* out) {
    // Too few arguments is an ordinary outcome with NaN as the result, whereas a failed conversion
    // below leaves result unwritten because an exception is raised. Both return false, so the
    // caller computes nothing. Surplus arguments are not converted.
    if (argc < needed || args == nullptr) {
        ScriptValue_SetReal(result, JS_NaN());
        return false;
    }
    for (int32_t i = 0; i < needed; ++i)
        if (!ArgumentToNumber(&args[i], &out[i])) return false;
    return true;
}

// The math function is a template argument, so every function gets its own handler with the
// built-in signature and the table in JS_InitMath needs no extra field for it.
template <auto F>
void Unary(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    double x = 0;
    if (NumberArgs(result, argc, args, 1, &x)) ScriptValue_SetReal(result, F(x));
}

// The first argument is the y coordinate, as in the C library: atan2(1, 0) is half of pi.
void Atan2(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    double xy[2] = {};
    if (NumberArgs(result, argc, args, 2, xy)) ScriptValue_SetReal(result, std::atan2(xy[0], xy[1]));
}

// max when `greater`, else min: a NaN or a better value becomes the current one.
void Extreme(ScriptValue* result, int32_t argc, ScriptValue* args, bool greater) {
    // Starting from the infinity that loses every comparison makes the first number win, and gives
    // max() without arguments negative infinity and min() positive infinity.
    double current = greater ? -HUGE_VAL : HUGE_VAL;
    for (int32_t i = 0; i < argc; ++i) {
        double x = 0;
        if (!ArgumentToNumber(&args[i], &x)) return;
        // Once current is NaN it stays NaN, but the loop goes on so that the remaining arguments
        // are still converted and can raise their errors. For max(1, NaN, 5) current goes from 1
        // to NaN and the 5 is passed over.
        if (std::isnan(current)) continue;
        if (std::isnan(x) || (greater ? x > current : x < current)) current = x;
    }
    ScriptValue_SetReal(result, current);
}

// The range is tested before the cast because converting a double outside int32_t is undefined in
// C++. NaN fails the first comparison.
bool IsInteger(double y) { return y >= INT32_MIN && y <= INT32_MAX && static_cast<int32_t>(y) == y; }
bool IsOddInteger(double y) { return IsInteger(y) && (static_cast<int32_t>(y) & 1) != 0; }

}  // namespace

// Settles the special operands before calling std::pow, since the C library differs from the
// script language: in C, 1 to the power of NaN or of infinity is 1, while here both give NaN. The
// order of the tests matters, as each one relies on the cases already handled above it.
double JS_Pow(double x, double y) {
    if (std::isnan(y)) return JS_NaN();
    // This stands before the NaN test for x, so NaN to the power 0 is 1.
    if (y == 0) return 1;
    if (std::isnan(x)) return JS_NaN();
    if (std::isinf(y)) {
        const double a = std::fabs(x);
        if (a == 1) return JS_NaN();
        // The result grows when base and exponent pull the same way: 2 to infinity and 0.5 to
        // minus infinity both give infinity, while 2 to minus infinity gives 0.
        return (a > 1) == (y > 0) ? HUGE_VAL : 0.0;
    }
    if (std::isinf(x)) {
        if (x > 0) return y > 0 ? HUGE_VAL : 0.0;
        // Only an odd integer exponent keeps the sign of a negative base: minus infinity cubed
        // stays negative, squared it turns positive, and to the power -3 it gives -0.
        if (y > 0) return IsOddInteger(y) ? -HUGE_VAL : HUGE_VAL;
        return IsOddInteger(y) ? -0.0 : 0.0;
    }
    if (x == 0) {
        // Negative zero compares equal to zero, so only the sign bit can tell them apart.
        if (!std::signbit(x)) return y > 0 ? 0.0 : HUGE_VAL;
        if (y > 0) return IsOddInteger(y) ? -0.0 : 0.0;
        return IsOddInteger(y) ? -HUGE_VAL : HUGE_VAL;
    }
    // A negative base with a fractional exponent, such as -8 to the power 0.5, has no real result.
    if (x < 0 && !IsInteger(y)) return JS_NaN();
    return std::pow(x, y);
}

void JS_Math_max(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    Extreme(result, argc, args, true);
}

void JS_Math_min(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    Extreme(result, argc, args, false);
}

void JS_Math_pow(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    if (argc < 2 || args == nullptr) {
        ScriptValue_SetReal(result, JS_NaN());
        return;
    }
    double x = 0, y = 0;
    if (!ArgumentToNumber(&args[1], &y) || !ArgumentToNumber(&args[0], &x)) return;  // y is converted first
    ScriptValue_SetReal(result, JS_Pow(x, y));
}

void JS_Math_round(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    double x = 0;
    if (!NumberArgs(result, argc, args, 1, &x)) return;
    const double r = std::nearbyint(x);  // the default rounding: ties to even
    // NaN fails both comparisons, so it yields -2147483648 just as values out of range do: 3e9
    // gives -2147483648 as well.
    ScriptValue_SetReal(result, r >= INT32_MIN && r <= INT32_MAX ? r : static_cast<double>(INT32_MIN));
}

void JS_InitMath() {
    VxObjectBase* math = JS_NewObject();
    math->AddStringProperty("[[Class]]", "Math", 0);
    // The object prototype has to exist by now, so this setup must run after the one that fills
    // g_JSPrototypes.object.
    JS_SetPrototype(math, g_JSPrototypes.object);
    const struct {
        const char* name;
        double value;
    } constants[] = {
        {"E", 2.718281828459045},        {"LN10", 2.302585092994046},  {"LN2", 0.6931471805599453},
        {"LOG2E", 1.4426950408889634},   {"LOG10E", 0.4342944819032518}, {"PI", 3.141592653589793},
        {"SQRT1_2", 0.7071067811865476}, {"SQRT2", 1.4142135623730951},
    };
    // Flags of 0 leave out every attribute, so constants, and the functions below, are not listed
    // by for-in.
    for (const auto& c : constants) math->AddRealProperty(c.name, c.value, 0);
    const JSMethodEntry functions[] = {
        {"abs", Unary<[](double x) { return std::fabs(x); }>, 0},
        {"acos", Unary<[](double x) { return std::acos(x); }>, 0},
        {"asin", Unary<[](double x) { return std::asin(x); }>, 0},
        {"atan", Unary<[](double x) { return std::atan(x); }>, 0},
        {"atan2", Atan2, 0},
        {"ceil", Unary<[](double x) { return std::ceil(x); }>, 0},
        {"cos", Unary<[](double x) { return std::cos(x); }>, 0},
        {"exp", Unary<[](double x) { return std::exp(x); }>, 0},
        {"floor", Unary<[](double x) { return std::floor(x); }>, 0},
        {"log", Unary<[](double x) { return std::log(x); }>, 0},
        {"max", JS_Math_max, 0},
        {"min", JS_Math_min, 0},
        {"pow", JS_Math_pow, 0},
        {"random", JS_Math_random, 0},
        {"round", JS_Math_round, 0},
        {"sin", Unary<[](double x) { return std::sin(x); }>, 0},
        {"sqrt", Unary<[](double x) { return std::sqrt(x); }>, 0},
        {"tan", Unary<[](double x) { return std::tan(x); }>, 0},
    };
    for (const JSMethodEntry& f : functions) JS_DefineMethod(math, f.name, f.handler, f.length, 0);
    g_pGlobalObject->AddObjectProperty("Math", math, 0);
}
