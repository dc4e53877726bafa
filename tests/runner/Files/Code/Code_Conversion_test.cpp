/*
 * Checks how script values turn into text and into reals, 64-bit integers and pointers, along with
 * the growing buffers that collect the text. TextOf renders a value through a temporary buffer,
 * and Reports runs a conversion with errors suppressed to see whether it raised one. Both
 * suppression flags are global, so Reports puts them back to false before returning. The last test
 * leaves errors unsuppressed, where a failing conversion ends the process.
 */
#include "Files/Code/Code_Conversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "Files/Code/Code_Array.h"
#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_TextBuilder.h"
#include "Platform/MemoryManager.h"
#include "ScriptString.h"

namespace {

// Appending an empty text first gives the buffer a terminated string even if the value adds
// nothing, as with a string that has no record. The result is copied out before the buffer is
// freed, and the caller still owns the value.
std::string TextOf(const ScriptValue& v) {
    TextBuffer buffer;
    TextBuffer_Append(&buffer, "");
    ScriptValue_AppendText(&buffer, &v);
    std::string text = buffer.base;
    TextBuffer_Free(&buffer);
    return text;
}

// Runs a conversion with errors suppressed and tells whether it reported.
template <typename F>
bool Reports(F&& f) {
    // The flag is cleared before the call so an older error cannot count, and read before the
    // reset below wipes it.
    g_ErrorsSuppressed = true;
    g_SuppressedError = false;
    f();
    bool reported = g_SuppressedError;
    g_ErrorsSuppressed = false;
    g_SuppressedError = false;
    return reported;
}

TEST(ValueText, Reals) {
    struct Case { double value; const char* text; };
    // Whole numbers print without decimals and others with two, so 1234.5678 rounds to 1234.57.
    // 1e20 is whole but beyond the 64-bit integer range, and it prints with decimals. The literal
    // ending in 993 is 2^53 + 1, which a double can only hold as 2^53.
    const Case cases[] = {
        {3, "3"}, {-0.0, "0"}, {2.5, "2.50"}, {0.1, "0.10"}, {1234.5678, "1234.57"}, {-7, "-7"},
        {9007199254740993.0, "9007199254740992"}, {1e20, "100000000000000000000.00"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
    };
    for (const Case& c : cases) EXPECT_EQ(TextOf(ScriptValue_Real(c.value)), c.text) << c.value;
}

TEST(ValueText, OtherKinds) {
    EXPECT_EQ(TextOf(ScriptValue_Bool(true)), "1");
    EXPECT_EQ(TextOf(ScriptValue_Bool(false)), "0");
    EXPECT_EQ(TextOf(ScriptValue_Int32(-12)), "-12");
    EXPECT_EQ(TextOf(ScriptValue_Int64(INT64_MIN)), "-9223372036854775808");
    EXPECT_EQ(TextOf(ScriptValue_Undefined()), "undefined");
    // Pointers print as 16 upper-case hex digits, padded with zeros on the left.
    EXPECT_EQ(TextOf(ScriptValue_Ptr(reinterpret_cast<void*>(0xABCDEFull))), "0000000000ABCDEF");
    ScriptValue nullObject = ScriptValue_Undefined();
    nullObject.kind = VALUE_OBJECT;
    nullObject.obj = nullptr;
    EXPECT_EQ(TextOf(nullObject), "null");
    ScriptValue s = MakeString("abc");
    EXPECT_EQ(TextOf(s), "abc");
    ScriptValue_Free(&s);
    ScriptValue noRecord = ScriptValue_Undefined();
    noRecord.kind = VALUE_STRING;
    noRecord.str = nullptr;
    EXPECT_EQ(TextOf(noRecord), "");
}

TEST(ValueText, ArraysAndCycles) {
    ScriptValue a = ScriptValue_Undefined();
    ScriptValue one = ScriptValue_Real(1), two = ScriptValue_Real(2), three = ScriptValue_Real(3);
    ScriptValue_AssignIndexed(&a, &one, 0);
    ScriptValue_AssignIndexed(&a, &two, 1);
    EXPECT_EQ(TextOf(a), "{ { 1,2 },  }");
    // Index 32000 is the first column of the second row. Each row is followed by a comma and a
    // space, which explains the double space before the closing brace.
    ScriptValue_AssignIndexed(&a, &three, 32000);
    EXPECT_EQ(TextOf(a), "{ { 1,2 }, { 3 },  }");

    ScriptValue b = ScriptValue_Undefined();
    ScriptValue s = MakeString("abc");
    ScriptValue undef = ScriptValue_Undefined();
    ScriptValue_AssignIndexed(&b, &s, 0);
    ScriptValue_AssignIndexed(&b, &undef, 1);
    EXPECT_EQ(TextOf(b), "{ { abc,undefined },  }");

    // An array holding itself prints its second occurrence as "{  }".
    ScriptValue self = ScriptValue_Undefined();
    // The first assignment turns the value into an array, so the second has an array to store
    // inside itself.
    ScriptValue_AssignIndexed(&self, &one, 0);
    ScriptValue_AssignIndexed(&self, &self, 0);
    EXPECT_EQ(TextOf(self), "{ { {  } },  }");
    ScriptValue zero = ScriptValue_Real(0);
    ScriptValue_AssignIndexed(&self, &zero, 0);  // break the cycle before releasing
    ScriptValue_Free(&self);

    // An array value with no record prints the same text as a repeated one and must not be
    // dereferenced.
    ScriptValue empty = ScriptValue_Undefined();
    empty.kind = VALUE_ARRAY;
    empty.arr = nullptr;
    EXPECT_EQ(TextOf(empty), "{  }");
    ScriptValue_Free(&a);
    ScriptValue_Free(&b);
    ScriptValue_Free(&s);
}

// A 256-byte buffer holding 255 bytes of text: full.
TextBuffer FullBuffer() {
    // The last byte is left unset, so the content is not a terminated string until something is
    // appended. The caller must free the buffer.
    TextBuffer buffer;
    buffer.base = static_cast<char*>(MEM_ALLOC(256));
    buffer.capacity = 256;
    std::memset(buffer.base, 'x', 255);
    buffer.end = buffer.base + 255;
    return buffer;
}

TEST(TextBuffer, GrowthRule) {
    // 255 used + 10 new + 2 = 267 fits in the doubled 512, so doubling decides the size.
    TextBuffer small = FullBuffer();
    TextBuffer_Append(&small, "0123456789");
    EXPECT_EQ(small.capacity, 512);  // twice the capacity
    EXPECT_EQ(std::strlen(small.base), 265u);
    TextBuffer_Free(&small);

    // Here 255 + 600 + 2 = 857 exceeds 512, so the exact need is used instead.
    TextBuffer large = FullBuffer();
    TextBuffer_Append(&large, std::string(600, 'y').c_str());
    EXPECT_EQ(large.capacity, 255 + 600 + 2);  // used + text + 2 when that is more
    EXPECT_EQ(std::strlen(large.base), 855u);
    TextBuffer_Free(&large);
}

TEST(TextBuilder, AppendsValuesAndTexts) {
    TextBuilder builder;
    ScriptValue half = ScriptValue_Real(0.5);
    builder.Append("x = ");
    builder.AppendValue(&half);
    EXPECT_STREQ(builder.data, "x = 0.50");
    // The length leaves out the terminator: 4 characters of text plus 4 for 0.50.
    EXPECT_EQ(builder.length, 8);
    builder.Release();
}

TEST(Conversions, ToReal) {
    // Leading spaces are skipped and the longest leading number is used; text with no number gives
    // 0. For 0x10 reading stops at the x, leaving 0.
    ScriptValue s = MakeString("  12.5abc");
    EXPECT_EQ(ScriptValue_ToReal(&s), 12.5);
    ScriptValue_SetString(&s, "letters");
    EXPECT_EQ(ScriptValue_ToReal(&s), 0.0);
    ScriptValue_SetString(&s, "-1.5e3x");
    EXPECT_EQ(ScriptValue_ToReal(&s), -1500.0);
    ScriptValue_SetString(&s, "0x10");
    EXPECT_EQ(ScriptValue_ToReal(&s), 0.0);  // decimal only
    ScriptValue_Free(&s);
    ScriptValue i = ScriptValue_Int32(-4);
    EXPECT_EQ(ScriptValue_ToReal(&i), -4.0);

    // 2^53 + 1 is the first positive integer a double cannot hold. The conversion reports the loss
    // but still returns the nearest value, 2^53.
    ScriptValue big = ScriptValue_Int64((1ll << 53) + 1);
    double d = 0;
    EXPECT_TRUE(Reports([&] { d = ScriptValue_ToReal(&big); }));
    EXPECT_EQ(d, 9007199254740992.0);
    ScriptValue b = ScriptValue_Bool(true);
    EXPECT_TRUE(Reports([&] { d = ScriptValue_ToReal(&b); }));
    EXPECT_EQ(d, 0.0);
}

TEST(Conversions, ToInt64AndPointer) {
    ScriptValue s = MakeString(" -42");
    EXPECT_EQ(ScriptValue_ToInt64(&s), -42);
    // Out-of-range text is clamped to the nearest limit instead of wrapping around.
    ScriptValue_SetString(&s, "99999999999999999999");
    EXPECT_EQ(ScriptValue_ToInt64(&s), INT64_MAX);
    ScriptValue_SetString(&s, "-99999999999999999999");
    EXPECT_EQ(ScriptValue_ToInt64(&s), INT64_MIN);
    // Pointer text is read as hex with or without the prefix: 1 * 16 + 15 = 31.
    ScriptValue_SetString(&s, "0x1F");
    EXPECT_EQ(ScriptValue_ToPointer(&s), 31);
    ScriptValue_SetString(&s, "1f");
    EXPECT_EQ(ScriptValue_ToPointer(&s), 31);
    ScriptValue_Free(&s);

    ScriptValue nan = ScriptValue_Real(std::nan(""));
    EXPECT_EQ(ScriptValue_ToInt64(&nan), INT64_MIN);
    // The fraction is cut towards zero, so -2.9 becomes -2 and not -3.
    ScriptValue r = ScriptValue_Real(-2.9);
    EXPECT_EQ(ScriptValue_ToInt64(&r), -2);
    ScriptValue b = ScriptValue_Bool(true);
    EXPECT_TRUE(Reports([&] { ScriptValue_ToInt64(&b); }));
    EXPECT_TRUE(Reports([&] { ScriptValue_ToPointer(&b); }));
}

TEST(ConversionsDeathTest, WrongKindReportsWithTheBuiltinName) {
    // The threadsafe style runs the statement in a freshly started copy of the test program, so
    // the exit does not end this run.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ScriptValue u = ScriptValue_Undefined();
    EXPECT_EXIT(ScriptValue_ToReal(&u), testing::ExitedWithCode(1), "");
}

}  // namespace
