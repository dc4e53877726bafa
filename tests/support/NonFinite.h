#pragma once
// Test support: the doubles that are not numbers or not finite, as the
// number tests feed them in and expect them back.

#include <limits>

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
