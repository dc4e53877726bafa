#pragma once
// The number a string stands for when the object runtime converts it.

// Empty text, text of white space only and null give 0. Otherwise, after
// leading white space: "0x"/"0X" and hexadecimal digits (accumulated in 32
// bits and read as signed, so "0xFFFFFFFF" is -1), "Infinity" with an optional
// sign, or a decimal number (sign, digits, ".", fraction, exponent) rounded to
// the nearest double. Only white space may follow; anything else gives NaN.
double JS_StringToNumber(const char* text);
