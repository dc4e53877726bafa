// The typed arithmetic instructions: widths and promotion, the stack form and
// kind of results, strings, division by zero and overflow, and the error
// texts of operands the instructions cannot use.

#include "InterpreterFixture.h"

namespace {

using ArithmeticTest = InterpreterTest;

// RunTable assembles the rows into one program and runs each row as its own entry, with a and b
// filled from the values after the expected text. Leaves appends a dup and a discard of the named
// form, so a row checks the stack form of the result as well as its kind and value. In a suffix
// the right operand's type comes first: sub.d.i takes an int32 pushed first and a double pushed
// second, 1 - 0.25 = 0.75.
TEST_F(ArithmeticTest, NumbersKeepTheirWidthsAndResultsTheirForms) {
    // Integer results keep the low bits: 65537 * 65536 is 2^32 + 65536, which leaves 65536 in 32
    // bits, and 2^62 * 4 is 2^64, which leaves 0 in 64. The kind can outlast its usual range, as a
    // bool value plus 0.5 stays a bool holding 1.5.
    RunTable({
        {"left is pushed first", Leaves("push.e 5\npush.e 3\nsub.i.i", ".i"), "int32 2"},
        {"int32 wraps", Leaves("push.i 2147483647\npush.e 1\nadd.i.i", ".i"), "int32 -2147483648"},
        {"int32 sub wraps", Leaves("push.i -2147483648\npush.e 1\nsub.i.i", ".i"), "int32 2147483647"},
        {"int32 mul keeps the low 32 bits", Leaves("push.i 65537\npush.i 65536\nmul.i.i", ".i"), "int32 65536"},
        {"int32 values wrap into an int32 value", Leaves("push.l.v $a$\npush.l.v $b$\nadd.v.v", ".v"),
         "int32 -2147483648", KindValue(VALUE_INT32, 0x7FFFFFFF), KindValue(VALUE_INT32, 1)},
        {"int32 value and a double item is a real", Leaves("push.l.v $a$\npush.d 0.5\nadd.d.v", ".v"), "real 7.5",
         KindValue(VALUE_INT32, 7)},
        {"a bool value stays a bool", Leaves("push.l.v $a$\npush.d 0.5\nadd.d.v", ".v"), "bool 1.5",
         ScriptValue_Bool(true)},
        {"int64 value times int32 value is an int64", Leaves("push.l.v $a$\npush.l.v $b$\nmul.v.v", ".v"),
         "int64 15", ScriptValue_Int64(3), KindValue(VALUE_INT32, 5)},
        {"int32 and int64 compute in 64 bits", Leaves("push.e 1\npush.l 2\nadd.l.i", ".l"), "int64 3"},
        {"int64 products keep the low 64 bits", Leaves("push.l 4611686018427387904\npush.l 4\nmul.l.l", ".l"),
         "int64 0"},
        {"a double makes the pair double", Leaves("push.e 1\npush.d 0.25\nsub.d.i", ".d"), "real 0.75"},
        {"a real value and an int32 item", Leaves("push.l.v $a$\npush.e 2\nmul.i.v", ".v"), "real 5",
         ScriptValue_Real(2.5)},
    });
}

// Here rem yields the truncated whole quotient and mod the remainder: rem of 7.9 and 2.5 is 7 / 2
// = 3, while mod of 5.5 and 2 is 1.5. Rows that expect a message skip Leaves, since the run stops
// at the error and leaves no result to check; RunTable then compares the message instead of the
// value.
TEST_F(ArithmeticTest, DivisionRemAndModTruncateAndReportZero) {
    // Zero is tested differently by each instruction. div lets a double quotient become infinity,
    // rem truncates first so 0.5 counts as 0, and mod rejects a double divisor as small as 1e-11.
    // The lowest integer divided by -1 has no positive counterpart in its width, so it wraps to
    // itself, and its remainder is 0. For rem, 1e300 does not fit in an int64; the expected number
    // is the lowest int64 divided by 7.
    RunTable({
        {"int32 div truncates", Leaves("push.e 7\npush.e -2\ndiv.i.i", ".i"), "int32 -3"},
        {"a double quotient has no zero test", Leaves("push.d 1\npush.e 0\ndiv.i.d", ".d"), "real inf"},
        {"int32 div by 0", "push.e 7\npush.e 0\ndiv.i.i", "DoDiv :: Divide by zero"},
        {"int64 div by 0", "push.l 7\npush.l 0\ndiv.l.l", "DoDiv :: Divide by zero"},
        {"int32 lowest div -1 wraps", Leaves("push.i -2147483648\npush.e -1\ndiv.i.i", ".i"), "int32 -2147483648"},
        {"int64 lowest div -1 wraps", Leaves("push.l -9223372036854775808\npush.l -1\ndiv.l.l", ".l"),
         "int64 -9223372036854775808"},
        {"rem truncates both doubles", Leaves("push.d 7.9\npush.d 2.5\nrem.d.d", ".d"), "real 3"},
        {"rem by a double below 1", "push.e 5\npush.d 0.5\nrem.d.i", "DoRem :: Divide by zero"},
        {"rem (int32, double) in 32 bits", Leaves("push.e 7\npush.d 2.9\nrem.d.i", ".d"), "real 3"},
        {"rem int32 lowest by -1 wraps", Leaves("push.i -2147483648\npush.e -1\nrem.i.i", ".i"), "int32 -2147483648"},
        {"rem of a double beyond int64 stays defined", Leaves("push.d 1e300\npush.e 7\nrem.i.d", ".d"),
         "real -1.3176245766935393e+18"},
        {"mod keeps the left sign", Leaves("push.e -7\npush.e 3\nmod.i.i", ".i"), "int32 -1"},
        {"mod of doubles", Leaves("push.d 5.5\npush.d 2\nmod.d.d", ".d"), "real 1.5"},
        {"mod of a whole real value keeps the dividend's sign", Leaves("push.l.v $a$\npush.e 3\nmod.i.v", ".v"),
         "real -1", ScriptValue_Real(-7)},
        {"a zero remainder of a negative dividend is -0", Leaves("push.d -6\npush.d 3\nmod.d.d", ".d"), "real -0"},
        {"mod of whole reals past 2^53", Leaves("push.d 1e300\npush.d 7\nmod.d.d", ".d"), "real 1"},
        {"mod of whole reals past 32 bits", Leaves("push.d -5000000000\npush.d 3\nmod.d.d", ".d"), "real -2"},
        {"mod of a whole real by a fraction", Leaves("push.d 7\npush.d 2.5\nmod.d.d", ".d"), "real 2"},
        {"mod by a double below 1e-10", "push.d 5.5\npush.d 1e-11\nmod.d.d", "DoMod :: Divide by zero"},
        {"mod by an integer 0", "push.e 5\npush.e 0\nmod.i.i", "DoMod :: Divide by zero"},
        {"mod int32 lowest by -1 is 0", Leaves("push.i -2147483648\npush.e -1\nmod.i.i", ".i"), "int32 0"},
        {"mod int64 lowest by -1 is 0", Leaves("push.l -9223372036854775808\npush.l -1\nmod.l.l", ".l"), "int64 0"},
    });
}

// Repeating works in one direction only: the count is pushed first and the text second, so the
// text is the right operand of mul. With the text on the left the instruction reports an error, as
// add does for a text and a number. A string held in a value joins like a declared string, but the
// result then has the value form, which is why that row uses ".v".
TEST_F(ArithmeticTest, StringsJoinAndRepeat) {
    // Counts are truncated, so 2.9 repeats twice, and -2 gives the empty text. The size bound
    // applies to the resulting length and not to the count: 1e15 repeats of 2 bytes exceed
    // 268435456 bytes and fail, while the same count of an empty text needs no bytes and succeeds.
    RunTable({
        {"add joins", Leaves("push.s \"ab\"\npush.s \"cd\"\nadd.s.s", ".s"), "string abcd"},
        {"add with a string value", Leaves("push.s \"x=\"\npush.l.v $a$\nadd.v.s", ".v"), "string x=12", Text("12")},
        {"(double, string) mul repeats", Leaves("push.d 3\npush.s \"ab\"\nmul.s.d", ".s"), "string ababab"},
        {"(int32, string) mul repeats", Leaves("push.e 3\npush.s \"ab\"\nmul.s.i", ".s"), "string ababab"},
        {"a count below 1 gives the empty text", Leaves("push.d -2\npush.s \"ab\"\nmul.s.d", ".s"), "string "},
        {"a real value count", Leaves("push.l.v $a$\npush.s \"xy\"\nmul.s.v", ".v"), "string xyxy",
         ScriptValue_Real(2.9)},
        {"a string on the left is not repeated", "push.s \"ab\"\npush.d 3\nmul.d.s", "DoMul :: Execution Error"},
        {"a string and a number do not add", "push.s \"ab\"\npush.d 1\nadd.d.s", "DoAdd :: Execution Error"},
        {"a repeat past the text bound", "push.d 1e15\npush.s \"ab\"\nmul.s.d",
         "DoMul :: Execution Error - 1000000000000000 repeats of a text of 2 bytes are longer than 268435456 bytes"},
        {"a huge repeat of the empty text", Leaves("push.d 1e15\npush.s \"\"\nmul.s.d", ".s"), "string "},
    });
}

// The number in a message names the operand: ":1:" is the right one and ":2:" the left. Not all
// messages carry it, and mul words its errors differently for each side, so the expected texts
// must match character by character, uneven spacing included. The array rows build their own
// one-element array, because a run takes over its inputs.
TEST_F(ArithmeticTest, OperandsTheInstructionsCannotUseAreNamed) {
    // The last two rows depend on their place in this table: case_17 and case_18 are row numbers
    // counted from 0, so a row inserted above them changes the expected text. The offsets follow
    // from the code before the failing instruction: two push.e take 8 bytes, while push.l.v and
    // push.e take 12, shown as 0x0000000c.
    RunTable({
        {"add right array", "push.d 1\npush.l.v $a$\nadd.v.d", "DoAdd :1: illegal array use", OneArray()},
        {"add left pointer", "push.l.v $a$\npush.d 1\nadd.d.v", "DoAdd :2: illegal pointer use",
         ScriptValue_Ptr(nullptr)},
        {"sub right undefined", "push.d 1\npush.l.v $a$\nsub.v.d", "DoSub :1: undefined value",
         ScriptValue_Undefined()},
        {"sub left null", "push.l.v $a$\npush.d 1\nsub.d.v", "DoSub :2: Malformed variable", KindValue(VALUE_NULL)},
        {"sub declared string", "push.d 1\npush.s \"a\"\nsub.s.d",
         "DoSub :: Execution Engine - Cannot operate on string type"},
        {"sub string value", "push.d 1\npush.l.v $a$\nsub.v.d",
         "DoSub :: Execution Engine - Cannot operate on string type", Text("a")},
        {"div right string value", "push.d 1\npush.l.v $a$\ndiv.v.d",
         "DoDiv :1: Execution Engine - Cannot operate on string type", Text("a")},
        {"div right declared string", "push.d 1\npush.s \"a\"\ndiv.s.d",
         "DoDiv :: Execution Engine - Cannot operate on string type"},
        {"div left string value", "push.l.v $a$\npush.d 1\ndiv.d.v",
         "DoDiv :: Execution Engine - Cannot operate on string type", Text("a")},
        {"rem right vec3", "push.d 1\npush.l.v $a$\nrem.v.d", "DoRem :1: Malformed variable", KindValue(VALUE_VEC3)},
        {"mod left array", "push.l.v $a$\npush.d 1\nmod.d.v", "DoMod :2: illegal array use", OneArray()},
        {"mul right array", "push.d 1\npush.l.v $a$\nmul.v.d", "illegal array use", OneArray()},
        {"mul left array", "push.l.v $a$\npush.d 1\nmul.d.v", "Variable is malformed", OneArray()},
        {"mul right undefined", "push.d 1\npush.l.v $a$\nmul.v.d", "undefined value", ScriptValue_Undefined()},
        {"mul right object", "push.d 1\npush.l.v $a$\nmul.v.d", "Variable is malformed", KindValue(VALUE_OBJECT)},
        {"a declared float is computed by none", "push.f 1.5\npush.e 1\nadd.i.f", "DoAdd :: Execution Error"},
        {"a declared bool is computed by none", "push.b true\npush.e 1\nsub.i.b", "DoSub:: Execution Error"},
        {"a declared double where an int32 item lies", "push.e 1\npush.e 2\nadd.d.d",
         "DoAdd :: stack holds int32 where double was declared, in case_17 at 0x00000008"},
        {"a declared int32 where a value lies", "push.l.v $a$\npush.e 2\nmul.i.i",
         "DoMul :: stack holds value where int32 was declared, in case_18 at 0x0000000c", ScriptValue_Real(1)},
    });
}

// The kind= operand sets the instruction's mode. With mode 2, adding two int32 items leaves a
// value holding the real 3, where the typed form would leave an int32 item; Leaves with ".v" fails
// if the typed form ran. rem ignores the mode, so 7 and 2 still give the int32 quotient 3.
TEST_F(ArithmeticTest, TheModeNibbleSelectsTheECMAScriptForms) {
    RunTable({
        {"add mode 2 adds numbers into a value", Leaves("push.e 1\npush.e 2\nadd.i.i kind=2", ".v"), "real 3"},
        {"rem has no such form: mode 1 is typed", Leaves("push.e 7\npush.e 2\nrem.i.i kind=1", ".i"), "int32 3"},
    });
}

}  // namespace
