// The typed bitwise, shift and unary instructions: truncation of doubles,
// shift counts of both widths, the pairs with bool items, neg and not in
// place, and the error texts of their failure table.

#include "InterpreterFixture.h"

namespace {

using BitwiseTest = InterpreterTest;

// A row holds a title, the assembly text, the expected outcome and, where the code reads $a$
// first, the starting value of that local. Leaves wraps code that should finish with an item of
// the type it names; rows without it expect an error text. The first type suffix belongs to the
// item on top, which is the right operand, so push.d followed by push.b is written and.b.d.
TEST_F(BitwiseTest, AndOrXorTruncateDoublesAndKnowBoolItems) {
    // Doubles lose their fraction first: 6.7 and 3.2 become 6 and 3, and 110 & 011 is 2. Beside a
    // double a bool item counts with its whole word, so -1 & 6 is 6. Two bools differ: a bitwise 1
    // ^ 2 would be 3, yet xor gives 0 because both are non-zero. The int32 -1 is sign-extended
    // before it meets 4294967296; with zeros in the upper half the result would be 0. NaN becomes
    // the lowest int64, whose bit 0 is clear, so its and with 1 is 0.
    RunTable({
        {"6.7 and 3.2", Leaves("push.d 6.7\npush.d 3.2\nand.d.d", ".d"), "real 2"},
        {"double 4 or bool 1", Leaves("push.d 4\npush.b true\nor.b.d", ".d"), "real 5"},
        {"double 4 and bool 1", Leaves("push.d 4\npush.b true\nand.b.d", ".d"), "real 0"},
        {"double -1 and a bool item keeps its word", Leaves("push.d -1\npush.b 6\nand.b.d", ".d"), "real 6"},
        {"bool 1 and bool 2 (2 is not 1)", Leaves("push.b true\npush.b 2\nand.b.b", ".b"), "bool 0"},
        {"bool 1 or bool 2", Leaves("push.b true\npush.b 2\nor.b.b", ".b"), "bool 1"},
        {"bool 1 xor bool 2 (both non-zero)", Leaves("push.b true\npush.b 2\nxor.b.b", ".b"), "bool 0"},
        {"int32 xor", Leaves("push.e 12\npush.e 10\nxor.i.i", ".i"), "int32 6"},
        {"int32 and int64 in 64 bits", Leaves("push.e -1\npush.l 4294967296\nand.l.i", ".l"), "int64 4294967296"},
        {"a real value keeps its kind", Leaves("push.l.v $a$\npush.e 3\nor.i.v", ".v"), "real 7",
         ScriptValue_Real(5.9)},
        {"NaN truncates to the lowest int64", Leaves("push.d 0\npush.d 0\ndiv.d.d\npush.d 1\nand.d.d", ".d"),
         "real 0"},
        {"1e300 truncates to the lowest int64", Leaves("push.d 1e300\npush.d -1\nand.d.d", ".d"),
         "real -9.2233720368547758e+18"},
        {"xor has no (double, bool)", "push.d 1\npush.b true\nxor.b.d", "DoXor :: Execution Error"},
        {"and has no (int64, bool)", "push.l 1\npush.b true\nand.b.l", "DoAnd :: Execution Error"},
    });
}

// The pair of types decides both the width that is shifted and how much of the count is read, so a
// row's result holds for its own pair only. The same -1 shifted far to the right gives 4294967295
// with an int32 count and -1 with an int64 count.
TEST_F(BitwiseTest, ShiftCountsOfBothWidths) {
    // A 32-bit shift takes the count modulo 32: 33 acts as 1 and -1 as 31. An int64 shifted by an
    // int32 reads 8 bits of the count, so 64 empties the value while 256 acts as 0. The argument
    // 32768 makes shr clear the top bit of the result: -1 shifted by 0 becomes
    // 9223372036854775807, where a plain logical shift by 0 would leave -1. With -8 shr 1 both
    // readings give 2147483644, so the int64 row is the one that tells them apart.
    RunTable({
        {"1 shl 33: 32-bit counts modulo 32", Leaves("push.e 1\npush.e 33\nshl.i.i", ".i"), "int32 2"},
        {"int64 1 shl 64 shifts everything out", Leaves("push.l 1\npush.e 64\nshl.i.l", ".l"), "int64 0"},
        {"int64 1 shl 256: only the count's low 8 bits", Leaves("push.l 1\npush.i 256\nshl.i.l", ".l"), "int64 1"},
        {"int64 1 shl 40 crosses the halves", Leaves("push.l 1\npush.e 40\nshl.i.l", ".l"), "int64 1099511627776"},
        {"-8 shr 1", Leaves("push.e -8\npush.e 1\nshr.i.i", ".i"), "int32 -4"},
        {"-8 shr 1 unsigned", Leaves("push.e -8\npush.e 1\nshr.i.i arg=32768", ".i"), "int32 2147483644"},
        {"double -8 shr 1", Leaves("push.d -8\npush.d 1\nshr.d.d", ".d"), "real -4"},
        {"(int64, int32) shr keeps the low 32 bits", Leaves("push.l 1099511627776\npush.e 4\nshr.i.l", ".l"),
         "int64 0"},
        {"(int64, int32) -1 shr 255: the sign fill, low half only", Leaves("push.l -1\npush.i 255\nshr.i.l", ".l"),
         "int64 4294967295"},
        {"(int64, int64) -1 shr 64 fills with the sign", Leaves("push.l -1\npush.l 64\nshr.l.l", ".l"), "int64 -1"},
        {"int64 shr unsigned clears the top bit only", Leaves("push.l -1\npush.l 0\nshr.l.l arg=32768", ".l"),
         "int64 9223372036854775807"},
        {"count -1 is 31", Leaves("push.e 1\npush.e -1\nshl.i.i", ".i"), "int32 -2147483648"},
        {"count 2^40 has a low word of 0", Leaves("push.l 1\npush.l 1099511627776\nshl.l.l", ".l"), "int64 1"},
        {"(int32, double) counts by the truncated double", Leaves("push.e 1\npush.d 3.9\nshl.d.i", ".d"), "real 8"},
        {"a NaN count", Leaves("push.e 1\npush.d 0\npush.d 0\ndiv.d.d\nshl.d.i", ".d"), "real 1"},
        {"(int32, int64) shifts 64 bits", Leaves("push.e 1\npush.l 32\nshl.l.i", ".l"), "int64 4294967296"},
        {"shl of bools", "push.b true\npush.b true\nshl.b.b", "DoShl :: Execution Error"},
    });
}

// Some rows put a double -1 below the bool item and finish with and.b.d. Since -1 has all bits
// set, the and returns the bool's stored word unchanged, which shows what neg or not really wrote
// there.
TEST_F(BitwiseTest, NegAndNotChangeTheirItemInPlace) {
    // The not of a bool item is logical, so 2 becomes 0, while the other types get a bitwise not
    // of the truncated number: 5.7 gives ~5, which is -6, and 0.5 gives ~0, which is -1. Negating
    // the lowest int32 or int64 has no positive counterpart and returns the same number. Type 9
    // occupies no stack bytes, so neg.9.9 leaves the int32 3 below it untouched.
    RunTable({
        {"neg of a bool item 1 is -1", Leaves("push.d -1\npush.b true\nneg.b.b\nand.b.d", ".d"), "real -1"},
        {"neg of a bool value keeps its kind", Leaves("push.l.v $a$\nneg.v.v", ".v"), "bool -1", ScriptValue_Bool(true)},
        {"neg of 0 is -0", Leaves("push.d 0\nneg.d.d", ".d"), "real -0"},
        {"neg of a float", Leaves("push.f 1.5\nneg.f.f", ".f"), "real -1.5"},
        {"neg of the lowest int32 wraps", Leaves("push.i -2147483648\nneg.i.i", ".i"), "int32 -2147483648"},
        {"neg of the lowest int64 wraps", Leaves("push.l -9223372036854775808\nneg.l.l", ".l"),
         "int64 -9223372036854775808"},
        {"neg of an int32 value", Leaves("push.l.v $a$\nneg.v.v", ".v"), "int32 -5", KindValue(VALUE_INT32, 5)},
        {"not of a bool item 0", Leaves("push.b false\nnot.b.b", ".b"), "bool 1"},
        {"not of a bool item 2", Leaves("push.d -1\npush.b 2\nnot.b.b\nand.b.d", ".d"), "real 0"},
        {"not of a double truncates", Leaves("push.d 5.7\nnot.d.d", ".d"), "real -6"},
        {"not of a float", Leaves("push.f 2.5\nnot.f.f", ".f"), "real -3"},
        {"not of an int64", Leaves("push.l 0\nnot.l.l", ".l"), "int64 -1"},
        {"not of a real value keeps its kind", Leaves("push.l.v $a$\nnot.v.v", ".v"), "real -1", ScriptValue_Real(0.5)},
        {"a type without stack bytes", Leaves("push.e 3\nneg.9.9", ".i"), "int32 3"},
    });
}

// In these texts :1: stands for the item on top, the right operand, and :2: for the one below it.
// Some paths give no position, and the same operand can be worded differently from one instruction
// to the next, so a text cannot be carried over from a neighbouring row.
TEST_F(BitwiseTest, OperandsTheyCannotUseAreNamed) {
    // A declared string is an item pushed as .s, while a string value is a .v item that holds
    // text; they take separate paths and can differ in their message. The last two rows succeed: a
    // non-zero kind selects the ECMAScript form, which leaves a .v real even for int32 operands,
    // so 3 & 6 is read back as real 2.
    RunTable({
        {"and right array", "push.e 1\npush.l.v $a$\nand.v.i", "DoAnd :1: illegal array use", OneArray()},
        {"and left undefined", "push.l.v $a$\npush.e 1\nand.i.v", "DoAnd :2: undefined value", ScriptValue_Undefined()},
        {"and right declared string", "push.e 1\npush.s \"a\"\nand.s.i",
         "DoAnd :: Execution Engine - Cannot operate on string type"},
        {"and left string value", "push.l.v $a$\npush.e 1\nand.i.v",
         "DoAnd :2: Execution Engine - Cannot operate on string type", Text("a")},
        {"or right string value", "push.e 1\npush.l.v $a$\nor.v.i",
         "DoOr :1: Execution Engine - Cannot operate on string type", Text("a")},
        {"or left declared string", "push.s \"a\"\npush.e 1\nor.i.s",
         "DoOr :2: Execution Engine - Cannot operate on string type"},
        {"or left pointer", "push.l.v $a$\npush.e 1\nor.i.v", "DoOr :2: illegal pointer use", ScriptValue_Ptr(nullptr)},
        {"xor right declared string", "push.e 1\npush.s \"a\"\nxor.s.i",
         "DoXor :1: Execution Engine - Cannot operate on string type"},
        {"xor left vec3", "push.l.v $a$\npush.e 1\nxor.i.v", "DoXor :2: Malformed variable", KindValue(VALUE_VEC3)},
        {"shl right array", "push.e 1\npush.l.v $a$\nshl.v.i", "DoShl :: illegal array use", OneArray()},
        {"shl right string value", "push.e 1\npush.l.v $a$\nshl.v.i",
         "DoShl :: Execution Engine - Cannot operate on string type", Text("a")},
        {"shl left pointer", "push.l.v $a$\npush.e 1\nshl.i.v", "DoShl :2: illegal pointer use",
         ScriptValue_Ptr(nullptr)},
        {"shr right undefined", "push.e 1\npush.l.v $a$\nshr.v.i", "DoShr :1: undefined value",
         ScriptValue_Undefined()},
        {"shr left null", "push.l.v $a$\npush.e 1\nshr.i.v", "DoShr :2: Malformed variable", KindValue(VALUE_NULL)},
        {"neg declared string", "push.s \"a\"\nneg.s.s", "DoNeg :: Execution Engine - Cannot operate on string type"},
        {"neg string value", "push.l.v $a$\nneg.v.v", "DoNeg :1: Execution Engine - Cannot operate on string type",
         Text("a")},
        {"neg array", "push.l.v $a$\nneg.v.v", "DoNeg :1: illegal array use", OneArray()},
        {"neg undefined", "push.l.v $a$\nneg.v.v", "DoNeg :1: undefined value", ScriptValue_Undefined()},
        {"not string value", "push.l.v $a$\nnot.v.v", "DoNot :: Execution Engine - Cannot operate on string type",
         Text("a")},
        {"not array", "push.l.v $a$\nnot.v.v", "DoNot :: illegal array use", OneArray()},
        {"not pointer", "push.l.v $a$\nnot.v.v", "DoNot :: Malformed variable", ScriptValue_Ptr(nullptr)},
        {"not undefined", "push.l.v $a$\nnot.v.v", "DoNot :: Malformed variable", ScriptValue_Undefined()},
        {"the ECMAScript form of and", Leaves("push.e 3\npush.e 6\nand.i.i kind=1", ".v"), "real 2"},
        {"the ECMAScript form of neg (unary plus)", Leaves("push.e 1\nneg.i.i kind=2", ".v"), "real 1"},
    });
}

}  // namespace
