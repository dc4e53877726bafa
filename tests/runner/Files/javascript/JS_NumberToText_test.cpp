/*
 * Checks the conversion of doubles to JavaScript number text: shortest digits, a requested number
 * of significant digits, special values and tight buffers. A helper fills a buffer with a marker,
 * converts, and checks the returned end before handing back the text for comparison.
 * JS_FormatDigits is also fed digits and a decimal point directly, which pins its size limits
 * without depending on how the digits were produced. The last test draws random bit patterns and
 * lets strtod judge both the round trip and the shortness.
 */
#include "Files/javascript/JS_NumberToText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "NonFinite.h"

namespace {

// The text, or "<null>" when the conversion refuses; checks the returned end.
std::string Text(double value, int32_t digitCount = 0, uint32_t bufferSize = 256) {
    char buffer[1024];
    // With the marker in every byte, a missing terminator shows up as '#' at the returned end
    // instead of passing thanks to a stray zero on the stack.
    std::memset(buffer, '#', sizeof buffer);
    char* end = JS_NumberToText(buffer, value, digitCount, bufferSize);
    if (end == nullptr) return "<null>";
    EXPECT_EQ(*end, '\0');
    EXPECT_EQ(end, buffer + std::strlen(buffer));
    // The terminator has to fit too, so the length stays strictly below the size passed in, which
    // is usually smaller than the real array.
    EXPECT_LT(static_cast<uint32_t>(end - buffer), bufferSize);
    return buffer;
}

TEST(JSNumberToText, ShortestDigitsLaidOut) {
    struct Case { double value; const char* text; };
    // Small values switch to an exponent between 0.000001 and 1e-7, and extra digits do not move
    // that point: 1.25e-6 is written out with zeros, 1.25e-7 is not.
    const Case cases[] = {
        {123.456, "123.456"},
        {100, "100"},
        {0.1, "0.1"},
        {0.000001, "0.000001"},
        {1e-7, "1e-7"},
        {1.5e-7, "1.5e-7"},
        {1e20, "100000000000000000000"},
        {1e21, "1e+21"},
        {1.5e21, "1500000000000000000000"},
        {123456789012345680000.0, "123456789012345680000"},
        {1.2345678901234568e38, "1.2345678901234568e+38"},
        {1e38, "1e+38"},
        {1e300, "1e+300"},
        {-2.5, "-2.5"},
        {5e-324, "5e-324"},
        {-5e-324, "-5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {2.2250738585072014e-308, "2.2250738585072014e-308"},
        {7, "7"},
        {-42, "-42"},
        {9007199254740992.0, "9007199254740992"},
        {123.5, "123.5"},
        {0.1 + 0.2, "0.30000000000000004"},
        {-0.0000123, "-0.0000123"},
        {1.25e-6, "0.00000125"},
        {1.25e-7, "1.25e-7"},
    };
    for (const Case& c : cases) EXPECT_EQ(Text(c.value), c.text) << c.text;
}

TEST(JSNumberToText, SpecialValues) {
    EXPECT_EQ(Text(0.0), "0");
    // The sign survives on zero and infinity but is dropped for NaN.
    EXPECT_EQ(Text(-0.0), "-0");
    EXPECT_EQ(Text(std::nan("")), "NaN");
    EXPECT_EQ(Text(-std::nan("")), "NaN");
    EXPECT_EQ(Text(kInf), "Infinity");
    EXPECT_EQ(Text(-kInf), "-Infinity");
}

TEST(JSNumberToText, SignificantDigitForms) {
    struct Case { double value; int32_t digits; const char* text; };
    // A positive count rounds to that many significant digits before layout: 123.456 at 2 digits
    // becomes 12, padded to 120, and 9.99 at 2 digits carries over into 10.
    const Case cases[] = {
        {123.456, 2, "120"},
        {123.456, 4, "123.5"},
        {123.456, 20, "123.45600000000000307"},  // exact digits beyond the 17th
        {0.5, 20, "0.5"},                  // trailing zeros dropped
        {0.1, 20, "0.10000000000000000555"},
        {1.0 / 3.0, 5, "0.33333"},
        {0.000123456, 3, "0.000123"},
        {9.99, 2, "10"},
        {2.5, 1, "2"},                     // ties go to the even digit
        {3.5, 1, "4"},
        {-1.6e-7, 1, "-2e-7"},
        {1e21, 3, "1e+21"},
        {5e-324, 1, "5e-324"},
        {5e-324, 800, "<null>"},           // too many digits for 256 bytes
    };
    for (const Case& c : cases) EXPECT_EQ(Text(c.value, c.digits), c.text) << c.text;
    // Every digit of the smallest denormal's exact expansion (751 significant digits).
    std::string exact = Text(5e-324, 1000, 1024);
    EXPECT_EQ(exact.rfind("4.9406564584124654417656879286822137236505980", 0), 0u) << exact;
    EXPECT_EQ(exact.substr(exact.size() - 5), "e-324");
}

TEST(JSNumberToText, BufferLimits) {
    // Below digit count + 10 bytes nothing is written.
    char buffer[16];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(JS_NumberToText(buffer, 1.0, 0, 9), nullptr);
    EXPECT_EQ(JS_NumberToText(buffer, kInf, 0, 9), nullptr);
    // Seven digits ask for 7 + 10 = 17 bytes, one more than offered, even though the text of 1.0
    // is a single character.
    EXPECT_EQ(JS_NumberToText(buffer, 1.0, 7, 16), nullptr);
    EXPECT_EQ(buffer[0], '#');
    EXPECT_EQ(Text(1.0, -4, 10), "1");                // a negative count counts as 0
    EXPECT_EQ(Text(-kInf, 0, 10), "-Infinity");

    // Texts that only just fit, and one byte short.
    EXPECT_EQ(Text(-1.2345678901234568e-300, 0, 25), "-1.2345678901234568e-300");
    EXPECT_EQ(Text(-1.2345678901234568e-300, 0, 24), "<null>");
    EXPECT_EQ(Text(-1e20, 0, 23), "-100000000000000000000");
    EXPECT_EQ(Text(-1e20, 0, 22), "<null>");
}

TEST(JSNumberToText, FormatDigitsMeasuresBeforeWriting) {
    struct Case { const char* digits; int32_t p; bool negative; uint32_t size; const char* text; };
    // The digits are read as a fraction, 0.digits times ten to the power p, so "123" with p = 2 is
    // 12.3.
    const Case cases[] = {
        {"5", -323, false, 7, "5e-324"},
        {"5", -323, true, 8, "-5e-324"},
        {"5", -323, true, 7, nullptr},    // no room for the NUL after the exponent
        {"25", -5, true, 11, "-0.0000025"},
        {"25", -5, true, 10, nullptr},    // the zeros do not fit
        {"15", 22, false, 23, "1500000000000000000000"},
        {"15", 22, false, 22, nullptr},
        {"123", 1, false, 9, "1.23"},
        {"123", 1, false, 8, nullptr},    // below n + 6
        {"1", 1, false, 7, "1"},
        {"123", 3, false, 9, "123"},
        {"123", 2, false, 9, "12.3"},
        {"12", -6, false, 9, "1.2e-7"},
        {"12", 23, false, 9, "1.2e+22"},
    };
    for (const Case& c : cases) {
        char buffer[64];
        std::memset(buffer, '#', sizeof buffer);
        char* end = JS_FormatDigits(buffer, c.digits, static_cast<int32_t>(std::strlen(c.digits)), c.p,
                                    c.negative, c.size);
        if (c.text == nullptr) {
            EXPECT_EQ(end, nullptr) << c.digits << " p=" << c.p << " size=" << c.size;
            EXPECT_EQ(buffer[0], '#');
        } else {
            ASSERT_NE(end, nullptr) << c.text;
            EXPECT_STREQ(buffer, c.text);
            EXPECT_EQ(end, buffer + std::strlen(c.text));
        }
        // The byte after the declared size still lies inside the 64-byte array, so an overrun by
        // one is detected without leaving the array.
        EXPECT_EQ(buffer[c.size], '#') << "wrote past the buffer";
    }
}

TEST(JSNumberToText, ShortestTextReadsBackAsTheSameDouble) {
    std::mt19937_64 random(12345);
    for (int i = 0; i < 20000; ++i) {
        uint64_t bits = random();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        if (!std::isfinite(value) || value == 0) continue;
        std::string text = Text(value);
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), value) << text;
        // No representation with fewer digits reads back.
        JSDecimalDigits shortest;
        JS_DoubleToDigits(std::fabs(value), 0, &shortest);
        // A single digit cannot be shortened, and asking for a count of 0 would select the
        // shortest form again.
        if (shortest.count > 1) {
            JSDecimalDigits fewer;
            JS_DoubleToDigits(std::fabs(value), shortest.count - 1, &fewer);
            char buffer[kDecimalDigitsMax + 32];
            // The digits carry neither sign nor point, so the magnitude is rebuilt as a fraction:
            // digits 123 with point 2 become 0.123e2, which is 12.3.
            snprintf(buffer, sizeof buffer, "0.%se%d", fewer.digits, fewer.point);
            EXPECT_NE(std::strtod(buffer, nullptr), std::fabs(value)) << text;
        }
    }
}

}  // namespace
