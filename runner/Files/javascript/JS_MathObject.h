#pragma once
// The Math standard object: its eight constants and eighteen functions.

#include "Files/javascript/JS_Object.h"

// Builds the Math object and sets global "Math".
void JS_InitMath();

void JS_Math_max(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_Math_min(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_Math_pow(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_Math_round(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);

// The exponent rules of Math.pow before the C library's pow.
double JS_Pow(double x, double y);
