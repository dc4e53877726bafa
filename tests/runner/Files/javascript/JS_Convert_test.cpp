// Conversions and comparisons: ToString, ToNumber, the 32-bit integers,
// ToBoolean, ToObject, the relational comparison and both equalities.

#include <cmath>
#include <limits>

#include "JSRuntimeFixture.h"
#include "Files/javascript/JS_Array.h"
#include "Files/javascript/JS_Call.h"

namespace {

class JSConvert : public JSRuntimeTest {};

// A callable object whose call gives back a fixed value (a primitive, or the object itself).
ScriptValue s_Answer = ScriptValue_Undefined();
// The answer is read when the call happens, so one function object can give a different result for
// each case if s_Answer is set before the conversion runs. The variable is shared by the whole
// file.
void Answer(ScriptValue* result, CInstance* self, CInstance*, int32_t, ScriptValue*) {
    // Unset serves as the marker for "give back this", which leaves undefined free to be an
    // ordinary answer.
    if (s_Answer.Kind() == VALUE_UNSET)
        *result = JS_ObjectValue(JS_ThisObject(self));
    else
        JS_Assign(result, s_Answer);
}

// Minus zero loses its sign and prints as "0". A kind with no text form still reports JS_DONE and
// yields the "[[unknown]]" placeholder, so a caller cannot detect it from the status.
TEST_F(JSConvert, NumbersBecomeTheirShortestText) {
    const struct {
        ScriptValue value;
        const char* text;
    } cases[] = {
        {ScriptValue_Real(1e21), "1e+21"},
        {ScriptValue_Real(123.5), "123.5"},
        {ScriptValue_Real(-0.0), "0"},
        {ScriptValue_Int32(7), "7"},
        {ScriptValue_Int64(-12), "-12"},
        {ScriptValue_Real(std::nan("")), "NaN"},
        {ScriptValue_Real(-INFINITY), "-Infinity"},
        {ScriptValue_Bool(true), "true"},
        {JS_NullValue(), "null"},
        {ScriptValue_Undefined(), "undefined"},
        {JS_EmptyValue(VALUE_VEC3), "[[unknown]]"},
    };
    for (const auto& c : cases) {
        Held text;
        EXPECT_EQ(JS_ToString(&text, &c.value), JS_DONE);
        EXPECT_STREQ(text.Text(), c.text);
    }
}

// Blanks around the digits are skipped, and a text that is empty or all blanks counts as 0.
// Anything left over after the number makes the whole text NaN, as does "0x" without digits.
// Hexadecimal wraps to a signed 32-bit value: 0xFFFFFFFF is 4294967295, which comes out as -1.
TEST_F(JSConvert, StringsBecomeNumbersOnlyWhenWhollyNumeric) {
    const struct {
        const char* text;
        double number;  // NaN: NaN expected
    } cases[] = {
        {" 0x1A ", 26}, {"0x", NAN}, {"0xG", NAN}, {"1X5", NAN}, {"12 34", NAN}, {"", 0}, {"   ", 0},
        {"-Infinity", -INFINITY}, {"infinity", NAN}, {".5", 0.5}, {"+.5e1", 5}, {"0xFFFFFFFF", -1},
    };
    for (const auto& c : cases) {
        Held text(Str(c.text));
        Held n;
        EXPECT_EQ(JS_ToNumber(&n, &text), JS_DONE);
        // NaN is unequal to itself, so an equality check would fail even on the right answer.
        if (std::isnan(c.number))
            EXPECT_TRUE(std::isnan(RealOf(n.v))) << c.text;
        else
            EXPECT_EQ(RealOf(n.v), c.number) << c.text;
    }
}

// The fraction is dropped first, then the value is taken modulo 2^32: -1.5 becomes -1, which is
// 4294967295 unsigned. 2147483648 is 2^31, one past the largest signed value, so it turns into
// -2147483648. NaN and both infinities give 0, and so does 1e300, because a double that large is a
// multiple of 2^32.
TEST_F(JSConvert, IntegerConversionsWrapToThirtyTwoBits) {
    const struct {
        double in;
        double int32, uint32;
    } cases[] = {
        {2147483648.0, -2147483648.0, 2147483648.0}, {4294967295.0, -1, 4294967295.0}, {-1.5, -1, 4294967295.0},
        {-1, -1, 4294967295.0}, {NAN, 0, 0}, {INFINITY, 0, 0}, {-INFINITY, 0, 0}, {1e300, 0, 0},
    };
    for (const auto& c : cases) {
        const ScriptValue in = ScriptValue_Real(c.in);
        Held i, u;
        EXPECT_EQ(JS_ToInt32(&i, &in), JS_DONE);
        EXPECT_EQ(JS_ToUint32(&u, &in), JS_DONE);
        EXPECT_EQ(RealOf(i.v), c.int32) << c.in;
        EXPECT_EQ(RealOf(u.v), c.uint32) << c.in;
    }
    // The text is first read as the number -2.7 and then cut towards zero, which gives -2 where
    // rounding down would give -3.
    Held half(Str("-2.7"));
    EXPECT_EQ(JS_ToInteger(&half), -2.0);
}

// Two texts are compared character by character, so "10" is less than "9" because '1' comes before
// '9', and a prefix is less than the longer text. With a number on one side the text is converted:
// "10" against 9 compares 10 with 9 and is false. NaN on either side gives undefined, which is
// neither true nor false.
TEST_F(JSConvert, RelationalComparisonOrdersTextsAndNumbers) {
    const struct {
        ScriptValue x, y;
        const char* answer;  // "1", "0" or "undefined"
    } cases[] = {
        {Str("b"), Str("ab"), "0"},    {Str("ab"), Str("abc"), "1"},   {Str("abc"), Str("ab"), "0"},
        {Str("a"), Str("a"), "0"},     {Str("\xC3\xA9"), Str("z"), "0"}, {Str("10"), Str("9"), "1"},
        {ScriptValue_Real(1), ScriptValue_Real(NAN), "undefined"},
        {ScriptValue_Real(NAN), ScriptValue_Real(1), "undefined"},
        {ScriptValue_Real(-0.0), ScriptValue_Real(0), "0"},
        {Str("10"), ScriptValue_Real(9), "0"},
        {ScriptValue_Int32(3), ScriptValue_Real(INFINITY), "1"},
    };
    for (const auto& c : cases) {
        Held x(c.x), y(c.y), r;
        EXPECT_EQ(JS_CompareLess(&r, &x, &y, true), JS_DONE);
        // Undefined has to be ruled out first, because the number field is meaningful only when
        // the comparison had an answer.
        const std::string answer = r.v.Kind() == VALUE_UNDEFINED ? "undefined" : r.v.real != 0 ? "1" : "0";
        EXPECT_EQ(answer, c.answer) << JS_TextOf(&x.v) << " < " << JS_TextOf(&y.v);
    }
}

// Null equals undefined but is not turned into 0. Booleans and texts meet as numbers: false
// becomes 0 and "" becomes 0, so they are equal. Numbers of different kinds compare by value here,
// unlike under JS_StrictEquals.
TEST_F(JSConvert, LooseEqualityConvertsOneSideAtATime) {
    const struct {
        ScriptValue x, y;
        bool equal;
    } cases[] = {
        {JS_NullValue(), ScriptValue_Undefined(), true},  {JS_NullValue(), ScriptValue_Real(0), false},
        {Str("1"), ScriptValue_Real(1), true},             {ScriptValue_Real(1), Str("1.0"), true},
        {ScriptValue_Bool(true), ScriptValue_Real(1), true}, {ScriptValue_Int32(5), ScriptValue_Real(5), true},
        {ScriptValue_Real(NAN), ScriptValue_Real(NAN), false}, {Str("a"), Str("a"), true},
        {ScriptValue_Real(-0.0), ScriptValue_Real(0), true}, {ScriptValue_Bool(false), Str(""), true},
    };
    for (const auto& c : cases) {
        Held x(c.x), y(c.y);
        // Neither possible answer is -1, so a call that reports JS_DONE without writing its result
        // fails the check below.
        double r = -1;
        EXPECT_EQ(JS_LooseEquals(&r, &x, &y), JS_DONE);
        EXPECT_EQ(r, c.equal ? 1.0 : 0.0) << JS_TextOf(&x.v) << " == " << JS_TextOf(&y.v);
    }
}

// Since valueOf yields no primitive, the conversion must go on to toString, whose text "7" is then
// converted again to the number 7.
TEST_F(JSConvert, AnObjectConvertsThroughValueOfThenToString) {
    VxObjectBase* object = JS_NewObject();
    object->AddObjectProperty("valueOf", JS_NewFunctionObject(Answer, 0, false), PROPERTY_ALL);
    s_Answer = JS_UnsetValue();  // valueOf gives the object itself: not a primitive
    VxObjectBase* toString = JS_NewFunctionObject([](ScriptValue* r, CInstance*, CInstance*, int32_t, ScriptValue*) {
        ScriptValue_SetString(r, "7");
    }, 0, false);
    object->AddObjectProperty("toString", toString, PROPERTY_ALL);
    const ScriptValue value = JS_ObjectValue(object);
    Held n;
    EXPECT_EQ(JS_ToNumber(&n, &value), JS_DONE);
    EXPECT_EQ(RealOf(n.v), 7.0);
    Held text;
    // This holds whichever method is tried first, as toString is the one that gives a primitive.
    EXPECT_EQ(JS_ToString(&text, &value), JS_DONE);
    EXPECT_STREQ(text.Text(), "7");
    EXPECT_EQ(JS_ObjectToNumber(&value), 7.0);
}

// With no usable valueOf or toString the conversion itself only returns a status, while the
// comparison built on it also throws an error object.
TEST_F(JSConvert, AnObjectWithoutConversionsFailsAndComparisonThrows) {
    const ScriptValue bare = JS_ObjectValue(JS_NewObject());
    Held primitive;
    EXPECT_EQ(F_JS_ToPrimitive(&primitive, &bare, VALUE_REAL), JS_NOT_CONVERTED);
    const ScriptValue one = ScriptValue_Real(1);
    Held r;
    EXPECT_EQ(JS_CompareLess(&r, &bare, &one, true), JS_NOT_CONVERTED);
    // No running code holds a try record: the throw ends with the fatal report.
    EXPECT_TRUE(errors_->Says("Unable to find a handler for exception")) << errors_->Report();
    // The thrown value stays in g_JSException after the fatal report, which is why its message can
    // still be read here.
    VxObjectBase* error = JS_AsObject(g_JSException.thrown);
    ASSERT_NE(error, nullptr);
    EXPECT_STREQ(JS_TextOf(&JS_FindMember(error, "message")->value),
                 "Comparison failed to convert left argument to primitive value.");
    // This function returns a plain double and has no status to pass back, so a failed conversion
    // shows up as NaN.
    EXPECT_TRUE(std::isnan(JS_ObjectToNumber(&bare)));
}

// A text is true when it is not empty, whatever it spells, so "0" is true. Strict equality needs
// the same kind on both sides: a real 1 and an int32 1 differ although their values match.
TEST_F(JSConvert, TruthAndStrictEqualityGoByKind) {
    const struct {
        ScriptValue v;
        bool truth;
    } truths[] = {
        {Str("0"), true}, {Str(""), false}, {ScriptValue_Int64(-1), true}, {ScriptValue_Real(NAN), false},
        {ScriptValue_Int32(0), false}, {JS_NullValue(), false}, {ScriptValue_Undefined(), false},
        {ScriptValue_Bool(true), true},
    };
    for (const auto& t : truths) {
        Held v(t.v);
        EXPECT_EQ(JS_ToBoolean(&v), t.truth) << v.v.Kind();
    }
    const ScriptValue one = ScriptValue_Real(1), intOne = ScriptValue_Int32(1), seven = ScriptValue_Int32(7);
    EXPECT_FALSE(JS_StrictEquals(&one, &intOne));
    EXPECT_TRUE(JS_StrictEquals(&seven, &seven));
    // Within one kind the usual floating-point rules apply: NaN differs even from itself, and the
    // two zeros are equal despite their signs.
    const ScriptValue nan = ScriptValue_Real(NAN), zero = ScriptValue_Real(0), minusZero = ScriptValue_Real(-0.0);
    EXPECT_FALSE(JS_StrictEquals(&nan, &nan));
    EXPECT_TRUE(JS_StrictEquals(&zero, &minusZero));
    // A kind that JS_ToBoolean does not handle counts as false and is also reported.
    const ScriptValue vec = JS_EmptyValue(VALUE_VEC3);
    EXPECT_FALSE(JS_ToBoolean(&vec));
    EXPECT_TRUE(errors_->Says("unhandled type (4) for JS_ToBoolean")) << errors_->Report();
}

// The status is 0 when an object was made and 1 when the value was refused.
TEST_F(JSConvert, ToObjectWrapsPrimitivesAndRefusesUndefined) {
    const struct {
        ScriptValue v;
        const char* className;
    } cases[] = {
        {ScriptValue_Int32(3), "Number"}, {ScriptValue_Real(2.5), "Number"}, {Str("hi"), "String"},
        {ScriptValue_Bool(true), "Boolean"},
    };
    for (const auto& c : cases) {
        Held v(c.v), object;
        EXPECT_EQ(F_JS_ToObject(&object, &v), 0);
        ASSERT_NE(JS_AsObject(object.v), nullptr);
        EXPECT_TRUE(JS_HasClass(object.v.obj, c.className)) << c.className;
    }
    // The result starts as 9 so that the last check can show a refusal leaves it unwritten.
    Held untouched(ScriptValue_Real(9));
    const ScriptValue undefined = ScriptValue_Undefined();
    EXPECT_EQ(F_JS_ToObject(&untouched, &undefined), 1);
    EXPECT_EQ(RealOf(untouched.v), 9.0);
}

// The comparator's answer is cut to an integer before its sign is taken, so 0.5 and -0.5 both
// become 0 and mean equal, while -3 and 4 shrink to -1 and 1.
TEST_F(JSConvert, SortComparatorAnswersBySignOfItsTruncatedResult) {
    VxObjectBase* comparator = JS_NewFunctionObject(Answer, 2, false);
    const ScriptValue fn = JS_ObjectValue(comparator);
    const ScriptValue a = ScriptValue_Real(1), b = ScriptValue_Real(2);
    const struct {
        double answer;
        int32_t order;
    } cases[] = {{-3, -1}, {0.5, 0}, {-0.5, 0}, {4, 1}};
    for (const auto& c : cases) {
        s_Answer = ScriptValue_Real(c.answer);
        EXPECT_EQ(JS_SortCompareUser(&fn, &a, &b), c.order) << c.answer;
    }
    const ScriptValue notAFunction = ScriptValue_Real(0);
    // A comparator that cannot be called gives -5, which is distinct from the three valid orders.
    EXPECT_EQ(JS_SortCompareUser(&notAFunction, &a, &b), -5);
    // Later tests share this variable, so the last case's number must not be left in it.
    s_Answer = ScriptValue_Undefined();
}

}  // namespace

namespace {

class JSObjectConversions : public JSRuntimeTest {};

// Both conversions return 0 for success and 1 for refusal. The one for calls wraps primitives and
// refuses undefined and null; the one without wrapping accepts just the object among these cases.
TEST_F(JSObjectConversions, TheObjectFunctionsConversionsWrapOrRefuse) {
    const struct {
        ScriptValue value;
        int32_t forCall, noWrap;
        const char* className;  // of the forCall result, or "" when refused
        bool reported;          // the conversion without wrapping reports an unhandled kind
    } cases[] = {
        {ScriptValue_Real(2), 0, 1, "Number", false}, {ScriptValue_Int32(2), 0, 1, "Number", false},
        {Str("s"), 0, 1, "String", false}, {ScriptValue_Bool(true), 0, 1, "Boolean", true},
        {JS_ObjectValue(JS_NewObject()), 0, 0, "Object", false}, {ScriptValue_Undefined(), 1, 1, "", false},
        {JS_NullValue(), 1, 1, "", false},
    };
    for (const auto& c : cases) {
        // The report gathers messages, so without this the one from the boolean case would still
        // be found in the cases after it.
        errors_->Reset();
        Held value(c.value), made, plain;
        EXPECT_EQ(JS_ToObjectForCall(&made, nullptr, nullptr, 1, &value), c.forCall) << c.className;
        EXPECT_EQ(JS_ToObjectNoWrap(&plain, &value), c.noWrap) << c.className;
        // After a refusal there is no object to look into.
        if (c.forCall == 0) {
            ASSERT_NE(JS_AsObject(made.v), nullptr);
            EXPECT_TRUE(JS_HasClass(made.v.obj, c.className)) << c.className;
        }
        EXPECT_EQ(errors_->Says("unhandled type for F_JS_ToObject"), c.reported) << c.className;
    }
}

// Here join is looked up on the array at each call: the first call finds none and falls back to
// the class text, and the second uses the join added in between.
TEST_F(JSObjectConversions, ArraysPrintThroughJoinElseTheirClass) {
    ScriptValue array = ScriptValue_Undefined();
    JS_CreateArrayObject(&array, nullptr, nullptr, 0, nullptr);
    Held text;
    JS_Array_toString(&text, JS_AsInstance(array.obj), nullptr, 0, nullptr);
    EXPECT_STREQ(text.Text(), "[object Array]");
    array.obj->AddObjectProperty("join", JS_NewFunctionObject([](ScriptValue* r, CInstance*, CInstance*, int32_t,
                                                                 ScriptValue*) { ScriptValue_SetString(r, "a,b"); },
                                                              0, false),
                                 PROPERTY_ALL);
    JS_Array_toString(&text, JS_AsInstance(array.obj), nullptr, 0, nullptr);
    EXPECT_STREQ(text.Text(), "a,b");
    JS_Object_toString(&text, JS_AsInstance(JS_NewBareObject()), nullptr, 0, nullptr);
    EXPECT_STREQ(text.Text(), "[object Object]");
}

}  // namespace

namespace {

class JSStringObjects : public JSRuntimeTest {};

// The text is "a" followed by one character outside the 16-bit range, which takes two UTF-16 code
// units, so the length is 3 and the valid indexes are 0 to 2. Index 3 is past the end and reads
// undefined. "01" and "-1" are not index names, so they are looked up as ordinary members and stay
// unset.
TEST_F(JSStringObjects, IndexNamesReadTheirCodeUnit) {
    Held text(Str("a\xF0\x9F\x98\x80")), object;
    ASSERT_EQ(F_JS_ToObject(&object, &text), 0);
    const struct {
        const char* name;
        const char* read;  // the text read, "undefined" or "unset"
    } cases[] = {{"0", "a"}, {"length", "3"}, {"3", "undefined"}, {"01", "unset"}, {"-1", "unset"}};
    for (const auto& c : cases) {
        Held v, text;
        JS_Get(object.v.obj, &v, c.name);
        // Unset and undefined are told apart by kind before any conversion to text. In the last
        // branch the comma makes JS_ToString fill the text before it is read.
        const std::string read = v.v.Kind() == VALUE_UNSET       ? "unset"
                                 : v.v.Kind() == VALUE_UNDEFINED ? "undefined"
                                 : (JS_ToString(&text, &v.v), text.Text());
        EXPECT_EQ(read, c.read) << c.name;
    }
    Held unit;
    JS_GetOwnProperty(object.v.obj, &unit, "1");  // the high surrogate alone
    // The first unit of the pair is D83D, and encoding it by itself in three bytes gives ED A0 BD.
    EXPECT_STREQ(unit.Text(), "\xED\xA0\xBD");
    // Only the enumerable bit is set, so a character of a String object can be listed but not
    // written or deleted.
    EXPECT_EQ(unit.v.flags, uint32_t{PROPERTY_ENUMERABLE});
}

}  // namespace
