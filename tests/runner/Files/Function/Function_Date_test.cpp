// Date built-ins through the registry, in a fixed time zone (five hours west
// of UTC, no daylight saving) so that local and UTC breakdowns differ.

#include "Files/Function/Function_Date.h"

#include <clocale>
#include <cstdlib>
#include <string>
#include <ctime>

#include "../Code/ErrorCapture.h"
#include "BuiltinByName.h"
#include "Files/Function/Function_Misc.h"
#include "Files/Variable/Variable_Services.h"

namespace {

// Dates made from calendar fields sit half a second past the second they name, so exact
// expectations add this fraction of a day.
constexpr double kHalfSecond = 0.5 / 86400.0;
// Dates count days, with 1 January 1970 at 25569. Thirty years of 365 days plus 7 leap days make
// 10957, and 25569 + 10957 = 36526.
constexpr double kDay2000 = 36526;  // 2000-01-01

// TZ and the UTC setting are shared by the whole process, so both are set before each test, and
// afterwards TZ is restored and the setting cleared. A test therefore starts in local time at EST5
// and calls Utc() where it wants the other breakdown.
class DateTest : public testing::Test {
protected:
    static void SetUpTestSuite() { RegisterOnce("date_get_year", Function_Date_Register); }
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        hadTz_ = tz != nullptr;
        // Copied because the setenv below may invalidate the pointer that getenv returned.
        if (hadTz_) tz_ = tz;
        setenv("TZ", "EST5", 1);
        // Makes the C library reread TZ; without it local conversions could keep using the
        // previous zone.
        tzset();
        Date_SetUtc(false);
    }
    void TearDown() override {
        // An unset TZ and an empty one can select different zones, so hadTz_ decides between
        // restoring the text and removing the variable.
        if (hadTz_) setenv("TZ", tz_.c_str(), 1);
        else unsetenv("TZ");
        tzset();
        Date_SetUtc(false);
    }
    static void Utc() { CallByName("date_set_timezone", {1}); }
    // Months and days count from 1. The fields are taken in the zone setting in force at the call,
    // so under EST5 the same arguments give a value 5/24 of a day later than under UTC.
    static double Create(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
        return RealByName("date_create_datetime", {y, mo, d, h, mi, s});
    }

    bool hadTz_ = false;
    std::string tz_;
};

TEST_F(DateTest, CreatingInUtcAndLocalTimeKeepsDatesInUtc) {
    Utc();
    const double utc = Create(2000, 1, 1);
    EXPECT_DOUBLE_EQ(utc, kDay2000 + kHalfSecond);
    EXPECT_EQ(RealByName("date_get_year", {utc}), 2000);
    EXPECT_EQ(RealByName("date_get_hour", {utc}), 0);

    CallByName("date_set_timezone", {0});
    const double local = Create(2000, 1, 1);
    EXPECT_NEAR(local, kDay2000 + 5.0 / 24.0 + kHalfSecond, 1e-9) << "local midnight is 05:00 UTC";
    EXPECT_EQ(RealByName("date_get_hour", {local}), 0) << "read back under the same setting";
    // The setting changes how a date is read, not the number itself: the local midnight made above
    // now reads as hour 5.
    Utc();
    EXPECT_EQ(RealByName("date_get_hour", {local}), 5);
    EXPECT_EQ(RealByName("date_get_hour", {utc}), 0);
}

TEST_F(DateTest, AddingNormalisesInUtcWhateverTheSetting) {
    // Noon at EST5 is 17:00 UTC on the same day, so both zones agree on the date. One month on is
    // 31 February, three days past the 28th, hence 3 March.
    const double jan31 = Create(2001, 1, 31, 12);
    const double next = RealByName("date_inc_month", {jan31, 1});
    Utc();
    EXPECT_EQ(RealByName("date_get_month", {next}), 3) << "31 January + 1 month = 3 March";
    EXPECT_EQ(RealByName("date_get_day", {next}), 3);
    const double leap = RealByName("date_inc_month", {Create(2004, 1, 31), 1});
    EXPECT_EQ(RealByName("date_get_day", {leap}), 2) << "2 March in a leap year";
    // Both dates carry the same extra half second, which cancels in the subtraction and leaves the
    // whole span.
    EXPECT_NEAR(RealByName("date_inc_week", {Create(2000, 1, 1), 2}) - Create(2000, 1, 1), 14, 1e-9);
    EXPECT_NEAR(RealByName("date_inc_hour", {Create(2000, 1, 1), -3}) - Create(2000, 1, 1), -3.0 / 24, 1e-9);
}

TEST_F(DateTest, PartsOfTheYear) {
    Utc();
    struct Case {
        const char* name;
        double date;
        double expected;
    };
    // The dates are made while UTC is in force, as the readers will see them. Days of the year
    // count from 1, but weeks, hours, minutes and seconds count from 0: 00:01 on 2 January is 1440
    // + 1 = 1441. Saturday is 6. The year 2100 divides by 100 but not by 400, so it has no 29
    // February.
    const std::vector<Case> cases = {
        {"date_get_week", Create(2001, 1, 7, 23, 59, 59), 0},
        {"date_get_week", Create(2001, 1, 8), 1},
        {"date_get_day_of_year", Create(2001, 1, 1), 1},
        {"date_get_day_of_year", Create(2001, 12, 31), 365},
        {"date_get_hour_of_year", Create(2001, 1, 1, 5, 30), 5},
        {"date_get_minute_of_year", Create(2001, 1, 2, 0, 1), 1441},
        {"date_get_second_of_year", Create(2001, 2, 1, 0, 0, 7), 31 * 86400 + 7},
        {"date_get_weekday", Create(2000, 1, 1), 6},
        {"date_days_in_month", Create(2000, 2, 10), 29},
        {"date_days_in_month", Create(2100, 2, 10), 28},
        {"date_days_in_year", Create(2000, 6, 1), 366},
        {"date_days_in_year", Create(2100, 6, 1), 365},
        {"date_leap_year", Create(1996, 6, 1), 1},
        {"date_leap_year", Create(1900 + 200, 6, 1), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(RealByName(c.name, {c.date}), c.expected) << c.name;
}

TEST_F(DateTest, ValidityComparisonsAndSpans) {
    struct Case {
        const char* name;
        std::vector<Val> args;
        double expected;
    };
    // Comparisons work on the number, not on local days: at EST5, 36526.1 is 21:24 on 31 December
    // and 36526.9 is 16:36 on 1 January, yet date_compare_date calls them equal. Spans ignore the
    // order of their arguments, so 12 and 10.5 are 1.5 * 24 = 36 hours apart.
    const std::vector<Case> cases = {
        {"date_valid_date", {1969, 12, 31}, 0},
        {"date_valid_date", {2000, 2, 29}, 1},
        {"date_valid_date", {2100, 2, 29}, 0},
        {"date_valid_date", {2001, 13, 1}, 0},
        {"date_valid_datetime", {2000, 1, 1, 23, 59, 59}, 1},
        {"date_valid_datetime", {2000, 1, 1, 24, 0, 0}, 0},
        {"date_valid_time", {0, 60, 0}, 0},
        {"date_compare_date", {36526.9, 36526.1}, 0},
        {"date_compare_time", {36526.9, 36526.1}, 1},
        {"date_compare_datetime", {36526.1, 36526.9}, -1},
        {"date_date_of", {36526.75}, 36526},
        {"date_time_of", {36526.75}, 0.75},
        {"date_day_span", {10.5, 12}, 1.5},
        {"date_hour_span", {12, 10.5}, 36},
        {"date_week_span", {0, 14}, 2},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(RealByName(c.name, c.args), c.expected) << c.name;
}

TEST_F(DateTest, TheTimeZoneSettingTakesAnyNonZeroAsUtc) {
    EXPECT_EQ(RealByName("date_get_timezone"), 0);
    // The setting is kept as a flag, so 5 reads back as 1.
    CallByName("date_set_timezone", {5});
    EXPECT_EQ(RealByName("date_get_timezone"), 1);
    CallByName("date_set_timezone", {0});
    EXPECT_EQ(RealByName("date_get_timezone"), 0);
}

TEST_F(DateTest, DatesBefore1970FailQuietlyWhenReadAndLoudlyWhenMade) {
    const double dec31 = 25568.5;  // 1969-12-31 12:00 UTC
    // At EST5 each reader falls back to its own value: -1 for the year, 0 for the day of the year,
    // 365 for the length of the year.
    EXPECT_EQ(RealByName("date_get_year", {dec31}), -1);
    EXPECT_EQ(RealByName("date_get_day_of_year", {dec31}), 0);
    EXPECT_EQ(RealByName("date_days_in_year", {dec31}), 365);
    EXPECT_EQ(TextByName("date_datetime_string", {dec31}), "invalid time");
    Utc();
    EXPECT_EQ(RealByName("date_get_year", {dec31}), 1969) << "a UTC breakdown reaches 12 hours before 1970";

    ErrorCapture errors;
    const double made = Create(1969, 6, 1);
    EXPECT_TRUE(errors.Says("invalid date conversion - dates earlier than 1 Jan 1970 will be incorrect"));
    // The failed conversion's -1 goes through the usual formula as if it were a count of seconds,
    // which lands half a second before 1 January 1970.
    EXPECT_DOUBLE_EQ(made, (-1 + 0.5) / 86400 + 25569);
}

// Local midnight of 1 Jan 1970 lies before 0 in every zone east of UTC: it is
// still a date that can be made and read back. The second before it is not,
// except west of UTC, where it already lies in 1970 in UTC.
TEST_F(DateTest, TheFirstDayOf1970CanBeMadeInEveryZone) {
    // POSIX zone strings count hours west of UTC, so the negative ones lie to the east. At LINT-14
    // the first local midnight is 14 * 3600 = 50400 seconds before 0.
    struct Case {
        const char* zone;
        bool secondBeforeIsADate;
    } cases[] = {{"EST5", true}, {"UTC0", false}, {"CET-1", false}, {"IST-5:30", false}, {"LINT-14", false}};
    for (const Case& c : cases) {
        const char* zone = c.zone;
        SCOPED_TRACE(zone);
        setenv("TZ", zone, 1);
        tzset();
        ErrorCapture errors;
        const double first = Create(1970, 1, 1);
        EXPECT_FALSE(errors.Reported()) << errors.Report();
        EXPECT_EQ(RealByName("date_get_year", {first}), 1970);
        EXPECT_EQ(RealByName("date_get_month", {first}), 1);
        EXPECT_EQ(RealByName("date_get_day", {first}), 1);
        EXPECT_EQ(RealByName("date_get_hour", {first}), 0);
        EXPECT_EQ(RealByName("date_get_day_of_year", {first}), 1);
        EXPECT_NE(TextByName("date_datetime_string", {first}), "invalid time");
        // Clears the capture so that the last check sees just the report of the second date.
        errors.Reset();
        Create(1969, 12, 31, 23, 59, 59);
        // Exactly one of the two must hold: an error, or a usable date. At EST5 the second before
        // midnight is 04:59:59 UTC on 1 January, 17999 seconds after 0.
        EXPECT_NE(errors.Says("invalid date conversion"), c.secondBeforeIsADate);
    }
}

// The text forms use the user's locale without switching the process's: the
// audio threads and every other thread go on reading the one they had.
TEST_F(DateTest, TextFormsLeaveTheProcessLocaleAsItWas) {
    ASSERT_NE(std::setlocale(LC_ALL, "C.utf8"), nullptr);
    // Copied at once, since a later setlocale call may overwrite the returned text.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    // The environment now asks for a different locale from the process's C.utf8, so a switch to
    // the user's locale that was not undone would show below.
    setenv("LC_ALL", "C", 1);
    EXPECT_EQ(TextByName("date_time_string", {Create(2000, 1, 1, 13, 5, 9)}), "13:05:09");
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), before);
    unsetenv("LC_ALL");
    std::setlocale(LC_ALL, "C");
}

TEST_F(DateTest, TextFormsUseTheBrokenDownTime) {
    // Pins the month and day names and the field order, whatever language the machine is set to.
    setenv("LC_ALL", "C", 1);
    Utc();
    const double date = Create(2000, 1, 1, 13, 5, 9);
    EXPECT_EQ(TextByName("date_datetime_string", {date}), "Sat Jan  1 13:05:09 2000");
    EXPECT_EQ(TextByName("date_date_string", {date}), "01/01/00");
    EXPECT_EQ(TextByName("date_time_string", {date}), "13:05:09");
    unsetenv("LC_ALL");
}

TEST_F(DateTest, TodayAndTheCurrentTime) {
    const double now = RealByName("date_current_datetime");
    EXPECT_EQ(RealByName("date_is_today", {now}), 1);
    EXPECT_EQ(RealByName("date_is_today", {now - 1}), 0);
    std::tm parts{};
    ASSERT_TRUE(Misc_CurrentTm(&parts));
    EXPECT_EQ(RealByName("date_get_year", {now}), parts.tm_year + 1900);
}

TEST_F(DateTest, TheCurrentVariablesFollowTheTimeZoneSetting) {
    Date_InstallServices();
    std::tm parts{};
    ASSERT_TRUE(VariableServices_CurrentTm(&parts));
    // tm_gmtoff is in seconds east of UTC, so EST5 gives -18000.
    EXPECT_EQ(parts.tm_gmtoff, -5 * 3600) << "local time";
    Utc();
    ASSERT_TRUE(VariableServices_CurrentTm(&parts));
    EXPECT_EQ(parts.tm_gmtoff, 0);
    VariableServices_Reset();
}

TEST_F(DateTest, AmountsBeyondTheCalendarFieldsFailInsteadOfOverflowing) {
    Utc();
    const double date = Create(2000, 1, 1, 0, 0, 59);
    // 59 + 2147483647 no longer fits the int that holds the seconds, so the result is -1 rather
    // than a wrapped date. In the next call, turning weeks into days by multiplying by 7 leaves
    // the range too.
    EXPECT_EQ(RealByName("date_inc_second", {date, 2147483647}), -1);
    EXPECT_EQ(RealByName("date_inc_week", {date, -2147483647}), -1);
    ErrorCapture errors;
    // The smallest int as a year cannot have 1900 taken off it for tm_year. The result and the
    // message match those of a date before 1970.
    EXPECT_DOUBLE_EQ(RealByName("date_create_date", {-2147483647.0 - 1, 1, 1}), (-1 + 0.5) / 86400 + 25569);
    EXPECT_TRUE(errors.Says("invalid date conversion"));
}

TEST_F(DateTest, ATimeOfDayIsTheFractionOfDayZero) {
    const double t = RealByName("date_create_time", {18, 0, 0});
    // Six hours short of a day is 18 / 24 = 0.75, with no half second added, unlike dates made
    // from calendar fields.
    EXPECT_DOUBLE_EQ(RealByName("date_time_of", {t}), 0.75);
    // The whole days are ignored: 0.75 is later than the 0.5 of day 36526.
    EXPECT_EQ(RealByName("date_compare_time", {t, 36526.5}), 1);
}

}  // namespace
