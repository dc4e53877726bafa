#include "Files/Function/Function_Date.h"

#include <locale.h>
#include <time.h>

#include <climits>
#include <cmath>
#include <cstdio>

#include "Files/Code/Code_Arguments.h"
#include "Files/Code/Code_Error.h"
#include "Files/Function/Function_Builtin.h"
#include "Files/Variable/Variable_Services.h"

namespace {

bool s_utc = false;

// The last second of the year 3000, UTC.
constexpr int64_t kLastSecond = 32535215999LL;
// A UTC breakdown reaches 12 hours before 1970 (a local one may lie that far west).
constexpr int64_t kFirstUtcSecond = -43200;
// Local midnight of 1 Jan 1970 lies before 0 in every zone east of UTC, at
// most 14 hours before it (the easternmost zone).
constexpr int64_t kFirstLocalSecond = -50400;

constexpr int32_t kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

bool BreakDownIn(int64_t t, bool utc, std::tm* out) {
    if (t < (utc ? kFirstUtcSecond : kFirstLocalSecond) || t > kLastSecond) return false;
    const auto seconds = static_cast<time_t>(t);
    if (utc) return gmtime_r(&seconds, out) != nullptr;
    // Before 0 only the first hours of 1970 in a zone east of UTC.
    return localtime_r(&seconds, out) != nullptr && (t >= 0 || out->tm_year >= 70);
}

// Parts -> seconds by the setting (UTC parts for utc); false when they name
// no second of the range. -1 is a second like any other here: east of UTC it
// is the first hour of 1970.
bool Compose(std::tm* parts, bool utc, int64_t* out) {
    parts->tm_wday = -1;  // set by a conversion that succeeds
    const time_t t = utc ? timegm(parts) : mktime(parts);
    if (parts->tm_wday == -1 || t > kLastSecond) return false;
    if (t < 0 && (utc || t < kFirstLocalSecond || parts->tm_year < 70)) return false;
    *out = t;
    return true;
}

bool BreakDownDate(double date, std::tm* out) { return Date_BreakDown(Date_ToSeconds(date), out); }

double Sign(double d) { return d > 0 ? 1 : (d < 0 ? -1 : 0); }

// --- current ---

GAME_BUILTIN(F_DateCurrentDatetime) { ScriptValue_SetReal(result, Date_FromSeconds(std::time(nullptr))); }

// --- creating and validating ---

// A calendar field from a sum that may not fit one; false when it does not.
bool Field(int64_t value, int* out) {
    if (value < INT32_MIN || value > INT32_MAX) return false;
    *out = static_cast<int>(value);
    return true;
}

double CreateDate(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second) {
    std::tm parts{};
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    parts.tm_isdst = -1;
    const bool fits = Field(int64_t{year} - 1900, &parts.tm_year) && Field(int64_t{month} - 1, &parts.tm_mon);
    int64_t t = -1;
    if (!fits || !Compose(&parts, s_utc, &t)) {
        VM_RuntimeError("%s", "invalid date conversion - dates earlier than 1 Jan 1970 will be incorrect");
        t = -1;
    }
    return Date_FromSeconds(t);
}

GAME_BUILTIN(F_DateCreateDatetime) {
    GAME_NEED_ARGS(6);
    int32_t year = Arg_GetInt32(args, 0);
    if (year < 1900) year = 1900;
    ScriptValue_SetReal(result, CreateDate(year, Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), Arg_GetInt32(args, 3),
                                           Arg_GetInt32(args, 4), Arg_GetInt32(args, 5)));
}

GAME_BUILTIN(F_DateCreateDate) {
    GAME_NEED_ARGS(3);
    ScriptValue_SetReal(result, CreateDate(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), 0, 0, 0));
}

// A time of day alone has no calendar day to convert: it becomes day 0 with
// the time as the fraction, which is what date_time_of and date_compare_time read.
GAME_BUILTIN(F_DateCreateTime) {
    GAME_NEED_ARGS(3);
    const double seconds = Arg_GetInt32(args, 0) * 3600.0 + Arg_GetInt32(args, 1) * 60.0 + Arg_GetInt32(args, 2);
    ScriptValue_SetReal(result, seconds / kSecondsPerDay);
}

bool ValidTime(int32_t h, int32_t m, int32_t s) { return h >= 0 && h <= 23 && m >= 0 && m <= 59 && s >= 0 && s <= 59; }
bool ValidDate(int32_t y, int32_t m, int32_t d) {
    return y >= 1970 && m >= 1 && m <= 12 && d >= 1 && d <= Date_DaysInMonth(y, m);
}

GAME_BUILTIN(F_DateValidDatetime) {
    GAME_NEED_ARGS(6);
    const bool valid = ValidDate(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1), Arg_GetInt32(args, 2)) &&
                       ValidTime(Arg_GetInt32(args, 3), Arg_GetInt32(args, 4), Arg_GetInt32(args, 5));
    ScriptValue_SetReal(result, valid ? 1 : 0);
}
GAME_BUILTIN(F_DateValidDate) {
    GAME_NEED_ARGS(3);
    ScriptValue_SetReal(result, ValidDate(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1), Arg_GetInt32(args, 2)) ? 1 : 0);
}
GAME_BUILTIN(F_DateValidTime) {
    GAME_NEED_ARGS(3);
    ScriptValue_SetReal(result, ValidTime(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1), Arg_GetInt32(args, 2)) ? 1 : 0);
}

// --- adding: always in UTC parts, normalised on the way back ---

template <int std::tm::*kField, int kFactor>
GAME_BUILTIN(F_DateInc) {
    GAME_NEED_ARGS(2);
    std::tm parts{};
    if (!BreakDownIn(Date_ToSeconds(Arg_GetReal(args, 0)), true, &parts)) {
        ScriptValue_SetReal(result, -1);
        return;
    }
    // An amount that overflows the field cannot name a date either.
    if (!Field(int64_t{parts.*kField} + int64_t{Arg_GetInt32(args, 1)} * kFactor, &(parts.*kField))) {
        ScriptValue_SetReal(result, -1);
        return;
    }
    ScriptValue_SetReal(result, Date_FromSeconds(static_cast<int64_t>(timegm(&parts))));
}

// --- parts ---

template <typename Part>
void GetPart(ScriptValue* result, ScriptValue* args, int32_t argc, double failure, Part part) {
    if (argc < 1) return;
    std::tm parts{};
    ScriptValue_SetReal(result, BreakDownDate(Arg_GetReal(args, 0), &parts) ? part(parts) : failure);
}

int64_t SecondsIntoYear(const std::tm& p, int32_t dayOffset) {
    return Date_SecondsIntoYear(p.tm_year + 1900, p.tm_mon + 1, p.tm_mday + dayOffset, p.tm_hour, p.tm_min, p.tm_sec);
}

GAME_BUILTIN(F_DateGetYear) { GetPart(result, args, argc, -1, [](const std::tm& p) { return p.tm_year + 1900.0; }); }
GAME_BUILTIN(F_DateGetMonth) { GetPart(result, args, argc, -1, [](const std::tm& p) { return p.tm_mon + 1.0; }); }
GAME_BUILTIN(F_DateGetWeek) { GetPart(result, args, argc, -1, [](const std::tm& p) { return p.tm_yday / 7 * 1.0; }); }
GAME_BUILTIN(F_DateGetDay) { GetPart(result, args, argc, -1, [](const std::tm& p) { return p.tm_mday * 1.0; }); }
GAME_BUILTIN(F_DateGetHour) { GetPart(result, args, argc, -1, [](const std::tm& p) { return p.tm_hour * 1.0; }); }
GAME_BUILTIN(F_DateGetMinute) { GetPart(result, args, argc, -1, [](const std::tm& p) { return p.tm_min * 1.0; }); }
GAME_BUILTIN(F_DateGetSecond) { GetPart(result, args, argc, -1, [](const std::tm& p) { return p.tm_sec * 1.0; }); }
GAME_BUILTIN(F_DateGetWeekday) { GetPart(result, args, argc, -1, [](const std::tm& p) { return p.tm_wday * 1.0; }); }
GAME_BUILTIN(F_DateGetDayOfYear) {
    GetPart(result, args, argc, 0, [](const std::tm& p) { return static_cast<double>(SecondsIntoYear(p, 1) / 86400); });
}
GAME_BUILTIN(F_DateGetHourOfYear) {
    GetPart(result, args, argc, 0, [](const std::tm& p) { return static_cast<double>(SecondsIntoYear(p, 0) / 3600); });
}
GAME_BUILTIN(F_DateGetMinuteOfYear) {
    GetPart(result, args, argc, 0, [](const std::tm& p) { return static_cast<double>(SecondsIntoYear(p, 0) / 60); });
}
GAME_BUILTIN(F_DateGetSecondOfYear) {
    GetPart(result, args, argc, 0, [](const std::tm& p) { return static_cast<double>(SecondsIntoYear(p, 0)); });
}

// --- spans and comparisons ---

template <const double* kFactor>
GAME_BUILTIN(F_DateSpan) {
    GAME_NEED_ARGS(2);
    ScriptValue_SetReal(result, std::fabs(Arg_GetReal(args, 0) - Arg_GetReal(args, 1)) * *kFactor);
}
constexpr double kYearSpan = 0.0027378507871321013;  // 1 / 365.25
constexpr double kMonthSpan = 0.03285420944558522;   // 12 / 365.25
constexpr double kWeekSpan = 0.14285714285714285;    // 1 / 7
constexpr double kDaySpan = 1;
constexpr double kHourSpan = 24;
constexpr double kMinuteSpan = 1440;
constexpr double kSecondSpan = 86400;

double TimeOf(double date) { return date - std::trunc(date); }

GAME_BUILTIN(F_DateCompareDatetime) {
    GAME_NEED_ARGS(2);
    ScriptValue_SetReal(result, Sign(Arg_GetReal(args, 0) - Arg_GetReal(args, 1)));
}
GAME_BUILTIN(F_DateCompareDate) {
    GAME_NEED_ARGS(2);
    const auto a = static_cast<int32_t>(Arg_GetReal(args, 0)), b = static_cast<int32_t>(Arg_GetReal(args, 1));
    ScriptValue_SetReal(result, a > b ? 1 : (a < b ? -1 : 0));
}
GAME_BUILTIN(F_DateCompareTime) {
    GAME_NEED_ARGS(2);
    ScriptValue_SetReal(result, Sign(TimeOf(Arg_GetReal(args, 0)) - TimeOf(Arg_GetReal(args, 1))));
}
GAME_BUILTIN(F_DateDateOf) {
    GAME_NEED_ARGS(1);
    ScriptValue_SetReal(result, std::trunc(Arg_GetReal(args, 0)));
}
GAME_BUILTIN(F_DateTimeOf) {
    GAME_NEED_ARGS(1);
    ScriptValue_SetReal(result, TimeOf(Arg_GetReal(args, 0)));
}

// --- texts: in the user's locale ---

// The user's locale (from the environment) for one text; "C" when it cannot
// be made. The text is formatted in it directly: the process's locale, which
// other threads read, is never switched.
class UserLocale {
public:
    UserLocale() {
        m_locale = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(0));
        if (m_locale == static_cast<locale_t>(0)) m_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    }
    ~UserLocale() {
        if (m_locale != static_cast<locale_t>(0)) freelocale(m_locale);
    }
    UserLocale(const UserLocale&) = delete;
    UserLocale& operator=(const UserLocale&) = delete;

    size_t Format(char* text, size_t size, const char* format, const std::tm* parts) const {
        return m_locale != static_cast<locale_t>(0) ? strftime_l(text, size, format, parts, m_locale)
                                                     : std::strftime(text, size, format, parts);
    }

private:
    locale_t m_locale = static_cast<locale_t>(0);
};

template <const char* kFormat>
GAME_BUILTIN(F_DateString) {
    GAME_NEED_ARGS(1);
    std::tm parts{};
    char text[1024] = "invalid time";
    if (BreakDownDate(Arg_GetReal(args, 0), &parts)) {
        if (UserLocale().Format(text, sizeof text, kFormat, &parts) == 0) text[0] = '\0';
    }
    ScriptValue_SetString(result, text);
}
constexpr char kDatetimeFormat[] = "%c";
constexpr char kDateFormat[] = "%x";
constexpr char kTimeFormat[] = "%X";

// --- calendar facts ---

GAME_BUILTIN(F_DateDaysInMonth) {
    GetPart(result, args, argc, 0,
            [](const std::tm& p) { return Date_DaysInMonth(p.tm_year + 1900, p.tm_mon + 1) * 1.0; });
}
GAME_BUILTIN(F_DateDaysInYear) {
    GetPart(result, args, argc, 365, [](const std::tm& p) { return Date_IsLeapYear(p.tm_year + 1900) ? 366.0 : 365.0; });
}
GAME_BUILTIN(F_DateLeapYear) {
    GetPart(result, args, argc, 0, [](const std::tm& p) { return Date_IsLeapYear(p.tm_year + 1900) ? 1.0 : 0.0; });
}
GAME_BUILTIN(F_DateIsToday) {
    GAME_NEED_ARGS(1);
    std::tm date{}, now{};
    const bool same = BreakDownDate(Arg_GetReal(args, 0), &date) && Misc_CurrentTm(&now) &&
                      date.tm_year == now.tm_year && date.tm_mon == now.tm_mon && date.tm_yday == now.tm_yday;
    ScriptValue_SetReal(result, same ? 1 : 0);
}

GAME_BUILTIN(F_DateSetTimezone) {
    GAME_NEED_ARGS(1);
    s_utc = Arg_GetInt32(args, 0) != 0;
}
GAME_BUILTIN(F_DateGetTimezone) { ScriptValue_SetReal(result, s_utc ? 1 : 0); }

}  // namespace

double Date_FromSeconds(int64_t t) { return (static_cast<double>(t) + 0.5) / kSecondsPerDay + kDateUnixEpochDay; }

int64_t Date_ToSeconds(double date) {
    const double seconds = (date - kDateUnixEpochDay) * kSecondsPerDay;
    // Beyond the 64-bit range no conversion succeeds anyway; keep the cast defined.
    if (!(std::fabs(seconds) < 9.0e18)) return INT64_MIN;
    return static_cast<int64_t>(seconds);
}

bool Date_BreakDown(int64_t t, std::tm* out) { return BreakDownIn(t, s_utc, out); }

bool Date_IsLeapYear(int32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int32_t Date_DaysInMonth(int32_t year, int32_t month) {
    if (month < 1 || month > 12) return 0;
    return month == 2 && Date_IsLeapYear(year) ? 29 : kMonthDays[month - 1];
}

int64_t Date_SecondsIntoYear(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second) {
    int64_t days = 0;
    for (int32_t m = 1; m < month && m <= 12; ++m) days += Date_DaysInMonth(year, m);
    return (days + day - 1) * 86400 + hour * 3600LL + minute * 60LL + second;
}

bool Misc_CurrentTm(std::tm* out) { return Date_BreakDown(std::time(nullptr), out); }

void Date_InstallServices() { g_VariableServices.currentTm = Misc_CurrentTm; }

bool Date_UsesUtc() { return s_utc; }
void Date_SetUtc(bool utc) { s_utc = utc; }

void Function_Date_Register() {
    Code_Function_Add("date_current_datetime", F_DateCurrentDatetime, 0, false);  // () -> date
    Code_Function_Add("date_current_date", F_DateCurrentDatetime, 0, false);      // () -> date (and time)
    Code_Function_Add("date_current_time", F_DateCurrentDatetime, 0, false);      // () -> date (and time)
    Code_Function_Add("date_create_datetime", F_DateCreateDatetime, 6, false);    // (y, mo, d, h, mi, s) -> date
    Code_Function_Add("date_create_date", F_DateCreateDate, 3, false);            // (y, mo, d) -> date
    Code_Function_Add("date_create_time", F_DateCreateTime, 3, false);            // (h, mi, s) -> time of day
    Code_Function_Add("date_valid_datetime", F_DateValidDatetime, 6, false);      // (y, mo, d, h, mi, s) -> bool
    Code_Function_Add("date_valid_date", F_DateValidDate, 3, false);              // (y, mo, d) -> bool
    Code_Function_Add("date_valid_time", F_DateValidTime, 3, false);              // (h, mi, s) -> bool
    Code_Function_Add("date_inc_year", F_DateInc<&std::tm::tm_year, 1>, 2, false);    // (date, n) -> date
    Code_Function_Add("date_inc_month", F_DateInc<&std::tm::tm_mon, 1>, 2, false);    // (date, n) -> date
    Code_Function_Add("date_inc_week", F_DateInc<&std::tm::tm_mday, 7>, 2, false);    // (date, n) -> date
    Code_Function_Add("date_inc_day", F_DateInc<&std::tm::tm_mday, 1>, 2, false);     // (date, n) -> date
    Code_Function_Add("date_inc_hour", F_DateInc<&std::tm::tm_hour, 1>, 2, false);    // (date, n) -> date
    Code_Function_Add("date_inc_minute", F_DateInc<&std::tm::tm_min, 1>, 2, false);   // (date, n) -> date
    Code_Function_Add("date_inc_second", F_DateInc<&std::tm::tm_sec, 1>, 2, false);   // (date, n) -> date
    Code_Function_Add("date_get_year", F_DateGetYear, 1, false);                  // (date) -> year, -1
    Code_Function_Add("date_get_month", F_DateGetMonth, 1, false);                // (date) -> 1..12, -1
    Code_Function_Add("date_get_week", F_DateGetWeek, 1, false);                  // (date) -> week from 0, -1
    Code_Function_Add("date_get_day", F_DateGetDay, 1, false);                    // (date) -> 1..31, -1
    Code_Function_Add("date_get_hour", F_DateGetHour, 1, false);                  // (date) -> 0..23, -1
    Code_Function_Add("date_get_minute", F_DateGetMinute, 1, false);              // (date) -> minute, -1
    Code_Function_Add("date_get_second", F_DateGetSecond, 1, false);              // (date) -> second, -1
    Code_Function_Add("date_get_weekday", F_DateGetWeekday, 1, false);            // (date) -> 0 Sunday .. 6, -1
    Code_Function_Add("date_get_day_of_year", F_DateGetDayOfYear, 1, false);      // (date) -> 1.., 0
    Code_Function_Add("date_get_hour_of_year", F_DateGetHourOfYear, 1, false);    // (date) -> hours, 0
    Code_Function_Add("date_get_minute_of_year", F_DateGetMinuteOfYear, 1, false);  // (date) -> minutes, 0
    Code_Function_Add("date_get_second_of_year", F_DateGetSecondOfYear, 1, false);  // (date) -> seconds, 0
    Code_Function_Add("date_year_span", F_DateSpan<&kYearSpan>, 2, false);        // (d1, d2) -> years
    Code_Function_Add("date_month_span", F_DateSpan<&kMonthSpan>, 2, false);      // (d1, d2) -> months
    Code_Function_Add("date_week_span", F_DateSpan<&kWeekSpan>, 2, false);        // (d1, d2) -> weeks
    Code_Function_Add("date_day_span", F_DateSpan<&kDaySpan>, 2, false);          // (d1, d2) -> days
    Code_Function_Add("date_hour_span", F_DateSpan<&kHourSpan>, 2, false);        // (d1, d2) -> hours
    Code_Function_Add("date_minute_span", F_DateSpan<&kMinuteSpan>, 2, false);    // (d1, d2) -> minutes
    Code_Function_Add("date_second_span", F_DateSpan<&kSecondSpan>, 2, false);    // (d1, d2) -> seconds
    Code_Function_Add("date_compare_datetime", F_DateCompareDatetime, 2, false);  // (d1, d2) -> -1/0/1
    Code_Function_Add("date_compare_date", F_DateCompareDate, 2, false);          // (d1, d2) -> -1/0/1
    Code_Function_Add("date_compare_time", F_DateCompareTime, 2, false);          // (d1, d2) -> -1/0/1
    Code_Function_Add("date_date_of", F_DateDateOf, 1, false);                    // (date) -> whole days
    Code_Function_Add("date_time_of", F_DateTimeOf, 1, false);                    // (date) -> fraction
    Code_Function_Add("date_datetime_string", F_DateString<kDatetimeFormat>, 1, false);  // (date) -> "%c"
    Code_Function_Add("date_date_string", F_DateString<kDateFormat>, 1, false);          // (date) -> "%x"
    Code_Function_Add("date_time_string", F_DateString<kTimeFormat>, 1, false);          // (date) -> "%X"
    Code_Function_Add("date_days_in_month", F_DateDaysInMonth, 1, false);         // (date) -> 28..31, 0
    Code_Function_Add("date_days_in_year", F_DateDaysInYear, 1, false);           // (date) -> 365/366
    Code_Function_Add("date_leap_year", F_DateLeapYear, 1, false);                // (date) -> bool
    Code_Function_Add("date_is_today", F_DateIsToday, 1, false);                  // (date) -> bool
    Code_Function_Add("date_set_timezone", F_DateSetTimezone, 1, false);          // (0 local, else UTC)
    Code_Function_Add("date_get_timezone", F_DateGetTimezone, 0, false);          // () -> 0 local, 1 UTC
}
