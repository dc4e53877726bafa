#include "Files/javascript/JS_CharacterTables.h"

#include <gtest/gtest.h>

namespace {

TEST(JSCharacterTables, CategoriesUseTheLibraryNumbering) {
    struct Case { uint32_t codePoint; int category; };
    const Case cases[] = {
        {0x41, 1},        // Lu
        {0x61, 2},        // Ll
        {0x30, 9},        // Nd
        {0x20, 23},       // Zs
        {0x2028, 24},     // Zl
        {0x2029, 25},     // Zp
        {0x0A, 26},       // Cc
        {0xFEFF, 27},     // Cf
        {0xD800, 28},     // Cs
        {0xE000, 29},     // Co
        {0x110000, 0},    // beyond Unicode
        {0xFFFFFFFFu, 0}, // a negative code point taken as unsigned
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JS_GetCharProperty(c.codePoint)->category, c.category) << std::hex << c.codePoint;
    }
}

TEST(JSCharacterTables, WhiteSpaceIsTheSeparatorsAndLineTerminators) {
    const int32_t white[] = {0x20, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0xA0, 0x1680, 0x2000, 0x200A,
                             0x2028, 0x2029, 0x202F, 0x205F, 0x3000, 0xFEFF};
    for (int32_t c : white) EXPECT_TRUE(JS_IsWhiteSpace(c)) << std::hex << c;

    const int32_t notWhite[] = {
        0x00, 0x1F, 0x41, 0x85 /* NEL: below 0xA0 and not listed */, 0x9F,
        0xAD /* soft hyphen, Cf */, 0x0903 /* Devanagari sign, Mc */, 0x093F /* vowel sign, Mc */,
        0x200D /* zero-width joiner, Cf */, 0xD800 /* surrogate */, 0xE000 /* private use */,
        0x110000, -1, -0x20};
    for (int32_t c : notWhite) EXPECT_FALSE(JS_IsWhiteSpace(c)) << std::hex << c;
}

TEST(JSCharacterTables, RadixDigitsInEitherCase) {
    struct Case { int32_t character; int32_t radix; int32_t value; };
    const Case cases[] = {
        {'F', 16, 15}, {'f', 16, 15}, {'g', 16, -1}, {'z', 36, 35}, {'Z', 36, 35}, {'0', 2, 0},
        {'2', 2, -1},  {'9', 10, 9},  {'a', 10, -1}, {'a', 0, -1},  {'a', -5, -1}, {'z', 99, 35},
        {' ', 36, -1}, {0x130, 36, -1} /* not a table character even in its low byte */,
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Radix_DigitValue(c.character, c.radix), c.value) << c.character << " radix " << c.radix;
        EXPECT_EQ(Radix_IsDigit(c.character, c.radix), c.value >= 0);
    }
    EXPECT_STREQ(g_radixDigitsLower, "0123456789abcdefghijklmnopqrstuvwxyz");
    EXPECT_STREQ(g_radixDigitsUpper, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
}

}  // namespace
