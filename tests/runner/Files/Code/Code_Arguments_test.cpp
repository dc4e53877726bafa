/*
 * Pins how the argument getters turn script values into native numbers, booleans, pointers and
 * text, at the edges where conversions differ: fractions, overflow, NaN, infinity and hexadecimal
 * text. The fixture installs a named entry as the current built-in, because the error reports
 * start with its name. Most tests pass one value at index 0; the last one passes a value of the
 * wrong kind at index 2 and checks both the fallback result and the exact report.
 */
#include "Files/Code/Code_Arguments.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <limits>

#include "ErrorCapture.h"
#include "Files/Code/Code_Function.h"
#include "NonFinite.h"

namespace {

class ArgumentGetters : public testing::Test {
protected:
    void SetUp() override {
        std::strcpy(m_entry.name, "test_builtin");
        // The current built-in is global state, so the previous one is kept and put back for tests
        // that run later in the same process.
        m_previous = g_pCurrentBuiltin;
        g_pCurrentBuiltin = &m_entry;
    }
    void TearDown() override {
        g_pCurrentBuiltin = m_previous;
        for (ScriptValue& v : m_strings) ScriptValue_Free(&v);
    }
    // The fixture owns the returned value, which stays valid until TearDown. It is filled in
    // place, so no temporary has to give up its string reference.
    const ScriptValue* Str(const char* text) {
        m_strings.push_back(ScriptValue_Undefined());
        ScriptValue_SetString(&m_strings.back(), text);
        return &m_strings.back();
    }
    BuiltinFunctionEntry m_entry{};
    BuiltinFunctionEntry* m_previous = nullptr;
    // Appending to a deque leaves existing elements where they are; a vector could move them and
    // break pointers that Str handed out earlier.
    std::deque<ScriptValue> m_strings;  // stable addresses
};

// Reals are cut toward zero, so -2.9 gives -2. A finite real out of range gives INT32_MIN, while
// NaN and infinity give 0. An int64 keeps its low 32 bits: 0x100000005 becomes 5.
TEST_F(ArgumentGetters, Int32Rules) {
    struct Case { ScriptValue value; int32_t expected; };
    const Case cases[] = {
        {ScriptValue_Real(2.9), 2}, {ScriptValue_Real(-2.9), -2}, {ScriptValue_Real(3e9), INT32_MIN},
        {ScriptValue_Real(kNaN), 0}, {ScriptValue_Real(kInf), 0}, {ScriptValue_Bool(true), 1},
        {ScriptValue_Int32(-7), -7}, {ScriptValue_Int64(0x100000005ll), 5},
    };
    for (const Case& c : cases) EXPECT_EQ(Arg_GetInt32(&c.value, 0), c.expected);
    EXPECT_EQ(Arg_GetInt32(Str("12"), 0), 12);
    EXPECT_EQ(Arg_GetInt32(Str("letters"), 0), 0);
    EXPECT_EQ(Arg_GetInt32(Str(" 0x1A "), 0), 26);
}

TEST_F(ArgumentGetters, UnsignedInt64AndRealRules) {
    ScriptValue minusOne = ScriptValue_Real(-1), twoPow32 = ScriptValue_Real(4294967296.0);
    // The unsigned result is the low 32 bits of the whole number: -1 wraps to 4294967295 and 2^32
    // wraps to 0.
    EXPECT_EQ(Arg_GetUint32(&minusOne, 0), 4294967295u);
    EXPECT_EQ(Arg_GetUint32(&twoPow32, 0), 0u);
    ScriptValue big = ScriptValue_Real(1e30), i32 = ScriptValue_Int32(-3);
    EXPECT_EQ(Arg_GetInt64(&big, 0), INT64_MIN);
    EXPECT_EQ(Arg_GetInt64(&i32, 0), -3);

    ScriptValue inf = ScriptValue_Real(kInf), p60 = ScriptValue_Int64(1ll << 60);
    EXPECT_EQ(Arg_GetReal(&inf, 0), 0.0);
    EXPECT_EQ(Arg_GetReal(&p60, 0), 1152921504606846976.0);
    EXPECT_TRUE(std::isnan(Arg_GetReal(Str("abc"), 0)));
    // Hexadecimal text is taken as a signed 32-bit number, so eight F digits give -1 and not
    // 4294967295.
    EXPECT_EQ(Arg_GetReal(Str("0xFFFFFFFF"), 0), -1.0);

    ScriptValue huge = ScriptValue_Real(1e300), third = ScriptValue_Real(1.0 / 3);
    // A finite double too large for a float becomes infinity, although an infinite real read by
    // Arg_GetReal above gives 0.
    EXPECT_EQ(Arg_GetFloat(&huge, 0), std::numeric_limits<float>::infinity());
    EXPECT_EQ(Arg_GetFloat(&third, 0), 1.0f / 3);
}

// Numbers are true from just above 0.5, so -3 is false although it is not zero. A value of boolean
// kind is instead true when its payload differs from zero, which makes both 0.25 and NaN true.
TEST_F(ArgumentGetters, BoolRules) {
    struct Case { ScriptValue value; bool expected; };
    ScriptValue quarter = ScriptValue_Bool(false);
    quarter.real = 0.25;
    ScriptValue nanBool = ScriptValue_Bool(false);
    nanBool.real = kNaN;
    const Case cases[] = {
        {ScriptValue_Real(0.5), false}, {ScriptValue_Real(0.51), true}, {ScriptValue_Real(kNaN), false},
        {ScriptValue_Int32(-3), false}, {ScriptValue_Int64(2), true}, {quarter, true}, {nanBool, true},
    };
    for (const Case& c : cases) EXPECT_EQ(Arg_GetBool(&c.value, 0), c.expected);
}

TEST_F(ArgumentGetters, NumberOrPointerAndString) {
    int target = 0;
    ScriptValue p = ScriptValue_Ptr(&target), nan = ScriptValue_Real(kNaN);
    EXPECT_EQ(Arg_GetNumberOrPointer(&p, 0), reinterpret_cast<intptr_t>(&target));
    // NaN gives INT32_MIN here, unlike Arg_GetInt32, which gives 0.
    EXPECT_EQ(Arg_GetNumberOrPointer(&nan, 0), INT32_MIN);
    EXPECT_STREQ(Arg_GetString(Str("hello"), 0), "hello");
    ScriptValue object = ScriptValue_Undefined();
    object.kind = VALUE_OBJECT;
    ErrorCapture errors;
    // An object gives null without a report, whereas a real passed to the same getter is reported
    // in the next test.
    EXPECT_EQ(Arg_GetString(&object, 0), nullptr);
    EXPECT_FALSE(errors.Reported());
}

TEST_F(ArgumentGetters, WrongKindsReportTheirTexts) {
    struct Case {
        ScriptValue value;
        int which;
        const char* text;
    };
    ScriptValue args[3] = {ScriptValue_Undefined(), ScriptValue_Undefined(), ScriptValue_Undefined()};
    const Case cases[] = {
        {ScriptValue_Undefined(), 0, "test_builtin argument 3 incorrect type (5) expecting a Number (VxGR)"},
        {ScriptValue_Ptr(nullptr), 1, "test_builtin argument 3 incorrect type (3) expecting a Number (VxGF)"},
        {ScriptValue_Ptr(nullptr), 2, "test_builtin argument 3 incorrect type (3) expecting a Number (VxGI32)"},
        {ScriptValue_Undefined(), 3, "test_builtin argument 3 incorrect type (5) expecting a Number (VxGU32)"},
        {ScriptValue_Ptr(nullptr), 4, "test_builtin argument 3 incorrect type expecting a Number"},
        {ScriptValue_Undefined(), 5, "test_builtin argument 3 incorrect type (5) expecting a Number (VxGB)"},
        {ScriptValue_Bool(true), 6, "test_builtin argument 3 incorrect type (13) expecting a Number or Pointer"},
        {ScriptValue_Real(1), 7, "test_builtin argument 3 incorrect type (0) expecting a String (VxGS)"},
    };
    for (const Case& c : cases) {
        ErrorCapture errors;
        // Index 2 is reported as argument 3, since the texts count from one.
        args[2] = c.value;
        switch (c.which) {
            case 0: EXPECT_EQ(Arg_GetReal(args, 2), 0.0); break;
            case 1: EXPECT_EQ(Arg_GetFloat(args, 2), 0.0f); break;
            case 2: EXPECT_EQ(Arg_GetInt32(args, 2), 0); break;
            case 3: EXPECT_EQ(Arg_GetUint32(args, 2), 0u); break;
            case 4: EXPECT_EQ(Arg_GetInt64(args, 2), 0); break;
            case 5: EXPECT_FALSE(Arg_GetBool(args, 2)); break;
            case 6: EXPECT_EQ(Arg_GetNumberOrPointer(args, 2), -1); break;
            case 7: EXPECT_EQ(Arg_GetString(args, 2), nullptr); break;
        }
        EXPECT_TRUE(errors.Says(c.text)) << c.text << "\n--- got ---\n" << errors.Report();
    }
}

}  // namespace
