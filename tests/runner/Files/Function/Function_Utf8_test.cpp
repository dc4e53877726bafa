#include "Files/Function/Function_Utf8.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// A heap copy of exactly the bytes given plus the NUL, so the sanitizer sees
// any read past the terminator.
std::unique_ptr<char[]> Exact(const std::string& bytes) {
    auto block = std::make_unique<char[]>(bytes.size() + 1);
    std::memcpy(block.get(), bytes.data(), bytes.size());
    block[bytes.size()] = 0;
    return block;
}

std::string Encoded(uint32_t codePoint) {
    char bytes[4] = {};
    char* cursor = bytes;
    Utf8_Encode(&cursor, codePoint);
    return std::string(bytes, static_cast<size_t>(cursor - bytes));
}

TEST(Utf8Decode, SequencesChosenByTheLeadAlone) {
    struct Case { const char* bytes; uint16_t codePoint; int consumed; };
    const Case cases[] = {
        {"A", 0x41, 1},
        {"\xC3\xA9", 0xE9, 2},
        {"\xE2\x82\xAC", 0x20AC, 3},
        {"\x85\x41", 0x141, 2},              // a stray continuation byte is a two-byte lead
        {"\xF0\x9F\x98\x80", 0x07D8, 3},     // a four-byte lead reads as a three-byte one
        {"\xA0\x80\x80", 0x0000, 3},         // 0xA0-0xBF: three-byte leads
        {"\xC0\x80", 0x0000, 2},             // overlong forms are not checked
        {"\xDF\xBF", 0x07FF, 2},
        {"\xEF\xBF\xBF", 0xFFFF, 3},
    };
    for (const Case& c : cases) {
        const char* cursor = c.bytes;
        EXPECT_EQ(Utf8_Decode(&cursor), c.codePoint) << c.bytes;
        EXPECT_EQ(cursor - c.bytes, c.consumed) << c.bytes;
    }
}

TEST(Utf8Decode, FourByteSequenceLeavesItsLastByteAsALead) {
    const char* text = "\xF0\x9F\x98\x80" "A";
    const char* cursor = text;
    EXPECT_EQ(Utf8_Decode(&cursor), 0x07D8);
    EXPECT_EQ(Utf8_Decode(&cursor), 0x0001);  // 0x80 0x41 as a two-byte sequence
    EXPECT_EQ(*cursor, 0);
}

TEST(Utf8Decode, NeverStepsOverTheTerminator) {
    struct Case { std::string bytes; uint16_t last; size_t stopsAt; };
    const Case cases[] = {
        {"\xE2", 0x2000, 1},          // three-byte lead alone
        {"\xE2\x82", 0x2080, 2},      // three-byte lead with one follower
        {"\xC3", 0x00C0, 1},          // two-byte lead alone
        {"ab\x85", 0x0140, 3},        // stray continuation byte at the end
    };
    for (const Case& c : cases) {
        auto text = Exact(c.bytes);
        const char* cursor = text.get();
        uint16_t last = 0;
        while (*cursor != 0) last = Utf8_Decode(&cursor);
        EXPECT_EQ(last, c.last) << c.bytes;
        EXPECT_EQ(static_cast<size_t>(cursor - text.get()), c.stopsAt) << c.bytes;
        // Decoding at the terminator gives 0 and stays put.
        EXPECT_EQ(Utf8_Decode(&cursor), 0);
        EXPECT_EQ(static_cast<size_t>(cursor - text.get()), c.stopsAt);
    }
}

TEST(Utf8Encode, WritesTheLow16Bits) {
    EXPECT_EQ(Encoded(0x41), "A");
    EXPECT_EQ(Encoded(0xE9), "\xC3\xA9");
    EXPECT_EQ(Encoded(0x7FF), "\xDF\xBF");
    EXPECT_EQ(Encoded(0x800), "\xE0\xA0\x80");
    EXPECT_EQ(Encoded(0x20AC), "\xE2\x82\xAC");
    EXPECT_EQ(Encoded(0x1F600), "\xEF\x98\x80");  // 0xF600
    EXPECT_EQ(Encoded(0), std::string(1, '\0'));   // one NUL byte, cursor past it
}

TEST(Utf8Encode, EveryCodePointSurvivesARoundTrip) {
    for (uint32_t c = 1; c <= 0xFFFF; ++c) {
        char bytes[4] = {};
        char* w = bytes;
        Utf8_Encode(&w, c);
        ASSERT_EQ(w - bytes, Utf8_EncodedLength(c)) << c;
        ASSERT_EQ(Utf8_SequenceLength(static_cast<unsigned char>(bytes[0])), Utf8_EncodedLength(c)) << c;
        const char* r = bytes;
        ASSERT_EQ(Utf8_Decode(&r), c);
        ASSERT_EQ(r, w);
    }
}

TEST(Utf8Length, CountsCodePoints) {
    struct Case { std::string bytes; int32_t length; };
    const Case cases[] = {
        {"", 0}, {"abc", 3}, {"a\xC3\xA9\xE2\x82\xAC", 3}, {"\xF0\x9F\x98\x80", 2},
        {"ab\xE2", 3}, {"\xC3", 1}, {"a\xE2\x82", 2},
    };
    for (const Case& c : cases) EXPECT_EQ(Utf8_Length(Exact(c.bytes).get()), c.length) << c.bytes;
    EXPECT_EQ(Utf8_Length(nullptr), 0);
    // Bytes after the terminator are never counted.
    const char buffer[] = {'a', '\xE2', 0, 'x', 'y', 'z', 0};
    EXPECT_EQ(Utf8_Length(buffer), 2);
}

TEST(Utf8Compare, NoCaseFoldsAsciiOnly) {
    struct Case { const char* a; const char* b; int32_t result; };
    const Case cases[] = {
        {"Hello", "hELLO", 0},
        {"a", "B", 'a' - 'B'},               // the difference is of the unlowered code points
        {"ABC", "abd", 'C' - 'd'},
        {"\xC3\x89", "\xC3\xA9", 0xC9 - 0xE9},  // accented letters are not folded
        {"", "", 0},
        {"ab", "abc", -'c'},                 // a proper prefix is not equal
        {"abc", "AB", 'c'},
        {"", "x", -'x'},
        {"x", "", 'x'},
    };
    for (const Case& c : cases) EXPECT_EQ(Utf8_CompareNoCase(c.a, c.b), c.result) << c.a << " / " << c.b;
}

TEST(Utf8Compare, FirstNCodePoints) {
    struct Case { const char* a; const char* b; int32_t n; int32_t result; };
    const Case cases[] = {
        {"abcdef", "abcxyz", 3, 0},
        {"abcdef", "abcxyz", 4, 'd' - 'x'},
        {"abc", "xyz", 0, 0},
        {"ab", "abc", 3, -'c'},
        {"ab", "ab", 3, 0},
        {"\xC3\xA9", "e", 1, 0xE9 - 'e'},
        {"a\xE2\x82\xAC", "a\xE2\x82\xAC" "b", 2, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Utf8_CompareN(c.a, c.b, c.n), c.result) << c.a << " / " << c.b;
}

TEST(Utf8Find, FirstCodePointPosition) {
    const char* haystack = "aXbX";
    EXPECT_EQ(Utf8_FindSubstring(haystack, "X"), haystack + 1);
    EXPECT_EQ(Utf8_FindSubstring(haystack, "bX"), haystack + 2);
    EXPECT_EQ(Utf8_FindSubstring(haystack, ""), haystack);
    EXPECT_EQ(Utf8_FindSubstring(haystack, "aXbXa"), nullptr);
    EXPECT_EQ(Utf8_FindSubstring(haystack, "x"), nullptr);
    EXPECT_EQ(Utf8_FindSubstring("", "a"), nullptr);
    EXPECT_EQ(Utf8_FindSubstring("", ""), nullptr);
    EXPECT_EQ(Utf8_FindSubstring(static_cast<const char*>(nullptr), "a"), nullptr);
    const char* accented = "h\xC3\xA9llo";
    EXPECT_EQ(Utf8_FindSubstring(accented, "llo"), accented + 3);
    EXPECT_EQ(Utf8_FindSubstring(accented, "\xC3\xA9"), accented + 1);
}

TEST(Utf8Find, CutSequenceAtTheEndIsSafe) {
    auto text = Exact("ab\xE2");
    EXPECT_EQ(Utf8_FindSubstring(text.get(), "b"), text.get() + 1);
    EXPECT_EQ(Utf8_FindSubstring(text.get(), "zz"), nullptr);
    // The cut sequence decodes as U+2000, the same as its full form.
    EXPECT_EQ(Utf8_FindSubstring(text.get(), "\xE2\x80\x80"), text.get() + 2);
}

}  // namespace
