/*
 * Turns a double into decimal text in two steps: the digits and the position of the decimal point
 * are found first, then laid out in plain or exponent notation. JS_NumberToText answers NaN, the
 * infinities and both zeros itself, so JS_DoubleToDigits gets a finite, non-zero magnitude, and
 * the sign travels separately to JS_FormatDigits. The layout step measures the text before writing
 * it. Nothing is kept between calls.
 */
#include "Files/javascript/JS_NumberToText.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

char* WriteText(char* buffer, const char* text) {
    size_t length = std::strlen(text);
    std::memcpy(buffer, text, length + 1);
    return buffer + length;
}

}  // namespace

// Splits the scientific text into its digits and its exponent. For 1500 the shortest text is
// "1.5e+03", which gives the digits "15" and point 4, since 0.15 x 10^4 = 1500. Trailing zeros are
// dropped, but one digit is always left.
void JS_DoubleToDigits(double magnitude, int32_t digitCount, JSDecimalDigits* out) {
    // Scientific notation from to_chars: "d[.ddd]e[+-]xx".
    char scratch[kDecimalDigitsMax + 32];
    std::to_chars_result result;
    if (digitCount <= 0) {
        result = std::to_chars(scratch, scratch + sizeof scratch, magnitude, std::chars_format::scientific);
    } else {
        // The cap keeps the digits within out->digits. One is taken off below because to_chars
        // counts only the digits after the point.
        int32_t significant = digitCount < kDecimalDigitsMax ? digitCount : kDecimalDigitsMax;
        result = std::to_chars(scratch, scratch + sizeof scratch, magnitude, std::chars_format::scientific,
                               significant - 1);
    }
    const char* end = result.ptr;
    const char* p = scratch;
    int32_t count = 0;
    for (; p < end && *p != 'e'; ++p) {
        if (*p != '.') out->digits[count++] = *p;
    }
    int32_t exponent = 0;
    // from_chars does not accept a leading plus sign, so it is stepped over; a minus sign is kept.
    if (p < end) std::from_chars(p + (p[1] == '+' ? 2 : 1), end, exponent);
    while (count > 1 && out->digits[count - 1] == '0') --count;
    out->digits[count] = '\0';
    out->count = count;
    // The text has one digit before the point and the result has none, so the exponent goes up by
    // one.
    out->point = exponent + 1;
}

char* JS_NumberToText(char* buffer, double value, int32_t digitCount, uint32_t bufferSize) {
    if (digitCount < 0) digitCount = 0;
    // The sum is made in 64 bits so that a huge digitCount cannot overflow. The minimum of 10
    // bytes just holds "-Infinity" and its NUL.
    if (buffer == nullptr || bufferSize < static_cast<uint64_t>(digitCount) + 10) return nullptr;

    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    bool negative = (bits >> 63) != 0;
    if (((bits >> 52) & 0x7FF) == 0x7FF) {
        if (bufferSize <= 9) return nullptr;
        if ((bits & 0x000FFFFFFFFFFFFFull) != 0) return WriteText(buffer, "NaN");
        return WriteText(buffer, negative ? "-Infinity" : "Infinity");
    }
    // The shift drops the sign bit, so this matches both zeros.
    if ((bits << 1) == 0) return WriteText(buffer, negative ? "-0" : "0");

    JSDecimalDigits decimal;
    JS_DoubleToDigits(std::fabs(value), digitCount, &decimal);
    return JS_FormatDigits(buffer, decimal.digits, decimal.count, decimal.point, negative, bufferSize);
}

char* JS_FormatDigits(char* buffer, const char* digits, int32_t n, int32_t p, bool negative,
                      uint32_t bufferSize) {
    if (buffer == nullptr || digits == nullptr || n < 1) return nullptr;
    if (bufferSize < static_cast<int64_t>(n) + 6) return nullptr;

    // Measure first, so a text that does not fit writes nothing.
    const int64_t digitCount = n;
    const int64_t point = p;
    // The single digit "1" stays plain up to point 21 (1e20) and turns to "1e+21" at point 22.
    const bool exponentForm = point < -5 || point > digitCount + 20;
    char exponentText[16];
    size_t exponentLength = 0;
    int64_t length = negative ? 1 : 0;
    if (exponentForm) {
        int64_t e = point - 1;
        exponentText[0] = e < 0 ? '-' : '+';
        auto written = std::to_chars(exponentText + 1, exponentText + sizeof exponentText, e < 0 ? -e : e);
        exponentLength = static_cast<size_t>(written.ptr - exponentText);
        length += digitCount + (digitCount > 1 ? 1 : 0) + 1 + static_cast<int64_t>(exponentLength);
    } else if (point > 0) {
        length += point >= digitCount ? point : digitCount + 1;
    } else {
        // Two characters for "0.", then -point zeros, then the digits: "5" with point -1 needs 2 +
        // 1 + 1 = 4, as in "0.05".
        length += 2 - point + digitCount;
    }
    if (length + 1 > bufferSize) return nullptr;

    char* out = buffer;
    if (negative) *out++ = '-';
    if (exponentForm) {
        *out++ = digits[0];
        if (n > 1) {
            *out++ = '.';
            std::memcpy(out, digits + 1, static_cast<size_t>(n - 1));
            out += n - 1;
        }
        *out++ = 'e';
        std::memcpy(out, exponentText, exponentLength);
        out += exponentLength;
    } else if (point > 0) {
        if (point >= digitCount) {
            std::memcpy(out, digits, static_cast<size_t>(n));
            out += n;
            std::memset(out, '0', static_cast<size_t>(point - digitCount));
            out += point - digitCount;
        } else {
            // The point falls inside the digits: "125" with p = 2 is written as "12.5".
            std::memcpy(out, digits, static_cast<size_t>(p));
            out += p;
            *out++ = '.';
            std::memcpy(out, digits + p, static_cast<size_t>(n - p));
            out += n - p;
        }
    } else {
        *out++ = '0';
        *out++ = '.';
        std::memset(out, '0', static_cast<size_t>(-point));
        out += -point;
        std::memcpy(out, digits, static_cast<size_t>(n));
        out += n;
    }
    *out = '\0';
    return out;
}
