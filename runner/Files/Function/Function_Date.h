#pragma once
// Date built-ins of the Misc family.
//
// A date is a real counting days since 1899-12-30 00:00 with the time of day
// as the fraction; day 25569 is 1970-01-01. Dates always count UTC time: the
// time-zone setting (local at start) only decides how dates are built from
// parts and broken down into parts, so a date made and read under one setting
// gives back its parts. Conversions work from 1970-01-01 (12 hours earlier
// for a UTC breakdown) to the end of the year 3000; outside that they fail.

#include <cstdint>
#include <ctime>

constexpr double kDateUnixEpochDay = 25569.0;
constexpr double kSecondsPerDay = 86400.0;

// Seconds since 1970-01-01 00:00:00 UTC -> date; the half second makes the way back land on t.
double Date_FromSeconds(int64_t t);
// Date -> whole seconds, truncated toward zero.
int64_t Date_ToSeconds(double date);
// Breaks seconds down by the time-zone setting; false outside the range.
bool Date_BreakDown(int64_t t, std::tm* out);
bool Date_IsLeapYear(int32_t year);
// Days in a month (1-12) of a year; 0 for another month.
int32_t Date_DaysInMonth(int32_t year, int32_t month);
// Seconds from 1 January 00:00 to the given moment of the year (month 1-12).
int64_t Date_SecondsIntoYear(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second);

// The current system time broken down by the time-zone setting; false when it
// cannot be (the current_* built-in variables read their parts from it).
bool Misc_CurrentTm(std::tm* out);

// Hands the variable layer Misc_CurrentTm for the current_* variables.
void Date_InstallServices();

// The time-zone setting: false local (the start), true UTC.
bool Date_UsesUtc();
void Date_SetUtc(bool utc);

// Registers the 49 date built-ins in their fixed order (the Misc family's registrar calls it).
void Function_Date_Register();
