#pragma once
// Numbers as text in the object runtime's layout.
//
// Digits come as d1 ... dn (no leading or trailing zeros) with a decimal-point
// position p: value = 0.d1...dn x 10^p. Plain notation is used while
// -5 <= p <= n + 20, exponent notation ("1e+21", "1.5e-7") otherwise.

#include <cstdint>

// Every double's exact decimal expansion has at most 767 significant digits.
constexpr int32_t kDecimalDigitsMax = 780;

struct JSDecimalDigits {
    char digits[kDecimalDigitsMax + 1];  // NUL-terminated
    int32_t count;                       // n
    int32_t point;                       // p
};

// The digits of a finite, non-zero magnitude: the shortest string that reads
// back as the same double when digitCount is 0 or below, else digitCount
// significant digits rounded to nearest (trailing zeros dropped).
void JS_DoubleToDigits(double magnitude, int32_t digitCount, JSDecimalDigits* out);

// Writes the text of value into buffer and returns the address of its NUL, or
// null when the buffer is too small (below digitCount + 10 bytes nothing is
// written). NaN, the infinities, 0 and -0 give "NaN", "Infinity",
// "-Infinity", "0" and "-0".
char* JS_NumberToText(char* buffer, double value, int32_t digitCount, uint32_t bufferSize);

// Lays out n digits with decimal-point position p; returns the address of the
// NUL, or null when the text does not fit in bufferSize bytes.
char* JS_FormatDigits(char* buffer, const char* digits, int32_t n, int32_t p, bool negative,
                      uint32_t bufferSize);
