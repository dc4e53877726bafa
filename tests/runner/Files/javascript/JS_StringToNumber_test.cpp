/*
 * Checks how script text is turned into a number: blanks, hexadecimal, Infinity, decimals, Unicode
 * white space and broken UTF-8. Most tests are tables of text and expected value that go through
 * ExpectAll, which runs each row through Parse and compares the result exactly, sign of zero
 * included. A NaN in a row means the text must be refused. The last test goes the other way round,
 * writing numbers as text and requiring the same double back. The tests share no state and can run
 * in any order.
 */
#include "Files/javascript/JS_StringToNumber.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "Files/javascript/JS_NumberToText.h"
#include "NonFinite.h"

namespace {

// Parses a copy in a heap block of exactly the text's size, so a read past
// the NUL is caught by the address sanitizer.
double Parse(const char* text) {
    // The added one is the NUL, the only end mark the function gets, as no length is passed.
    size_t size = std::strlen(text) + 1;
    std::unique_ptr<char[]> copy(new char[size]);
    std::memcpy(copy.get(), text, size);
    return JS_StringToNumber(copy.get());
}

struct Case {
    const char* text;
    double value;
};

void ExpectAll(const Case* cases, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const Case& c = cases[i];
        double got = Parse(c.text);
        // NaN is unequal to itself, so it needs a branch of its own.
        if (std::isnan(c.value)) {
            EXPECT_TRUE(std::isnan(got)) << "\"" << c.text << "\" gave " << got;
        } else {
            EXPECT_EQ(got, c.value) << "\"" << c.text << "\"";
            // 0.0 and -0.0 compare as equal, so only the sign bit shows that "-0" kept its minus.
            EXPECT_EQ(std::signbit(got), std::signbit(c.value)) << "\"" << c.text << "\"";
        }
    }
}

TEST(JSStringToNumber, EmptyAndBlankTextsAreZero) {
    // The null pointer is passed directly, since Parse measures and copies its text.
    EXPECT_EQ(JS_StringToNumber(nullptr), 0.0);
    const Case cases[] = {
        {"", 0.0},
        {"   ", 0.0},
        {"\t\n\v\f\r", 0.0},
        {"\xC2\xA0\xE2\x80\xA8\xE2\x80\xA9\xEF\xBB\xBF\xE3\x80\x80", 0.0},  // NBSP LS PS BOM ideographic space
    };
    ExpectAll(cases, std::size(cases));
}

// The digits fill a signed 32-bit number: 0xFFFFFFFF is -1, and 0x100000000, one bit too long,
// leaves 0. A sign in front is refused, unlike for decimals.
TEST(JSStringToNumber, Hexadecimal) {
    const Case cases[] = {
        {"0x1A", 26},
        {" 0x1A ", 26},
        {"0X1a", 26},
        {"0xFF", 255},
        {"0xFFFFFFFF", -1},               // 32 bits read as signed
        {"0x80000000", -2147483648.0},
        {"0x7FFFFFFF", 2147483647},
        {"0x100000000", 0},               // wraps in 32 bits
        {"0x", kNaN},
        {"0xG", kNaN},
        {"0x1G", kNaN},
        {"0x 1", kNaN},
        {"-0x1A", kNaN},
        {"+0x1A", kNaN},
        {"0x1.5", kNaN},
    };
    ExpectAll(cases, std::size(cases));
}

// The word must match in full and in case, with at most one sign. The C library's strtod would
// also take "inf" and "infinity", which are refused here.
TEST(JSStringToNumber, Infinity) {
    const Case cases[] = {
        {"Infinity", kInf},
        {"+Infinity", kInf},
        {"-Infinity", -kInf},
        {"  -Infinity \n", -kInf},
        {"infinity", kNaN},
        {"Infinit", kNaN},
        {"Infinityx", kNaN},
        {"Inf", kNaN},
        {"--Infinity", kNaN},
        {"inf", kNaN},
        {"NaN", kNaN},
    };
    ExpectAll(cases, std::size(cases));
}

// 9007199254740993 is 2^53 + 1, halfway between two doubles, and rounds to the even one. An
// exponent out of range on its own can be brought back by the digits: 1e-31 times 1e330 is 1e299.
// A huge exponent must not overflow while it is read, and zero stays zero under it. Underflow
// gives a zero that keeps its sign.
TEST(JSStringToNumber, Decimal) {
    const Case cases[] = {
        {"0", 0.0},
        {"-0", -0.0},
        {"+0", 0.0},
        {"42", 42},
        {"-42", -42},
        {"+42", 42},
        {"007", 7},
        {".5", 0.5},
        {"5.", 5},
        {"-.5", -0.5},
        {"+.5e1", 5},
        {"1.5e-7", 1.5e-7},
        {"1E3", 1000},
        {"1e+3", 1000},
        {"0.1", 0.1},
        {"123456789012345678901234567890", 1.2345678901234568e29},
        {"9007199254740993", 9007199254740992.0},  // ties to even
        {"1e400", kInf},
        {"-1e400", -kInf},
        {"1e-400", 0.0},
        {"-1e-400", -0.0},
        {"0.0000000000000000000000000000001e330", 1e299},
        {"1000000000000000000000000000000e-330", 1e-300},
        {"1e99999999999999999999", kInf},
        {"0e99999999999999999999", 0.0},
        {"5e-324", 5e-324},
        {"1X5", kNaN},
        {"12 34", kNaN},
        {"1e", kNaN},
        {"1e+", kNaN},
        {"1.2.3", kNaN},
        {".", kNaN},
        {"+", kNaN},
        {"-", kNaN},
        {"+-1", kNaN},
        {"e5", kNaN},
        {"abc", kNaN},
        {"1,5", kNaN},
    };
    ExpectAll(cases, std::size(cases));
}

TEST(JSStringToNumber, UnicodeWhiteSpaceAroundTheNumber) {
    const Case cases[] = {
        {"\xE3\x80\x80" "12\xE3\x80\x80", 12},     // ideographic space
        {"\xEF\xBB\xBF" "7", 7},                    // byte-order mark
        {"8\xE2\x80\xA8", 8},                       // line separator
        {"\xE1\x9A\x80-3\xC2\xA0", -3},             // ogham space mark, no-break space
        {"\xE0\xA4\x83" "1", kNaN},                 // a spacing mark is not white space
        {"1\xE2\x80\x8D", kNaN},                    // nor is a zero-width joiner
        {"1\xC2\x85", kNaN},                        // nor next-line
        {"\xEF\xBC\x91", kNaN},                     // a full-width digit is no digit
        {"1\xC4\xB0", kNaN},                        // a code point whose low byte is '0'
        {"\xC4\xB0", kNaN},
    };
    ExpectAll(cases, std::size(cases));
}

// The lead bytes announce more bytes than the text has. The decoder must stop at the NUL, and
// Parse's exact-size block exposes a read beyond it.
TEST(JSStringToNumber, MalformedTextGivesNaNWithoutOverreading) {
    const Case cases[] = {
        {"1\xF0", kNaN},        // lone lead byte before the NUL
        {"1\xE2\x80", kNaN},    // sequence cut short at the end
        {" \xC3", kNaN},
        {"\xF0", kNaN},
        {"0x1\xF0", kNaN},
        {"Infinity\xE2", kNaN},
        {"\x80" "1", kNaN},
    };
    ExpectAll(cases, std::size(cases));
}

TEST(JSStringToNumber, ReadsBackEveryNumberText) {
    // Includes the smallest and the largest finite double, and values around the switch to
    // exponent form.
    const double values[] = {0.1, -2.5, 1e21, 1.5e-7, 5e-324, 1.7976931348623157e308, 123456789012345680000.0,
                             1e-7, 0.000001, 3.141592653589793};
    for (double value : values) {
        char buffer[256];
        // An ASSERT, because without a text in the buffer there is nothing to parse.
        ASSERT_NE(JS_NumberToText(buffer, value, 0, sizeof buffer), nullptr);
        EXPECT_EQ(Parse(buffer), value) << buffer;
    }
}

}  // namespace
