/*
 * Checks the string built-ins by calling their handlers directly, with no script running, and
 * comparing the kind and the exact bytes of what they return. The fixture builds the arguments,
 * keeps the strings among them until the test ends, and unpacks each result into a plain C++
 * string or double. Many cases use accented, overlong or cut-off UTF-8, because positions count
 * code points in some functions and bytes in others. A derived fixture saves and restores LC_ALL
 * around the case mapping tests. The last test goes through the registry instead, and checks
 * names, order and argument counts before calling two entries by index.
 */
#include "Files/Function/Function_String.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "../Code/ErrorCapture.h"
#include "Files/Function/Function_Utf8.h"
#include "Platform/MemoryManager.h"

namespace {

using Handler = BuiltinFunctionHandler;

class StringBuiltins : public testing::Test {
protected:
    // Runs after the test body, so a string argument can be passed to several calls in one test.
    // Only the values held in m_owned are freed; the copies that S hands out must not be freed by
    // the tests.
    void TearDown() override {
        for (ScriptValue& v : m_owned) ScriptValue_Free(&v);
    }
    // A string argument (kept until the test ends).
    ScriptValue S(const std::string& text) {
        m_owned.push_back(ScriptValue_Undefined());
        ScriptValue_SetString(&m_owned.back(), text.c_str());
        return m_owned.back();
    }
    static ScriptValue R(double d) { return ScriptValue_Real(d); }
    // A missing text: an object argument reads as no text, without a report.
    static ScriptValue Missing() {
        // The object pointer is null as well, so there is nothing behind this value to look up or
        // to free.
        ScriptValue v = ScriptValue_Undefined();
        v.kind = VALUE_OBJECT;
        v.obj = nullptr;
        return v;
    }

    // Runs a handler with null for its second and third parameters, so it suits only built-ins
    // that work without them. The result starts as undefined, which lets a test see that a handler
    // wrote nothing.
    static ScriptValue Call(Handler handler, std::initializer_list<ScriptValue> arguments) {
        // An initializer_list gives only const elements, while the vector provides the contiguous,
        // writable array that is passed on.
        std::vector<ScriptValue> args(arguments);
        ScriptValue result = ScriptValue_Undefined();
        handler(&result, nullptr, nullptr, static_cast<int32_t>(args.size()), args.data());
        return result;
    }
    // Returns a copy of the result text and frees the result itself, so callers have nothing to
    // release. The copy has to be made before ScriptValue_Free, which ends the life of the text.
    static std::string Text(Handler handler, std::initializer_list<ScriptValue> arguments) {
        ScriptValue result = Call(handler, arguments);
        EXPECT_EQ(result.Kind(), VALUE_STRING);
        const char* text = ScriptValue_GetText(&result);
        // A null text becomes a visible marker, since building a std::string from a null pointer
        // is undefined behaviour; a test expecting "" then fails instead of passing by accident.
        std::string copy = text != nullptr ? text : "<null>";
        ScriptValue_Free(&result);
        return copy;
    }
    // The kind check does not stop the test, so after a mismatch the number compared by the caller
    // means nothing; look at the kind failure first.
    static double Real(Handler handler, std::initializer_list<ScriptValue> arguments) {
        ScriptValue result = Call(handler, arguments);
        EXPECT_EQ(result.Kind(), VALUE_REAL);
        return result.real;
    }

    // Each entry owns one text until TearDown. Adding at the end of a deque does not move the
    // entries already there.
    std::deque<ScriptValue> m_owned;
};

TEST_F(StringBuiltins, Conversions) {
    EXPECT_EQ(Real(F_Real, {S("12.5")}), 12.5);
    EXPECT_EQ(Real(F_Real, {R(-3)}), -3);
    EXPECT_EQ(Text(F_String, {R(3)}), "3");
    // A whole number prints without decimals, any other with two, so 2.5 gains a zero.
    EXPECT_EQ(Text(F_String, {R(2.5)}), "2.50");
    EXPECT_EQ(Text(F_String, {R(std::numeric_limits<double>::quiet_NaN())}), "NaN");
    EXPECT_EQ(Text(F_String, {S("as is")}), "as is");

    ScriptValue i64 = Call(F_Int64, {S("42")});
    EXPECT_EQ(i64.Kind(), VALUE_INT64);
    EXPECT_EQ(i64.v64, 42);
    ScriptValue p = Call(F_Ptr, {S("ff")});  // texts read as hexadecimal
    EXPECT_EQ(p.Kind(), VALUE_PTR);
    EXPECT_EQ(reinterpret_cast<intptr_t>(p.ptr), 0xff);

    ScriptValue value = ScriptValue_Real(0.25);
    // The caller owns the returned text and has to release it through MemoryManager_Free. Unlike
    // string(), this keeps 0.25 as it is.
    char* text = Math_ValueToText(&value);
    EXPECT_STREQ(text, "0.25");
    MemoryManager_Free(text);
}

TEST_F(StringBuiltins, FormatWidthIsTotalPlusDecimals) {
    struct Case { double value; int total; int decimals; const char* text; };
    // The printf width is total plus decimals: 3 and 2 give 5, so "3.14" gets one leading space.
    // For 2 with 1 and 3 the width is 4, shorter than "2.000", and the text is not cut. With -6
    // and 1 the width is -5, which pads "1.5" on the right to five characters. Both 0.125 and 2.5
    // are exact ties in binary and round to the even digit, giving 0.12 and 2.
    const Case cases[] = {
        {3.14159, 3, 2, " 3.14"}, {2, 1, 3, "2.000"}, {-1.5, 0, 1, "-1.5"}, {7, 4, 0, "   7"},
        {0.125, 1, 2, "0.12"},  // printf rounding of the exact binary value
        {1.5, -6, 1, "1.5  "},  // a negative width pads on the right
        {2.5, 3, -1, " 2"},     // negative decimals count as none (width 3 - 1)
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(F_StringFormat, {R(c.value), R(c.total), R(c.decimals)}), c.text) << c.value;
    // A first argument that is already a string comes back unchanged, and width and decimals have
    // no effect on it.
    EXPECT_EQ(Text(F_StringFormat, {S("kept"), R(10), R(2)}), "kept");
}

TEST_F(StringBuiltins, FormatLongerThanAnyFixedBuffer) {
    // A real with hundreds of integer digits is printed in full.
    char expected[512];
    // 1e300 has 301 digits before the point, so with ".00" the text is 304 characters long and
    // fits the 512 byte buffer.
    std::snprintf(expected, sizeof expected, "%.2f", 1e300);
    const std::string big = Text(F_StringFormat, {R(1e300), R(0), R(2)});
    EXPECT_GT(big.size(), 255u);
    EXPECT_EQ(big, expected);

    // Field width and decimals are limited, and their sum cannot overflow.
    const std::string wide = Text(F_StringFormat, {R(1), R(1e9), R(0)});
    EXPECT_EQ(wide.size(), static_cast<size_t>(kStringFormatFieldLimit));
    EXPECT_EQ(wide.back(), '1');
    // With the decimals cut to the limit the text is "1." plus that many zeros, hence the 2 in the
    // size. Adding the two arguments as they come would overflow a 32-bit integer.
    const std::string extreme = Text(F_StringFormat, {R(1), R(2147483647), R(2147483647)});
    EXPECT_EQ(extreme.size(), 2u + kStringFormatFieldLimit);
    EXPECT_EQ(extreme.substr(0, 4), "1.00");
    // The negative decimals count as none and the large negative width is held to the limit, so
    // the 1 comes first and spaces fill the rest.
    const std::string negative = Text(F_StringFormat, {R(1), R(-2147483647), R(-2147483647)});
    EXPECT_EQ(negative.size(), static_cast<size_t>(kStringFormatFieldLimit));
    EXPECT_EQ(negative.front(), '1');
}

TEST_F(StringBuiltins, ChrEncodesOneCodePoint) {
    // Covers the whole two-byte range, and decoding each text again proves that the bits are in
    // the right places, not just that the length fits.
    for (int code = 128; code <= 2047; ++code) {
        const std::string text = Text(F_Chr, {R(code)});
        ASSERT_EQ(text.size(), 2u) << code;
        const char* cursor = text.c_str();
        ASSERT_EQ(Utf8_Decode(&cursor), code);
    }
    // The three-byte range is sampled in steps of 97. The samples include surrogate values, which
    // are encoded like any other code point here.
    for (int code = 2048; code <= 0xFFFF; code += 97) {
        const std::string text = Text(F_Chr, {R(code)});
        ASSERT_EQ(text.size(), 3u) << code;
        const char* cursor = text.c_str();
        ASSERT_EQ(Utf8_Decode(&cursor), code);
    }
    // The length is chosen from the full value and the high bits drop out afterwards: 65601 is
    // 0x10041, so it takes three bytes but carries only 0x41. Code 0 gives an empty text because a
    // zero byte ends a string, and -1 leaves its low seven bits, 0x7F.
    EXPECT_EQ(Text(F_Chr, {R(65)}), "A");
    EXPECT_EQ(Text(F_Chr, {R(127)}), "\x7F");
    EXPECT_EQ(Text(F_Chr, {R(8364)}), "\xE2\x82\xAC");
    EXPECT_EQ(Text(F_Chr, {R(65601)}), "\xE0\x81\x81");  // bits above 15 dropped
    EXPECT_EQ(Text(F_Chr, {R(0)}), "");
    EXPECT_EQ(Text(F_Chr, {R(-1)}), "\x7F");
    // ansi_char writes the low byte raw, without UTF-8 encoding: 0x141 becomes 0x41, 0xE9 stays a
    // single byte, and 256 leaves a zero byte, which is the empty text.
    EXPECT_EQ(Text(F_AnsiChar, {R(0x141)}), "A");
    EXPECT_EQ(Text(F_AnsiChar, {R(0xE9)}), "\xE9");
    EXPECT_EQ(Text(F_AnsiChar, {R(256)}), "");
}

TEST_F(StringBuiltins, MeasuresAndReadsCodePointsAndBytes) {
    const ScriptValue accented = S("a\xC3\xA9");
    EXPECT_EQ(Real(F_StringLength, {accented}), 2);
    EXPECT_EQ(Real(F_StringByteLength, {accented}), 3);
    EXPECT_EQ(Real(F_Ord, {S("\xE2\x82\xAC!")}), 0x20AC);
    EXPECT_EQ(Real(F_Ord, {S("")}), 0);

    const ScriptValue abc = S("abc");
    // Positions count from 1, and anything lower reads the first character. Past the end
    // string_char_at gives an empty text, while string_ord_at gives -1.
    EXPECT_EQ(Text(F_StringCharAt, {abc, R(0)}), "a");
    EXPECT_EQ(Text(F_StringCharAt, {abc, R(1)}), "a");
    EXPECT_EQ(Text(F_StringCharAt, {abc, R(3)}), "c");
    EXPECT_EQ(Text(F_StringCharAt, {abc, R(4)}), "");
    EXPECT_EQ(Text(F_StringCharAt, {accented, R(2)}), "\xC3\xA9");
    // The decoder reads F0 as the lead of a three-byte sequence: F0 9F 98 gives 0x7C0 + 0x18 =
    // 0x7D8, which encodes in two bytes as DF 98.
    EXPECT_EQ(Text(F_StringCharAt, {S("\xF0\x9F\x98\x80"), R(1)}), "\xDF\x98");  // re-encoded
    EXPECT_EQ(Real(F_StringOrdAt, {abc, R(-7)}), 'a');
    EXPECT_EQ(Real(F_StringOrdAt, {abc, R(4)}), -1);
    EXPECT_EQ(Real(F_StringOrdAt, {accented, R(2)}), 0xE9);

    const ScriptValue e = S("\xC3\xA9");
    // Bytes are returned signed: 0xC3 is 195 - 256 = -61 and 0xA9 is 169 - 256 = -87.
    EXPECT_EQ(Real(F_StringByteAt, {e, R(1)}), -61);
    EXPECT_EQ(Real(F_StringByteAt, {e, R(2)}), -87);
    EXPECT_EQ(Real(F_StringByteAt, {e, R(-5)}), -61);  // below 1 reads the first
    EXPECT_EQ(Real(F_StringByteAt, {e, R(99)}), -87);  // past the end reads the last
    EXPECT_EQ(Real(F_StringByteAt, {S(""), R(1)}), 0);
}

TEST_F(StringBuiltins, SetByteAt) {
    ErrorCapture errors;
    // Only the low byte of the value is stored, and 0x158 leaves 0x58, an X.
    EXPECT_EQ(Text(F_StringSetByteAt, {S("abc"), R(2), R(0x158)}), "aXc");
    EXPECT_FALSE(errors.Reported());
    EXPECT_EQ(Text(F_StringSetByteAt, {S("abc"), R(4), R('X')}), "abc");
    EXPECT_TRUE(errors.Says("string_set_byte_at : index beyond end of string"));
    EXPECT_FALSE(g_ErrorQuitting);  // not fatal
    // Clears the report of the previous call; without this the last check would pass even if
    // position 0 were accepted silently.
    errors.Reset();
    EXPECT_EQ(Text(F_StringSetByteAt, {S("abc"), R(0), R('X')}), "abc");
    EXPECT_TRUE(errors.Reported());
}

TEST_F(StringBuiltins, CopyDeleteInsert) {
    const ScriptValue abcdef = S("abcdef"), abc = S("abc"), xy = S("XY");
    struct Case { ScriptValue text; double position, count; const char* copy; const char* deleted; };
    // Each row runs both functions, which differ below position 1: for "abc" at -5 the copy starts
    // at the first character and gives "a", but the delete leaves the text alone. A count that
    // runs past the end is cut to what is there, and a count of zero or less copies and deletes
    // nothing.
    const Case cases[] = {
        {abcdef, 2, 3, "bcd", "aef"}, {abc, 2, 10, "bc", "a"},   {abc, -5, 1, "a", "abc"},
        {abc, 9, 1, "", "abc"},       {abcdef, 3, 0, "", "abcdef"}, {abcdef, 7, 1, "", "abcdef"},
        {abcdef, 5, 10, "ef", "abcd"}, {abc, 2, -1, "", "abc"},
        {abc, -2147483648.0, 1, "a", "abc"},  // no overflow on the position
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Text(F_StringCopy, {c.text, R(c.position), R(c.count)}), c.copy) << c.position << "," << c.count;
        EXPECT_EQ(Text(F_StringDelete, {c.text, R(c.position), R(c.count)}), c.deleted)
            << c.position << "," << c.count;
    }
    EXPECT_EQ(Text(F_StringCopy, {S("x\xC3\xA9y"), R(2), R(1)}), "\xC3\xA9");
    EXPECT_EQ(Text(F_StringDelete, {S("x\xC3\xA9y"), R(1), R(1)}), "\xC3\xA9y");

    // The piece comes first and goes in before the given position, so 2 puts XY between a and b.
    // Positions outside the text are moved to its nearest end.
    EXPECT_EQ(Text(F_StringInsert, {xy, abc, R(1)}), "XYabc");
    EXPECT_EQ(Text(F_StringInsert, {xy, abc, R(2)}), "aXYbc");
    EXPECT_EQ(Text(F_StringInsert, {xy, abc, R(99)}), "abcXY");
    EXPECT_EQ(Text(F_StringInsert, {xy, abc, R(-3)}), "XYabc");
    EXPECT_EQ(Text(F_StringInsert, {xy, S("\xC3\xA9\xC3\xA9"), R(2)}), "\xC3\xA9XY\xC3\xA9");
    EXPECT_EQ(Text(F_StringInsert, {Missing(), abc, R(2)}), "abc");
    EXPECT_EQ(Text(F_StringInsert, {xy, Missing(), R(2)}), "XY");
}

TEST_F(StringBuiltins, CopiesBytesButReencodesWhereItRebuilds) {
    // A four-byte sequence tells the two apart: string_copy keeps the bytes,
    // string_delete and string_insert re-encode what they move.
    const ScriptValue face = S("a\xF0\x9F\x98\x80z");  // a, U+07D8, 0x80 0x7A (U+003A)
    EXPECT_EQ(Real(F_StringLength, {face}), 3);
    EXPECT_EQ(Text(F_StringCopy, {face, R(2), R(5)}), "\xF0\x9F\x98\x80z");
    EXPECT_EQ(Text(F_StringDelete, {face, R(1), R(1)}), "\xDF\x98:");
    // The inserted piece does not shield the rest of the text: the moved characters are decoded
    // and written again, so the z is lost here too.
    EXPECT_EQ(Text(F_StringInsert, {S("-"), face, R(1)}), "-a\xDF\x98:");
    // A code point 0 rebuilt ends the text there.
    EXPECT_EQ(Text(F_StringDelete, {S("ab\xC0\x80" "cd"), R(1), R(1)}), "b");
}

TEST_F(StringBuiltins, SequencesCutShortAtTheEnd) {
    // A lead byte with its followers missing is one code point and is never
    // read past; rebuilding it writes the full three bytes, so results that
    // re-encode can be longer than their sources.
    const ScriptValue cut = S("ab\xE2");
    EXPECT_EQ(Real(F_StringLength, {cut}), 3);
    // The missing followers count as zero bits, so E2 alone decodes to 0x2 << 12 = 0x2000, and
    // writing that gives E2 80 80.
    EXPECT_EQ(Real(F_StringOrdAt, {cut, R(3)}), 0x2000);
    EXPECT_EQ(Real(F_StringLength, {S("\xC3")}), 1);
    EXPECT_EQ(Text(F_StringUpper, {cut}), "AB\xE2\x80\x80");
    EXPECT_EQ(Text(F_StringInsert, {S("X"), cut, R(1)}), "Xab\xE2\x80\x80");
    EXPECT_EQ(Text(F_StringDelete, {S("a\xE2"), R(1), R(1)}), "\xE2\x80\x80");
    EXPECT_EQ(Text(F_StringCharAt, {cut, R(3)}), "\xE2\x80\x80");
    EXPECT_EQ(Text(F_StringReplace, {cut, S("a"), S("")}), "b\xE2\x80\x80");
    EXPECT_EQ(Real(F_StringCount, {S("b"), cut}), 1);
    // Matching compares decoded code points, not bytes: the full E2 80 80 and the lone E2 are both
    // 0x2000.
    EXPECT_EQ(Real(F_StringPos, {S("\xE2\x80\x80"), cut}), 3);
}

TEST_F(StringBuiltins, SearchCountReplace) {
    EXPECT_EQ(Real(F_StringPos, {S("b"), S("abcb")}), 2);
    EXPECT_EQ(Real(F_StringPos, {S("\xC3\xA9"), S("x\xC3\xA9")}), 2);
    EXPECT_EQ(Real(F_StringPos, {S(""), S("abc")}), 0);
    EXPECT_EQ(Real(F_StringPos, {S("z"), S("abc")}), 0);
    EXPECT_EQ(Real(F_StringPos, {S("a"), Missing()}), 0);
    // String_FindIndex counts from 0 and gives -1 for no match, whereas string_pos counts from 1
    // and gives 0.
    EXPECT_EQ(String_FindIndex("c", "abc"), 2);
    EXPECT_EQ(String_FindIndex(nullptr, "abc"), -1);

    // Matches may overlap: "aa" starts at three places in "aaaa". Replacing differs, as it goes on
    // after the replaced piece, so "aaa" with "aa" turned into "b" gives "ba".
    EXPECT_EQ(Real(F_StringCount, {S("aa"), S("aaaa")}), 3);
    EXPECT_EQ(Real(F_StringCount, {S("x"), S("axbxcx")}), 3);
    EXPECT_EQ(Real(F_StringCount, {S(""), S("a\xC3\xA9")}), 3);  // once per byte
    EXPECT_EQ(Real(F_StringCount, {Missing(), S("abc")}), 0);

    struct Case { const char* text; const char* needle; const char* replacement; const char* once; const char* all; };
    const Case cases[] = {
        {"a-b-c", "-", "+", "a+b-c", "a+b+c"},
        {"aaa", "aa", "b", "ba", "ba"},
        {"aaa", "a", "aa", "aaaa", "aaaaaa"},  // replaced text is not searched again
        {"abc", "", "x", "abc", "abc"},
        {"", "a", "x", "", ""},
        {"abc", "z", "x", "abc", "abc"},
        {"abc", "abc", "", "", ""},
        {"xAx", "a", "b", "xAx", "xAx"},  // case-sensitive
        {"\xC3\xA9-\xC3\xA9", "\xC3\xA9", "e", "e-\xC3\xA9", "e-e"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Text(F_StringReplace, {S(c.text), S(c.needle), S(c.replacement)}), c.once) << c.text;
        EXPECT_EQ(Text(F_StringReplaceAll, {S(c.text), S(c.needle), S(c.replacement)}), c.all) << c.text;
    }
    EXPECT_EQ(Text(F_StringReplaceAll, {S("a-b"), S("-"), Missing()}), "ab");
    EXPECT_EQ(Text(F_StringReplaceAll, {Missing(), S("-"), S("+")}), "");
}

TEST_F(StringBuiltins, ReplaceBuildsItsOutput) {
    // The helpers take the address of the pointer because they may have to put another buffer
    // there. Read out again after each call, and free only what it holds at the end.
    char* out = VM_DuplicateText("old");
    String_Replace(&out, "x.y.z", ".", "::", true);
    EXPECT_STREQ(out, "x::y::z");
    // The start counts from 0 here, unlike in string_copy, so 1 and 3 select the second to fourth
    // code points.
    String_CopyPart(&out, "h\xC3\xA9llo", 1, 3);
    EXPECT_STREQ(out, "\xC3\xA9ll");
    String_CopyPart(&out, "abc", 5, 1);
    EXPECT_STREQ(out, "");
    String_Append(&out, "tail");
    EXPECT_STREQ(out, "tail");
    MemoryManager_Free(out);
    // The pointer was just freed, so it must be cleared before reuse. Appending to null starts a
    // new text.
    out = nullptr;
    String_Append(&out, "x");
    EXPECT_STREQ(out, "x");
    MemoryManager_Free(out);
}

TEST_F(StringBuiltins, RepeatAndFilters) {
    EXPECT_EQ(Text(F_StringRepeat, {S("ab"), R(3)}), "ababab");
    EXPECT_EQ(Text(F_StringRepeat, {S("ab"), R(0)}), "");
    EXPECT_EQ(Text(F_StringRepeat, {S("ab"), R(-4)}), "");
    EXPECT_EQ(Text(F_StringRepeat, {S(""), R(1e9)}), "");
    const std::string many = Text(F_StringRepeat, {S("abc"), R(1001)});
    // Stops the test on a wrong size, since substr(3000) below throws when the text is shorter
    // than that.
    ASSERT_EQ(many.size(), 3003u);
    EXPECT_EQ(many.find_first_not_of("abc"), std::string::npos);
    EXPECT_EQ(many.substr(3000), "abc");
    // A total longer than a string can hold gives the empty text, nothing allocated.
    const ScriptValue ab = S("ab"), abc = S("abc");
    const int32_t blocks = MemoryManager_BlocksInUse();
    // 2 × 2147483647 and 3 × 1073741824 both exceed the 32-bit maximum of 2147483647, so the size
    // has to be checked before it is used to allocate.
    EXPECT_EQ(Text(F_StringRepeat, {ab, R(2147483647)}), "");
    EXPECT_EQ(Text(F_StringRepeat, {abc, R(1073741824)}), "");
    EXPECT_EQ(MemoryManager_BlocksInUse(), blocks);

    const ScriptValue mixed = S("a1-B2\xC3\xA9");
    EXPECT_EQ(Text(F_StringLetters, {mixed}), "aB");
    EXPECT_EQ(Text(F_StringDigits, {mixed}), "12");
    EXPECT_EQ(Text(F_StringLettersDigits, {mixed}), "a1B2");
    EXPECT_EQ(Text(F_StringLetters, {S("\xC1\x81")}), "A");  // the code point counts, not the bytes
    EXPECT_EQ(Text(F_StringDigits, {Missing()}), "");
}

// Case mapping follows the user's locale; no locale, the plain C locale or
// one that is not installed map as C.UTF-8 does.
class StringCase : public StringBuiltins {
protected:
    void SetUp() override {
        // The value is copied into a std::string because a later setenv may invalidate the pointer
        // from getenv. The separate flag keeps an unset variable apart from one set to an empty
        // text.
        const char* previous = std::getenv("LC_ALL");
        m_hadLcAll = previous != nullptr;
        if (m_hadLcAll) m_lcAll = previous;
    }
    void TearDown() override {
        if (m_hadLcAll)
            setenv("LC_ALL", m_lcAll.c_str(), 1);
        else
            unsetenv("LC_ALL");
        // The base version has to be called by hand, or the strings created by S would never be
        // freed.
        StringBuiltins::TearDown();
    }
    bool m_hadLcAll = false;
    std::string m_lcAll;
};

TEST_F(StringCase, MapsBeyondAscii) {
    for (const char* locale : {"C", "xx_XX.UTF-8", "C.UTF-8"}) {
        // LC_ALL takes precedence over the other locale variables, so the outcome does not depend
        // on the machine's own settings. The last value, C.UTF-8, stays in force for the checks
        // after the loop.
        setenv("LC_ALL", locale, 1);
        EXPECT_EQ(Text(F_StringUpper, {S("abc \xC3\xA9\xC3\xA0 1!")}), "ABC \xC3\x89\xC3\x80 1!") << locale;
        EXPECT_EQ(Text(F_StringLower, {S("ABC \xC3\x89\xC3\x80 1!")}), "abc \xC3\xA9\xC3\xA0 1!") << locale;
    }
    // U+0130 lowers to a one-byte i: the result is sized from the mapped text.
    EXPECT_EQ(Text(F_StringLower, {S("\xC4\xB0X")}), "ix");
    EXPECT_EQ(Text(F_StringUpper, {S("")}), "");
    EXPECT_EQ(Text(F_StringUpper, {Missing()}), "");
}

TEST_F(StringBuiltins, MissingTexts) {
    EXPECT_EQ(Real(F_Ord, {Missing()}), 0);
    EXPECT_EQ(Real(F_StringLength, {Missing()}), 0);
    EXPECT_EQ(Real(F_StringByteLength, {Missing()}), 0);
    EXPECT_EQ(Real(F_StringByteAt, {Missing(), R(1)}), 0);
    EXPECT_EQ(Real(F_StringOrdAt, {Missing(), R(1)}), -1);
    EXPECT_EQ(Text(F_StringCopy, {Missing(), R(1), R(2)}), "");
    EXPECT_EQ(Text(F_StringCharAt, {Missing(), R(1)}), "");
    EXPECT_EQ(Text(F_StringDelete, {Missing(), R(1), R(1)}), "");

    // A wrong kind is reported by the argument reader, then counts as missing.
    ErrorCapture errors;
    EXPECT_EQ(Real(F_StringLength, {R(5)}), 0);
    EXPECT_TRUE(errors.Reported());
}

TEST_F(StringBuiltins, TooFewArgumentsLeaveTheResultUndefined) {
    ScriptValue result = ScriptValue_Undefined();
    ScriptValue one = S("abc");
    // string_copy needs three arguments and the count passed is 1, so the handler must return
    // before reading beyond the single value.
    F_StringCopy(&result, nullptr, nullptr, 1, &one);
    EXPECT_EQ(result.Kind(), VALUE_UNDEFINED);
}

TEST(StringRegistry, RegistersInTableOrderWithArgumentCounts) {
    // Other tests in the same process may have registered functions already, so every index below
    // is relative to this count.
    const int32_t before = g_BuiltinFunctionCount;
    Function_String_Register();
    struct Entry { const char* name; int32_t count; };
    const Entry expected[] = {
        {"real", 1}, {"string", 1}, {"int64", 1}, {"ptr", 1}, {"string_format", 3}, {"chr", 1}, {"ansi_char", 1},
        {"ord", 1}, {"string_length", 1}, {"string_pos", 2}, {"string_copy", 3}, {"string_char_at", 2},
        {"string_ord_at", 2}, {"string_byte_length", 1}, {"string_byte_at", 2}, {"string_set_byte_at", 3},
        {"string_delete", 3}, {"string_insert", 3}, {"string_lower", 1}, {"string_upper", 1},
        {"string_repeat", 2}, {"string_letters", 1}, {"string_digits", 1}, {"string_lettersdigits", 1},
        {"string_replace", 3}, {"string_replace_all", 3}, {"string_count", 2},
    };
    ASSERT_EQ(g_BuiltinFunctionCount - before, static_cast<int32_t>(std::size(expected)));
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(expected)); ++i) {
        BuiltinFunctionEntry* entry = nullptr;
        // Starting values that no entry expects, so a lookup that fails to fill them in shows up
        // as a mismatch.
        int32_t count = -2, flag = -1;
        Code_Function_Get(before + i, &entry, nullptr, &count, &flag);
        ASSERT_NE(entry, nullptr);
        EXPECT_STREQ(entry->name, expected[i].name);
        EXPECT_EQ(count, expected[i].count) << expected[i].name;
        EXPECT_EQ(flag, 0) << expected[i].name;
    }

    // Called by index the way compiled code calls built-ins.
    ScriptValue text = ScriptValue_Undefined(), piece = ScriptValue_Undefined(), result = ScriptValue_Undefined();
    ScriptValue_SetString(&text, "a-b-c");
    ScriptValue_SetString(&piece, "-");
    ScriptValue count = ScriptValue_Real(0);
    // Compiled code passes an array of pointers to values, not the contiguous array of values that
    // the handlers take, so this call also covers the step between the two.
    ScriptValue* args[] = {&piece, &text};
    // The table has 27 entries counted from 0, which puts string_count last at 26. Adding or
    // moving an entry shifts this number.
    VM_CallBuiltin(nullptr, nullptr, &result, 2, before + 26, args);  // string_count
    EXPECT_EQ(result.Kind(), VALUE_REAL);
    EXPECT_EQ(result.real, 2);
    ScriptValue* one[] = {&count};
    VM_CallBuiltin(nullptr, nullptr, &result, 1, before + 1, one);  // string
    EXPECT_STREQ(ScriptValue_GetText(&result), "0");
    ScriptValue_Free(&result);
    ScriptValue_Free(&text);
    ScriptValue_Free(&piece);
    // The registry is released only if this test was the one to fill it; otherwise entries that
    // other tests rely on would vanish.
    if (before == 0) Code_Function_Free();
}

}  // namespace
