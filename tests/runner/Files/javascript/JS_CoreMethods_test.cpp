// The core-side helpers: radix digits, the sign test, Boolean called as a
// function and Math.random's generator.

#include <cmath>
#include <cstring>
#include <string>

#include "JSRuntimeFixture.h"
#include "Files/javascript/JS_CoreMethods.h"

namespace {

// Traced, 255 in radix 16 is 15 * 16 + 15, so "ff". Zero must give "0" rather than an empty text,
// and 4294967296 (2^32) needs more than 32 bits, so the digits cannot pass through an int32_t.
TEST(JSRadixText, IntegerDigits) {
    const struct {
        double x;
        int32_t radix;
        const char* expected;
    } cases[] = {{255, 16, "ff"}, {0, 10, "0"}, {35, 36, "z"}, {8, 2, "1000"}, {4294967296.0, 16, "100000000"}};
    for (const auto& c : cases) {
        char text[kJSRadixIntegerDigits + 1];
        JS_IntegerToRadixText(c.x, c.radix, text);
        EXPECT_STREQ(text, c.expected) << c.x << " in radix " << c.radix;
    }
    char largest[kJSRadixIntegerDigits + 1];
    // The largest finite double is (2^53 - 1) * 2^971: 53 ones followed by 971 zeros, which makes
    // 1024 binary digits plus the terminator.
    JS_IntegerToRadixText(1.7976931348623157e308, 2, largest);
    EXPECT_EQ(std::strlen(largest), 1024u);
    EXPECT_EQ(std::string(largest, 53), std::string(53, '1'));
}

TEST(JSRadixText, FractionDigitsEndOrStopAtTheirBound) {
    const struct {
        double x;
        int32_t radix;
        const char* expected;
    } cases[] = {{0.5, 2, "1"}, {0.25, 4, "1"}, {0.75, 2, "11"}, {0, 2, ""}, {-0.5, 2, ""}, {0.5, 16, "8"}};
    for (const auto& c : cases) {
        char text[kJSRadixFractionDigits + 1];
        // The text holds just the digits after the point: 0.75 is 1/2 + 1/4, so "11". Zero and
        // negative input give an empty text, so the sign has to be dealt with before the call.
        JS_FractionToRadixText(c.x, c.radix, text);
        EXPECT_STREQ(text, c.expected) << c.x << " in radix " << c.radix;
    }
    // (0.1).toString(3) has no end: the digits stop at the bound, inside the buffer.
    char text[kJSRadixFractionDigits + 1];
    JS_FractionToRadixText(0.1, 3, text);
    EXPECT_EQ(std::strlen(text), static_cast<size_t>(kJSRadixFractionDigits));
    // Multiplying by 3 and taking the whole part each time: 0.3, 0.9, 2.7, then 0.7 * 3 = 2.1, so
    // 0, 0, 2, 2.
    EXPECT_EQ(std::string(text, 4), "0022");
    // The smallest binary fraction still ends before the bound.
    JS_FractionToRadixText(std::ldexp(1.0, -1074), 2, text);
    // 2^-1074 is 1073 zeros and then a single 1.
    EXPECT_EQ(std::strlen(text), 1074u);
}

TEST(JSCoreMethods, PositiveSign) {
    EXPECT_TRUE(JS_IsPositiveSign(0.0));
    // -0.0 compares equal to 0.0, so a plain comparison with zero could not tell these two apart.
    EXPECT_FALSE(JS_IsPositiveSign(-0.0));
    EXPECT_TRUE(JS_IsPositiveSign(3));
    EXPECT_FALSE(JS_IsPositiveSign(-HUGE_VAL));
}

TEST(JSCoreMethods, MathRandomFollowsItsOwnSeededGenerator) {
    JS_SeedRandom(1);
    // The platform generator's first values for seed 1.
    const int32_t expected[] = {41, 18467, 6334, 26500, 19169};
    for (int32_t e : expected) EXPECT_EQ(JS_NextRandom(), e);
    // Seeding again restarts the sequence, so Math.random draws the same 41 and returns 41 /
    // 32767, about 0.00125.
    JS_SeedRandom(1);
    ScriptValue r = ScriptValue_Undefined();
    JS_Math_random(&r, nullptr, nullptr, 0, nullptr);
    EXPECT_DOUBLE_EQ(r.real, 41 / 32767.0);
}

using JSBooleanCall = JSRuntimeTest;

TEST_F(JSBooleanCall, ConvertsItsArgument) {
    const struct {
        ScriptValue argument;  // unset: no argument
        bool expected;
    } cases[] = {{JS_UnsetValue(), false}, {Str(""), false}, {Str("0"), true}, {ScriptValue_Real(0), false},
                 {JS_ObjectValue(JS_NewObject()), true}, {JS_NullValue(), false}};
    for (const auto& c : cases) {
        Held result;
        ScriptValue args[1] = {c.argument};
        // The unset entry stands for a call without arguments: the count is 0 although the array
        // has one element.
        JS_Boolean_call(&result.v, nullptr, nullptr, c.argument.Kind() == VALUE_UNSET ? 0 : 1, args);
        ASSERT_EQ(result.v.Kind(), VALUE_BOOL);
        EXPECT_EQ(result.v.real != 0, c.expected);
        ScriptValue_Free(&args[0]);
    }
}

}  // namespace
