#pragma once
// The one reader of numbers written in text, shared by every conversion of a
// text to a number: `real` and its relatives, the object runtime's ToNumber and
// the values of game and extension constants. Each caller skips its own kind
// of white space and decides what may follow; what a number too large for its
// form becomes is the caller's rule, passed as an option.

#include <cstdint>

// What a decimal number beyond the range of a double becomes.
enum class NumberOutOfRange {
    Nearest,  // the nearest double: +-infinity above the largest, +-0 below the smallest
    Refuse,   // no number: the reader fails
};

// Reads the longest decimal number at the start of [begin, end): an optional
// sign, digits with an optional "." and fraction digits (at least one digit in
// all), then an optional exponent ("e" or "E", an optional sign, digits; an
// "e" without digits is not part of the number). Its value is the double
// nearest to it. Returns the first byte after the number and stores the value,
// or returns null with `out` untouched when no number begins at `begin` or the
// number is out of range under NumberOutOfRange::Refuse.
const char* Number_ReadDecimal(const char* begin, const char* end, NumberOutOfRange rule, double* out);

// Reads the run of digits of `base` (2 to 36; letters in either case) at the
// start of [begin, end) into `magnitude`, kept modulo 2^64 (so its low 32 bits
// are the 32-bit wrapping sum); `overflowed` tells whether it went past 2^64 - 1.
// Returns the first byte after the digits, or null (outputs untouched) when
// there is no digit.
const char* Number_ReadDigits(const char* begin, const char* end, int base, uint64_t* magnitude, bool* overflowed);
