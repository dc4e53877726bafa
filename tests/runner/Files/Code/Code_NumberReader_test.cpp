/*
 * Runs tables of texts through the number readers and checks the value, the stop position and the
 * handling of numbers out of range. The first three tests call the prefix readers directly with a
 * begin and an end pointer; they return where reading stopped, or null when there is no number.
 * The last test sends the same texts through three higher-level conversions and records where
 * these agree and where they part. It defines constants in shared state, so it releases them at
 * its end.
 */
#include "Files/Code/Code_NumberReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "Files/Code/Code_Constant.h"
#include "Files/Code/Code_Conversion.h"
#include "Files/javascript/JS_StringToNumber.h"
#include "NonFinite.h"

namespace {

// The longest number is read, and the reader says where it stopped.
TEST(NumberReader, ReadsTheLongestDecimalPrefix) {
    // An exponent counts only if digits follow it: "1e+" gives 1 and stops after one character,
    // while "2E-2" is read whole. Hexadecimal is not recognised here, so "0x10" gives 0 and stops
    // at the x.
    const struct {
        const char* text;
        double value;
        int consumed;  // -1: no number
    } cases[] = {
        {"12.5abc", 12.5, 4}, {"-1.5e3x", -1500, 6}, {"+.5e1", 5, 5}, {"5.", 5, 2}, {"1e", 1, 1},
        {"1e+", 1, 1},        {"2E-2", 0.02, 4},     {"007", 7, 3},   {".", 0, -1}, {"-", 0, -1},
        {"e5", 0, -1},        {"", 0, -1},           {"0x10", 0, 1},  {"inf", 0, -1},
    };
    for (const auto& c : cases) {
        const char* end = c.text + std::strlen(c.text);
        // No case expects -99, so finding it afterwards shows that a failed read left the output
        // untouched.
        double value = -99;
        const char* stop = Number_ReadDecimal(c.text, end, NumberOutOfRange::Nearest, &value);
        if (c.consumed < 0) {
            EXPECT_EQ(stop, nullptr) << c.text;
            EXPECT_EQ(value, -99) << c.text;
        } else {
            // The assertion ends the test on null, because the subtraction below needs a pointer
            // into the text.
            ASSERT_NE(stop, nullptr) << c.text;
            EXPECT_EQ(stop - c.text, c.consumed) << c.text;
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

// Beyond the range of a double: the nearest double, or no number at all.
TEST(NumberReader, OutOfRangeFollowsTheCallersRule) {
    // The exponent 999999999999 does not fit in 32 bits, so this case also covers a reader that
    // must cope with an exponent too large to count in an int.
    const struct {
        const char* text;
        double nearest;
    } cases[] = {
        {"1e400", kInf}, {"-1e400", -kInf}, {"123456789e999999999999", kInf}, {"1e-400", 0.0}, {"-0.00001e-999", -0.0},
    };
    for (const auto& c : cases) {
        const char* end = c.text + std::strlen(c.text);
        double value = -99;
        EXPECT_EQ(Number_ReadDecimal(c.text, end, NumberOutOfRange::Nearest, &value), end) << c.text;
        EXPECT_EQ(value, c.nearest) << c.text;
        // -0.0 and 0.0 compare equal, so the sign kept by an underflowing negative number needs a
        // check of its own.
        EXPECT_EQ(std::signbit(value), std::signbit(c.nearest)) << c.text;
        value = -99;
        EXPECT_EQ(Number_ReadDecimal(c.text, end, NumberOutOfRange::Refuse, &value), nullptr) << c.text;
        EXPECT_EQ(value, -99) << c.text;
    }
    // The edges of the range are numbers under both rules.
    for (const char* text : {"1.7976931348623157e308", "4.9e-324"}) {
        double a = 0, b = 0;
        const char* end = text + std::strlen(text);
        EXPECT_EQ(Number_ReadDecimal(text, end, NumberOutOfRange::Nearest, &a), end);
        EXPECT_EQ(Number_ReadDecimal(text, end, NumberOutOfRange::Refuse, &b), end);
        EXPECT_EQ(a, std::strtod(text, nullptr));
        EXPECT_EQ(a, b);
    }
}

TEST(NumberReader, DigitRunsWrapAndFlagOverflow) {
    // In base 16 "1fZ" gives 1 * 16 + 15 = 31 and stops at Z. An overflowing run is still consumed
    // to its end, and "9" is no digit in base 8, so nothing is read.
    const struct {
        const char* text;
        int base;
        uint64_t magnitude;
        bool overflowed;
        int consumed;
    } cases[] = {
        {"1fZ", 16, 31, false, 2},
        {"FFFFFFFFFFFFFFFF", 16, UINT64_MAX, false, 16},
        {"10000000000000000", 16, 0, true, 17},  // 2^64 wraps to 0
        {"18446744073709551616", 10, 0, true, 20},
        {"123x", 10, 123, false, 3},
        {"9", 8, 0, false, -1},
    };
    for (const auto& c : cases) {
        uint64_t magnitude = 7;
        bool overflowed = false;
        const char* stop = Number_ReadDigits(c.text, c.text + std::strlen(c.text), c.base, &magnitude, &overflowed);
        if (c.consumed < 0) {
            EXPECT_EQ(stop, nullptr) << c.text;
            EXPECT_EQ(magnitude, 7u) << c.text;
            continue;
        }
        ASSERT_NE(stop, nullptr) << c.text;
        EXPECT_EQ(stop - c.text, c.consumed) << c.text;
        EXPECT_EQ(magnitude, c.magnitude) << c.text;
        EXPECT_EQ(overflowed, c.overflowed) << c.text;
    }
}

// The three readers of numbers in text agree wherever their rules do: `real`
// and the object runtime give the nearest double, a constant's value text
// refuses a number out of range (the constant is then the real 0).
TEST(NumberReader, RealToNumberAndConstantsShareOneReading) {
    // "1e" separates the three: `real` takes the prefix 1, ToNumber wants the whole text to be a
    // number and gives NaN, and the constant becomes 0.
    const struct {
        const char* text;
        double real;      // real(text)
        double script;    // the object runtime's ToNumber
        double constant;  // a constant defined with this value text
    } cases[] = {
        {"1e400", kInf, kInf, 0},         {"-1e400", -kInf, -kInf, 0},   {"1e-400", 0, 0, 0},
        {"2.5e3", 2500, 2500, 2500},      {" 2.5e3 ", 2500, 2500, 2500}, {"1e", 1, NAN, 0},
        {"0x1A", 0, 26, 26},              {".5", 0.5, 0.5, 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ScriptValue v = ScriptValue_Undefined();
        ScriptValue_SetString(&v, c.text);
        EXPECT_EQ(ScriptValue_ToReal(&v), c.real);
        ScriptValue_Free(&v);
        // NaN is unequal to itself, so EXPECT_EQ could not confirm it.
        if (std::isnan(c.script))
            EXPECT_TRUE(std::isnan(JS_StringToNumber(c.text)));
        else
            EXPECT_EQ(JS_StringToNumber(c.text), c.script);
        // Each round defines the same name again, so the lookup below must return the newest
        // definition.
        ASSERT_TRUE(Code_Constant_Define("number_reader_probe", c.text));
        EXPECT_EQ(Code_Constant_FindNoCase("number_reader_probe")->real, c.constant);
    }
    Code_Constant_Free();
}

}  // namespace
