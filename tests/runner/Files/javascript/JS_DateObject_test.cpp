// Date arithmetic in UTC, date text, the Date constructor and its members,
// toISOString (clipped times, invalid times) and the unimplemented Date and
// RegExp methods.

#include <cmath>
#include <string>

#include "JSStandardFixture.h"
#include "Files/javascript/JS_DateObject.h"

namespace {

// The helpers call the natives directly, without a script. NewDate builds a date through
// JS_Date_Construct, TimeOf reads the time stored in it, and Call runs a method and folds its
// result or its throw into one string, so a table can list both kinds of outcome side by side.
class JSDateObject : public JSStandardTest {
protected:
    // The text of object.method(), or "<Kind: message>" for a throw.
    static std::string Call(VxObjectBase* object, const char* method) {
        // An exception left active by an earlier call would otherwise be taken for a throw of this
        // method.
        JS_ResetExceptionState();
        Held result;
        Invoke(object, method, &result.v);
        if (g_JSException.active) return "<" + ThrownKind() + ": " + Thrown() + ">";
        return TextOf(result.v);
    }
    static VxObjectBase* NewDate(std::initializer_list<ScriptValue> args) {
        // At most eight arguments fit. They are released after the constructor returns, so callers
        // hand over fresh values and do not free them.
        ScriptValue list[8];
        int32_t n = 0;
        for (const ScriptValue& a : args) list[n++] = a;
        Held date;
        JS_Date_Construct(&date.v, nullptr, nullptr, n, list);
        for (int32_t i = 0; i < n; ++i) ScriptValue_Free(&list[i]);
        return JS_AsObject(date.v);
    }
    static double TimeOf(VxObjectBase* date) {
        const VariableListEntry* v = JS_FindMember(date, "[[PrimitiveValue]]");
        // -12345 marks a missing member. It must differ from NaN, which is what an invalid date
        // stores.
        return v != nullptr ? v->value.real : -12345;
    }
    static double ParseText(const char* text) {
        Held result;
        ScriptValue args[1] = {Str(text)};
        JS_ParseDateText(&result.v, nullptr, nullptr, 1, args);
        ScriptValue_Free(&args[0]);
        return result.v.real;
    }
};

TEST_F(JSDateObject, DayArithmetic) {
    // 1900 is divisible by 100 but not by 400, so it is no leap year; 2000 is divisible by 400, so
    // it is one.
    for (const auto& [year, days] : {std::pair{1900.0, 365.0}, {2000, 366}, {2024, 366}, {2023, 365}})
        EXPECT_EQ(JS_DaysInYear(year), days) << year;
    const struct {
        double t;
        double year, month, date;
    } times[] = {
        {0, 1970, 0, 1},
        {-1, 1969, 11, 31},
        {951782400000, 2000, 1, 29},
        {951868800000, 2000, 2, 1},
        {-62135596800000, 1, 0, 1},
        {8.64e15, 275760, 8, 13},
        {-8.64e15, -271821, 3, 20},
    };
    // Months count from 0 and days of the month from 1. Time -1 must fall back into 31 December
    // 1969, so the day is floored, not truncated toward zero. The two times in 2000 are one day
    // (86400000 ms) apart and cross from 29 February to 1 March. The last two rows are the ends of
    // the Date range, 100,000,000 days either side of 1970.
    for (const auto& c : times) {
        EXPECT_EQ(JS_YearFromTime(c.t), c.year) << c.t;
        EXPECT_EQ(JS_MonthFromTime(c.t), c.month) << c.t;
        EXPECT_EQ(JS_DateFromTime(c.t), c.date) << c.t;
    }
    // Month 2 is March: 951868800000 ms / 86400000 = day 11017.
    EXPECT_EQ(JS_MakeDay(2000, 2, 1), 11017);
    // A month outside 0 to 11 carries into the year, so month -1 of 2001 is December 2000.
    EXPECT_EQ(JS_MakeDay(2001, -1, 1), JS_MakeDay(2000, 11, 1));
    EXPECT_EQ(JS_MakeDay(2000, 11, 1) * kJSMsPerDay, 975628800000.0);
    EXPECT_EQ(JS_MakeDay(1999, 10, 1) * kJSMsPerDay, 941414400000.0);
    EXPECT_TRUE(std::isnan(JS_MakeDay(NAN, 0, 1)));
    // One millisecond past the range is already invalid, while a fraction inside the range is just
    // cut off.
    EXPECT_TRUE(std::isnan(JS_TimeClip(8.64e15 + 1)));
    EXPECT_EQ(JS_TimeClip(1.5), 1);
}

TEST_F(JSDateObject, ParseReadsTheFixedPatternAndItsZone) {
    const struct {
        const char* text;
        double expected;
    } cases[] = {
        {"2000-01-01T00:00:00.000Z", 946684800000},
        {"2000-01-01T05:30:00.000+05:30", 946684800000},
        {"2000-01-01T00:00:00.000-01:00", 946688400000},
        {"2000-01-01", 946684800000},
        {"2000-01", 946684800000},
        {"letters", 0},
        {"", 0},
    };
    // The zone offset is taken off the written time: 05:30 at +05:30 is midnight UTC, and 00:00 at
    // -01:00 is 3600000 ms later than that. Missing month, day or time fields fall back to the
    // first or to zero. Text that does not match gives 0, not NaN.
    for (const auto& c : cases) EXPECT_EQ(ParseText(c.text), c.expected) << c.text;
}

TEST_F(JSDateObject, UtcAndTheConstructorClipTheirTimes) {
    const struct {
        std::initializer_list<double> args;
        double expected;
    } utc[] = {
        {{99, 0}, 915148800000},
        {{100, 0}, -59011459200000},
        {{2000, 1, 29}, 951782400000},
        {{2000}, 946684800000},
    };
    // Year 99 means 1999, but 100 stays the year 100. A lone 2000 is read as a year here, whereas
    // the constructor below reads a lone number as a time in milliseconds.
    for (const auto& c : utc) {
        ScriptValue args[7];
        int32_t n = 0;
        for (double a : c.args) args[n++] = R(a);
        Held result;
        JS_Date_UTC(&result.v, nullptr, nullptr, n, args);
        EXPECT_EQ(result.v.real, c.expected);
    }
    EXPECT_EQ(TimeOf(NewDate({R(1.5)})), 1);
    EXPECT_TRUE(std::isnan(TimeOf(NewDate({R(1e300)}))));
    EXPECT_EQ(TimeOf(NewDate({Str("2000-02-29")})), 951782400000);
    EXPECT_EQ(TimeOf(NewDate({R(2000), R(1), R(29)})), 951782400000);
    const double now = TimeOf(NewDate({}));
    // The current time comes in whole seconds, so its milliseconds are zero.
    EXPECT_EQ(std::fmod(now, 1000), 0);
    EXPECT_GT(now, 1.6e12);
}

TEST_F(JSDateObject, ToIsoStringWritesUtcOrRaisesWithoutAValidTime) {
    const struct {
        VxObjectBase* date;
        const char* expected;
    } cases[] = {
        {NewDate({R(0)}), "1970-01-01T00:00:00.000Z"},
        {NewDate({R(951782400000)}), "2000-02-29T00:00:00.000Z"},
        {NewDate({R(-1)}), "1969-12-31T23:59:59.999Z"},
        {NewDate({R(1e300)}), "<RangeError: NoMessage>"},
        {NewDate({R(8.64e15)}), "275760-09-13T00:00:00.000Z"},
        {g_JSPrototypes.date, "<RangeError: NoMessage>"},
    };
    // Time -1 shows that the time of day is floored together with the date. A year above 9999 is
    // written with its six digits and no sign. The prototype has no valid time, so it raises the
    // same RangeError as a date clipped to NaN.
    for (const auto& c : cases) EXPECT_EQ(Call(c.date, "toISOString"), c.expected);
}

TEST_F(JSDateObject, OtherDateAndRegExpMethodsAreUnimplemented) {
    VxObjectBase* date = NewDate({R(0)});
    for (const char* method : {"getTime", "toString", "toJSON", "setUTCFullYear", "getTimezoneOffset"})
        EXPECT_EQ(Call(date, method), "<ReferenceError: unimplemented function>") << method;
    VxObjectBase* regExp = GlobalObject("RegExp");
    ASSERT_GE(regExp->m_SlotCount, 1);
    VxObjectBase* regExpPrototype = JS_AsObject(regExp->m_pSlots[0]);  // the constructor's prototype slot
    ASSERT_NE(regExpPrototype, nullptr);
    for (const char* method : {"toString", "exec", "test"})
        EXPECT_EQ(Call(regExpPrototype, method), "<ReferenceError: unimplemented function>") << method;
    // The last Call left its exception in place; without the reset, Thrown() could report that one
    // instead of the one from calling RegExp as a function.
    JS_ResetExceptionState();
    Held called;
    JS_CallFunction(g_pGlobalObject, &called.v, GlobalObject("RegExp"), 0, nullptr);
    EXPECT_EQ(Thrown(), "unimplemented function");
}

}  // namespace
