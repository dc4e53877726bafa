// The UTF-16 view of script strings: units of a text, texts of units,
// code-unit reads, searches, byte-position matches and the text buffer.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Files/javascript/JS_Utf16.h"

namespace {

std::vector<uint16_t> Units(const char* text) {
    C_UTF16String s(text);
    return std::vector<uint16_t>(s.m_pUnits, s.m_pUnits + s.m_Count);
}

// The UTF-8 bytes JS_Utf16ToString makes of the units.
std::string TextOf(const std::vector<uint16_t>& units, int32_t start = 0, int32_t count = -1) {
    C_UTF16String s("");
    s.m_pUnits = const_cast<uint16_t*>(units.data());
    s.m_Count = static_cast<int32_t>(units.size());
    ScriptValue v = ScriptValue_Undefined();
    JS_Utf16ToString(&s, &v, start, count < 0 ? s.m_Count : count);
    s.m_pUnits = nullptr;
    const std::string text = ScriptValue_GetText(&v) != nullptr ? ScriptValue_GetText(&v) : "";
    ScriptValue_Free(&v);
    return text;
}

TEST(JSUtf16, TextsBecomeUnitsWithSurrogatePairs) {
    EXPECT_EQ(Units("a\xC3\xA9\xF0\x9F\x98\x80"), (std::vector<uint16_t>{0x61, 0xE9, 0xD83D, 0xDE00}));
    EXPECT_TRUE(Units("").empty());
    ScriptValue text = ScriptValue_Undefined();
    ScriptValue_SetString(&text, "a\xC3\xA9\xF0\x9F\x98\x80");
    const struct {
        int32_t index, unit;
    } reads[] = {{0, 0x61}, {1, 0xE9}, {2, 0xD83D}, {3, 0xDE00}, {4, 0}, {-1, 0}};
    for (const auto& r : reads) EXPECT_EQ(JS_CharCodeAt(&text, r.index), r.unit) << r.index;
    ScriptValue_Free(&text);
}

TEST(JSUtf16, UnitsBecomeStandardUtf8) {
    const struct {
        std::vector<uint16_t> units;
        const char* bytes;
    } cases[] = {
        {{0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},
        {{0x7F}, "\x7F"},
        {{0x7FF}, "\xDF\xBF"},
        {{0xFFFF}, "\xEF\xBF\xBF"},
        {{0xD83D, 0x41}, "A"},             // a high surrogate without its partner is dropped
        {{0x41, 0xD83D}, "A\xED\xA0\xBD"},  // ... unless it is the last unit
        {{0xDE00}, "\xED\xB8\x80"},         // a lone low surrogate is written as itself
    };
    for (const auto& c : cases) EXPECT_EQ(TextOf(c.units), c.bytes);
    EXPECT_EQ(TextOf({0x61, 0x62, 0x63}, 1, 5), "bc");  // a count past the end stops there
}

TEST(JSUtf16, IndexOfFindsWholeMatchesOnly) {
    C_UTF16String text("abcab");
    const struct {
        const char* other;
        int32_t start, found;
    } cases[] = {{"ab", 0, 0}, {"ab", 1, 3}, {"abx", 0, -1}, {"b", 5, -1}, {"", 2, 2}, {"", 9, 5}, {"cab", 2, 2}};
    for (const auto& c : cases) {
        C_UTF16String other(c.other);
        EXPECT_EQ(text.IndexOf(other, c.start), c.found) << c.other << " from " << c.start;
    }
    C_UTF16String shortText("abc");
    EXPECT_EQ(shortText.IndexOf(C_UTF16String(""), 5), 3);
}

TEST(JSUtf16, MatchAtAComparesBytesAtThePosition) {
    std::unique_ptr<JSMatch> m(JS_StringMatchAt("hello", 1, "ell"));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->end, 4);
    EXPECT_EQ(JS_StringMatchAt("hello", 3, "lox"), nullptr);
    EXPECT_EQ(JS_StringMatchAt("hello", 4, "oo"), nullptr);  // past the end of the text
}

TEST(JSUtf16, TheTextBufferCutsAtItsEnd) {
    JSTextBuffer buffer;
    buffer.Init();
    EXPECT_EQ(buffer.Append("ab"), 3);
    buffer.AppendChar('c');
    EXPECT_STREQ(buffer.text, "abc");
    EXPECT_FALSE(buffer.overflowed);
    const std::string big(JSTextBuffer::kCapacity, 'x');
    buffer.Append(big.c_str());
    EXPECT_TRUE(buffer.overflowed);
    EXPECT_EQ(buffer.length, JSTextBuffer::kCapacity - 1);
    EXPECT_EQ(buffer.text[JSTextBuffer::kCapacity - 1], '\0');
    buffer.Free();
}

}  // namespace
