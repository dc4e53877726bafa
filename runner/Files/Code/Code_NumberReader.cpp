/*
 * Turns the number at the start of a byte range into a double or an unsigned 64-bit integer and
 * returns where it stopped. The decimal reader finds the number's extent by hand and then gives
 * just that range to from_chars, while the digit reader adds up the value itself. Neither reads at
 * or past end, so the text needs no terminator.
 */
#include "Files/Code/Code_NumberReader.h"

#include <charconv>
#include <limits>
#include <system_error>

namespace {

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    // Above every allowed base, so any other character ends the loop in Number_ReadDigits.
    return 99;
}

}  // namespace

const char* Number_ReadDecimal(const char* begin, const char* end, NumberOutOfRange rule, double* out) {
    const char* p = begin;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    const char* mantissa = p;

    // The decimal exponent of the first significant digit tells an overflow
    // from an underflow when the conversion reports the number out of range.
    int64_t magnitude = 0;
    bool significant = false;
    int32_t digits = 0;
    for (; p < end && IsDecimalDigit(*p); ++p, ++digits) {
        if (*p != '0') significant = true;
        if (significant) ++magnitude;
    }
    if (p < end && *p == '.') {
        for (++p; p < end && IsDecimalDigit(*p); ++p, ++digits) {
            if (*p != '0') significant = true;
            // Zeros between the point and the first significant digit count down: 0.001 ends at
            // -2, while 123.4 ends at 3.
            if (!significant) --magnitude;
        }
    }
    if (digits == 0) return nullptr;

    if (p < end && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        bool exponentNegative = false;
        if (q < end && (*q == '+' || *q == '-')) exponentNegative = *q++ == '-';
        if (q < end && IsDecimalDigit(*q)) {
            int64_t exponent = 0;
            // The value stops growing once it reaches 1000000000, so a long row of exponent digits
            // cannot overflow it.
            for (; q < end && IsDecimalDigit(*q); ++q)
                if (exponent < 1000000000) exponent = exponent * 10 + (*q - '0');
            magnitude += exponentNegative ? -exponent : exponent;
            // Moves only past an exponent that has digits, so "2e+" reads as 2 and the return
            // value points at the e.
            p = q;
        }
    }

    // from_chars takes no sign and no locale; the text was checked above, so
    // it never sees "inf", "nan" or a hexadecimal float.
    double number = 0.0;
    auto [stop, error] = std::from_chars(mantissa, p, number, std::chars_format::general);
    (void)stop;
    if (error == std::errc::result_out_of_range) {
        if (rule == NumberOutOfRange::Refuse) return nullptr;
        // 1e400 has magnitude 401 and becomes infinity; 1e-400 has -399 and becomes 0.
        number = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    *out = negative ? -number : number;
    return p;
}

const char* Number_ReadDigits(const char* begin, const char* end, int base, uint64_t* magnitude, bool* overflowed) {
    uint64_t value = 0;
    bool over = false;
    const auto radix = static_cast<uint64_t>(base);
    const char* p = begin;
    for (int d; p < end && (d = DigitValue(*p)) < base; ++p) {
        const auto digit = static_cast<uint64_t>(d);
        // Tests before multiplying, since the wrapped product could not show the overflow. In base
        // 16, sixteen F digits just fit, and a seventeenth sets the flag, which then stays set.
        if (value > (UINT64_MAX - digit) / radix) over = true;
        value = value * radix + digit;
    }
    if (p == begin) return nullptr;
    *magnitude = value;
    *overflowed = over;
    return p;
}
