// The String standard object: fromCharCode's surrogate joining and UTF-8
// lengths, unit-counted positions, split and replace on bytes, case maps and
// trim, and the class checks of toString.

#include <cmath>
#include <string>

#include "JSStandardFixture.h"
#include "Files/javascript/JS_StringMethods.h"
#include "Files/javascript/JS_Wrappers.h"

namespace {

// Call suits tests whose outcome can be compared as text. Tests that need the result itself, such
// as the array from split, use Invoke directly.
class JSStringMethods : public JSStandardTest {
protected:
    // s.method(args ...) on a String object of s; the result's text, or "<throws: message>".
    static std::string Call(const char* s, const char* method, std::initializer_list<ScriptValue> args = {}) {
        // An exception left from an earlier call would otherwise be taken for one thrown by this
        // call, since the active flag is checked below.
        JS_ResetExceptionState();
        Held result;
        Invoke(JS_NewStringObject(s), method, &result.v, args);
        if (g_JSException.active) return "<throws: " + Thrown() + ">";
        Held text;
        if (JS_ToString(&text.v, &result.v) != JS_DONE) return "<no text>";
        return text.Text();
    }
};

std::string FromCharCode(std::initializer_list<double> codes) {
    // Room for eight codes; the longest row passes three.
    ScriptValue args[8];
    int32_t n = 0;
    for (double c : codes) args[n++] = R(c);
    Held result;
    JS_String_fromCharCode(&result.v, nullptr, nullptr, n, args);
    return result.Text();
}

// Under a lowered bound, a text of 10,001 pieces: the split raises one
// RangeError, not one for every piece after the bound (each an Error object).
TEST_F(JSStringMethods, ASplitIntoMorePiecesThanAnArrayHoldsStopsAtTheFirstRefused) {
    // The bound is global, so it is saved here and put back at the end. The checks between are
    // EXPECTs, which let the test run on to that line even when one fails.
    const int64_t bound = g_JSMaxElements;
    g_JSMaxElements = 8;
    // 10,000 commas separate 10,001 empty pieces, far over the bound of 8.
    const std::string commas(10000, ',');
    const int32_t objects = g_ObjectTable.count;
    EXPECT_EQ(Call(commas.c_str(), "split", {Str(",")}), std::string("<throws: ") + kJSInvalidLengthText + ">");
    // An Error for each refused piece would add nearly 10,000 objects; a split that stops at the
    // first adds only a handful.
    EXPECT_LT(g_ObjectTable.count - objects, 100);
    g_JSMaxElements = bound;
}

// The pair D83D DE00 joins to 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600, four bytes in UTF-8. A
// high half is dropped when another unit follows that is not its partner, but written as three
// bytes when it comes last. Codes lose their fraction and wrap at 65,536: 65.9 gives "A", -1 gives
// FFFF and 65,602 gives "B".
TEST_F(JSStringMethods, FromCharCodeJoinsSurrogatesAndWritesStandardUtf8) {
    const struct {
        std::initializer_list<double> codes;
        const char* expected;
    } cases[] = {
        {{0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},
        {{0xD83D}, "\xED\xA0\xBD"},
        {{0xD83D, 0x41}, "A"},
        {{0xD83D, 0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},
        {{0xDE00}, "\xED\xB8\x80"},
        {{0xE000}, "\xEE\x80\x80"},
        {{0x7F}, "\x7F"},
        {{0x80}, "\xC2\x80"},
        {{0x7FF}, "\xDF\xBF"},
        {{0x800}, "\xE0\xA0\x80"},
        {{0xFFFF}, "\xEF\xBF\xBF"},
        {{65.9}, "A"},
        {{-1}, "\xEF\xBF\xBF"},
        {{65536 + 66}, "B"},
        {{NAN}, ""},
        {{}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(FromCharCode(c.codes), c.expected);
}

// The emoji takes four bytes but two units, so the "x" after it is at position 2, and unit 1 is
// its low half, 0xDE00 or 56832. The two emoji in the failing lastIndexOf row share their first
// unit, and half a match does not count. A negative slice bound counts from the end, so -2 on
// "abcde" starts at 3. Substring instead raises negatives to 0 and swaps bounds given in the wrong
// order.
TEST_F(JSStringMethods, PositionsCountUtf16Units) {
    const struct {
        const char* s;
        const char* method;
        std::initializer_list<ScriptValue> args;
        // Call turns each result into text, so numeric answers are written as texts here.
        const char* expected;
    } cases[] = {
        {"abc", "charAt", {R(5)}, ""},
        {"abc", "charAt", {R(-1)}, ""},
        {"abc", "charAt", {R(1)}, "b"},
        {"abc", "charCodeAt", {R(5)}, "0"},
        {"\xF0\x9F\x98\x80x", "charCodeAt", {R(1)}, "56832"},
        {"\xF0\x9F\x98\x80x", "charAt", {R(2)}, "x"},
        {"abc", "indexOf", {Str(""), R(10)}, "3"},
        {"abcabc", "indexOf", {Str("c"), R(3)}, "5"},
        {"abcabc", "indexOf", {Str("c"), R(-4)}, "2"},
        {"abc", "indexOf", {Str("x")}, "-1"},
        {"abcabc", "lastIndexOf", {Str("ab")}, "3"},
        {"abcabc", "lastIndexOf", {Str("ab"), R(2)}, "0"},
        {"abc", "lastIndexOf", {Str("a"), R(-1)}, "-1"},
        {"abc", "lastIndexOf", {Str(""), R(10)}, "3"},
        {"a\xF0\x9F\x98\x80", "lastIndexOf", {Str("\xF0\x9F\x98\x80")}, "1"},
        {"\xF0\x9F\x98\x80", "lastIndexOf", {Str("\xF0\x9F\x98\x81")}, "-1"},
        {"abcde", "slice", {R(-2)}, "de"},
        {"abcde", "slice", {R(1), R(-1)}, "bcd"},
        {"abcde", "slice", {R(3), R(1)}, ""},
        {"abcde", "substring", {R(3), R(1)}, "bc"},
        {"abcde", "substring", {R(-3), R(99)}, "abcde"},
        {"x\xF0\x9F\x98\x80y", "substring", {R(1), R(3)}, "\xF0\x9F\x98\x80"},
        {"ab", "concat", {Str("c"), R(1)}, "abc1"},
        {"a", "localeCompare", {Str("b")}, "-1"},
        {"\xC3\xA9", "localeCompare", {Str("z")}, "1"},
        {"same", "localeCompare", {Str("same")}, "0"},
    };
    for (const auto& c : cases) EXPECT_EQ(Call(c.s, c.method, c.args), c.expected) << c.s << "." << c.method;
}

// Each half is returned as its own three-byte text, and the index just past the two units is
// undefined.
TEST_F(JSStringMethods, AnAstralStringObjectHasTwoUnitsAndTwoHalves) {
    VxObjectBase* object = JS_NewStringObject("\xF0\x9F\x98\x80");
    Held length, first, second, third;
    Get(object, "length", &length.v);
    Get(object, "0", &first.v);
    Get(object, "1", &second.v);
    Get(object, "2", &third.v);
    EXPECT_EQ(length.v.real, 2);
    EXPECT_EQ(TextOf(first.v), "\xED\xA0\xBD");
    EXPECT_EQ(TextOf(second.v), "\xED\xB8\x80");
    EXPECT_EQ(third.v.Kind(), VALUE_UNDEFINED);
}

// A missing separator returns the text whole, while an explicit undefined is turned into the text
// "undefined" and splits on it. A limit of 4294967295, the largest 32-bit value, cuts nothing off.
// An empty separator cuts between bytes, so the two-byte "\xC3\xA9" falls into two pieces, unlike
// the positions above, which count units.
TEST_F(JSStringMethods, SplitCountsPiecesAndHonoursTheLimit) {
    const struct {
        const char* s;
        std::initializer_list<ScriptValue> args;
        // The elements joined with "|", so a lone "|" stands for two empty pieces.
        const char* elements;
    } cases[] = {
        {"a,b,,c", {Str(",")}, "a|b||c"},
        {"a,b,,c", {Str(","), R(2)}, "a|b"},
        {"a,b,,c", {Str(","), R(0)}, ""},
        {"a,b,,c", {Str(","), R(4294967295.0)}, "a|b||c"},
        {"a,b,,c", {}, "a,b,,c"},
        {"xundefinedy", {ScriptValue_Undefined()}, "x|y"},
        {"abc", {Str("")}, "a|b|c"},
        {"", {Str("")}, ""},
        {"", {Str(",")}, ""},
        {"ab", {Str("ab")}, "|"},
        {"\xC3\xA9", {Str("")}, "\xC3|\xA9"},
    };
    for (const auto& c : cases) {
        JS_ResetExceptionState();
        Held result;
        Invoke(JS_NewStringObject(c.s), "split", &result.v, c.args);
        EXPECT_EQ(Elements(result.v), c.elements) << c.s;
    }
    // The joined form is empty both for no element and for one empty element, so the length has to
    // tell them apart.
    Held one;
    Invoke(JS_NewStringObject(""), "split", &one.v, {Str(",")});
    Held length;
    Get(JS_AsObject(one.v), "length", &length.v);
    EXPECT_EQ(length.v.real, 1) << "an empty text split on a separator is one empty piece";
}

// In "abcb" the first "b" is at 1, so the text before it is "a" and the text after it "cb", which
// gives "[a|b|cb]" between them. "$$" writes one dollar, and a dollar with no known meaning is
// copied as it stands. An empty pattern matches at the start.
TEST_F(JSStringMethods, ReplaceExpandsDollarPatternsOnTheFirstOccurrence) {
    const struct {
        const char* s;
        const char* pattern;
        const char* replacement;
        const char* expected;
    } cases[] = {
        {"abcb", "b", "[$`|$&|$']", "a[a|b|cb]cb"},
        {"abcb", "b", "$$", "a$cb"},
        {"abcb", "b", "$x$", "a$x$cb"},
        {"abcb", "z", "Q", "abcb"},
        {"abcb", "", "<>", "<>abcb"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Call(c.s, "replace", {Str(c.pattern), Str(c.replacement)}), c.expected) << c.replacement;
}

TEST_F(JSStringMethods, AReplaceLongerThanTheTextBlockIsWhole) {
    // The result is 40,002 characters long and is compared in full, so a cut anywhere shows.
    const std::string big(40000, 'r');
    const std::string result = Call("a-b", "replace", {Str("-"), Str(big.c_str())});
    EXPECT_EQ(result, "a" + big + "b");
}

TEST_F(JSStringMethods, ReplaceCallsAFunctionWithMatchOffsetAndText) {
    // Static, because the lambda must have no captures to convert to a plain native function
    // pointer.
    static std::string s_seen;
    VxObjectBase* f = JS_NewFunctionObject(
        [](ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
            s_seen = std::to_string(argc) + ":" + TextOf(args[0]) + ":" + TextOf(args[1]) + ":" + TextOf(args[2]);
            // Whatever the result already holds is released before it is overwritten.
            ScriptValue_Free(result);
            *result = Str("<>");
        },
        3, false);
    EXPECT_EQ(Call("\xC3\xA9xb", "replace", {Str("b"), JS_ObjectValue(f)}), "\xC3\xA9x<>");
    // The offset counts bytes: "\xC3\xA9" takes 0 and 1, "x" is 2 and "b" is 3. Counted in units
    // it would be 2.
    EXPECT_EQ(s_seen, "3:b:3:\xC3\xA9xb");
}

// Each character maps to one character, so a sharp s stays as it is in upper case and does not
// become two letters. Letters above 0xFFFF are mapped too. Trim removes the no-break space and the
// line and paragraph separators, but keeps a vertical tab and a byte-order mark, both of which the
// text-to-number conversion skips as blanks.
TEST_F(JSStringMethods, CaseMapsAreSimpleAndTrimKeepsOtherSpaces) {
    const struct {
        const char* s;
        const char* method;
        const char* expected;
    } cases[] = {
        {"\xC3\xBF\xC3\x9F", "toUpperCase", "\xC5\xB8\xC3\x9F"},
        {"\xCE\xA3", "toLowerCase", "\xCF\x83"},
        {"\xE1\xBA\x9E", "toLowerCase", "\xC3\x9F"},
        {"\xF0\x90\x90\x80", "toLowerCase", "\xF0\x90\x90\xA8"},
        {"MiXeD 1!", "toLowerCase", "mixed 1!"},
        {"MiXeD 1!", "toUpperCase", "MIXED 1!"},
        {" \t\n\xC2\xA0" "a b\xE2\x80\xA8\r ", "trim", "a b"},
        {"\x0B" "a ", "trim", "\x0B" "a"},
        {"\xEF\xBB\xBF" "a", "trim", "\xEF\xBB\xBF" "a"},
        {" \xE2\x80\xA9 ", "trim", ""},
        {"", "trim", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Call(c.s, c.method), c.expected) << c.s;
}

// The String prototype itself is refused just like a Number object; it does not count as a String
// object here.
TEST_F(JSStringMethods, ToStringNeedsAStringObject) {
    const struct {
        VxObjectBase* self;
        const char* expected;
    } cases[] = {
        {JS_NewStringObject("text"), "text"},
        {g_JSPrototypes.string, "<throws: NoMessage>"},
        {JS_NewNumberObject(1), "<throws: NoMessage>"},
    };
    for (const auto& c : cases) {
        for (const char* method : {"toString", "valueOf"}) {
            JS_ResetExceptionState();
            Held result;
            JS_String_valueOf(&result.v, JS_AsInstance(c.self), nullptr, 0, nullptr);
            // The exception is looked at first, and the result is read only when nothing was
            // thrown.
            const std::string got = g_JSException.active ? "<throws: " + Thrown() + ">" : TextOf(result.v);
            EXPECT_EQ(got, c.expected) << method;
        }
    }
    EXPECT_EQ(Call("abc", "match", {Str("a")}), "<throws: unimplemented function>");
}

// The global "String" and the prototype's "constructor" must be the very same object. Called as a
// plain function, it gives the empty text without an argument, and turns 12 into a text value, not
// an object.
TEST_F(JSStringMethods, TheConstructorCallsAndConstructs) {
    VxObjectBase* string = GlobalObject("String");
    ASSERT_NE(string, nullptr);
    Held constructor;
    Get(g_JSPrototypes.string, "constructor", &constructor.v);
    EXPECT_EQ(JS_AsObject(constructor.v), string);
    Held none, number;
    JS_String_call(&none.v, nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(TextOf(none.v), "");
    ScriptValue args[1] = {R(12)};
    JS_String_call(&number.v, nullptr, nullptr, 1, args);
    EXPECT_EQ(number.v.Kind(), VALUE_STRING);
    EXPECT_EQ(TextOf(number.v), "12");
    Held length;
    Get(g_JSPrototypes.string, "length", &length.v);
    EXPECT_EQ(length.v.real, 0);
}

}  // namespace
