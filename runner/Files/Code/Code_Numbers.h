#pragma once
// Double-to-integer truncation as the x86 processor does it: toward zero, with
// NaN and out-of-range values giving the "integer indefinite" (lowest) value.

#include <cmath>
#include <cstdint>

constexpr double kTwoPow63 = 9223372036854775808.0;

inline int64_t Number_TruncateToInt64(double d) {
    if (!(d >= -kTwoPow63 && d < kTwoPow63)) return INT64_MIN;
    return static_cast<int64_t>(d);
}

inline int32_t Number_TruncateToInt32(double d) {
    if (!(d > -2147483649.0 && d < 2147483648.0)) return INT32_MIN;
    return static_cast<int32_t>(d);
}

// Rounds to single precision; beyond the largest float (after rounding) the
// result is the signed infinity, as the hardware gives it.
inline float Number_ToSingle(double d) {
    constexpr double kSingleOverflow = 3.4028235677973366e38;  // FLT_MAX + half an ulp
    if (std::fabs(d) >= kSingleOverflow) return d < 0 ? -HUGE_VALF : HUGE_VALF;
    return static_cast<float>(d);
}
