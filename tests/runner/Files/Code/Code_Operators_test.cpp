/*
 * Pins down how script values are compared, tested for equality, hashed, combined by arithmetic
 * and turned into text, mostly through tables of operands and expected results. A shared fixture
 * saves the two global epsilons and suppresses errors, so a test can read from a flag whether an
 * operator complained or fell back silently. Values that own a record are wrapped in a holder that
 * releases them, which lets the tests check reference counts. The death tests switch suppression
 * off again inside a child process, to see the message and the exit code.
 */
#include "Files/Code/Code_Operators.h"
#include "Files/Code/Code_TextBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <unistd.h>

#include "Files/Buffer/Buffer_CRC32.h"
#include "Files/Code/Code_Error.h"
#include "NonFinite.h"
#include "Platform/MemoryManager.h"
#include "Platform/Switches.h"
#include "ScriptString.h"

namespace {

// A test-held value released at scope end.
struct Held {
    ScriptValue v;
    // Takes over the reference that x carries, so the caller must not release it as well.
    explicit Held(ScriptValue x) : v(x) {}
    ~Held() { ScriptValue_Free(&v); }
    // A copy would release the same reference a second time, so copying is ruled out.
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ScriptValue* p() { return &v; }
};

// Builds a value from a bare kind and raw payload bits, without the usual constructors. With the
// default payload a string or array kind has a null record, a state many cases below call "no
// record". The bits can also be read back as a real, since the payload fields share storage.
ScriptValue Of(uint32_t kind, int64_t payload = 0) {
    ScriptValue v;
    v.v64 = payload;
    v.flags = 0;
    v.kind = kind;
    return v;
}

ScriptValue WithFlags(ScriptValue v, uint32_t flags) {
    v.flags = flags;
    return v;
}

// An array record with no rows, or with one row of one real 0.
ScriptValue Array(bool withRow) {
    // Without a row, rows and rowCount are not assigned here, and the single item is not either,
    // so the function depends on MEM_ALLOC handing out zeroed memory.
    auto* record = static_cast<ScriptArray*>(MEM_ALLOC(sizeof(ScriptArray)));
    // The one reference belongs to the returned value; the tests pass it to Held, which gives it
    // up.
    record->refCount = 1;
    if (withRow) {
        record->rows = static_cast<ScriptArrayRow*>(MEM_ALLOC(sizeof(ScriptArrayRow)));
        record->rowCount = 1;
        record->rows[0].length = 1;
        record->rows[0].items = static_cast<ScriptValue*>(MEM_ALLOC(sizeof(ScriptValue)));
    }
    ScriptValue v = Of(VALUE_ARRAY);
    v.arr = record;
    return v;
}

// Errors are suppressed, so a raised error only sets g_SuppressedError.
class Operators : public ::testing::Test {
protected:
    void SetUp() override {
        // Tests change the epsilons, which are global. Without saving and restoring them, a later
        // test would compare under the wrong tolerance, and the check of the defaults would depend
        // on the order of the tests.
        m_epsilon = g_MathEpsilon;
        m_precision = g_DsPrecision;
        g_ErrorsSuppressed = true;
        g_SuppressedError = false;
    }
    void TearDown() override {
        g_MathEpsilon = m_epsilon;
        g_DsPrecision = m_precision;
        g_ErrorsSuppressed = false;
        g_SuppressedError = false;
    }
    double m_epsilon = 0, m_precision = 0;
};

// --- the epsilons ---

TEST_F(Operators, EpsilonsStartAtTheirDefaults) {
    // Nothing is set beforehand, so this sees the initial values only as long as every test that
    // changes them restores them.
    EXPECT_EQ(g_MathEpsilon, 1e-10);
    EXPECT_EQ(g_DsPrecision, 1e-8);
}

// The accepted range includes 0 and excludes 1. The epsilon is preset to 0.25 before each case, so
// a refused value must leave exactly 0.25 behind. NaN is refused too, which a test written only as
// "below 0 or at least 1" would let through.
TEST_F(Operators, MathEpsilonTakesOnlyValuesFromZeroUpToOne) {
    struct Case { double x; bool taken; };
    const Case cases[] = {
        {0.0, true}, {0.5, true}, {0.999999, true}, {1.0, false},
        {-1e-12, false}, {kNaN, false}, {kInf, false},
    };
    for (const Case& c : cases) {
        g_MathEpsilon = 0.25;
        EXPECT_EQ(Math_SetEpsilon(c.x), c.taken) << c.x;
        EXPECT_EQ(g_MathEpsilon, c.taken ? c.x : 0.25) << c.x;
    }
    // The precision takes the absolute value: -0.001 is stored as 0.001, where Math_SetEpsilon
    // refuses a negative number.
    Ds_SetPrecision(-0.001);
    EXPECT_EQ(g_DsPrecision, 0.001);
}

// --- comparison ---

struct CompareCase {
    const char* name;
    ScriptValue left, right;
    double epsilon;
    // -1 when left is smaller, 0 when equal within epsilon, 1 when greater. 1 is also the answer
    // for several pairs that have no order, such as NaN with a number.
    int32_t expected;
};

// Two reals are rounded to single precision before they are subtracted. 16777217 has no
// single-precision form and becomes 16777216, so the difference is 0. 1.0000001 becomes 1 + 2^-23,
// a difference of about 1.19e-7, which is beyond 1e-10 and 1e-8 but within 1e-6.
TEST_F(Operators, CompareNumbersInSinglePrecision) {
    // 1e39 becomes infinity in single precision, and infinity minus infinity is NaN. The expected
    // 0 for two such values therefore can't come from the tolerance check alone; exact equality
    // has to count as well.
    const double e = 1e-10;
    // Against an int64 the real is turned into an integer, not the other way round. That is why
    // 2^53 + 1 still compares greater than the real 2^53: as a double it would round to 2^53 and
    // look equal.
    const CompareCase cases[] = {
        {"2^24 vs 2^24+1 round together", ScriptValue_Real(16777216.0), ScriptValue_Real(16777217.0), e, 0},
        {"1 vs 1.00000001 round together", ScriptValue_Real(1.0), ScriptValue_Real(1.00000001), e, 0},
        {"1 vs 1.0000001 differ by one ulp", ScriptValue_Real(1.0), ScriptValue_Real(1.0000001), e, -1},
        {"1.0000001 vs 1", ScriptValue_Real(1.0000001), ScriptValue_Real(1.0), e, 1},
        {"one ulp within a wide epsilon", ScriptValue_Real(1.0), ScriptValue_Real(1.0000001), 1e-6, 0},
        {"one ulp beyond the ds precision", ScriptValue_Real(1.0), ScriptValue_Real(1.0000001), 1e-8, -1},
        {"0.1 vs 0.1000000001", ScriptValue_Real(0.1), ScriptValue_Real(0.1000000001), e, 0},
        {"0.1+0.2 vs 0.3", ScriptValue_Real(0.1 + 0.2), ScriptValue_Real(0.3), e, 0},
        {"equal values with epsilon 0", ScriptValue_Real(2.0), ScriptValue_Real(2.0), 0.0, 0},
        {"1 vs 1.4 within 0.5", ScriptValue_Real(1.0), ScriptValue_Real(1.4), 0.5, 0},
        {"1 vs 2 beyond 0.5", ScriptValue_Real(1.0), ScriptValue_Real(2.0), 0.5, -1},
        {"NaN left", ScriptValue_Real(kNaN), ScriptValue_Real(1.0), e, 1},
        {"NaN right", ScriptValue_Real(1.0), ScriptValue_Real(kNaN), e, 1},
        {"equal beyond single range", ScriptValue_Real(1e39), ScriptValue_Real(1e39), e, 0},
        {"infinities of both signs", ScriptValue_Real(-kInf), ScriptValue_Real(1e39), e, -1},
        {"beyond single range vs max", ScriptValue_Real(1e39), ScriptValue_Real(3e38), e, 1},
        {"bool true vs real 1", ScriptValue_Bool(true), ScriptValue_Real(1.0), e, 0},
        {"bool false vs real 0.5", ScriptValue_Bool(false), ScriptValue_Real(0.5), e, -1},
        // real against int32: only the int32 side is rounded to single precision
        {"real 2^24+1 vs int32 2^24", ScriptValue_Real(16777217.0), ScriptValue_Int32(16777216), e, 1},
        {"int32 2^24+1 vs real 2^24", ScriptValue_Int32(16777217), ScriptValue_Real(16777216.0), e, 0},
        {"real 0.5 vs int32 1", ScriptValue_Real(0.5), ScriptValue_Int32(1), e, -1},
        {"int32 3 vs real 2.5", ScriptValue_Int32(3), ScriptValue_Real(2.5), e, 1},
        // integers: exact order
        {"int32 min vs 1", ScriptValue_Int32(INT32_MIN), ScriptValue_Int32(1), e, -1},
        {"int32 -1 sign-extends against int64", ScriptValue_Int32(-1), ScriptValue_Int64(0xFFFFFFFFll), e, -1},
        {"int64 max vs max-1", ScriptValue_Int64(INT64_MAX), ScriptValue_Int64(INT64_MAX - 1), e, 1},
        {"int64 vs int32 equal", ScriptValue_Int64(7), ScriptValue_Int32(7), e, 0},
        {"int32 1 vs bool true", ScriptValue_Int32(1), ScriptValue_Bool(true), e, 0},
        {"bool true vs int32 5", ScriptValue_Bool(true), ScriptValue_Int32(5), e, -1},
        // real or bool against int64: the real side is truncated
        {"real 2.9 vs int64 2", ScriptValue_Real(2.9), ScriptValue_Int64(2), e, 0},
        {"int64 2 vs real 2.9", ScriptValue_Int64(2), ScriptValue_Real(2.9), e, 0},
        {"real -2.9 vs int64 -2", ScriptValue_Real(-2.9), ScriptValue_Int64(-2), e, 0},
        {"real 3 vs int64 2", ScriptValue_Real(3.0), ScriptValue_Int64(2), e, 1},
        {"NaN truncates to int64 min", ScriptValue_Real(kNaN), ScriptValue_Int64(INT64_MIN), e, 0},
        {"1e19 truncates to int64 min", ScriptValue_Real(1e19), ScriptValue_Int64(INT64_MIN), e, 0},
        {"int64 2^53+1 vs real 2^53", ScriptValue_Int64((1ll << 53) + 1), ScriptValue_Real(9007199254740992.0), e, 1},
        {"bool true vs int64 1", ScriptValue_Bool(true), ScriptValue_Int64(1), e, 0},
    };
    for (const CompareCase& c : cases)
        EXPECT_EQ(ScriptValue_Compare(&c.left, &c.right, c.epsilon), c.expected) << c.name;
}

// Pairs outside the numbers follow fixed rules. Undefined equals undefined and ranks above a real
// from either side, but a bool on the left gives 1 where a real gives -1. Null does not even equal
// null.
TEST_F(Operators, CompareOtherKinds) {
    // Two elements of one array give pointers whose order is known: cells[0] lies below cells[1].
    int cells[2];
    const double e = 1e-10;
    const CompareCase cases[] = {
        {"undefined vs undefined", ScriptValue_Undefined(), ScriptValue_Undefined(), e, 0},
        {"null vs null", Of(VALUE_NULL), Of(VALUE_NULL), e, 1},
        {"real vs undefined", ScriptValue_Real(1.0), ScriptValue_Undefined(), e, -1},
        {"undefined vs real", ScriptValue_Undefined(), ScriptValue_Real(1.0), e, 1},
        {"bool vs undefined (bool is not a real)", ScriptValue_Bool(false), ScriptValue_Undefined(), e, 1},
        {"int32 vs null", ScriptValue_Int32(0), Of(VALUE_NULL), e, 1},
        {"ptr order", ScriptValue_Ptr(&cells[0]), ScriptValue_Ptr(&cells[1]), e, -1},
        {"ptr order reversed", ScriptValue_Ptr(&cells[1]), ScriptValue_Ptr(&cells[0]), e, 1},
        {"same ptr", ScriptValue_Ptr(&cells[0]), ScriptValue_Ptr(&cells[0]), e, 0},
    };
    for (const CompareCase& c : cases)
        EXPECT_EQ(ScriptValue_Compare(&c.left, &c.right, c.epsilon), c.expected) << c.name;

    // The text is not parsed: "5" and 5.0 are not equal, and the string ranks above the real
    // whichever side it is on.
    Held text(MakeString("5"));
    ScriptValue real = ScriptValue_Real(5.0);
    EXPECT_EQ(ScriptValue_Compare(text.p(), &real, e), 1);
    EXPECT_EQ(ScriptValue_Compare(&real, text.p(), e), -1);

    Held array(Array(false));
    EXPECT_EQ(ScriptValue_Compare(array.p(), array.p(), e), 1);  // even the same array
}

// Bytes are compared from the left and the first difference decides, so "b" beats the longer
// "abc". When one text is a prefix of the other, the shorter one is smaller.
TEST_F(Operators, CompareStringsByUnsignedBytes) {
    struct Case { const char* left; const char* right; int32_t expected; };
    const Case cases[] = {
        {"abc", "abd", -1}, {"abd", "abc", 1}, {"b", "abc", 1}, {"ab", "abc", -1},
        {"", "", 0}, {"same", "same", 0}, {"\xC3\xA9", "z", 1},  // é's lead byte 0xC3 is above 'z'
    };
    for (const Case& c : cases) {
        Held l(MakeString(c.left)), r(MakeString(c.right));
        // The wide epsilon of 0.5 must have no effect on strings.
        EXPECT_EQ(ScriptValue_Compare(l.p(), r.p(), 0.5), c.expected) << c.left << " vs " << c.right;
    }
    // Two different empty states: MakeString(nullptr) gives a record that has no text, while
    // noRecord has no record at all. The first compares like "", the second gives 1 on either side
    // and even against itself.
    Held text(MakeString("a")), noText(MakeString(nullptr));
    ScriptValue noRecord = Of(VALUE_STRING);
    EXPECT_EQ(ScriptValue_Compare(&noRecord, text.p(), 0), 1);
    EXPECT_EQ(ScriptValue_Compare(text.p(), &noRecord, 0), 1);
    EXPECT_EQ(ScriptValue_Compare(&noRecord, &noRecord, 0), 1);
    Held empty(MakeString(""));
    EXPECT_EQ(ScriptValue_Compare(noText.p(), empty.p(), 0), 0);  // a record without text reads as empty
}

// Standard sorting such as std::sort requires a strict weak order, so this comparison can't simply
// be handed to it as the "less than" rule.
TEST_F(Operators, CompareIsNotAStrictWeakOrder) {
    // Equality within epsilon is not transitive: a ~ b and b ~ c, yet a < c.
    const ScriptValue a = ScriptValue_Real(1.0);
    // 2^-23 is the step between single-precision numbers just above 1, so rounding leaves these
    // values unchanged. Eight steps are about 9.5e-7 and lie within 1e-6; sixteen are about 1.9e-6
    // and lie outside.
    const ScriptValue b = ScriptValue_Real(1.0 + 8 * 0x1p-23);
    const ScriptValue c = ScriptValue_Real(1.0 + 16 * 0x1p-23);
    EXPECT_EQ(ScriptValue_Compare(&a, &b, 1e-6), 0);
    EXPECT_EQ(ScriptValue_Compare(&b, &c, 1e-6), 0);
    EXPECT_EQ(ScriptValue_Compare(&a, &c, 1e-6), -1);
    // NaN is "greater" both ways round.
    const ScriptValue nan = ScriptValue_Real(kNaN);
    EXPECT_EQ(ScriptValue_Compare(&nan, &a, 1e-10), 1);
    EXPECT_EQ(ScriptValue_Compare(&a, &nan, 1e-10), 1);
}

// --- equality ---

struct EqualCase {
    const char* name;
    ScriptValue a, b;
    bool expected;
};

// Equality is stricter than comparison. It works in double precision, so 2^24 and 2^24 + 1 differ,
// and it wants matching kinds, so real 1 and int32 1 are unequal although ScriptValue_Compare
// calls them equal. Bools, nulls and vec3 values are not equal even to a value with the same
// contents.
TEST_F(Operators, EqualScalars) {
    int cell = 0;
    // The pointer and object payloads 0x100000010 and 0x200000010 share their low 32 bits, so
    // these cases fail if just half of the address is compared.
    const EqualCase cases[] = {
        {"0.1+0.2 vs 0.3", ScriptValue_Real(0.1 + 0.2), ScriptValue_Real(0.3), true},
        {"difference of 2e-10", ScriptValue_Real(1.0), ScriptValue_Real(1.0 + 2e-10), false},
        {"2^24 vs 2^24+1 (double precision)", ScriptValue_Real(16777216.0), ScriptValue_Real(16777217.0), false},
        {"NaN", ScriptValue_Real(kNaN), ScriptValue_Real(kNaN), false},
        {"infinity", ScriptValue_Real(kInf), ScriptValue_Real(kInf), true},
        {"opposite infinities", ScriptValue_Real(kInf), ScriptValue_Real(-kInf), false},
        {"nest-marked real vs real", WithFlags(Of(kDsNestMap), 0), ScriptValue_Real(0.0), true},
        {"bools", ScriptValue_Bool(true), ScriptValue_Bool(true), false},
        {"real vs int32", ScriptValue_Real(1.0), ScriptValue_Int32(1), false},
        {"int32", ScriptValue_Int32(-4), ScriptValue_Int32(-4), true},
        {"int32 differ", ScriptValue_Int32(-4), ScriptValue_Int32(4), false},
        {"int64", ScriptValue_Int64(1ll << 40), ScriptValue_Int64(1ll << 40), true},
        {"int64 differ above 32 bits", ScriptValue_Int64(1ll << 40), ScriptValue_Int64(0), false},
        {"ptr", ScriptValue_Ptr(&cell), ScriptValue_Ptr(&cell), true},
        {"ptr differing in the high half", Of(VALUE_PTR, 0x100000010ll), Of(VALUE_PTR, 0x200000010ll), false},
        {"object differing in the high half", Of(VALUE_OBJECT, 0x100000010ll), Of(VALUE_OBJECT, 0x200000010ll), false},
        {"undefined", ScriptValue_Undefined(), ScriptValue_Undefined(), true},
        {"null", Of(VALUE_NULL), Of(VALUE_NULL), false},
        {"vec3", Of(VALUE_VEC3), Of(VALUE_VEC3), false},
        {"unset", Of(VALUE_UNSET), Of(VALUE_UNSET), false},
    };
    for (const EqualCase& c : cases) EXPECT_EQ(ScriptValue_Equal(&c.a, &c.b), c.expected) << c.name;
}

// ScriptValue_Equal has no epsilon parameter and reads the global one. In doubles 0.1 + 0.2 is
// slightly more than 0.3, so with an epsilon of 0 the two become unequal.
TEST_F(Operators, EqualityFollowsTheMathEpsilon) {
    const ScriptValue a = ScriptValue_Real(0.1 + 0.2), b = ScriptValue_Real(0.3);
    ASSERT_TRUE(Math_SetEpsilon(0.0));
    EXPECT_FALSE(ScriptValue_Equal(&a, &b));
    const ScriptValue one = ScriptValue_Real(1.0), near = ScriptValue_Real(1.4);
    ASSERT_TRUE(Math_SetEpsilon(0.5));
    EXPECT_TRUE(ScriptValue_Equal(&one, &near));
    const ScriptValue boundary = ScriptValue_Real(1.5);  // a difference of exactly the epsilon is equal
    // 1.5, 1.0 and 0.5 are exact in binary, so the difference is precisely the epsilon and no
    // rounding blurs the edge.
    EXPECT_TRUE(ScriptValue_Equal(&one, &boundary));
}

TEST_F(Operators, EqualStringsAndArrays) {
    Held abc1(MakeString("abc")), abc2(MakeString("abc")), abd(MakeString("abd")), ab(MakeString("ab")),
        noText(MakeString(nullptr)), empty(MakeString(""));
    ScriptValue noRecord = Of(VALUE_STRING);
    EXPECT_TRUE(ScriptValue_Equal(abc1.p(), abc2.p()));
    EXPECT_TRUE(ScriptValue_Equal(abc1.p(), abc1.p()));
    EXPECT_FALSE(ScriptValue_Equal(abc1.p(), abd.p()));
    EXPECT_FALSE(ScriptValue_Equal(abc1.p(), ab.p()));
    EXPECT_FALSE(ScriptValue_Equal(abc1.p(), &noRecord));
    // Two strings without a record are equal here, while ScriptValue_Compare gives 1 for the same
    // pair.
    EXPECT_TRUE(ScriptValue_Equal(&noRecord, &noRecord));
    EXPECT_TRUE(ScriptValue_Equal(noText.p(), empty.p()));

    // Arrays without rows are equal even in separate records. Arrays with rows are equal only if
    // they share them: rows1 and rows2 are built the same way and still differ.
    Held empty1(Array(false)), empty2(Array(false)), rows1(Array(true)), rows2(Array(true));
    ScriptValue noArray = Of(VALUE_ARRAY);
    EXPECT_TRUE(ScriptValue_Equal(empty1.p(), empty2.p()));
    EXPECT_FALSE(ScriptValue_Equal(rows1.p(), rows2.p()));
    EXPECT_TRUE(ScriptValue_Equal(rows1.p(), rows1.p()));
    EXPECT_FALSE(ScriptValue_Equal(empty1.p(), rows1.p()));
    // A missing array record is not the same as a record with no rows.
    EXPECT_FALSE(ScriptValue_Equal(empty1.p(), &noArray));
}

// --- hash ---

TEST_F(Operators, HashOfScalars) {
    // A real is cut towards zero to 32 bits, so -3.7 gives -3. -2147483648.9 still fits once its
    // fraction is gone, while 3e9, NaN and infinity do not fit and give INT32_MIN. An int64 keeps
    // its low half: 0x100000007 gives 7.
    struct Case { const char* name; ScriptValue v; int32_t expected; };
    // The payload 99 under the undefined kind shows that the kind decides and leftover bits don't
    // reach the hash.
    const Case cases[] = {
        {"3.7", ScriptValue_Real(3.7), 3},
        {"-3.7", ScriptValue_Real(-3.7), -3},
        {"2147483647.9", ScriptValue_Real(2147483647.9), INT32_MAX},
        {"-2147483648.9", ScriptValue_Real(-2147483648.9), INT32_MIN},
        {"3e9", ScriptValue_Real(3e9), INT32_MIN},
        {"NaN", ScriptValue_Real(kNaN), INT32_MIN},
        {"infinity", ScriptValue_Real(kInf), INT32_MIN},
        {"int32", ScriptValue_Int32(-5), -5},
        {"int64 low half", ScriptValue_Int64(0x100000007ll), 7},
        {"undefined", Of(VALUE_UNDEFINED, 99), 0},
        {"no string record", Of(VALUE_STRING), 0},
        {"no array record", Of(VALUE_ARRAY), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ScriptValue_Hash(&c.v), c.expected) << c.name;
}

// Values that ScriptValue_Equal treats as equal must hash alike: equal texts in separate records,
// a record without text and an empty text, and two arrays without rows.
TEST_F(Operators, HashAgreesWithEquality) {
    Held a(MakeString("abc")), b(MakeString("abc")), noText(MakeString(nullptr)), empty(MakeString(""));
    EXPECT_EQ(static_cast<uint32_t>(ScriptValue_Hash(a.p())), 0xCADBBE3Du);
    EXPECT_EQ(ScriptValue_Hash(a.p()), ScriptValue_Hash(b.p()));
    // The checksum starts with all bits set and is not inverted at the end, so with no bytes to
    // process the start value remains, which is -1 as a signed number.
    EXPECT_EQ(ScriptValue_Hash(noText.p()), -1);
    EXPECT_EQ(ScriptValue_Hash(empty.p()), -1);

    Held empty1(Array(false)), empty2(Array(false)), rows(Array(true));
    EXPECT_EQ(ScriptValue_Hash(empty1.p()), 0);
    EXPECT_EQ(ScriptValue_Hash(empty2.p()), 0);
    // An array with rows hashes to the low 32 bits of the address of its rows, in line with
    // equality by shared rows.
    EXPECT_EQ(ScriptValue_Hash(rows.p()),
              static_cast<int32_t>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(rows.v.arr->rows))));

    Held check(MakeString("123456789"));  // the standard check value, uninverted
    EXPECT_EQ(static_cast<uint32_t>(ScriptValue_Hash(check.p())), ~0xCBF43926u);
    EXPECT_EQ(static_cast<uint32_t>(ScriptValue_Hash(check.p())), CRC32_String("123456789"));
}

// --- arithmetic on reals ---

constexpr uint32_t kFlags = 5;
// The left side carries flags and the right side has none, so the flags of a result reveal which
// operand they came from.
const ScriptValue kLeft = WithFlags(ScriptValue_Real(6.0), kFlags);
const ScriptValue kRight = ScriptValue_Real(1.5);

struct RealCase {
    const char* name;
    // A plain function pointer, so the table can hold both the VV instances and lambdas without
    // captures.
    ScriptValue (*run)();
    double expected;
    uint32_t flags;
};

// Wraps an operator on two values as a function without parameters that applies it to kLeft and
// kRight, which makes it fit RealCase::run. The result starts uninitialised, so the operator must
// set kind, payload and flags itself and must not release an old value in r.
template <ScriptValue* (*Op)(ScriptValue*, const ScriptValue*, const ScriptValue*)>
ScriptValue VV() {
    ScriptValue r;
    Op(&r, &kLeft, &kRight);
    return r;
}

// A result takes the flags of a left value, and gets 0 when the left side is a plain number.
// Integers on the right are converted by value, so 6 + int32 -3 gives 3. As a left side, an int32
// doesn't count as a real: 5 minus int32 1 stays 5.
TEST_F(Operators, RealArithmetic) {
    const RealCase cases[] = {
        {"add", VV<ScriptValue_Add>, 7.5, kFlags},
        {"sub", VV<ScriptValue_Sub>, 4.5, kFlags},
        {"mul", VV<ScriptValue_Mul>, 9.0, kFlags},
        {"div", VV<ScriptValue_Div>, 4.0, kFlags},
        {"add int", [] { ScriptValue r; return *ScriptValue_AddInt(&r, &kLeft, -2); }, 4.0, kFlags},
        {"add real", [] { ScriptValue r; return *ScriptValue_AddReal(&r, &kLeft, 0.25); }, 6.25, kFlags},
        {"sub int", [] { ScriptValue r; return *ScriptValue_SubInt(&r, &kLeft, 2); }, 4.0, kFlags},
        {"sub real", [] { ScriptValue r; return *ScriptValue_SubReal(&r, &kLeft, 0.5); }, 5.5, kFlags},
        {"mul int", [] { ScriptValue r; return *ScriptValue_MulInt(&r, &kLeft, 3); }, 18.0, kFlags},
        {"mul real", [] { ScriptValue r; return *ScriptValue_MulReal(&r, &kLeft, 0.5); }, 3.0, kFlags},
        {"div real", [] { ScriptValue r; return *ScriptValue_DivReal(&r, &kLeft, 4.0); }, 1.5, kFlags},
        {"int plus value", [] { ScriptValue r; return *ScriptValue_IntPlusValue(&r, 2, &kLeft); }, 8.0, 0},
        {"real plus value", [] { ScriptValue r; return *ScriptValue_RealPlusValue(&r, 0.5, &kLeft); }, 6.5, 0},
        {"int minus value", [] { ScriptValue r; return *ScriptValue_IntMinusValue(&r, 2, &kLeft); }, -4.0, 0},
        {"real minus value", [] { ScriptValue r; return *ScriptValue_RealMinusValue(&r, 0.5, &kLeft); }, -5.5, 0},
        {"real times value", [] { ScriptValue r; return *ScriptValue_RealTimesValue(&r, 0.5, &kLeft); }, 3.0, 0},
        {"0.1 + 0.2 adds in double precision",
         [] { ScriptValue r, a = ScriptValue_Real(0.1); return *ScriptValue_AddReal(&r, &a, 0.2); }, 0.1 + 0.2, 0},
        {"int32 right side converts by value",
         [] { ScriptValue r, i = ScriptValue_Int32(-3); return *ScriptValue_Add(&r, &kLeft, &i); }, 3.0, kFlags},
        {"int64 right side converts by value",
         [] { ScriptValue r, i = ScriptValue_Int64(1ll << 40); return *ScriptValue_Mul(&r, &kRight, &i); },
         1.5 * 1099511627776.0, 0},
        {"bool right side", [] { ScriptValue r, t = ScriptValue_Bool(true); return *ScriptValue_Add(&r, &kLeft, &t); },
         7.0, kFlags},
        {"nest-marked real multiplies (kind test)",
         [] { ScriptValue r, m = Of(kDsNestList); m.real = 2.0; return *ScriptValue_MulReal(&r, &m, 3.0); }, 6.0, 0},
        {"int minus non-real gives the int",
         [] { ScriptValue r, i = ScriptValue_Int32(1); return *ScriptValue_IntMinusValue(&r, 5, &i); }, 5.0, 0},
    };
    for (const RealCase& c : cases) {
        ScriptValue r = c.run();
        EXPECT_EQ(r.kind, VALUE_REAL) << c.name;
        EXPECT_EQ(r.real, c.expected) << c.name;
        EXPECT_EQ(r.flags, c.flags) << c.name;
    }
    EXPECT_FALSE(g_SuppressedError);
}

// Division by zero raises no error: 6 / 0 is infinity, 0 / 0 is NaN, and 6 / -0.0 is negative
// infinity because the sign of the zero counts.
TEST_F(Operators, DivisionByZeroFollowsDoubleRules) {
    ScriptValue r, zero = ScriptValue_Real(0.0);
    EXPECT_EQ(ScriptValue_Div(&r, &kLeft, &zero)->real, kInf);
    EXPECT_TRUE(std::isnan(ScriptValue_Div(&r, &zero, &zero)->real));
    EXPECT_EQ(ScriptValue_DivReal(&r, &kLeft, -0.0)->real, -kInf);
    EXPECT_FALSE(g_SuppressedError);
}

// --- strings and the silent and reported fall-backs ---

TEST_F(Operators, AddJoinsStringsIntoAFreshRecord) {
    // The left flags of 3 must not reach the joined string, unlike in arithmetic on reals, where
    // the left flags carry over.
    Held left(WithFlags(MakeString("ab"), 3)), right(MakeString("cd"));
    // The holder starts as undefined so that it holds a valid value before the operator writes its
    // result.
    Held r(Of(VALUE_UNDEFINED));
    ScriptValue_Add(r.p(), left.p(), right.p());
    EXPECT_EQ(r.v.kind, VALUE_STRING);
    EXPECT_EQ(r.v.flags, 0u);
    EXPECT_STREQ(ScriptValue_GetText(r.p()), "abcd");
    EXPECT_EQ(r.v.str->length, 4);
    // The new record has one owner, the result. Both sources stay at 1, so joining copied their
    // text and kept no reference to them.
    EXPECT_EQ(r.v.str->refCount, 1);
    EXPECT_EQ(left.v.str->refCount, 1);
    EXPECT_EQ(right.v.str->refCount, 1);

    ScriptValue noRecord = Of(VALUE_STRING);
    Held r2(Of(VALUE_UNDEFINED)), r3(Of(VALUE_UNDEFINED));
    ScriptValue_Add(r2.p(), &noRecord, right.p());
    EXPECT_STREQ(ScriptValue_GetText(r2.p()), "cd");
    ScriptValue_Add(r3.p(), &noRecord, &noRecord);  // no text on either side: a record without text
    ASSERT_NE(r3.v.str, nullptr);
    EXPECT_EQ(ScriptValue_GetText(r3.p()), nullptr);
    EXPECT_EQ(r3.v.str->length, 0);
    EXPECT_FALSE(g_SuppressedError);
}

// Runs `op` on (left, right), expects a copy of left sharing its record, and whether an error was raised.
void ExpectCopyOfLeft(const char* name, ScriptValue* (*op)(ScriptValue*, const ScriptValue*, const ScriptValue*),
                      const ScriptValue& rightValue, bool reports) {
    Held left(MakeString("abc"));
    // The flag stays set once an error is raised, so it must be cleared before each operation or
    // an earlier case would show through.
    g_SuppressedError = false;
    ScriptValue r;
    op(&r, left.p(), &rightValue);
    EXPECT_EQ(g_SuppressedError, reports) << name;
    EXPECT_EQ(r.kind, VALUE_STRING) << name;
    EXPECT_EQ(r.str, left.v.str) << name;
    // One reference is held by left and one by the copy in r. Freeing r below brings the count
    // back to 1, so the release by Held is the last one.
    EXPECT_EQ(left.v.str->refCount, 2) << name;
    ScriptValue_Free(&r);
}

// With a string on the left, adding a number, multiplying and dividing report an error, while
// subtracting, or adding undefined, stays silent. Either way the result is a copy of the left
// value.
TEST_F(Operators, StringLeftSideFallsBackToACopy) {
    struct Case {
        const char* name;
        ScriptValue* (*op)(ScriptValue*, const ScriptValue*, const ScriptValue*);
        ScriptValue right;
        bool reports;
    };
    const Case cases[] = {
        {"add real", ScriptValue_Add, ScriptValue_Real(1.0), true},
        {"add int32", ScriptValue_Add, ScriptValue_Int32(1), true},
        {"add int64", ScriptValue_Add, ScriptValue_Int64(1), true},
        {"add bool", ScriptValue_Add, ScriptValue_Bool(true), true},
        {"add undefined", ScriptValue_Add, ScriptValue_Undefined(), false},
        {"sub real", ScriptValue_Sub, ScriptValue_Real(1.0), false},
        {"mul real", ScriptValue_Mul, ScriptValue_Real(2.0), true},
        {"div real", ScriptValue_Div, ScriptValue_Real(2.0), true},
    };
    for (const Case& c : cases) ExpectCopyOfLeft(c.name, c.op, c.right, c.reports);

    Held left(MakeString("abc"));
    using NumberOp = ScriptValue* (*)(ScriptValue*, const ScriptValue*, double);
    // The same rule for operators that take a plain number. The int versions have another
    // signature, so lambdas adapt them; they ignore the double and pass 1.
    struct NumberCase { const char* name; NumberOp op; bool reports; };
    const NumberCase numberCases[] = {
        {"add int", [](ScriptValue* r, const ScriptValue* l, double) { return ScriptValue_AddInt(r, l, 1); }, true},
        {"add real", ScriptValue_AddReal, true},
        {"sub int", [](ScriptValue* r, const ScriptValue* l, double) { return ScriptValue_SubInt(r, l, 1); }, false},
        {"sub real", ScriptValue_SubReal, false},
        {"mul int", [](ScriptValue* r, const ScriptValue* l, double) { return ScriptValue_MulInt(r, l, 1); }, true},
        {"mul real", ScriptValue_MulReal, true},
        {"div real", ScriptValue_DivReal, true},
    };
    for (const NumberCase& c : numberCases) {
        g_SuppressedError = false;
        ScriptValue r;
        c.op(&r, left.p(), 2.0);
        EXPECT_EQ(g_SuppressedError, c.reports) << c.name;
        EXPECT_EQ(r.str, left.v.str) << c.name;
        ScriptValue_Free(&r);
    }
    // A count of 1 after all rounds shows that each copy took one reference and each release gave
    // one back.
    EXPECT_EQ(left.v.str->refCount, 1);
}

// Subtraction works only if both kinds are exactly VALUE_REAL; otherwise the left value is
// returned with its kind and flags. So 4.0 minus int32 1 stays 4.0, although addition would
// convert the integer. The payload 0x4010000000000000 is the bit pattern of the double 4.0.
TEST_F(Operators, NonRealSidesOfSubtractionAreSilent) {
    struct Case { const char* name; ScriptValue left, right; };
    const Case cases[] = {
        {"real - int32", WithFlags(ScriptValue_Real(4.0), 2), ScriptValue_Int32(1)},
        {"real - nest-marked real", WithFlags(ScriptValue_Real(4.0), 2), Of(kDsNestMap)},
        {"nest-marked real - real", WithFlags(Of(kDsNestMap, 0x4010000000000000ll), 2), ScriptValue_Real(1.0)},
    };
    for (const Case& c : cases) {
        ScriptValue r;
        ScriptValue_Sub(&r, &c.left, &c.right);
        EXPECT_EQ(r.kind, c.left.kind) << c.name;
        EXPECT_EQ(r.flags, 2u) << c.name;
        EXPECT_EQ(r.real, 4.0) << c.name;
    }
    Held text(MakeString("x"));
    ScriptValue r;
    // With a plain number on the left there is no value to copy, so the number itself becomes a
    // real result.
    EXPECT_EQ(ScriptValue_IntMinusValue(&r, 5, text.p())->real, 5.0);
    EXPECT_EQ(ScriptValue_RealMinusValue(&r, 2.5, text.p())->real, 2.5);
    EXPECT_EQ(r.kind, VALUE_REAL);
    EXPECT_FALSE(g_SuppressedError);
}

TEST_F(Operators, NonRealLeftOfMultiplicationReports) {
    for (uint32_t kind : {VALUE_UNDEFINED, VALUE_INT32, VALUE_BOOL, VALUE_NULL}) {
        // These payload bits would read as 2.0 in a real, so the operator has to go by the kind.
        // VALUE_INT32 and VALUE_BOOL are refused as a left side too, though they are accepted on
        // the right.
        const ScriptValue left = WithFlags(Of(kind, 0x4000000000000000ll), 1), two = ScriptValue_Real(2.0);
        g_SuppressedError = false;
        // r starts as a real, so the check of its kind proves that the left value was copied over
        // it.
        ScriptValue r = ScriptValue_Real(-1);
        ScriptValue_Mul(&r, &left, &two);
        EXPECT_TRUE(g_SuppressedError) << kind;
        EXPECT_EQ(r.kind, kind);
        EXPECT_EQ(r.flags, 1u);
    }
}

// --- error texts (the reporter ends the process) ---

void Unsuppressed() {
    // Called inside EXPECT_EXIT, whose statement runs in a child process, so neither the globals
    // nor the redirected output change for the other tests.
    g_ErrorsSuppressed = false;
    g_ErrorQuitting = false;
    g_GameReturnPending = false;
    g_isHeadless = false;
    // GoogleTest matches the expected text against standard error only, so standard output is
    // pointed there first.
    dup2(STDERR_FILENO, STDOUT_FILENO);  // the error log line goes to standard output
}

using OperatorsDeathTest = Operators;

// The alias reuses the fixture under a name ending in DeathTest, which GoogleTest runs ahead of
// other suites. The patterns are regular expressions, hence the escaped star and dots. Operands
// appear as their value text: 2.5 as 2.50, the integer 3 as 3.
TEST_F(OperatorsDeathTest, OperandTypeErrorNamesOperatorAndBothValues) {
    Held text(MakeString("abc"));
    ScriptValue r;
    const ScriptValue half = ScriptValue_Real(2.5);
    EXPECT_EXIT((Unsuppressed(), ScriptValue_Mul(&r, text.p(), &half)), ::testing::ExitedWithCode(1),
                "invalid type for \\*= lhs=abc, rhs=2\\.50");
    EXPECT_EXIT((Unsuppressed(), ScriptValue_MulInt(&r, text.p(), 3)), ::testing::ExitedWithCode(1),
                "invalid type for \\*= lhs=abc, rhs=3");
    const ScriptValue undefined = ScriptValue_Undefined(), one = ScriptValue_Int32(-1);
    EXPECT_EXIT((Unsuppressed(), ScriptValue_Div(&r, &undefined, &one)), ::testing::ExitedWithCode(1),
                "invalid type for /= lhs=undefined, rhs=-1");
    EXPECT_EXIT((Unsuppressed(), ScriptValue_DivReal(&r, text.p(), 0.1)), ::testing::ExitedWithCode(1),
                "invalid type for /= lhs=abc, rhs=0\\.10");
}

// Adding a number to a string has a message of its own, which names neither operand; it is the
// same for a script value and for a plain int.
TEST_F(OperatorsDeathTest, AddingANumberToAStringEndsTheGame) {
    Held text(MakeString("abc"));
    ScriptValue r;
    const ScriptValue one = ScriptValue_Real(1);
    EXPECT_EXIT((Unsuppressed(), ScriptValue_Add(&r, text.p(), &one)), ::testing::ExitedWithCode(1),
                "unable to add a number to string");
    EXPECT_EXIT((Unsuppressed(), ScriptValue_AddInt(&r, text.p(), 1)), ::testing::ExitedWithCode(1),
                "unable to add a number to string");
}

// A whole real is written without decimals and a fraction with two, so 1234.5678 becomes 1234.57.
// 1e20 is whole but too large for an int64, and gets the two decimals. The literal
// 9007199254740993 has already been rounded to 2^53 as a double.
TEST_F(Operators, ValueTextOfOperands) {
    struct Case { const char* name; ScriptValue v; const char* text; };
    const Case cases[] = {
        {"whole real", ScriptValue_Real(3.0), "3"},
        {"negative whole real", ScriptValue_Real(-7.0), "-7"},
        {"negative zero", ScriptValue_Real(-0.0), "0"},
        {"fraction", ScriptValue_Real(2.5), "2.50"},
        {"rounded fraction", ScriptValue_Real(1234.5678), "1234.57"},
        {"0.1", ScriptValue_Real(0.1), "0.10"},
        {"2^53", ScriptValue_Real(9007199254740993.0), "9007199254740992"},
        {"1e20", ScriptValue_Real(1e20), "100000000000000000000.00"},
        {"NaN", ScriptValue_Real(kNaN), "NaN"},
        {"bool", ScriptValue_Bool(true), "1"},
        {"int32", ScriptValue_Int32(-12), "-12"},
        {"int64", ScriptValue_Int64(INT64_MIN), "-9223372036854775808"},
        {"undefined", ScriptValue_Undefined(), "undefined"},
        {"null object", Of(VALUE_OBJECT), "null"},
        {"no string record", Of(VALUE_STRING), ""},
        {"vec3", Of(VALUE_VEC3), ""},
    };
    for (const Case& c : cases) {
        TextBuilder text;
        // EXPECT_STREQ treats a null pointer as different from "", so the builder must hold text
        // even where the value adds none, as with vec3.
        text.Append("");
        text.AppendValue(&c.v);
        EXPECT_STREQ(text.data, c.text) << c.name;
        text.Release();
    }
}

}  // namespace
