#include "Files/javascript/JS_Utf8Cursor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// The text in a heap block of exactly its size, so a read past its NUL is
// caught by the address sanitizer.
std::unique_ptr<char[]> ExactCopy(const char* text) {
    size_t size = std::strlen(text) + 1;
    std::unique_ptr<char[]> copy(new char[size]);
    std::memcpy(copy.get(), text, size);
    return copy;
}

std::vector<int32_t> Decode(const char* text) {
    auto copy = ExactCopy(text);
    JSUtf8Cursor cursor;
    cursor.Init(copy.get());
    std::vector<int32_t> codePoints;
    while (!cursor.AtEnd()) codePoints.push_back(cursor.Next());
    return codePoints;
}

TEST(JSUtf8Cursor, DecodesOneToFourByteSequences) {
    // a, e acute, Cyrillic Pe (lead byte 0xD0), euro sign, grinning face.
    EXPECT_EQ(Decode("a\xC3\xA9\xD0\x9F\xE2\x82\xAC\xF0\x9F\x98\x80"),
              (std::vector<int32_t>{0x61, 0xE9, 0x41F, 0x20AC, 0x1F600}));
}

TEST(JSUtf8Cursor, TheNulDecodesAsZeroAndIsSteppedOverOnce) {
    auto text = ExactCopy("a");
    JSUtf8Cursor cursor;
    cursor.Init(text.get());
    EXPECT_EQ(cursor.length, 1);
    EXPECT_EQ(cursor.Next(), 'a');
    EXPECT_TRUE(cursor.AtEnd());
    EXPECT_EQ(cursor.Next(), 0);
    EXPECT_EQ(cursor.position, text.get() + 2);
    EXPECT_EQ(cursor.Next(), 0);
    EXPECT_EQ(cursor.position, text.get() + 2);
}

TEST(JSUtf8Cursor, NullTextIsEmpty) {
    JSUtf8Cursor cursor;
    cursor.Init(nullptr);
    EXPECT_TRUE(cursor.AtEnd());
    EXPECT_EQ(cursor.Next(), 0);
}

TEST(JSUtf8Cursor, MalformedTextNeverReadsPastItsEnd) {
    struct Case { const char* text; std::vector<int32_t> codePoints; };
    const Case cases[] = {
        {"1\xF0", {'1', 0xFFFD}},          // lone four-byte lead before the NUL
        {"1\xC3", {'1', 0xFFFD}},          // lone two-byte lead before the NUL
        {"\xE2\x82", {0xFFFD}},            // three-byte sequence cut short
        {"\xF0\x9F\x98", {0xFFFD}},        // four-byte sequence cut short
        {"\x80" "a", {0xFFFD, 'a'}},       // follower without a lead
        {"\xFF" "a", {0xFFFD, 'a'}},       // no lead at all
        {"\xC3" "A", {0xC1}},              // followers inside the text are not checked
    };
    for (const Case& c : cases) EXPECT_EQ(Decode(c.text), c.codePoints) << c.text;
}

}  // namespace
