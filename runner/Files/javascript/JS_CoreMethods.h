#pragma once
// Core-side helpers of the standard objects that the Number, Boolean and
// Math objects register: the digits of Number.prototype.toString in another
// radix, Boolean called as a function, the sign test of Math.pow and the
// source of Math.random.

#include <cstdint>

#include "Files/javascript/JS_Object.h"

// The digits of a whole x >= 0 in the radix (2 to 36), most significant
// first, then a NUL; "0" for 0. At most kJSRadixIntegerDigits digits arise.
constexpr int32_t kJSRadixIntegerDigits = 1024;
void JS_IntegerToRadixText(double x, int32_t radix, char* text);

// The digits of a fraction 0 < x < 1 after the point, until the fraction is 0
// or kJSRadixFractionDigits digits are written (every binary fraction of a
// double ends within 1,074 digits; most fractions never end in radix 3, 5 ...),
// then a NUL. Empty for x <= 0. `text` holds kJSRadixFractionDigits + 1 bytes.
constexpr int32_t kJSRadixFractionDigits = 1100;
void JS_FractionToRadixText(double x, int32_t radix, char* text);

// True for +0 and positive numbers (the sign bit is clear).
bool JS_IsPositiveSign(double d);

// Boolean called as a function: ToBoolean of argument 0, false without one.
void JS_Boolean_call(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);

// Math.random: a value of the runtime's own 0..32767 generator / 32767, so 0 and 1 can both occur.
void JS_Math_random(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
// Seeds that generator (the game's start seeds it with the start-up seed).
void JS_SeedRandom(uint32_t seed);
// The generator's next value, 0 to 32767.
int32_t JS_NextRandom();
