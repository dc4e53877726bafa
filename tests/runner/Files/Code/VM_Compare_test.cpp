// The typed comparison "set": differences against the math epsilon (whole
// numbers without wrapping), texts by
// bytes, arrays by identity, unrelated types only unequal, NaN never true.

#include "Files/Code/Code_Operators.h"
#include "InterpreterFixture.h"

namespace {

using CompareTest = InterpreterTest;

// "set.<right>.<left> kind=<k>" on the two items of `push`, leaving the bool item.
std::string Set(const std::string& push, const std::string& types, int kind) {
    // The first suffix in `types` names the item pushed last and the second the one below it, so
    // push.d 1.5 followed by push.b true is compared as ".b.d". The lower item is the left side:
    // with kind 1, pushing 1 and then 2 asks whether 1 < 2. As the rows use them, the kinds are 1
    // <, 2 <=, 3 ==, 4 !=, 5 >= and 6 >.
    return Leaves(push + "\nset" + types + " kind=" + std::to_string(kind), ".b");
}

TEST_F(CompareTest, NumbersCompareThroughTheirDifference) {
    // In doubles 0.1 + 0.2 is 0.30000000000000004, about 5.6e-17 above the literal 0.3, so an
    // exact comparison would call them different.
    const std::string tenths = "push.d 0.1\npush.d 0.2\nadd.d.d\npush.d 0.3";
    // Values after the expected result fill $a$ and then $b$. The rows at the integer limits catch
    // a wrapping subtraction: 2147483647 - (-2147483648) is 4294967295, which wraps to -1 in 32
    // bits and would make the larger number look smaller. With a bool on one side the difference
    // is cut to a whole number, so 1.5 - 1 = 0.5 counts as 0. A NaN difference makes even kind 4
    // false, unlike != in C++.
    RunTable({
        {"0.1 + 0.2 equals 0.3 within epsilon", Set(tenths, ".d.d", 3), "bool 1"},
        {"1 < 1 + 1e-11 is false", Set("push.d 1\npush.d 1.00000000001", ".d.d", 1), "bool 0"},
        {"1 <= 1 + 1e-11 is true", Set("push.d 1\npush.d 1.00000000001", ".d.d", 2), "bool 1"},
        {"real 2 equals int32 2", Set("push.l.v $a$\npush.l.v $b$", ".v.v", 3), "bool 1", ScriptValue_Real(2),
         KindValue(VALUE_INT32, 2)},
        {"int64 2^40 equals real 2^40", Set("push.l.v $a$\npush.l.v $b$", ".v.v", 3), "bool 1",
         ScriptValue_Int64(int64_t{1} << 40), ScriptValue_Real(1099511627776.0)},
        {"double 1.5 equals bool 1 (0.5 truncates)", Set("push.d 1.5\npush.b true", ".b.d", 3), "bool 1"},
        {"int32 -2^31 is not greater than 1", Set("push.i -2147483648\npush.e 1", ".i.i", 6), "bool 0"},
        {"int32 2^31-1 is greater than -2^31", Set("push.i 2147483647\npush.i -2147483648", ".i.i", 6), "bool 1"},
        {"int32 2^31-1 is not less than -2^31", Set("push.i 2147483647\npush.i -2147483648", ".i.i", 1), "bool 0"},
        {"int32 values 2^31-1 and -2^31 are greater", Set("push.l.v $a$\npush.l.v $b$", ".v.v", 6), "bool 1",
         KindValue(VALUE_INT32, 2147483647), KindValue(VALUE_INT32, -2147483648LL)},
        {"int64 max is greater than int64 min",
         Set("push.l 9223372036854775807\npush.l -9223372036854775808", ".l.l", 6), "bool 1"},
        {"bool -1 is less than int32 2^31-1", Set("push.b true\nneg.b.b\npush.i 2147483647", ".i.b", 1), "bool 1"},
        {"NaN is not unequal to 1", Set("push.d 0\npush.d 0\ndiv.d.d\npush.d 1", ".d.d", 4), "bool 0"},
        {"NaN is not less than 1", Set("push.d 0\npush.d 0\ndiv.d.d\npush.d 1", ".d.d", 1), "bool 0"},
        {"greater or equal", Set("push.e 3\npush.l 3", ".l.i", 5), "bool 1"},
    });
}

TEST_F(CompareTest, WithEpsilonZeroTheTenthsDiffer) {
    const double epsilon = g_MathEpsilon;
    // The epsilon is a global that other comparisons read too, so the old value is kept above and
    // put back after the table. At 0 the tiny rest of 5.6e-17 counts as a difference.
    g_MathEpsilon = 0;
    RunTable({{"0.1 + 0.2 is not 0.3", Set("push.d 0.1\npush.d 0.2\nadd.d.d\npush.d 0.3", ".d.d", 3), "bool 0"}});
    g_MathEpsilon = epsilon;
}

TEST_F(CompareTest, TextsArraysAndUnrelatedTypes) {
    ScriptValue shared = OneArray();
    ScriptValue same = ScriptValue_Undefined();
    // `same` is assigned from `shared`, so both refer to one array and compare equal. The row
    // after that one calls OneArray() twice and gets two arrays with the same contents, which must
    // not.
    same.Assign(shared);
    // The last row expects the name case_13, its own zero-based place in this table, so a row
    // added or removed before it changes that text. Its offset 0x14 is the 8 bytes of push.l.v
    // plus the 12 of push.d. Bytes decide the order of texts: 'a' is 97 and 'B' is 66, so "a" <
    // "B" is false.
    RunTable({
        {"abc < abd", Set("push.s \"abc\"\npush.s \"abd\"", ".s.s", 1), "bool 1"},
        {"a < B is false: bytes are unsigned", Set("push.s \"a\"\npush.s \"B\"", ".s.s", 1), "bool 0"},
        {"text values compare as texts", Set("push.l.v $a$\npush.s \"abc\"", ".s.v", 3), "bool 1", Text("abc")},
        {"the same array is equal", Set("push.l.v $a$\npush.l.v $b$", ".v.v", 3), "bool 1", shared, same},
        {"equal contents are not the same array", Set("push.l.v $a$\npush.l.v $b$", ".v.v", 3), "bool 0",
         OneArray(), OneArray()},
        {"text 10 and real 10 are not equal", Set("push.s \"10\"\npush.d 10", ".d.s", 3), "bool 0"},
        {"text 10 and real 10 are unequal", Set("push.s \"10\"\npush.d 10", ".d.s", 4), "bool 1"},
        {"text 10 is not less than real 10", Set("push.s \"10\"\npush.d 10", ".d.s", 1), "bool 0"},
        {"two undefined values are equal", Set("push.l.v $a$\npush.l.v $b$", ".v.v", 3), "bool 1",
         ScriptValue_Undefined(), ScriptValue_Undefined()},
        {"undefined is not 0", Set("push.l.v $a$\npush.d 0", ".d.v", 3), "bool 0", ScriptValue_Undefined()},
        {"undefined is unequal to 0", Set("push.l.v $a$\npush.d 0", ".d.v", 4), "bool 1", ScriptValue_Undefined()},
        {"a bool and a text with a record", Set("push.b true\npush.s \"x\"", ".s.b", 3), "bool 1"},
        {"kind 0 compares nothing", Set("push.e 1\npush.e 1", ".i.i", 0), "bool 0"},
        {"a declared double where a real value lies", "push.l.v $a$\npush.d 1\nset.d.d kind=3",
         "DoSet :: stack holds value where double was declared, in case_13 at 0x00000014", ScriptValue_Real(1)},
    });
}

TEST_F(CompareTest, MalformedOperandsAndTheECMAScriptKinds) {
    // The number in the message tells which operand was bad: 1 is the right one, pushed last, and
    // 2 the left one below it.
    RunTable({
        {"right vec3", "push.d 1\npush.l.v $a$\nset.v.d kind=3", "DoSet :1: Malformed variable", KindValue(VALUE_VEC3)},
        {"left null", "push.l.v $a$\npush.d 1\nset.d.v kind=3", "DoSet :2: Malformed variable", KindValue(VALUE_NULL)},
        {"kind 7 is the ECMAScript a < b", Leaves("push.e 1\npush.e 2\nset.i.i kind=7", ".b"), "bool 1"},
    });
}

}  // namespace
