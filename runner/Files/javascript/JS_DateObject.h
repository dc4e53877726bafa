#pragma once
// Date objects and their arithmetic: one time value (milliseconds since
// 1970-01-01T00:00:00 UTC, a real), every computation in UTC; the Date
// constructor with now, UTC and parse; the Date prototype, whose one
// implemented method is toISOString. Also the RegExp names, which exist
// only to raise "unimplemented function".

#include "Files/javascript/JS_Object.h"

constexpr double kJSMsPerDay = 86400000.0;

double JS_DaysInYear(double y);
double JS_DayFromYear(double y);
double JS_TimeFromYear(double y);
// The year of a finite time value, computed from its day number directly.
double JS_YearFromTime(double t);
// 0 to 11.
double JS_MonthFromTime(double t);
// 1 to 31.
double JS_DateFromTime(double t);
double JS_MakeTime(double hours, double minutes, double seconds, double ms);
double JS_MakeDay(double year, double month, double date);
double JS_MakeDate(double day, double time);
double JS_TimeClip(double t);

// Builds the Date prototype and constructor and sets global "Date".
void JS_InitDate();
// Builds the RegExp prototype and constructor (all unimplemented) and sets global "RegExp".
void JS_InitRegExp();

void JS_ParseDateText(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_Date_now(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_Date_UTC(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
// new Date(...): the time value clipped to the valid range (NaN outside it).
void JS_Date_Construct(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_Date_call(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_CreateDateObject(ScriptValue* result, double time);
// "YYYY-MM-DDTHH:MM:SS.mmmZ"; RangeError "NoMessage" without a finite time value.
void JS_Date_toISOString(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
