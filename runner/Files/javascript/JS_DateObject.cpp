// Date arithmetic, date text and the Date and RegExp standard objects.
// Sections: arithmetic; date text; constructor members; objects and set-up.
//
// Time values are clipped when a Date is made, so a Date holds NaN or a
// whole number of milliseconds within ±8.64e15, and the year of a time is
// computed from its day number in one step: no walk over the years, however
// large the time.

#include "Files/javascript/JS_DateObject.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <iterator>
#include <string>
#include <vector>

#include "Files/Code/Code_Arguments.h"
#include "Files/Code/Code_Variable.h"
#include "Files/javascript/JS_Call.h"
#include "Files/javascript/JS_Convert.h"
#include "Files/javascript/JS_Exception.h"
#include "Files/javascript/JS_Global.h"
#include "Files/javascript/JS_Utf8Cursor.h"

namespace {

// Days before each month in a common year, January at index 0. Users of the table add the leap day
// themselves from March on.
constexpr double kCumulativeDays[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
constexpr double kMaxTime = 8.64e15;

bool Finite(double d) { return std::isfinite(d); }
// The remainder with the divisor's sign (0 to m - 1 for m > 0).
double FlooredMod(double x, double m) {
    // fmod keeps the sign of the dividend, so negatives are shifted up: -1 by 12 gives 11. Months
    // before January and times before 1970 depend on this.
    const double r = std::fmod(x, m);
    return r < 0 ? r + m : r;
}

// d: the day within the year, l: 1 in a leap year.
void DayInYear(double t, double* d, double* l) {
    // The day is counted from 0 and stays right before 1970: t = -1 lies in 1969 on day -1, that
    // year starts on day -365, so d is 364, the last day of December. A NaN time gives a NaN day
    // and l = 0.
    const double year = JS_YearFromTime(t);
    *d = std::floor(t / kJSMsPerDay) - JS_DayFromYear(year);
    *l = JS_DaysInYear(year) == 366 ? 1 : 0;
}

}  // namespace

// --- arithmetic ---

double JS_DaysInYear(double y) {
    // Century years are leap years only when 400 divides them: 1900 has 365 days, 2000 has 366.
    if (std::fmod(y, 4) != 0) return 365;
    if (std::fmod(y, 100) == 0 && std::fmod(y, 400) != 0) return 365;
    return 366;
}

// The day number of 1 January of year y, with 1970 as 0. The offsets make a leap day count from
// the year after it: 1973 gives 3 * 365 + floor(4 / 4) = 1096, which includes 29 February 1972.
double JS_DayFromYear(double y) {
    return 365 * (y - 1970) + std::floor((y - 1969) / 4) - std::floor((y - 1901) / 100) +
           std::floor((y - 1601) / 400);
}

double JS_TimeFromYear(double y) { return kJSMsPerDay * JS_DayFromYear(std::floor(y)); }

double JS_YearFromTime(double t) {
    if (!Finite(t)) return JS_NaN();
    // 365.2425 is the mean length of a Gregorian year, so the guess can be off near a new year and
    // the loops below correct it. Day 365, 1 January 1971, first gives 1970; as 1971 starts no
    // later than t, the second loop moves on to 1971.
    double y = std::floor(std::floor(t / kJSMsPerDay) / 365.2425) + 1970;  // within a year of the answer
    while (JS_TimeFromYear(y) > t) --y;
    while (JS_TimeFromYear(y + 1) <= t) ++y;
    return y;
}

// Months count from 0. The leap day moves the end of February and everything after it: day 59 is 1
// March in a common year but 29 February in a leap year. A NaN time fails every comparison and
// gives -1.
double JS_MonthFromTime(double t) {
    double d = 0, l = 0;
    DayInYear(t, &d, &l);
    if (d >= 0 && d < 31) return 0;
    if (d >= 31 && d < 59 + l) return 1;
    for (int32_t m = 2; m < 12; ++m) {
        // December has no following table entry, so its end is the length of the year.
        const double end = m == 11 ? 365 + l : kCumulativeDays[m + 1] + l;
        if (d < end && d >= kCumulativeDays[m] + l) return m;
    }
    return -1;
}

// Days of the month count from 1. Day 59 of a leap year is in February and gives 59 - 30 = 29; in
// a common year it is in March and gives 59 - 58 = 1.
double JS_DateFromTime(double t) {
    double d = 0, l = 0;
    DayInYear(t, &d, &l);
    const double m = JS_MonthFromTime(t);
    if (m == 0) return d + 1;
    if (m == 1) return d - 30;
    // Keeps the table index in range when the month is -1 for a NaN time; d is NaN then, and so is
    // the result.
    const int32_t month = m >= 2 && m <= 11 ? static_cast<int32_t>(m) : 11;
    return d - (kCumulativeDays[month] - 1) - l;
}

// Parts are floored but not limited to their usual ranges, so an excess simply carries over: 90
// minutes add 5400000 ms, and negative parts count backwards.
double JS_MakeTime(double hours, double minutes, double seconds, double ms) {
    if (!Finite(hours) || !Finite(minutes) || !Finite(seconds) || !Finite(ms)) return JS_NaN();
    return std::floor(hours) * 3600000 + std::floor(minutes) * 60000 + std::floor(seconds) * 1000 + std::floor(ms);
}

double JS_MakeDay(double year, double month, double date) {
    if (!Finite(year) || !Finite(month) || !Finite(date)) return JS_NaN();
    // Months outside 0 to 11 move into the neighbouring years: month 14 of 2023 becomes month 2
    // (March) of 2024, and month -1 becomes December of the year before. The leap test must
    // therefore use ym, not the year passed in.
    const double ym = std::floor(year) + std::floor(std::floor(month) / 12);
    const int32_t mn = static_cast<int32_t>(FlooredMod(std::floor(month), 12));
    const double leap = mn >= 2 && JS_DaysInYear(ym) == 366 ? 1 : 0;
    const double t = JS_TimeFromYear(ym) + kJSMsPerDay * (kCumulativeDays[mn] + leap);
    // The first of the month is the base day itself, hence the -1. Date 0 gives the last day of
    // the month before, and dates past the end run on into the next month.
    return std::floor(t / kJSMsPerDay) + std::floor(date) - 1;
}

double JS_MakeDate(double day, double time) {
    if (!Finite(day) || !Finite(time)) return JS_NaN();
    return day * kJSMsPerDay + time;
}

double JS_TimeClip(double t) {
    // The limit itself, 100 million days on either side of 1970, is still valid; anything beyond
    // it becomes NaN.
    if (!Finite(t) || std::fabs(t) > kMaxTime) return JS_NaN();
    return std::floor(t);
}

// --- date text ---

namespace {

// Reads the fixed pattern field by field; the first misfit ends the reading.
struct DateReader {
    std::vector<int32_t> c;
    size_t at = 0;
    bool stopped = false;

    // Once `stopped` is set, every later read fails too. The return expression sets the flag and
    // yields false in one go, which also ends the && chain in ParseDate.
    bool Literal(int32_t want) {
        if (stopped || at >= c.size() || c[at] != want) return !(stopped = true);
        ++at;
        return true;
    }
    // Needs exactly n digits, and writes *out and moves on only when all of them fit, so a field
    // that fails keeps the caller's default.
    bool Digits(int32_t n, double* out) {
        if (stopped || at + static_cast<size_t>(n) > c.size()) return !(stopped = true);
        double v = 0;
        for (int32_t i = 0; i < n; ++i) {
            const int32_t d = c[at + static_cast<size_t>(i)];
            if (d < '0' || d > '9') return !(stopped = true);
            v = v * 10 + (d - '0');
        }
        at += static_cast<size_t>(n);
        *out = v;
        return true;
    }
};

double ParseDate(const char* text) {
    DateReader r;
    JSUtf8Cursor cursor;
    cursor.Init(text);
    while (!cursor.AtEnd()) r.c.push_back(cursor.Next());
    // These defaults stand for every field after the first misfit: "2024-05" reads the year and
    // month, stops at the missing '-', and gives 1 May 2024, 00:00.
    double year = 1970, month = 1, day = 1, hours = 0, minutes = 0, seconds = 0, ms = 0;
    double sign = 1, zoneHours = 0, zoneMinutes = 0;
    r.Digits(4, &year) && r.Literal('-') && r.Digits(2, &month) && r.Literal('-') && r.Digits(2, &day) &&
        r.Literal('T') && r.Digits(2, &hours) && r.Literal(':') && r.Digits(2, &minutes) && r.Literal(':') &&
        r.Digits(2, &seconds) && r.Literal('.') && r.Digits(3, &ms);
    // A zone is read only when the whole pattern up to the three millisecond digits has matched,
    // because any misfit before it sets `stopped`.
    if (!r.stopped && r.at < r.c.size() && (r.c[r.at] == '+' || r.c[r.at] == '-')) {
        sign = r.c[r.at++] == '-' ? -1 : 1;
        r.Digits(2, &zoneHours) && r.Literal(':') && r.Digits(2, &zoneMinutes);
    }
    const double date = JS_MakeDate(JS_MakeDay(year, month - 1, day), JS_MakeTime(hours, minutes, seconds, ms));
    // A zone ahead of UTC is subtracted: 12:00:00.000+02:00 becomes 10:00 UTC. With no zone given
    // both parts are 0, so the text counts as UTC.
    return date - sign * JS_MakeTime(zoneHours, zoneMinutes, 0, 0);
}

// The clock is read in whole seconds, so the millisecond part of the current time is always 0.
double Now() { return static_cast<double>(std::time(nullptr)) * 1000.0; }

// The time of UTC's argument list (a missing date is 1).
double UtcTime(int32_t argc, const ScriptValue* args) {
    double v[7] = {0, 0, 1, 0, 0, 0, 0};
    for (int32_t i = 0; i < argc && i < 7; ++i) v[i] = Arg_GetReal(args, i);
    // Two-digit years belong to the 1900s: 99 becomes 1999, while 100 stays the year 100. Months
    // in this list count from 0, unlike those in date text.
    if (v[0] >= 0 && v[0] <= 99) v[0] += 1900;
    return JS_TimeClip(JS_MakeDate(JS_MakeDay(v[0], v[1], v[2]), JS_MakeTime(v[3], v[4], v[5], v[6])));
}

// The argument count picks the meaning: none is the current time, two or more are date parts read
// as UTC, and a single one is date text if it is a string, otherwise a time in milliseconds.
double ConstructedTime(int32_t argc, ScriptValue* args) {
    if (argc <= 0 || args == nullptr) return Now();
    if (argc >= 2) return UtcTime(argc, args);
    if (args[0].Kind() == VALUE_STRING) {
        const char* text = Arg_GetString(args, 0);
        return JS_TimeClip(ParseDate(text != nullptr ? text : ""));
    }
    return JS_TimeClip(Arg_GetReal(args, 0));
}

}  // namespace

void JS_ParseDateText(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    const char* text = argc > 0 && args != nullptr ? Arg_GetString(args, 0) : nullptr;
    ScriptValue_SetReal(result, ParseDate(text != nullptr ? text : ""));
}

// --- constructor members ---

void JS_Date_now(ScriptValue* result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    ScriptValue_SetReal(result, Now());
}

// A null argument array counts as no arguments, which keeps UtcTime from reading through it.
void JS_Date_UTC(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    ScriptValue_SetReal(result, UtcTime(args != nullptr ? argc : 0, args));
}

void JS_Date_Construct(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    JS_CreateDateObject(result, ConstructedTime(argc, args));
}

// Date called without `new` works out the same time as the constructor but answers the text of
// that date instead of the object. When the text conversion fails, *result is left alone.
void JS_Date_call(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    JSLocalValue date;
    JS_CreateDateObject(&date.v, ConstructedTime(argc, args));
    JSLocalValue text;
    if (JS_ToString(&text.v, &date.v) == JS_DONE) JS_Assign(result, text.v);
}

// --- objects and set-up ---

void JS_CreateDateObject(ScriptValue* result, double time) {
    // Needs the prototype that JS_InitDate stores, so the set-up must run before any Date is made.
    // The time is stored as given; clipping is up to the caller.
    VxObjectBase* date = JS_NewObject();
    JS_SetPrototype(date, g_JSPrototypes.date);
    date->AddStringProperty("[[Class]]", "Date", 0);
    date->AddBoolProperty("[[Extensible]]", true, 0);
    date->AddRealProperty("[[PrimitiveValue]]", time, 0);
    JS_SetObject(result, date);
}

void JS_Date_toISOString(ScriptValue* result, CInstance* self, CInstance*, int32_t, ScriptValue*) {
    VxObjectBase* object = JS_ThisObject(self);
    const VariableListEntry* own = object != nullptr ? JS_FindMember(object, kJSNamePrimitiveValue) : nullptr;
    // A missing object, a missing time or one that is not a real number all turn into NaN and so
    // share the RangeError below.
    const double t = own != nullptr && own->value.Kind() == VALUE_REAL ? own->value.real : JS_NaN();
    if (!Finite(t)) {  // no time value, or an invalid one: no date to write
        JS_ThrowRangeError("NoMessage");
        return;
    }
    char text[64];
    // The month is shifted to count from 1. The floored remainders keep times before 1970 right: t
    // = -1 gives 1969-12-31T23:59:59.999Z. Four digits are the least width of the year, so longer
    // years print in full.
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", static_cast<int>(JS_YearFromTime(t)),
                  static_cast<int>(JS_MonthFromTime(t)) + 1, static_cast<int>(JS_DateFromTime(t)),
                  static_cast<int>(FlooredMod(std::floor(t / 3600000), 24)),
                  static_cast<int>(FlooredMod(std::floor(t / 60000), 60)),
                  static_cast<int>(FlooredMod(std::floor(t / 1000), 60)), static_cast<int>(FlooredMod(t, 1000)));
    ScriptValue_Free(result);
    *result = ScriptValue_Undefined();
    ScriptValue_SetString(result, text);
}

namespace {

// JS_InitDate registers each of these names on the prototype; toISOString gets its own function
// and the others share JS_Unimplemented.
constexpr const char* kDateMethods[] = {
    "toString",        "toDateString",       "toTimeString",       "toLocaleString",  "toLocaleDateString",
    "toLocaleTimeString", "valueOf",         "getTime",            "getFullYear",     "getUTCFullYear",
    "getMonth",        "getUTCMonth",        "getDate",            "getUTCDate",      "getDay",
    "getUTCDay",       "getHours",           "getUTCHours",        "getMinutes",      "getUTCMinutes",
    "getSeconds",      "getUTCSeconds",      "getMilliseconds",    "getUTCMilliseconds", "getTimezoneOffset",
    "setTime",         "setMilliseconds",    "setUTCMilliseconds", "setSeconds",      "setUTCSeconds",
    "setMinutes",      "setUTCMinutes",      "setHours",           "setUTCHours",     "setDate",
    "setUTCDate",      "setMonth",           "setUTCMonth",        "setFullYear",     "setUTCFullYear",
    "toUTCString",     "toISOString",        "toJSON",
};

}  // namespace

// g_JSPrototypes.object must be set before this runs, as the Date prototype is linked to it.
void JS_InitDate() {
    VxObjectBase* prototype = JS_NewObject();
    prototype->AddStringProperty("[[Class]]", "Date", 0);
    JS_SetPrototype(prototype, g_JSPrototypes.object);
    prototype->AddBoolProperty("[[Extensible]]", true, 0);
    for (const char* name : kDateMethods) {
        // The std::string makes this a comparison of content; two char pointers would compare
        // addresses.
        const bool own = std::string(name) == "toISOString";
        JS_DefineMethod(prototype, name, own ? JS_Date_toISOString : JS_Unimplemented, 0, kJSMethodFlags);
    }
    g_JSPrototypes.date = prototype;

    VxObjectBase* constructor = JS_NewFunctionObject(JS_Date_call, 7, false);
    // A plain call of Date runs JS_Date_call and gives text, while [[Construct]] holds the
    // function that makes the object.
    constructor->AddFunctionProperty("[[Construct]]", reinterpret_cast<void*>(&JS_Date_Construct), 0);
    JS_DefineMethod(constructor, "now", JS_Date_now, 0, 0);
    JS_DefineMethod(constructor, "UTC", JS_Date_UTC, 7, 0);
    JS_DefineMethod(constructor, "parse", JS_ParseDateText, 0, 0);
    JS_PublishConstructor(constructor, prototype, kJSMethodFlags, "Date");
}

// Makes the RegExp constructor and its prototype known to scripts, with every function in them
// leading to JS_Unimplemented.
void JS_InitRegExp() {
    const JSMethodEntry methods[] = {
        {"toString", JS_Unimplemented, 0}, {"exec", JS_Unimplemented, 0}, {"test", JS_Unimplemented, 0}};
    VxObjectBase* prototype = JS_NewStandardPrototype("RegExp", methods, static_cast<int32_t>(std::size(methods)));
    VxObjectBase* constructor = JS_NewFunctionObject(JS_Unimplemented, 0, false);
    constructor->AddFunctionProperty("[[Construct]]", reinterpret_cast<void*>(&JS_Unimplemented), 0);
    JS_PublishConstructor(constructor, prototype, kJSMethodFlags, "RegExp");
}
