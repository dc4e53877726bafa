#pragma once
// Character tables shared by the object runtime: the Unicode property lookup,
// the white-space class of number parsing and trimming, and radix digits.

#include <cstdint>

#include <utf8proc.h>

// The two digit tables of radix conversions (36 characters each).
extern const char g_radixDigitsLower[37];
extern const char g_radixDigitsUpper[37];

// The property record of a code point. Anything above 0x10FFFF (negative
// values count as huge) gives the record of unassigned code points, category 0.
const utf8proc_property_t* JS_GetCharProperty(uint32_t codePoint);

// White space and line terminators of the script language: tab, vertical tab,
// form feed, space, no-break space, byte-order mark, every space separator,
// line feed, carriage return, line and paragraph separators.
bool JS_IsWhiteSpace(int32_t codePoint);

// The value of `character` as a digit of `radix` (either letter case), or -1.
int32_t Radix_DigitValue(int32_t character, int32_t radix);
bool Radix_IsDigit(int32_t character, int32_t radix);
