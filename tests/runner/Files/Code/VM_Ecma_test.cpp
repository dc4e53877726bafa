// The ECMAScript forms of the operator instructions: conversions as the
// language does them, the remainder's special cases, and the errors a
// script can catch for unset and unconvertible operands.

#include <cmath>

#include "Files/Code/VM_Ecma.h"
#include "JSInterpreterFixture.h"

namespace {

using EcmaOperatorTest = JSInterpreterTest;

// The suffix handed to Leaves has to match the item the code ends on. Arithmetic, bitwise and sign
// operators end on a value item and go through V. Comparisons, "in", logical not and conv.v.b end
// on a bool item and go through B.
std::string V(const std::string& code) { return Leaves(code, ".v"); }
std::string B(const std::string& code) { return Leaves(code, ".b"); }
// An unset value (the object model pushes one unreported).
const char* const kUnset = "push.i.e -14\npush.v 100000 stack\n";
const char* const kVariables = ".instance missing 2\n.instance x 3\n";

// The operand pushed first is the left one, so 7 then 2 under sub gives 5. In a suffix such as
// add.v.i the first letter is the type of the top item and the second that of the item beneath,
// here the int32 4 below the text "x". Add with kind=1 joins as soon as one side is a text, while
// kind=2 turns both sides into numbers: "1" and 2 give "12" and 3.
TEST_F(EcmaOperatorTest, ArithmeticConvertsAsTheLanguageDoes) {
    // Sums of two integers are still expected as reals. The negative zero is pushed as a double
    // and then converted, because an integer has no negative zero to carry into the remainder.
    const std::vector<ValueCase> cases = {
        {"'1' + 2 joins", V(JSText("1") + JSInt(2) + "add.v.v kind=1"), "string 12"},
        {"1 + '2' joins", V(JSInt(1) + JSText("2") + "add.v.v kind=1"), "string 12"},
        {"numbers add", V(JSInt(1) + JSInt(2) + "add.v.v kind=1"), "real 3"},
        {"mode 2 adds numbers", V(JSText("1") + JSInt(2) + "add.v.v kind=2"), "real 3"},
        {"an int32 item joins a text", V("push.e 4\n" + JSText("x") + "add.v.i kind=1"), "string 4x"},
        {"sub converts texts", V(JSText("7") + JSText("2") + "sub.v.v kind=1"), "real 5"},
        {"mul", V(JSText("3") + JSInt(4) + "mul.v.v kind=1"), "real 12"},
        {"div by zero is infinite", V(JSInt(1) + JSInt(0) + "div.v.v kind=1"), "real inf"},
        {"5 % 0 is NaN", V(JSInt(5) + JSInt(0) + "mod.v.v kind=1"), "real nan"},
        {"-0 % 3 keeps the sign", V("push.d -0.0\nconv.d.v\n" + JSInt(3) + "mod.v.v kind=1"), "real -0"},
        {"-7 % 3", V(JSInt(-7) + JSInt(3) + "mod.v.v kind=1"), "real -1"},
    };
    RunTableJS(cases, kVariables, {});
}

// The errors reach the run's end uncaught: "Unable to find a handler for exception <kind>: <text>".
std::string Uncaught(const char* kind, const char* text) {
    return std::string("Unable to find a handler for exception ") + kind + ": " + text;
}

// An unset operand is reported by its side: pushed second it is the one "after" the operator,
// pushed first the one "before" it. The codes are not wrapped by V or B, since each run ends in
// its error and leaves no result to fetch.
TEST_F(EcmaOperatorTest, TheThrownErrorsCarryTheirTexts) {
    std::vector<std::string> expected;
    const struct {
        std::string code;
        const char* kind;
        // Serves twice: as the end of the expected report and as the name of the table's case.
        const char* message;
    } cases[] = {
        {JSInt(1) + kUnset + "add.v.v kind=1", "ReferenceError", "could not find variable after '+' operator"},
        {std::string(kUnset) + JSInt(1) + "add.v.v kind=1", "ReferenceError", "could not find variable before '+' operator"},
        {JSInt(1) + "call.i @@NewObject@@ argc=0\nadd.v.v kind=1", "TypeError",
         "Could not convert right-hand-side of add operator to a primitive"},
        {std::string(kUnset) + JSInt(1) + "mul.v.v kind=1", "ReferenceError", "could not find lhs variable on multiply"},
        {JSText("x") + JSInt(5) + "set.v.v kind=11", "TypeError", "right-hand side of in operator must be an object"},
        {std::string(kUnset) + "not.v.v kind=1", "ReferenceError", "could not find lhs variable in logical not"},
        {std::string(kUnset) + "conv.v.b arg=256", "ReferenceError", "could not find lhs variable on conv"},
        {std::string(kUnset) + JSInt(1) + "set.v.v kind=7", "ReferenceError", "could not find lhs variable on assignment"},
        {JSInt(1) + kUnset + "set.v.v kind=14", "ReferenceError", "could not find variable after '==='/'!=='"},
        {JSInt(1) + kUnset + "and.v.v kind=1", "ReferenceError", "could not find variable after '&'"},
    };
    std::vector<ValueCase> table;
    // All reports are built before the next loop takes pointers into them. A push_back that
    // reallocates the vector moves its strings, and a c_str() pointer taken earlier could then
    // dangle.
    for (const auto& c : cases) expected.push_back(Uncaught(c.kind, c.message));
    // The c_str() pointers refer to strings owned by expected, which must stay alive and unchanged
    // until RunTableJS has returned.
    for (size_t i = 0; i < expected.size(); ++i) table.push_back({cases[i].message, cases[i].code, expected[i].c_str()});
    RunTableJS(table, kVariables, {});
}

// Operands become 32-bit integers first: 2147483648 | 0 wraps to -2147483648. A shift uses the low
// five bits of its count, so 33 shifts by 1. With arg=32768 the right shift is unsigned and -1
// reads as 4294967295; without it the sign is kept, and -8 >> 1 is -4. For neg, kind=1 negates and
// kind=2 only converts to a number; for not, kind=1 is logical and kind=2 flips the bits.
TEST_F(EcmaOperatorTest, BitwiseShiftsAndUnary) {
    const std::vector<ValueCase> cases = {
        {"'12' & '10'", V(JSText("12") + JSText("10") + "and.v.v kind=1"), "real 8"},
        {"5 | 2", V(JSInt(5) + JSInt(2) + "or.v.v kind=1"), "real 7"},
        {"6 ^ 3", V(JSInt(6) + JSInt(3) + "xor.v.v kind=1"), "real 5"},
        {"1 << 33 shifts by 1", V(JSInt(1) + JSInt(33) + "shl.v.v kind=1"), "real 2"},
        {"-1 >>> 0", V(JSInt(-1) + JSInt(0) + "shr.v.v kind=1 arg=32768"), "real 4294967295"},
        {"-8 >> 1", V(JSInt(-8) + JSInt(1) + "shr.v.v kind=1"), "real -4"},
        {"2147483648 | 0 wraps", V("push.d 2147483648\nconv.d.v\n" + JSInt(0) + "or.v.v kind=1"), "real -2147483648"},
        {"-'3'", V(JSText("3") + "neg.v.v kind=1"), "real -3"},
        {"+'3'", V(JSText("3") + "neg.v.v kind=2"), "real 3"},
        {"-'a' is NaN", V(JSText("a") + "neg.v.v kind=1"), "real nan"},
        {"~5", V(JSInt(5) + "not.v.v kind=2"), "real -6"},
        {"!''", B(JSText("") + "not.v.v kind=1"), "bool 1"},
        {"!'a'", B(JSText("a") + "not.v.v kind=1"), "bool 0"},
    };
    RunTableJS(cases, kVariables, {});
}

// Two texts compare by characters, so "10" < "9" holds because "1" sorts before "9"; with a number
// on one side both become numbers and 10 < 9 fails. NaN makes < and >= both false, so neither may
// be computed as the negation of the other. ToBoolean of the text "0" is true, since only its
// length counts.
TEST_F(EcmaOperatorTest, ConversionsAndComparisons) {
    // In the "in" cases the key is pushed first and stays beneath the object. The next two pushes,
    // value then name, are the two arguments that @@NewObject@@ takes, which leaves the key and
    // the object as left and right operand.
    const std::vector<ValueCase> cases = {
        // First: the unmeasured warm-up run makes the tables an object literal's member leaves.
        {"'x' in {x: 1}",
         B(JSText("x") + JSInt(1) + JSText("x") + "call.i @@NewObject@@ argc=2\nset.v.v kind=11"), "bool 1"},
        {"'y' in {x: 1}",
         B(JSText("y") + JSInt(1) + JSText("x") + "call.i @@NewObject@@ argc=2\nset.v.v kind=11"), "bool 0"},
        {"ToBoolean of '0'", B(JSText("0") + "conv.v.b arg=256"), "bool 1"},
        {"ToBoolean of 0", B(JSInt(0) + "conv.v.b arg=256"), "bool 0"},
        {"ToNumber of ' 12 '", V(JSText(" 12 ") + "conv.v.d arg=512"), "real 12"},
        {"'10' < '9'", B(JSText("10") + JSText("9") + "set.v.v kind=7"), "bool 1"},
        {"10 < '9'", B(JSInt(10) + JSText("9") + "set.v.v kind=7"), "bool 0"},
        {"2 > 1", B(JSInt(2) + JSInt(1) + "set.v.v kind=8"), "bool 1"},
        {"2 <= 2", B(JSInt(2) + JSInt(2) + "set.v.v kind=9"), "bool 1"},
        {"'a' >= 1 (NaN)", B(JSText("a") + JSInt(1) + "set.v.v kind=10"), "bool 0"},
        {"'a' < 1 (NaN)", B(JSText("a") + JSInt(1) + "set.v.v kind=7"), "bool 0"},
        {"'1' == 1", B(JSText("1") + JSInt(1) + "set.v.v kind=12"), "bool 1"},
        {"'1' != 1", B(JSText("1") + JSInt(1) + "set.v.v kind=13"), "bool 0"},
        {"'1' === 1", B(JSText("1") + JSInt(1) + "set.v.v kind=14"), "bool 0"},
        {"1 !== 2", B(JSInt(1) + JSInt(2) + "set.v.v kind=15"), "bool 1"},
    };
    RunTableJS(cases, kVariables, {});
}

// Calls the remainder function directly, so no interpreter fixture is needed. The result takes the
// sign of the dividend, an infinite divisor returns the dividend unchanged, and a zero divisor or
// an infinite dividend gives NaN.
TEST(EcmaRemainder, SpecialCases) {
    const double nan = std::nan(""), inf = HUGE_VAL;
    const struct {
        double n, d, expected;
        // The expected sign bit, kept apart because -0.0 == 0.0 holds and the value comparison
        // alone would accept a zero of the wrong sign.
        bool negative;
    } cases[] = {
        {5, 0, nan, false},  {nan, 1, nan, false}, {inf, 2, nan, false}, {5, nan, nan, false},
        {5, inf, 5, false},  {-0.0, 3, -0.0, true}, {0.0, 3, 0.0, false}, {-7, 3, -1, true}, {7.5, 2, 1.5, false},
    };
    for (const auto& c : cases) {
        const double r = VM_EcmaRemainder(c.n, c.d);
        // NaN is unequal to itself, so an equality check would fail even on the right answer. The
        // sign of a NaN is left unchecked, and the negative column means nothing in those rows.
        if (std::isnan(c.expected)) {
            EXPECT_TRUE(std::isnan(r)) << c.n << " % " << c.d;
        } else {
            EXPECT_EQ(r, c.expected) << c.n << " % " << c.d;
            EXPECT_EQ(std::signbit(r), c.negative) << c.n << " % " << c.d;
        }
    }
}

}  // namespace
