#pragma once
// Test support: the size of the window most display tests draw in.

#include <cstdint>

constexpr int32_t kWidth = 64;
constexpr int32_t kHeight = 48;
