// The typed conversion "conv.<source>.<target>": truncation, texts read as
// numbers and numbers written as texts (the runner's own "%g"), value
// targets, hostile sources, and the failure texts.

#include <string>

#include "InterpreterFixture.h"
#include "JSInterpreterFixture.h"

namespace {

using ConvertTest = InterpreterTest;

TEST_F(ConvertTest, NumbersTruncateAndCompareForBools) {
    // Conversion to an integer cuts toward zero, so -2.7 gives -2, not -3. Conversion to bool does
    // not cut first: it asks whether the number is above 0.5, so 0.51 is true although it would
    // cut to 0. 4294967301 is 2^32 + 5, which leaves 5 in the low 32 bits. 2^53 + 1 has no exact
    // double and becomes 2^53. A bool item holding 2 comes out as 1, both as a value and as an
    // int64.
    RunTable({
        {"2.7 to int32", Leaves("push.d 2.7\nconv.d.i", ".i"), "int32 2"},
        {"-2.7 to int32", Leaves("push.d -2.7\nconv.d.i", ".i"), "int32 -2"},
        {"0.5 to bool", Leaves("push.d 0.5\nconv.d.b", ".b"), "bool 0"},
        {"0.51 to bool", Leaves("push.d 0.51\nconv.d.b", ".b"), "bool 1"},
        {"float 1.5 to double", Leaves("push.f 1.5\nconv.f.d", ".d"), "real 1.5"},
        {"int32 7 to value is a real", Leaves("push.e 7\nconv.i.v", ".v"), "real 7"},
        {"int32 to double", Leaves("push.e -3\nconv.i.d", ".d"), "real -3"},
        {"int64 2^53 + 1 to value is the nearest real", Leaves("push.l 9007199254740993\nconv.l.v", ".v"),
         "real 9007199254740992"},
        {"int64 to int32 keeps the low 32 bits", Leaves("push.l 4294967301\nconv.l.i", ".i"), "int32 5"},
        {"int32 to int64 sign-extends", Leaves("push.e -1\nconv.i.l", ".l"), "int64 -1"},
        {"bool 2 to value", Leaves("push.b 2\nconv.b.v", ".v"), "bool 1"},
        {"bool 2 to int64", Leaves("push.b 2\nconv.b.l", ".l"), "int64 1"},
        {"double to float rounds", Leaves("push.d 0.1\nconv.d.f\nconv.f.d", ".d"), "real 0.10000000149011612"},
        {"a real value to int32", Leaves("push.l.v $a$\nconv.v.i", ".i"), "int32 3", ScriptValue_Real(3.99)},
        {"an int64 value to double", Leaves("push.l.v $a$\nconv.v.d", ".d"), "real 12", ScriptValue_Int64(12)},
        {"undefined to double is 0", Leaves("push.l.v $a$\nconv.v.d", ".d"), "real 0", ScriptValue_Undefined()},
        {"a bool value is a double", Leaves("push.l.v $a$\nconv.v.b", ".b"), "bool 1", ScriptValue_Bool(true)},
    });
}

TEST_F(ConvertTest, TextsReadTheNumberTheyBeginWith) {
    // A text far longer than a number needs, to show that reading it neither wraps nor stops at
    // some fixed length: as an integer it saturates, as a double it becomes infinity.
    const std::string digits(100000, '9');
    // Leading blanks and a sign are accepted, and reading ends at the first character that cannot
    // continue the number. Too large an integer stops at the 32-bit limit: 5000000000 gives
    // 2147483647, where keeping the low 32 bits would give 705032704. The same limit holds for an
    // int64 target, because that path reads 32 bits as well. The word for true is matched with its
    // case.
    RunTable({
        {"12abc to int32", Leaves("push.s \"12abc\"\nconv.s.i", ".i"), "int32 12"},
        {"blanks and a sign", Leaves("push.s \" \\t-42x\"\nconv.s.i", ".i"), "int32 -42"},
        {"no number is 0", Leaves("push.s \"abc\"\nconv.s.i", ".i"), "int32 0"},
        {"a number too big for 32 bits saturates", Leaves("push.s \"5000000000\"\nconv.s.i", ".i"),
         "int32 2147483647"},
        {"a negative one too", Leaves("push.s \"-5000000000\"\nconv.s.i", ".i"), "int32 -2147483648"},
        {"100,000 digits to int32", Leaves("push.s \"" + digits + "\"\nconv.s.i", ".i"), "int32 2147483647"},
        {"100,000 digits to double", Leaves("push.s \"" + digits + "\"\nconv.s.d", ".d"), "real inf"},
        {"to int64 reads 32 bits", Leaves("push.s \"5000000000\"\nconv.s.l", ".l"), "int64 2147483647"},
        {"a fraction and an exponent", Leaves("push.s \"  -3.5e2x\"\nconv.s.d", ".d"), "real -350"},
        {"TRUE is not true", Leaves("push.s \"TRUE\"\nconv.s.b", ".b"), "bool 0"},
        {"true is", Leaves("push.s \"true\"\nconv.s.b", ".b"), "bool 1"},
        {"a string value to a string item", Leaves("push.l.v $a$\nconv.v.s", ".s"), "string abc", Text("abc")},
        {"a string item to a value", Leaves("push.s \"xy\"\nconv.s.v", ".v"), "string xy"},
        {"a string value to double", Leaves("push.l.v $a$\nconv.v.d", ".d"), "real 2.5", Text("2.5")},
    });
}

TEST_F(ConvertTest, NumbersWriteTheirText) {
    // `types` starts with its dot, as in ".d.s", because it is joined directly to "conv". The item
    // left behind is read as a string in each of these rows.
    const auto text = [](const char* push, const char* types) {
        return Leaves(std::string(push) + "\nconv" + types, ".s");
    };
    // Six significant digits are kept, and the exponent form starts at 10^6 or below 10^-4. The
    // choice is made after rounding: 999999.5 rounds to 1000000 and is written 1e+006, while
    // 0.0001 still stays plain. Exponents have at least three digits. Integers are written in
    // full, and the float 0.1 loses its widening error of about 1.5e-9 to the six digits.
    RunTable({
        {"1000000", text("push.d 1000000", ".d.s"), "string 1e+006"},
        {"0.0001", text("push.d 0.0001", ".d.s"), "string 0.0001"},
        {"123456789", text("push.d 123456789", ".d.s"), "string 1.23457e+008"},
        {"0.00001", text("push.d 0.00001", ".d.s"), "string 1e-005"},
        {"123456", text("push.d 123456", ".d.s"), "string 123456"},
        {"999999.5 rounds into the exponent form", text("push.d 999999.5", ".d.s"), "string 1e+006"},
        {"-2.5", text("push.d -2.5", ".d.s"), "string -2.5"},
        {"1e300", text("push.d 1e300", ".d.s"), "string 1e+300"},
        {"infinity", text("push.d 1\npush.d 0\ndiv.d.d", ".d.s"), "string inf"},
        {"minus infinity", text("push.d -1\npush.d 0\ndiv.d.d", ".d.s"), "string -inf"},
        {"NaN", text("push.d 0\npush.d 0\ndiv.d.d", ".d.s"), "string nan"},
        {"a float is widened first", text("push.f 0.1", ".f.s"), "string 0.1"},
        {"int32", text("push.i -2147483648", ".i.s"), "string -2147483648"},
        {"int64", text("push.l -9223372036854775808", ".l.s"), "string -9223372036854775808"},
        {"a bool item", text("push.b 2", ".b.s"), "string true"},
        {"undefined", Leaves("push.l.v $a$\nconv.v.s", ".s"), "string false", ScriptValue_Undefined()},
    });
}

TEST_F(ConvertTest, HostileNumbersGiveTheLowestIntegers) {
    // C++ leaves the cast of a NaN or an out-of-range double to an integer undefined, so these
    // rows pin one result: the lowest integer, even for +1e300. Texts differ here, as they
    // saturate at the nearer limit. NaN to bool is false because NaN is not above 0.5.
    RunTable({
        {"NaN to int32", Leaves("push.d 0\npush.d 0\ndiv.d.d\nconv.d.i", ".i"), "int32 -2147483648"},
        {"1e300 to int32", Leaves("push.d 1e300\nconv.d.i", ".i"), "int32 -2147483648"},
        {"-1e300 to int64", Leaves("push.d -1e300\nconv.d.l", ".l"), "int64 -9223372036854775808"},
        {"infinity to int64", Leaves("push.d 1\npush.d 0\ndiv.d.d\nconv.d.l", ".l"), "int64 -9223372036854775808"},
        {"1e300 to float is infinity", Leaves("push.d 1e300\nconv.d.f", ".f"), "real inf"},
        {"NaN to bool", Leaves("push.d 0\npush.d 0\ndiv.d.d\nconv.d.b", ".b"), "bool 0"},
    });
}

TEST_F(ConvertTest, ThePairsItDoesNotConvert) {
    // Failing rows pass the bare program instead of Leaves, since no converted item is left to
    // read and the expected text is the error itself. In the last row arg=256 overrides the
    // declared target: conv.i.d leaves a bool, so the item is read as ".b".
    RunTable({
        {"value to value", "push.l.v $a$\nconv.v.v", "DoConv :: Execution Error", ScriptValue_Real(1)},
        {"to a type without stack bytes", "push.e 1\nconv.i.9", "DoConv :: Execution Error"},
        {"an array", "push.l.v $a$\nconv.v.d", "DoConv :1: illegal array use", OneArray()},
        {"a pointer", "push.l.v $a$\nconv.v.d", "DoConv :1: illegal pointer use", ScriptValue_Ptr(nullptr)},
        {"a vec3", "push.l.v $a$\nconv.v.d", "DoConv :1: Malformed variable", KindValue(VALUE_VEC3)},
        {"the ECMAScript ToBoolean form", Leaves("push.e 2\nconv.i.d arg=256", ".b"), "bool 1"},
    });
}

using ConvertObjectModelTest = JSInterpreterTest;

TEST_F(ConvertObjectModelTest, AnUnsetValueIsAReferenceError) {
    // Pushes of unset values go unreported under the object model; converting one throws.
    LoadProgram(".entry unset\n    push.i.e -14\n    push.v 100000 stack\n    conv.v.d\n", JSManifest());
    // Nothing in the program catches the exception, so the conversion's own message arrives
    // wrapped in the text about a missing handler.
    EXPECT_EQ(RunJS("unset").error,
              "Unable to find a handler for exception ReferenceError: DoConv :1: Could not find variable");
}

}  // namespace
