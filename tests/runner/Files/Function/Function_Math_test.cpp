/*
 * Exercises the math, array, random and kind-test built-ins, mostly by name through the VM's call
 * path and partly through their plain C++ forms. The fixture registers the table of built-ins once
 * for the suite; its Call finds the index by name, hands over pointers to copies of the arguments
 * and returns a result that the caller must release if it holds a string or an array. Tables of
 * cases carry most of the expected values. The random generator and the equality tolerance are
 * shared state, so tests that draw set a seed first and the tolerance test restores the old value.
 */
#include "Files/Function/Function_Math.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "../Code/ErrorCapture.h"
#include "Files/Code/Code_Array.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Operators.h"
#include "Platform/Random.h"

namespace {

ScriptValue R(double d) { return ScriptValue_Real(d); }

// A value owned by the test, released at scope end.
struct Held {
    ScriptValue v = ScriptValue_Undefined();
    Held() = default;
    // Takes over the reference that x already holds instead of adding one.
    explicit Held(ScriptValue x) : v(x) {}
    explicit Held(const char* text) { ScriptValue_SetString(&v, text); }
    ~Held() { ScriptValue_Free(&v); }
    // The destructor releases the value, so a copy would release the same string or array twice.
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ScriptValue* p() { return &v; }
};

// An array variable: rows[r] holds the given reals.
void FillArray(ScriptValue* holder, const std::vector<std::vector<double>>& rows) {
    // An empty row stores nothing itself. It comes to exist with length 0 when a later row is
    // written, as row 2 does in the lengths test.
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c) {
            ScriptValue x = R(rows[r][c]);
            // Row and column share one index: row times kArrayRowStride plus column.
            ScriptArray_SetElement(holder, &x, static_cast<int32_t>(r) * kArrayRowStride + static_cast<int32_t>(c));
        }
}

// Reads without going through the array_get built-in, so a store can be checked on its own. It
// looks only at the real field and suits elements that are reals.
double ElementOf(ScriptValue* holder, int32_t index) {
    Held out;
    ScriptValue_GetArrayElement(out.p(), holder, index);
    return out.v.real;
}

// Fixture that owns the table of built-ins for as long as its suite runs, unless something else
// had filled the table already.
class MathBuiltinsTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // Taken before the registration, because the count afterwards no longer shows whether the
        // table was empty.
        s_before = g_BuiltinFunctionCount;
        int32_t id;
        // Registers only when the family is absent; a second registration would break the
        // positions and the total that the first test checks.
        if (!Code_Function_FindId("is_bool", &id)) Function_Math_Register();
    }
    static void TearDownTestSuite() {
        // The whole table is freed only if it was empty at the start, otherwise entries registered
        // by others would go too.
        if (s_before == 0) Code_Function_Free();
    }

    static int32_t Index(const char* name) {
        int32_t id = -1;
        // An unknown name fails the test but does not stop it, and the caller goes on with the id
        // it got.
        EXPECT_TRUE(Code_Function_FindId(name, &id)) << name;
        return id;
    }

    // Calls the built-in the way compiled code does; the caller frees the result.
    static ScriptValue Call(const char* name, std::vector<ScriptValue> args) {
        std::vector<ScriptValue*> pointers;
        // The pointers lead into args, which must not grow after this. The values are shallow
        // copies: an array argument shares its record with the caller's value, so stores made by a
        // built-in reach the caller.
        for (ScriptValue& a : args) pointers.push_back(&a);
        ScriptValue result = ScriptValue_Undefined();
        VM_CallBuiltin(nullptr, nullptr, &result, static_cast<int32_t>(args.size()), Index(name), pointers.data());
        return result;
    }

    // For built-ins with a real result.
    static double Real(const char* name, std::initializer_list<double> reals) {
        std::vector<ScriptValue> args;
        for (double d : reals) args.push_back(R(d));
        // The result is never released, which is fine for reals only; the kind check catches a
        // string or an array here.
        ScriptValue result = Call(name, args);
        EXPECT_EQ(result.kind, static_cast<uint32_t>(VALUE_REAL)) << name;
        return result.real;
    }

    // True when the real is a float widened (the single-precision results).
    static bool IsSingle(double d) { return static_cast<double>(static_cast<float>(d)) == d; }

    // Number of built-ins present before this suite; 0 means the suite has to free the table.
    static int32_t s_before;
};
int32_t MathBuiltinsTest::s_before = 0;

// --- registration ---

TEST_F(MathBuiltinsTest, RegistersTheFamilyInOrderWithCountsAndFlags) {
    struct Entry {
        const char* name;
        int32_t count;
    };
    // Entries in their expected table order, up to the start of the string family. A count of -1
    // stands for any number of arguments, as with min and choose.
    const Entry before[] = {
        {"is_bool", 1}, {"is_real", 1}, {"is_string", 1}, {"is_array", 1}, {"is_undefined", 1}, {"is_int32", 1},
        {"is_int64", 1}, {"is_ptr", 1}, {"is_vec3", 1}, {"is_vec4", 1}, {"is_matrix", 1},
        {"array_length_1d", 1}, {"array_length_2d", 2}, {"array_height_2d", 1}, {"array_get", 2},
        {"array_set", 3}, {"array_set_pre", 3}, {"array_set_post", 3}, {"array_get_2D", 3}, {"array_set_2D", 4},
        {"array_set_2D_pre", 4}, {"array_set_2D_post", 4}, {"random", 1}, {"random_range", 2}, {"irandom", 1},
        {"irandom_range", 2}, {"random_use_old_version", 1}, {"random_set_seed", 1}, {"random_get_seed", 0},
        {"randomize", 0}, {"abs", 1}, {"round", 1}, {"floor", 1}, {"ceil", 1}, {"sign", 1}, {"frac", 1},
        {"sqrt", 1}, {"sqr", 1}, {"exp", 1}, {"ln", 1}, {"log2", 1}, {"log10", 1}, {"sin", 1}, {"cos", 1},
        {"tan", 1}, {"arcsin", 1}, {"arccos", 1}, {"arctan", 1}, {"arctan2", 2}, {"dsin", 1}, {"dcos", 1},
        {"dtan", 1}, {"darcsin", 1}, {"darccos", 1}, {"darctan", 1}, {"darctan2", 2}, {"degtorad", 1},
        {"radtodeg", 1}, {"power", 2}, {"logn", 2}, {"min", -1}, {"max", -1}, {"min3", 3}, {"max3", 3},
        {"mean", -1}, {"median", -1}, {"choose", -1}, {"clamp", 3}, {"lerp", 3},
    };
    const Entry after[] = {
        {"point_distance", 4}, {"point_direction", 4}, {"lengthdir_x", 2}, {"lengthdir_y", 2},
        {"point_distance_3d", 6}, {"dot_product", 4}, {"dot_product_normalised", 4}, {"dot_product_3d", 6},
        {"dot_product_3d_normalised", 6}, {"math_set_epsilon", 1}, {"math_get_epsilon", 0},
        {"angle_difference", 2},
    };
    auto check = [](int32_t first, const Entry* entries, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            BuiltinFunctionEntry* entry = nullptr;
            // The starting values match no expected entry, so an output that the call leaves
            // untouched fails the comparison.
            int32_t argc = -2, flag = -1;
            Code_Function_Get(first + static_cast<int32_t>(i), &entry, nullptr, &argc, &flag);
            // Inside the lambda a failed ASSERT leaves only the lambda; the rest of the test still
            // runs.
            ASSERT_NE(entry, nullptr);
            EXPECT_STREQ(entry->name, entries[i].name);
            EXPECT_EQ(argc, entries[i].count) << entries[i].name;
            // clamp and lerp are the two entries expected to carry the flag 1; the others must
            // have 0.
            bool flagged = std::strcmp(entries[i].name, "clamp") == 0 || std::strcmp(entries[i].name, "lerp") == 0;
            EXPECT_EQ(flag, flagged ? 1 : 0) << entries[i].name;
        }
    };
    const int32_t first = Index("is_bool");
    check(first, before, std::size(before));
    const int32_t lerp = first + static_cast<int32_t>(std::size(before)) - 1;

    // The string family sits between "lerp" and "point_distance": 108 in all.
    const int32_t pointDistance = Index("point_distance");
    EXPECT_STREQ(g_pBuiltinFunctions[lerp + 1].name, "real");
    EXPECT_STREQ(g_pBuiltinFunctions[pointDistance - 1].name, "string_count");
    check(pointDistance, after, std::size(after));
    // The first table has 69 entries and the second 12, which leaves 27 string built-ins between
    // them: 69 + 27 + 12 = 108.
    EXPECT_EQ(pointDistance + static_cast<int32_t>(std::size(after)) - first, 108);
    // Shared handlers: min3 is min, max3 is max.
    EXPECT_EQ(g_pBuiltinFunctions[Index("min3")].handler, g_pBuiltinFunctions[Index("min")].handler);
    EXPECT_EQ(g_pBuiltinFunctions[Index("max3")].handler, g_pBuiltinFunctions[Index("max")].handler);
}

// --- kind tests ---

TEST_F(MathBuiltinsTest, KindTestsCompareTheWholeKindWord) {
    Held text("abc");
    ScriptValue nested = R(3);
    nested.kind |= kDsNestMap;  // a real marked as a nested map id is no plain real
    struct Case {
        const char* builtin;
        ScriptValue value;
        double expected;
    } cases[] = {
        {"is_real", R(1), 1},
        {"is_real", nested, 0},
        {"is_real", ScriptValue_Int32(1), 0},
        {"is_string", text.v, 1},
        {"is_string", R(1), 0},
        {"is_bool", ScriptValue_Bool(true), 1},
        {"is_bool", R(1), 0},
        {"is_undefined", ScriptValue_Undefined(), 1},
        {"is_int32", ScriptValue_Int32(5), 1},
        {"is_int64", ScriptValue_Int64(5), 1},
        {"is_int64", ScriptValue_Int32(5), 0},
        {"is_ptr", ScriptValue_Ptr(nullptr), 1},
        {"is_array", R(0), 0},
    };
    for (const Case& c : cases) {
        ScriptValue result = Call(c.builtin, {c.value});
        EXPECT_EQ(result.kind, static_cast<uint32_t>(VALUE_REAL));
        EXPECT_EQ(result.real, c.expected) << c.builtin;
    }
    // Only the kind word is set on these values. That is enough, since the tests look at the kind
    // and not at the payload.
    for (uint32_t kind : {VALUE_VEC3, VALUE_VEC4, VALUE_MATRIX}) {
        ScriptValue v = ScriptValue_Undefined();
        v.kind = kind;
        const char* name = kind == VALUE_VEC3 ? "is_vec3" : kind == VALUE_VEC4 ? "is_vec4" : "is_matrix";
        EXPECT_EQ(Call(name, {v}).real, 1) << name;
        EXPECT_EQ(Call("is_real", {v}).real, 0) << name;
    }
}

// --- arrays ---

TEST_F(MathBuiltinsTest, ArrayLengthsAndHeight) {
    Held array;
    FillArray(array.p(), {{1, 2, 3}, {4}, {}, {5, 6}});
    // The one-dimensional length is the length of row 0.
    EXPECT_EQ(Call("array_length_1d", {array.v}).real, 3);
    EXPECT_EQ(Call("array_height_2d", {array.v}).real, 4);
    struct Case {
        double row;
        // Row 2 exists but is empty, while -1, 4 and 1e12 name no row, the last being far beyond a
        // 32-bit index. They all give 0, so the result does not tell an empty row from a missing
        // one.
        double expected;
    } rows[] = {{0, 3}, {1, 1}, {2, 0}, {3, 2}, {-1, 0}, {4, 0}, {1e12, 0}};
    for (const Case& c : rows) EXPECT_EQ(Call("array_length_2d", {array.v, R(c.row)}).real, c.expected) << c.row;

    // Not an array, or no array record: 0.
    ScriptValue noRecord = ScriptValue_Undefined();
    // An array kind with a null record must be handled before the record is read.
    noRecord.kind = VALUE_ARRAY;
    noRecord.arr = nullptr;
    for (ScriptValue v : {R(7), noRecord}) {
        EXPECT_EQ(Call("array_length_1d", {v}).real, 0);
        EXPECT_EQ(Call("array_length_2d", {v, R(0)}).real, 0);
        EXPECT_EQ(Call("array_height_2d", {v}).real, 0);
    }
    // array_height_2d wants exactly one argument.
    EXPECT_EQ(Call("array_height_2d", {array.v, R(0)}).real, 0);
    // An array record without rows.
    Held empty;
    ScriptValue_ArrayElementForWrite(empty.p(), -1);  // makes an empty array, stores nothing
    ASSERT_EQ(empty.v.Kind(), VALUE_ARRAY);
    EXPECT_EQ(Call("array_length_1d", {empty.v}).real, 0);
}

TEST_F(MathBuiltinsTest, ArrayGetAndSetWorkOnTheCallersArray) {
    Held array;
    FillArray(array.p(), {{10, 11, 12}, {20, 21}});
    EXPECT_EQ(Call("array_get", {array.v, R(2)}).real, 12);
    EXPECT_EQ(Call("array_get", {array.v, R(5)}).real, 0);                   // past the end: 0
    EXPECT_EQ(Call("array_get", {array.v, R(-2147483648.0)}).real, 0);       // never the whole array
    EXPECT_EQ(Call("array_get_2D", {array.v, R(1), R(1)}).real, 21);
    EXPECT_EQ(Call("array_get_2D", {array.v, R(1e9), R(1)}).real, 0);        // index overflow: no element
    // Reading from something that is no array gives undefined, whereas a missing element of a real
    // array gives 0.
    EXPECT_EQ(Call("array_get", {R(3), R(0)}).kind, static_cast<uint32_t>(VALUE_UNDEFINED));

    // The stores land in the holder's array (it is passed by reference).
    Call("array_set", {array.v, R(1), R(99)});
    EXPECT_EQ(ElementOf(array.p(), 1), 99);
    Held text("seven");
    // The pre form returns the value just stored, and the post form below returns the one it
    // replaced: 99 comes back while 5 goes in.
    ScriptValue pre = Call("array_set_pre", {array.v, R(0), text.v});
    EXPECT_STREQ(ScriptValue_GetText(&pre), "seven");
    ScriptValue_Free(&pre);
    ScriptValue post = Call("array_set_post", {array.v, R(1), R(5)});
    EXPECT_EQ(post.real, 99);
    EXPECT_EQ(ElementOf(array.p(), 1), 5);
    // Row 1 held columns 0 and 1. A store at column 3 makes its length 4, with column 2 filled in
    // on the way.
    Call("array_set_2D", {array.v, R(1), R(3), R(23)});  // grows row 1
    EXPECT_EQ(Call("array_length_2d", {array.v, R(1)}).real, 4);
    EXPECT_EQ(Call("array_set_2D_pre", {array.v, R(0), R(2), R(42)}).real, 42);
    EXPECT_EQ(Call("array_set_2D_post", {array.v, R(0), R(2), R(43)}).real, 42);
    EXPECT_EQ(ElementOf(array.p(), 2), 43);
    // Reads through the built-ins never leave the call's temporary argument
    // copy as the owner of an array that had none.
    array.v.arr->owner = nullptr;
    // Element 0 is the string stored by array_set_pre. The result holds its own reference, which
    // has to be released here.
    ScriptValue seven = Call("array_get", {array.v, R(0)});
    EXPECT_STREQ(ScriptValue_GetText(&seven), "seven");
    ScriptValue_Free(&seven);
    Call("array_get_2D", {array.v, R(0), R(1)});
    // The post form reads the old element before it writes, so it has to leave the owner alone as
    // well.
    Call("array_set_post", {array.v, R(1), R(5)});
    EXPECT_EQ(array.v.arr->owner, nullptr);
    // Makes the holder the owner again before the calls that follow.
    array.v.arr->owner = array.p();

    // The guards: wrong argument count or no array does nothing.
    Call("array_set", {array.v, R(0)});
    Call("array_set_2D", {array.v, R(0), R(0)});
    ScriptValue number = R(8);
    EXPECT_EQ(Call("array_set_pre", {number, R(0), R(1)}).kind, static_cast<uint32_t>(VALUE_UNDEFINED));
    EXPECT_EQ(Call("array_get_2D", {array.v, R(0)}).kind, static_cast<uint32_t>(VALUE_UNDEFINED));
    Call("array_set", {array.v, R(-1), R(1)});  // negative index: nothing stored
    // The shape is still two rows with three columns in row 0, so none of the refused calls added
    // a row or an element.
    EXPECT_EQ(Call("array_height_2d", {array.v}).real, 2);
    EXPECT_EQ(Call("array_length_1d", {array.v}).real, 3);
}

// --- random numbers ---

TEST_F(MathBuiltinsTest, RandomIntegersStayInRangeAndCoverIt) {
    // With a fixed seed the coverage check gives the same outcome on each run.
    Random_SetSeed(1234);
    struct Case {
        const char* builtin;
        std::initializer_list<double> args;
        // Both ends belong to the range. A bound is cut to a whole number, so 2.9 gives 0 to 2; a
        // negative bound gives that bound up to 0, and swapped bounds are put in order.
        int low, high;
    } cases[] = {
        {"irandom", {0}, 0, 0},       {"irandom", {3}, 0, 3},           {"irandom", {-3}, -3, 0},
        {"irandom", {2.9}, 0, 2},     {"irandom_range", {5, 2}, 2, 5},  {"irandom_range", {-2, 1}, -2, 1},
        {"irandom_range", {4, 4}, 4, 4},
    };
    for (const Case& c : cases) {
        std::set<int> seen;
        for (int i = 0; i < 400; ++i) {
            double v = Real(c.builtin, c.args);
            ASSERT_GE(v, c.low) << c.builtin;
            ASSERT_LE(v, c.high) << c.builtin;
            ASSERT_EQ(v, std::floor(v));
            seen.insert(static_cast<int>(v));
        }
        // The draws are whole and inside the range, so as many different values as the range has
        // means that each one came up. The widest range here has 4 values against 400 draws.
        EXPECT_EQ(static_cast<int>(seen.size()), c.high - c.low + 1) << c.builtin;
    }
}

// Extreme bounds must neither overflow nor divide by zero.
TEST_F(MathBuiltinsTest, RandomIntegersAtTheEdgesOfTheIntegerRange) {
    Random_SetSeed(99);
    // Passed as 64-bit integers, because a double cannot hold INT64_MAX exactly and would round it
    // up to 2 to the power 63.
    const ScriptValue maxInt = ScriptValue_Int64(INT64_MAX), minInt = ScriptValue_Int64(INT64_MIN);
    for (int i = 0; i < 50; ++i) {
        EXPECT_GE(Call("irandom", {maxInt}).real, 0);
        EXPECT_LE(Call("irandom", {minInt}).real, 0);
        double whole = Call("irandom_range", {minInt, maxInt}).real;
        // The limits lie just outside 2 to the power 63, about 9.22e18, to allow for the rounding
        // of the result to a double.
        EXPECT_TRUE(whole >= -9.3e18 && whole <= 9.3e18);
        EXPECT_EQ(Call("irandom_range", {maxInt, maxInt}).real, static_cast<double>(INT64_MAX));

        EXPECT_EQ(Math_RandomBelow(0), 0);
        int64_t below = Math_RandomBelow(INT64_MIN);
        EXPECT_LE(below, 0);
        // The bound of Math_RandomBelow is left out, so -4 gives -3 to 0. Math_IRandom below
        // includes its bound.
        int64_t small = Math_RandomBelow(-4);
        EXPECT_TRUE(small > -4 && small <= 0);
        // The range 0 to INT32_MAX has one value more than INT32_MAX, so its size does not fit in
        // 32 signed bits.
        int64_t big = Math_IRandom(INT32_MAX);
        EXPECT_TRUE(big >= 0 && big <= INT32_MAX);
        int64_t negative = Math_IRandom(INT32_MIN);
        EXPECT_TRUE(negative >= INT32_MIN && negative <= 0);
        // No result could be out of range, so there is nothing to compare. The call is here for
        // its range of 2 to the power 32 values, one more than a 32-bit unsigned number can count.
        int32_t range = Math_IRandomRange(INT32_MAX, INT32_MIN);  // every int32
        (void)range;
        EXPECT_EQ(Math_IRandomRange(7, 7), 7);
        int32_t r = Math_IRandomRange(9, 6);
        EXPECT_TRUE(r >= 6 && r <= 9);
    }
}

// Scripted draws stand in for the generator, in order and clamped into each
// draw's range, for irandom, irandom_range and choose alike; the generator
// does not advance for them and takes over again when the script runs out.
TEST_F(MathBuiltinsTest, ScriptedDrawsReplaceTheGeneratorInOrderAndInRange) {
    Random_SetSeed(321);
    // A braced list is evaluated from left to right, so the three draws happen in the written
    // order, which the repeat at the end depends on.
    const double plain[3] = {Real("irandom", {99}), Real("irandom_range", {10, 20}), Real("choose", {7, 8, 9})};
    Random_SetSeed(321);
    // One draw per call: 42 fits, 150 becomes 99, -5 becomes 10, 1 picks an argument of choose,
    // and 9 becomes 0 for the range -3 to 0.
    const int64_t script[] = {42, 150, -5, 1, 9};
    ASSERT_EQ(Random_ScriptDraws(script, 5), 5);
    EXPECT_EQ(Real("irandom", {99}), 42);
    EXPECT_EQ(Real("irandom", {99}), 99) << "150 clamped to the top of the range";
    EXPECT_EQ(Real("irandom_range", {20, 10}), 10) << "-5 clamped to the bottom";
    // For choose a draw is a position counted from 0, so 1 picks the second argument.
    EXPECT_EQ(Real("choose", {7, 8, 9}), 8);
    EXPECT_EQ(Random_ScriptedDrawsLeft(), 1);
    EXPECT_EQ(Real("irandom", {-3}), 0) << "a negative bound's range is -3 to 0";
    EXPECT_EQ(Random_ScriptedDrawsLeft(), 0);
    EXPECT_EQ(Real("irandom", {99}), plain[0]) << "the generator did not advance while scripted";
    EXPECT_EQ(Real("irandom_range", {10, 20}), plain[1]);
    EXPECT_EQ(Real("choose", {7, 8, 9}), plain[2]);
    // Five draws more than the script can hold; the return value tells how many were taken.
    const int64_t many[kRandomMaxScriptedDraws + 5] = {};
    EXPECT_EQ(Random_ScriptDraws(many, kRandomMaxScriptedDraws + 5), kRandomMaxScriptedDraws);
    EXPECT_EQ(Random_ScriptDraws(nullptr, 0), 0);
    EXPECT_EQ(Random_ScriptedDrawsLeft(), 0) << "an empty list ends the script";
}

TEST_F(MathBuiltinsTest, RandomRealsSeedsAndRandomize) {
    Random_SetSeed(5);
    // The bound itself is never reached, on the negative side either, and random_range sorts its
    // bounds, so 8 and 3 give 3 up to but not including 8.
    for (int i = 0; i < 200; ++i) {
        double r = Real("random", {10});
        ASSERT_TRUE(r >= 0 && r < 10);
        double n = Real("random", {-4});
        ASSERT_TRUE(n <= 0 && n > -4);
        double range = Real("random_range", {8, 3});
        ASSERT_TRUE(range >= 3 && range < 8);
    }
    EXPECT_EQ(Real("random", {0}), 0);

    // The same seed gives the same sequence.
    EXPECT_EQ(Real("random_set_seed", {77}), 0);
    double first = Real("random", {1});
    // Seeding again restarts the sequence, so the next draw has to repeat the first one.
    Real("random_set_seed", {77});
    EXPECT_EQ(Real("random", {1}), first);

    // The seed reads back unsigned.
    Real("random_set_seed", {-1});
    // The seed -1 has all 32 bits set, which read as unsigned is 2 to the power 32 less 1.
    EXPECT_EQ(Real("random_get_seed", {}), 4294967295.0);

    double seed = Real("randomize", {});
    EXPECT_EQ(seed, std::floor(seed));
    EXPECT_TRUE(seed >= INT32_MIN && seed <= INT32_MAX);
    // randomize returns the new seed as a signed number, the same form that Random_GetSeed has.
    EXPECT_EQ(static_cast<int32_t>(seed), Random_GetSeed());

    EXPECT_EQ(Real("random_use_old_version", {1}), 0);
    // Turned off again so that the setting does not stay on after this test.
    Real("random_use_old_version", {0});
}

// --- rounding, powers, logarithms ---

TEST_F(MathBuiltinsTest, RoundingTable) {
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Results outside the 32-bit
    // range become -2147483648 whatever their sign, as 3e9 and -3e9 show. frac keeps the sign of
    // its argument, so -1.25 gives -0.25.
    struct Case {
        const char* builtin;
        double x;
        double expected;
    } cases[] = {
        {"round", 2.5, 2},        {"round", 3.5, 4},       {"round", -2.5, -2},      {"round", 0.5, 0},
        {"round", 1.5, 2},        {"round", 2.4999, 2},    {"round", -7.6, -8},      {"round", 3e9, -2147483648.0},
        {"round", -3e9, -2147483648.0}, {"round", 2147483647.2, 2147483647.0},
        {"floor", -1.5, -2},      {"ceil", -1.5, -1},      {"ceil", 1.2, 2},         {"abs", -3.25, 3.25},
        {"sign", -0.0, 0},        {"sign", 5, 1},          {"sign", -0.1, -1},
        {"frac", -1.25, -0.25},   {"frac", 1.75, 0.75},    {"frac", 4, 0},
        {"sqr", -3, 9},           {"sqrt", 6.25, 2.5},     {"exp", 0, 1},            {"ln", 1, 0},
        {"log2", 8, 3},           {"log10", 1000, 3},      {"degtorad", 180, kMathPi},
        {"radtodeg", kMathPi, 180},
    };
    for (const Case& c : cases) EXPECT_EQ(Real(c.builtin, {c.x}), c.expected) << c.builtin << "(" << c.x << ")";
    EXPECT_EQ(Real("power", {2, 10}), 1024);
    // The base comes first: the logarithm of 1000 to base 10 is 3, compared with a small
    // tolerance.
    EXPECT_NEAR(Real("logn", {10, 1000}), 3, 1e-12);
    // NaN is neither above zero nor equal to it, and ends up as -1.
    EXPECT_EQ(Math_Sign(std::nan("")), -1);
    EXPECT_EQ(Math_Sign(-0.0), 0);
    EXPECT_EQ(Math_Abs(-2), 2);
}

TEST_F(MathBuiltinsTest, DomainErrorsReportAndGiveZero) {
    ErrorCapture errors;
    // The degree forms report under the name of the radian form, so darcsin is expected to say
    // arcsin().
    struct Case {
        const char* builtin;
        double x;
        const char* message;
    } cases[] = {
        {"sqrt", -4, "Cannot apply sqrt to negative number."},
        {"arcsin", 2, "Error in function arcsin()."},
        {"darcsin", -1.0001, "Error in function arcsin()."},
        {"arccos", 1.5, "Error in function arccos()."},
        {"darccos", -3, "Error in function arccos()."},
    };
    for (const Case& c : cases) {
        // Without the reset, the message of an earlier case could satisfy the check of a later
        // one.
        errors.Reset();
        EXPECT_EQ(Real(c.builtin, {c.x}), 0) << c.builtin;
        EXPECT_TRUE(errors.Says(c.message)) << c.builtin << ": " << errors.Report();
        EXPECT_FALSE(g_ErrorQuitting) << "not fatal";
    }
    errors.Reset();
    // The ends of the domain, 1 and -1, are still valid and must not report.
    EXPECT_EQ(Real("arcsin", {1}), static_cast<double>(static_cast<float>(std::asin(1.0))));
    EXPECT_EQ(Real("darccos", {-1}), 180);
    EXPECT_FALSE(errors.Reported());
}

// --- trigonometry ---

TEST_F(MathBuiltinsTest, TrigonometryIsSinglePrecisionWithSnapping) {
    // Results are floats widened to double, and tiny ones become 0. The sine of 180 degrees, for
    // instance, misses zero by roughly 1e-7 in single precision and is expected to be exactly 0.
    struct Case {
        const char* builtin;
        std::initializer_list<double> args;
        double expected;
    } cases[] = {
        {"dsin", {180}, 0},       {"dcos", {90}, 0},          {"dcos", {270}, 0},      {"sin", {0.000001}, 0},
        {"dsin", {90}, 1},        {"dcos", {180}, -1},        {"dsin", {30}, 0.5},     {"dtan", {0}, 0},
        {"dcos", {60}, 0.4999999701976776},                   // cos of the float radian, as a float
        {"sin", {kMathPi}, 0},    {"cos", {0}, 1},            {"tan", {-0.0000001}, 0},
        {"arctan", {0.000001}, 0}, {"darctan", {1}, 45},      {"darctan2", {1, 1}, 45}, {"darctan2", {-1, 0}, -90},
        {"darcsin", {1}, 90},     {"darcsin", {0.5}, 30}, {"arctan2", {0, -1}, 3.1415927410125732},
    };
    for (const Case& c : cases) {
        double r = Real(c.builtin, c.args);
        EXPECT_EQ(r, c.expected) << c.builtin << "(" << *c.args.begin() << ")";
        EXPECT_TRUE(IsSingle(r)) << c.builtin;
    }
    for (double x : {0.3, 1.0, 2.0, -5.5}) {
        EXPECT_TRUE(IsSingle(Real("sin", {x})));
        EXPECT_NEAR(Real("sin", {x}), std::sin(x), 1e-6);
        // The error of tan grows with its size, so the tolerance does too: near 2.0 the tangent is
        // about -2.19, which allows about 2.2e-5.
        EXPECT_NEAR(Real("tan", {x}), std::tan(x), 1e-5 * std::max(1.0, std::fabs(std::tan(x))));
    }
    EXPECT_EQ(Math_Cos(kMathPi / 2), 0);
    EXPECT_EQ(Math_Cos(0), 1);
    // The exact cosine is about -0.001, too large to be snapped to 0. Math_Cos returns the double,
    // unlike the cos built-in.
    EXPECT_EQ(Math_Cos(1e-3 + kMathPi / 2), std::cos(1e-3 + kMathPi / 2));  // above the snap: double kept
}

// --- vectors and angles ---

TEST_F(MathBuiltinsTest, PointDirectionAndDistance) {
    // Angles are in degrees and y grows downwards, so a point at y 5 lies at 270 and one at y -5
    // at 90. Two equal points have no direction and give 0.
    struct Case {
        double x1, y1, x2, y2;
        double direction;
    } cases[] = {
        {0, 0, 0, 5, 270}, {0, 0, 0, -5, 90}, {0, 0, 0, 0, 0}, {0, 0, -1, 0, 180}, {0, 0, 1, 0, 0},
        {0, 0, 1, -1, 45}, {0, 0, -1, 1, 225}, {3, 3, 4, 4, 315},
    };
    for (const Case& c : cases) {
        double d = Real("point_direction", {c.x1, c.y1, c.x2, c.y2});
        EXPECT_EQ(d, c.direction) << c.x2 << "," << c.y2;
        EXPECT_FALSE(std::signbit(d)) << "never -0";
    }
    // The steps of 3 and 4 make a distance of 5; in three dimensions 1, 2 and 2 make 3.
    EXPECT_EQ(Real("point_distance", {1, 1, 4, 5}), 5);
    EXPECT_EQ(Real("point_distance_3d", {0, 0, 0, 1, 2, 2}), 3);
    EXPECT_TRUE(IsSingle(Real("point_distance", {0, 0, 1, 1})));
    EXPECT_EQ(Math_PointDirection(0, 0, 0, 5), 270.0f);
}

TEST_F(MathBuiltinsTest, LengthDirSnapsNearWholeNumbers) {
    // The y part is negated because y grows downwards: length 10 at 90 degrees gives y -10.
    // Snapping works on a small excess above a whole number, so 2.00003 becomes 2, while 2.99999
    // stays although it is closer to 3.
    struct Case {
        double length, direction;
        double x, y;
    } cases[] = {
        {10, 90, 0, -10},
        {10, 0, 10, 0},
        {10, 180, -10, 0},
        {10, 270, 0, 10},
        {10, 45, 7.0710678100585938, -7.0710678100585938},
        {2.00003, 0, 2, 0},  // within 0.0001 of a whole number
        {2.99999, 0, static_cast<float>(2.99999), 0},
    };
    for (const Case& c : cases) {
        double x = Real("lengthdir_x", {c.length, c.direction});
        double y = Real("lengthdir_y", {c.length, c.direction});
        EXPECT_EQ(x, c.x) << c.length << " at " << c.direction;
        EXPECT_EQ(y, c.y) << c.length << " at " << c.direction;
        // The sign bit alone proves nothing, since -10 is a valid result; only a zero with the bit
        // set is wrong.
        EXPECT_FALSE(std::signbit(x) && x == 0) << "never -0";
        EXPECT_FALSE(std::signbit(y) && y == 0) << "never -0";
    }
    EXPECT_EQ(Math_LengthDirY(10, 90), -10.0f);
}

TEST_F(MathBuiltinsTest, AngleDifference) {
    // The result is a minus b, folded into -180 up to but not including 180. For 10 and 350 the
    // raw -340 becomes 20, and the half turn from 90 to -90 comes out as -180, not 180.
    struct Case {
        double a, b, expected;
    } cases[] = {{10, 350, 20}, {350, 10, -20}, {0, 0, 0}, {90, -90, -180}, {720, 0, 0}, {45, 30, 15}, {-170, 170, 20}};
    for (const Case& c : cases) EXPECT_EQ(Real("angle_difference", {c.a, c.b}), c.expected) << c.a << "," << c.b;
}

// A zero vector has no direction: the normalised products give 0, not NaN.
TEST_F(MathBuiltinsTest, DotProductsAndZeroVectors) {
    EXPECT_EQ(Real("dot_product", {1, 2, 3, 4}), 11);
    EXPECT_EQ(Real("dot_product_3d", {1, 2, 3, 4, 5, 6}), 32);
    // An exact match with the double product rules out rounding through a float, which would
    // change 0.1.
    EXPECT_EQ(Real("dot_product", {0.1, 0, 0.1, 0}), 0.1 * 0.1);  // double precision
    // The normalised forms work with float lengths. The square of 1e-30 is 1e-60, below the
    // smallest float, so that vector counts as zero and the product is 0.
    struct Case {
        const char* builtin;
        std::initializer_list<double> args;
        double expected;
    } cases[] = {
        {"dot_product_normalised", {2, 0, 5, 0}, 1},
        {"dot_product_normalised", {1, 0, 0, 1}, 0},
        {"dot_product_normalised", {3, 0, -1, 0}, -1},
        {"dot_product_normalised", {0, 0, 5, 1}, 0},
        {"dot_product_normalised", {5, 1, 0, 0}, 0},
        {"dot_product_normalised", {0, 0, 0, 0}, 0},
        {"dot_product_normalised", {1e-30, 0, 1e-30, 0}, 0},  // lengths vanish in float
        {"dot_product_3d_normalised", {0, 0, 2, 0, 0, 7}, 1},
        {"dot_product_3d_normalised", {0, 0, 0, 1, 2, 3}, 0},
        {"dot_product_3d_normalised", {0, 0, 0, 0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        double r = Real(c.builtin, c.args);
        // NaN would fail the comparison below as well; this check names the cause.
        EXPECT_FALSE(std::isnan(r)) << c.builtin;
        EXPECT_EQ(r, c.expected) << c.builtin;
    }
    // The vectors are 45 degrees apart, so the result is the cosine of 45 degrees, the square root
    // of 0.5.
    EXPECT_NEAR(Real("dot_product_normalised", {1, 1, 1, 0}), std::sqrt(0.5), 1e-6);
}

// --- aggregates ---

TEST_F(MathBuiltinsTest, MinMaxKeepTheChosenArgumentWhole) {
    EXPECT_EQ(Real("min", {3, 2, 1}), 1);
    EXPECT_EQ(Real("max", {3, 7, 1}), 7);
    // Without arguments min and max give the real 0.
    EXPECT_EQ(Real("max", {}), 0);
    EXPECT_EQ(Real("min", {}), 0);
    EXPECT_EQ(Real("min3", {4, -2, 9}), -2);
    EXPECT_EQ(Real("max3", {4, -2, 9}), 9);

    // A string whose value is the smallest comes back as that string.
    Held smallest("-5"), two("2");
    // Strings are compared by their numeric value, so "-5" is below both 3 and 0.
    ScriptValue m = Call("min", {R(3), smallest.v, R(0)});
    ASSERT_EQ(m.Kind(), VALUE_STRING);
    EXPECT_EQ(m.str, smallest.v.str);  // the same record, one more reference
    EXPECT_EQ(smallest.v.str->refCount, 2);
    ScriptValue_Free(&m);
    EXPECT_EQ(smallest.v.str->refCount, 1);

    // Ties keep the earlier argument.
    ScriptValue tie = Call("min", {two.v, R(2)});
    EXPECT_EQ(tie.Kind(), VALUE_STRING);
    ScriptValue_Free(&tie);
    EXPECT_EQ(Call("max", {R(2), two.v}).Kind(), VALUE_REAL);

    // The plain forms over pointers release what the result held.
    ScriptValue a = R(5), b = R(-1);
    const ScriptValue* values[] = {&a, &smallest.v, &b};
    // Starts out holding a string, so that the call has something to release before it stores its
    // result.
    Held result("old text");
    Math_MinOf(result.p(), 3, values);
    EXPECT_EQ(result.v.Kind(), VALUE_STRING);
    // Replaces the string result from the call before, and must give up that reference.
    Math_MaxOf(result.p(), 3, values);
    EXPECT_EQ(result.v.Kind(), VALUE_REAL);
    EXPECT_EQ(result.v.real, 5);
    // A count of 0 stores the real 0 and does not leave the old result standing.
    Math_MinOf(result.p(), 0, values);
    EXPECT_EQ(result.v.real, 0);
}

TEST_F(MathBuiltinsTest, MeanMedianClampLerp) {
    EXPECT_EQ(Real("mean", {1, 2, 3, 6}), 3);
    EXPECT_EQ(Real("mean", {}), 0);
    // Sorted, the values are 1, 2, 3 and 4; position 4 / 2 = 2, counted from 0, holds 3. The two
    // middle values are not averaged.
    EXPECT_EQ(Real("median", {1, 3, 2, 4}), 3);  // the upper middle
    EXPECT_EQ(Real("median", {9, -1, 4}), 4);
    EXPECT_EQ(Real("median", {7}), 7);
    EXPECT_EQ(Real("median", {}), 0);
    struct Case {
        // The last case has its bounds the wrong way round, which fixes the order of the steps: 5
        // is first raised to the low bound 8 and then cut to the high bound 2.
        double x, low, high, expected;
    } clamps[] = {{5, 0, 10, 5}, {-3, 0, 10, 0}, {12, 0, 10, 10}, {5, 8, 2, 2}};
    for (const Case& c : clamps) EXPECT_EQ(Real("clamp", {c.x, c.low, c.high}), c.expected) << c.x;
    EXPECT_EQ(Real("lerp", {10, 20, 0.25}), 12.5);
    // The factor is not limited to 0 to 1: 10 + (20 - 10) * 2 = 30 goes past the second value.
    EXPECT_EQ(Real("lerp", {10, 20, 2}), 30);
}

TEST_F(MathBuiltinsTest, ChoosePicksEveryArgument) {
    Random_SetSeed(3);
    Held text("t");
    std::set<double> seen;
    int texts = 0;
    for (int i = 0; i < 300; ++i) {
        ScriptValue r = Call("choose", {R(1), R(2), text.v, R(4)});
        // A string has no usable real field, so the strings are counted apart from the set of
        // numbers.
        if (r.Kind() == VALUE_STRING) ++texts;
        else seen.insert(r.real);
        // When the string is picked, the result holds a reference of its own; without this release
        // the count would go up on each such round.
        ScriptValue_Free(&r);
    }
    EXPECT_EQ(seen, (std::set<double>{1, 2, 4}));
    EXPECT_GT(texts, 0);
    EXPECT_EQ(Real("choose", {}), 0);
    EXPECT_EQ(Real("choose", {8}), 8);

    ScriptValue only = R(6);
    const ScriptValue* values[] = {&only};
    Held result;
    Math_Choose(result.p(), 1, values);
    EXPECT_EQ(result.v.real, 6);
    // With a count of 0 the list may be null, and the result is the real 0.
    Math_Choose(result.p(), 0, nullptr);
    EXPECT_EQ(result.v.real, 0);
}

// --- the equality tolerance ---

TEST_F(MathBuiltinsTest, EpsilonOnlyTakesValuesInItsRange) {
    // The tolerance is global and value equality uses it, so the old value is kept and put back at
    // the end. The checks in between are EXPECTs, which let the test run on to that line.
    const double start = g_MathEpsilon;
    EXPECT_EQ(Real("math_get_epsilon", {}), start);
    // Valid values run from 0 up to but not including 1: 1.0 is refused here and 0 is accepted
    // further down. A refused value returns undefined and leaves the setting as it was.
    for (double bad : {1.0, -0.5, 7.0}) {
        EXPECT_EQ(Call("math_set_epsilon", {R(bad)}).kind, static_cast<uint32_t>(VALUE_UNDEFINED));
        EXPECT_EQ(Real("math_get_epsilon", {}), start) << bad;
    }
    Call("math_set_epsilon", {R(0.001)});
    EXPECT_EQ(Real("math_get_epsilon", {}), 0.001);
    // It is the tolerance of value equality.
    ScriptValue a = R(1.0), b = R(1.0005);
    // The values differ by 0.0005, which is within the tolerance of 0.001.
    EXPECT_TRUE(ScriptValue_Equal(&a, &b));
    Call("math_set_epsilon", {R(0)});
    // With a tolerance of 0 the same pair is no longer equal.
    EXPECT_FALSE(ScriptValue_Equal(&a, &b));
    Math_SetEpsilon(start);
}

// Runs without the fixture and reads the global directly, so it relies on the test above having
// restored the starting value when both run in one process.
TEST(MathPlain, EpsilonStartsAtOneTenBillionth) { EXPECT_EQ(g_MathEpsilon, 1e-10); }

TEST(MathPlain, OrdFirstDecodesTheFirstCodePoint) {
    // Two bytes C3 A9 give 3 * 64 + 0x29 = 0xE9, and E2 82 AC give 0x2000 + 0x80 + 0x2C = 0x20AC.
    // With E2 alone only the 0x2000 from the lead byte is left. Text after the first code point
    // has no effect.
    struct Case {
        const char* text;
        int32_t expected;
    } cases[] = {
        {nullptr, 0}, {"", 0}, {"A", 65}, {"Abc", 65}, {"\xC3\xA9t\xC3\xA9", 0xE9}, {"\xE2\x82\xAC", 0x20AC},
        {"\xE2", 0x2000},  // cut short by the terminator: nothing read past it
    };
    // Streaming a null char pointer is not allowed, so the message prints a word in its place.
    for (const Case& c : cases) EXPECT_EQ(Math_OrdFirst(c.text), c.expected) << (c.text ? c.text : "null");
}

}  // namespace
