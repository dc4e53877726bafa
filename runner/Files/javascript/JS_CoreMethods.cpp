/*
 * Writes numbers as digits of another radix, the whole part and the fraction separately, and
 * supplies the random numbers and small helpers of the standard objects. The random functions
 * share one state: JS_SeedRandom sets it, and JS_Math_random advances it through JS_NextRandom, so
 * equal seeds repeat the same sequence.
 */
#include "Files/javascript/JS_CoreMethods.h"

#include <cmath>
#include <cstring>

#include "Files/javascript/JS_Convert.h"

namespace {

constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";

// The linear congruential generator the platform's rand uses (multiplier 214013, increment 2531011).
uint32_t s_randomState = 1;

}  // namespace

void JS_IntegerToRadixText(double x, int32_t radix, char* text) {
    char reversed[kJSRadixIntegerDigits + 1];
    int32_t n = 0;
    do {
        // Digits come out lowest first and are turned round afterwards: 26 in radix 16 gives 'a',
        // then '1', hence "1a".
        const double digit = std::fmod(x, radix);
        reversed[n++] = kDigits[static_cast<int32_t>(digit)];
        x = std::floor(x / radix);
    } while (x > 0 && n < kJSRadixIntegerDigits);
    for (int32_t i = 0; i < n; ++i) text[i] = reversed[n - 1 - i];
    text[n] = '\0';
}

void JS_FractionToRadixText(double x, int32_t radix, char* text) {
    int32_t n = 0;
    while (x > 0 && n < kJSRadixFractionDigits) {
        double whole = 0;
        // The whole part of each product is the next digit: 0.625 in radix 2 gives 1, 0, 1.
        x = std::modf(x * radix, &whole);
        text[n++] = kDigits[static_cast<int32_t>(whole)];
    }
    text[n] = '\0';
}

bool JS_IsPositiveSign(double d) { return !std::signbit(d); }

void JS_Boolean_call(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    JS_SetBool(result, argc > 0 && JS_ToBoolean(&args[0]));
}

void JS_SeedRandom(uint32_t seed) { s_randomState = seed; }

int32_t JS_NextRandom() {
    // Unsigned arithmetic wraps at 2^32. From state 1 the new state is 2745024, and its bits 16 to
    // 30 give 41.
    s_randomState = s_randomState * 214013u + 2531011u;
    return static_cast<int32_t>((s_randomState >> 16) & 0x7FFF);
}

void JS_Math_random(ScriptValue* result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    ScriptValue_SetReal(result, JS_NextRandom() / 32767.0);
}
