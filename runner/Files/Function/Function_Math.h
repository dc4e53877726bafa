#pragma once
// The Math family of built-ins: kind tests, array access by function, random
// numbers, rounding, powers and logarithms, trigonometry, aggregates, planar
// and spatial vectors and the equality tolerance of reals; and the plain
// functions that compiled game code calls without a built-in call.
//
// Trigonometry and the vector built-ins work in single precision: arguments
// are read as floats, every intermediate is rounded to float, and results
// within a small threshold of 0 (or of a whole number, for lengthdir) snap to
// it, so dsin(180) is exactly 0. Angles are degrees, counter-clockwise with y
// pointing down; degree conversions use pi as a float widened to double.

#include <cstdint>

#include "Files/Code/Code_Value.h"

// Registers the family's built-ins in their fixed order (the string built-ins
// of Function_String_Register among them, right after "lerp").
void Function_Math_Register();

// pi as the nearest float, widened: the value of every degree conversion.
constexpr double kMathPi = 3.1415927410125732;

// --- plain functions ---

// A random integer in [0, n) for n > 0, in (n, 0] for n < 0; 0 for n == 0.
int64_t Math_RandomBelow(int64_t n);
// irandom: 0 to n inclusive (n to 0 for negative n).
int64_t Math_IRandom(int32_t n);
// irandom_range: the smaller to the larger inclusive, each equally likely.
int32_t Math_IRandomRange(int32_t a, int32_t b);

double Math_Abs(double x);
// 1, 0 or -1; NaN gives -1.
double Math_Sign(double x);
// cos in double precision, results below 1e-5 (as a float) in magnitude snapped to 0.
double Math_Cos(double radians);

// The first code point of the text; 0 for an empty or null text.
int32_t Math_OrdFirst(const char* text);

// Direction from (x1, y1) to (x2, y2) in degrees, 0 to 360 (90 is straight up);
// 0 for the same point.
float Math_PointDirection(float x1, float y1, float x2, float y2);
// The x and y parts of a vector of the length in the direction, with values
// within 0.0001 of a whole number snapped to it.
float Math_LengthDirX(float length, float direction);
float Math_LengthDirY(float length, float direction);

// min, max and choose over values held by pointer. The result is released,
// then becomes a copy of the chosen value (its kind kept: a string stays a
// string); with no values it is the real 0. Ties keep the earlier value.
void Math_MinOf(ScriptValue* result, int32_t count, const ScriptValue* const* values);
void Math_MaxOf(ScriptValue* result, int32_t count, const ScriptValue* const* values);
void Math_Choose(ScriptValue* result, int32_t count, const ScriptValue* const* values);
