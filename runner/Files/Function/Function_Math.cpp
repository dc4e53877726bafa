/*
 * Implements the script functions for kind tests, array access, random numbers, aggregates and the
 * equality tolerance, and registers them together with the math handlers declared in the internal
 * header. A handler reads args and writes result; many leave result untouched when the arguments
 * do not fit. The integer draws and choose ask for a scripted draw before they turn to the
 * generator, whose state all random functions share. The Math_ functions at the end offer the same
 * draws and picks to C++ callers, with values passed through pointers, and reuse the helpers above
 * them. Function_Math_Register enters everything in a fixed order, with the string functions in
 * the middle.
 */
#include "Files/Function/Function_Math.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "Files/Code/Code_Arguments.h"
#include "Files/Code/Code_Array.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Operators.h"
#include "Files/Function/Function_Math_Internal.h"
#include "Files/Function/Function_String.h"
#include "Files/Function/Function_Utf8.h"
#include "Platform/MemoryManager.h"
#include "Platform/Random.h"
#include "Platform/Timing.h"

namespace {

using namespace MathBuiltins;

// --- kind tests: the whole kind word, nest marks included ---

template <uint32_t kKind>
MATH_BUILTIN(F_IsKind) {
    // A nest mark adds bits to the kind word, so is_real answers 0 for a real that carries a
    // nested map's or list's id.
    ScriptValue_SetReal(result, argc >= 1 && args[0].kind == kKind ? 1.0 : 0.0);
}

// --- arrays by function ---

bool HasArrayRecord(const ScriptValue& v) { return v.Kind() == VALUE_ARRAY && v.arr != nullptr; }

// The flat index of (row, column); an index that does not fit, or the
// "whole value" marker, becomes -1, which names no element.
int32_t FlatIndex(int64_t row, int64_t column) {
    // Row and column arrive as 64-bit numbers, so the flat index is worked out in full before the
    // range test. Row 0 with column 5 gives 5.
    int64_t index = row * kArrayRowStride + column;
    if (index < INT32_MIN || index > INT32_MAX || index == kArrayNoIndex) return -1;
    return static_cast<int32_t>(index);
}

// Copies element index of the array argument into target. The argument is
// the caller's temporary copy: it must not be left as the record's owner.
void ReadElement(ScriptValue* target, ScriptValue* arrayArg, int32_t index) {
    // Saved before the read, because the read may make arrayArg the owner.
    ScriptValue* owner = arrayArg->arr->owner;
    // array_get passes the script's index straight in, so the marker has to be turned into -1 here
    // as well as in FlatIndex.
    ScriptValue_GetArrayElement(target, arrayArg, index == kArrayNoIndex ? -1 : index);
    // Kind and record are tested again because the read gets arrayArg as a pointer it may write
    // through. The old owner returns only if the temporary has really taken its place.
    if (arrayArg->Kind() == VALUE_ARRAY && arrayArg->arr != nullptr && arrayArg->arr->owner == arrayArg)
        arrayArg->arr->owner = owner;
}

// Answers the length of row 0, and 0 for a value that is no array or has no rows.
MATH_BUILTIN(F_ArrayLength1D) {
    double length = 0;
    if (argc >= 1 && HasArrayRecord(args[0]) && args[0].arr->rowCount > 0 && args[0].arr->rows != nullptr)
        length = args[0].arr->rows[0].length;
    ScriptValue_SetReal(result, length);
}

MATH_BUILTIN(F_ArrayLength2D) {
    double length = 0;
    if (argc >= 2 && HasArrayRecord(args[0])) {
        const ScriptArray* record = args[0].arr;
        int32_t row = Arg_GetInt32(args, 1);
        // Rows can differ in length, so the row asked for must exist before its length is read;
        // otherwise the answer is 0.
        if (row >= 0 && row < record->rowCount && record->rows != nullptr) length = record->rows[row].length;
    }
    ScriptValue_SetReal(result, length);
}

MATH_BUILTIN(F_ArrayHeight2D) {
    ScriptValue_SetReal(result, argc == 1 && HasArrayRecord(args[0]) ? args[0].arr->rowCount : 0);
}

MATH_BUILTIN(F_ArrayGet) {
    // With too few arguments or no array, result keeps what the caller put in it.
    if (argc < 2 || !HasArrayRecord(args[0])) return;
    ReadElement(result, &args[0], Arg_GetInt32(args, 1));
}

// The forms that store: `pre` answers the stored value, `post` the old one.
enum class StoreAnswer { kNone, kStored, kOld };

void StoreElement(ScriptValue* result, ScriptValue* args, int32_t index, const ScriptValue* value,
                  StoreAnswer answer) {
    // The old value must be read before the store below overwrites it.
    if (answer == StoreAnswer::kOld) ReadElement(result, &args[0], index);
    ScriptArray_SetElement(&args[0], value, index);
    // Answers with the value that was passed in, without reading the element back.
    if (answer == StoreAnswer::kStored) result->Assign(*value);
}

// One body serves array_set, array_set_pre and array_set_post; the template argument only chooses
// what is answered.
template <StoreAnswer kAnswer>
MATH_BUILTIN(F_ArraySet) {
    if (argc != 3 || !HasArrayRecord(args[0])) return;
    StoreElement(result, args, Arg_GetInt32(args, 1), &args[2], kAnswer);
}

MATH_BUILTIN(F_ArrayGet2D) {
    if (argc != 3 || !HasArrayRecord(args[0])) return;
    ReadElement(result, &args[0], FlatIndex(Arg_GetInt32(args, 1), Arg_GetInt32(args, 2)));
}

// Differs from F_ArraySet only in that row and column are first joined by FlatIndex, where a pair
// that does not fit becomes -1.
template <StoreAnswer kAnswer>
MATH_BUILTIN(F_ArraySet2D) {
    if (argc != 4 || !HasArrayRecord(args[0])) return;
    StoreElement(result, args, FlatIndex(Arg_GetInt32(args, 1), Arg_GetInt32(args, 2)), &args[3], kAnswer);
}

// --- random numbers ---

// Two draws make a 63-bit number.
uint64_t Draw63() {
    // The draws stand in separate statements so that their order is fixed; inside one expression
    // the compiler could swap them, and the same seed could give other numbers.
    uint64_t first = Random_Next();
    uint64_t second = Random_Next();
    // The second draw fills the bits from 32 up. Clearing the top bit keeps the number
    // non-negative when it is cast to int64_t.
    return (first | (second << 32)) & 0x7FFFFFFFFFFFFFFFull;
}

// A draw in [0, span); a span of 0 stands for 2^64 and gives the bare draw.
uint64_t DrawBelow(uint64_t span) {
    uint64_t r = Draw63();
    // A draw of 27 with a span of 10 gives 7. The test for 0 also keeps the modulo from dividing
    // by zero.
    return span == 0 ? r : r % span;
}

// Which of count values choose takes (count > 0): a scripted draw, or the generator's.
int32_t ChooseIndex(int32_t count) {
    int64_t scripted = 0;
    // The bounds are inclusive, hence count - 1. When a scripted draw is taken, the generator is
    // not asked and does not advance.
    if (Random_TakeScriptedDraw(0, count - 1, &scripted)) return static_cast<int32_t>(scripted);
    // Keeps the index inside the arguments whatever the generator returns: compared as unsigned,
    // even a negative number would be cut to count - 1.
    return static_cast<int32_t>(std::min<uint32_t>(Random_Int(count), static_cast<uint32_t>(count - 1)));
}

MATH_BUILTIN(F_Random) {
    if (argc < 1) return;
    // A draw of 0.25 with an argument of 10 gives 2.5; a negative argument gives results at or
    // below 0.
    ScriptValue_SetReal(result, Random_Real(1.0) * Arg_GetReal(args, 0));
}

MATH_BUILTIN(F_RandomRange) {
    if (argc < 2) return;
    double a = Arg_GetReal(args, 0), b = Arg_GetReal(args, 1);
    // The bounds may come in either order: 10 and 4 with a draw of 0.5 give 0.5 * 6 + 4 = 7.
    double low = std::min(a, b), high = std::max(a, b);
    ScriptValue_SetReal(result, Random_Real(1.0) * (high - low) + low);
}

// 0 to n inclusive, n to 0 for negative n, over the whole 64-bit range
// (the counts are taken in unsigned arithmetic, so none overflows or is 0).
MATH_BUILTIN(F_IRandom) {
    if (argc < 1) return;
    int64_t n = Arg_GetInt64(args, 0);
    int64_t value;
    // The scripted range follows the sign of n: -5 asks for -5 to 0, and 5 for 0 to 5.
    if (Random_TakeScriptedDraw(std::min<int64_t>(n, 0), std::max<int64_t>(n, 0), &value)) {
        ScriptValue_SetReal(result, static_cast<double>(value));
        return;
    }
    if (n >= 0) {
        // For n = 5 the span is 6, giving 0 to 5. For the largest n it is 2^63, which would
        // overflow if 1 were added to the signed number.
        value = static_cast<int64_t>(DrawBelow(static_cast<uint64_t>(n) + 1));
    } else {
        // For n = -5 the unsigned negation gives 5 and the span 6, so the draw is 0 to 5 and the
        // value 0 to -5. The smallest int64_t, whose signed negation would overflow, works the
        // same way.
        uint64_t draw = DrawBelow((0 - static_cast<uint64_t>(n)) + 1);  // below 2^63
        value = -static_cast<int64_t>(draw);
    }
    ScriptValue_SetReal(result, static_cast<double>(value));
}

MATH_BUILTIN(F_IRandomRange) {
    if (argc < 2) return;
    int64_t a = Arg_GetInt64(args, 0), b = Arg_GetInt64(args, 1);
    int64_t low = std::min(a, b), high = std::max(a, b);
    int64_t scripted = 0;
    if (Random_TakeScriptedDraw(low, high, &scripted)) {
        ScriptValue_SetReal(result, static_cast<double>(scripted));
        return;
    }
    // For -3 and 4 the span is 8. A signed difference could overflow when the bounds lie far
    // apart.
    uint64_t span = static_cast<uint64_t>(high) - static_cast<uint64_t>(low) + 1;  // 0: the whole range
    // The sum wraps in unsigned arithmetic and the cast restores the sign: -3 plus a draw of 7
    // gives 4.
    auto value = static_cast<int64_t>(static_cast<uint64_t>(low) + DrawBelow(span));
    ScriptValue_SetReal(result, static_cast<double>(value));
}

MATH_BUILTIN(F_RandomUseOldVersion) {
    // An argument above 0 switches the old version on; 0 or less switches it off.
    if (argc >= 1) Random_SetOldVersion(Arg_GetInt32(args, 0) > 0);
    ScriptValue_SetReal(result, 0);
}

MATH_BUILTIN(F_RandomSetSeed) {
    if (argc >= 1) Random_SetSeed(Arg_GetInt32(args, 0));
    ScriptValue_SetReal(result, 0);
}

MATH_BUILTIN(F_RandomGetSeed) {
    // Read as unsigned, so a seed stored as -1 is reported as 4294967295.
    ScriptValue_SetReal(result, static_cast<uint32_t>(Random_GetSeed()));
}

MATH_BUILTIN(F_Randomize) {
    uint64_t t = static_cast<uint64_t>(Timing_Time()) + static_cast<uint64_t>(Timing_StartCount());
    auto low = static_cast<uint32_t>(t), high = static_cast<uint32_t>(t >> 32);
    // Folds the 64-bit time so that its fast-changing low bits reach both halves of the seed. With
    // high = 1 and low = 0x00020003 the sum is 0x00020004; XOR with 0x0002 and 0x00030000 gives
    // 0x00010006.
    uint32_t seed = (high + low) ^ (static_cast<uint32_t>(t >> 16) & 0xFFFF) ^ (low << 16);
    ScriptValue_SetReal(result, Random_SetSeed(static_cast<int32_t>(seed)));
}

// --- aggregates ---

// Index of the value with the smallest (or largest) real; ties keep the earlier.
template <class Get>
int32_t PickExtreme(int32_t count, Get valueAt, bool largest) {
    // count must be above 0, as value 0 is read at once; the callers handle an empty list
    // themselves.
    int32_t best = 0;
    double bestValue = valueAt(0);
    for (int32_t i = 1; i < count; ++i) {
        double v = valueAt(i);
        // The strict comparisons keep the earlier of equal values: the smallest of 3, 1, 1 is
        // index 1. A NaN later in the list never wins, because comparisons with it are false.
        if (largest ? v > bestValue : v < bestValue) {
            best = i;
            bestValue = v;
        }
    }
    return best;
}

void SetCopy(ScriptValue* result, const ScriptValue& value) {
    // Releasing result below would destroy the value itself if the two were the same.
    if (result == &value) return;
    ScriptValue copy = ScriptValue_Undefined();
    copy.Assign(value);  // before the release: result may hold what value lives in
    ScriptValue_SetUndefined(result);
    *result = copy;
    // If the local copy became the owner of the array record, that pointer would dangle after the
    // return, so ownership moves to result.
    if (copy.Kind() == VALUE_ARRAY && copy.arr != nullptr && copy.arr->owner == &copy) result->arr->owner = result;
}

void ExtremeOfPointers(ScriptValue* result, int32_t count, const ScriptValue* const* values, bool largest) {
    if (count <= 0 || values == nullptr) {
        ScriptValue_SetReal(result, 0);
        return;
    }
    // Each pointer is treated as an argument list of one, which lets Arg_GetReal convert it as it
    // does for script calls.
    int32_t best = PickExtreme(count, [&](int32_t i) { return Arg_GetReal(values[i], 0); }, largest);
    SetCopy(result, *values[best]);
}

template <bool kLargest>
MATH_BUILTIN(F_Extreme) {
    if (argc <= 0) {
        ScriptValue_SetReal(result, 0);
        return;
    }
    int32_t best = PickExtreme(argc, [&](int32_t i) { return Arg_GetReal(args, i); }, kLargest);
    // The argument itself is copied, not the real it was compared by, so a text that wins stays a
    // text.
    SetCopy(result, args[best]);
}

MATH_BUILTIN(F_Mean) {
    double sum = 0;
    for (int32_t i = 0; i < argc; ++i) sum += Arg_GetReal(args, i);
    // Without arguments the mean is 0, not a division by zero.
    ScriptValue_SetReal(result, argc > 0 ? sum / argc : 0.0);
}

MATH_BUILTIN(F_Median) {
    if (argc <= 0) {
        ScriptValue_SetReal(result, 0);
        return;
    }
    auto* values = static_cast<double*>(MEM_ALLOC(static_cast<size_t>(argc) * sizeof(double)));
    for (int32_t i = 0; i < argc; ++i) values[i] = Arg_GetReal(args, i);
    // Ascending; a NaN (only a text can read as one) sorts last, keeping the order strict.
    std::sort(values, values + argc, [](double a, double b) { return a < b || (std::isnan(b) && !std::isnan(a)); });
    // An even count takes the upper of the two middle values, not their average: 1, 2, 3, 4 gives
    // 3.
    double median = values[argc / 2];
    MemoryManager_Free(values);
    ScriptValue_SetReal(result, median);
}

MATH_BUILTIN(F_Choose) {
    if (argc <= 0) {
        ScriptValue_SetReal(result, 0);
        return;
    }
    // The argc test above is needed because ChooseIndex requires a count above 0.
    SetCopy(result, args[ChooseIndex(argc)]);
}

MATH_BUILTIN(F_Clamp) {
    if (argc < 3) return;
    double x = Arg_GetReal(args, 0), low = Arg_GetReal(args, 1), high = Arg_GetReal(args, 2);
    // The lower bound is applied first and the upper one last, so when low exceeds high the upper
    // bound wins: 5 with 10 and 1 gives 1.
    double atLeast = x > low ? x : low;
    ScriptValue_SetReal(result, high < atLeast ? high : atLeast);
}

MATH_BUILTIN(F_Lerp) {
    if (argc < 3) return;
    double a = Arg_GetReal(args, 0), b = Arg_GetReal(args, 1), t = Arg_GetReal(args, 2);
    // t is not limited to 0 to 1: from 0 to 10 with t = 1.5 the result is 15.
    ScriptValue_SetReal(result, a + t * (b - a));
}

// --- the equality tolerance ---

MATH_BUILTIN(F_MathSetEpsilon) {
    if (argc >= 1) Math_SetEpsilon(Arg_GetReal(args, 0));  // the result stays undefined
}

MATH_BUILTIN(F_MathGetEpsilon) { ScriptValue_SetReal(result, g_MathEpsilon); }

// --- registration ---

struct Registration {
    const char* name;
    BuiltinFunctionHandler handler;
    // -1 is used for the functions that take a varying number of arguments; their handlers go by
    // argc and cope with none.
    int32_t argumentCount;
    bool flag;
};

// Enters the functions in table order, so moving a row changes the order of registration.
void RegisterAll(const Registration* entries, size_t count) {
    for (size_t i = 0; i < count; ++i)
        Code_Function_Add(entries[i].name, entries[i].handler, entries[i].argumentCount, entries[i].flag);
}

// Everything up to and including "lerp".
const Registration kBeforeStrings[] = {
    {"is_bool", F_IsKind<VALUE_BOOL>, 1, false},
    {"is_real", F_IsKind<VALUE_REAL>, 1, false},
    {"is_string", F_IsKind<VALUE_STRING>, 1, false},
    {"is_array", F_IsKind<VALUE_ARRAY>, 1, false},
    {"is_undefined", F_IsKind<VALUE_UNDEFINED>, 1, false},
    {"is_int32", F_IsKind<VALUE_INT32>, 1, false},
    {"is_int64", F_IsKind<VALUE_INT64>, 1, false},
    {"is_ptr", F_IsKind<VALUE_PTR>, 1, false},
    {"is_vec3", F_IsKind<VALUE_VEC3>, 1, false},
    {"is_vec4", F_IsKind<VALUE_VEC4>, 1, false},
    {"is_matrix", F_IsKind<VALUE_MATRIX>, 1, false},
    {"array_length_1d", F_ArrayLength1D, 1, false},
    {"array_length_2d", F_ArrayLength2D, 2, false},
    {"array_height_2d", F_ArrayHeight2D, 1, false},
    {"array_get", F_ArrayGet, 2, false},
    {"array_set", F_ArraySet<StoreAnswer::kNone>, 3, false},
    {"array_set_pre", F_ArraySet<StoreAnswer::kStored>, 3, false},
    {"array_set_post", F_ArraySet<StoreAnswer::kOld>, 3, false},
    {"array_get_2D", F_ArrayGet2D, 3, false},
    {"array_set_2D", F_ArraySet2D<StoreAnswer::kNone>, 4, false},
    {"array_set_2D_pre", F_ArraySet2D<StoreAnswer::kStored>, 4, false},
    {"array_set_2D_post", F_ArraySet2D<StoreAnswer::kOld>, 4, false},
    {"random", F_Random, 1, false},
    {"random_range", F_RandomRange, 2, false},
    {"irandom", F_IRandom, 1, false},
    {"irandom_range", F_IRandomRange, 2, false},
    {"random_use_old_version", F_RandomUseOldVersion, 1, false},
    {"random_set_seed", F_RandomSetSeed, 1, false},
    {"random_get_seed", F_RandomGetSeed, 0, false},
    {"randomize", F_Randomize, 0, false},
    {"abs", F_Abs, 1, false},
    {"round", F_Round, 1, false},
    {"floor", F_Floor, 1, false},
    {"ceil", F_Ceil, 1, false},
    {"sign", F_Sign, 1, false},
    {"frac", F_Frac, 1, false},
    {"sqrt", F_Sqrt, 1, false},
    {"sqr", F_Sqr, 1, false},
    {"exp", F_Exp, 1, false},
    {"ln", F_Ln, 1, false},
    {"log2", F_Log2, 1, false},
    {"log10", F_Log10, 1, false},
    {"sin", F_Sin, 1, false},
    {"cos", F_Cos, 1, false},
    {"tan", F_Tan, 1, false},
    {"arcsin", F_ArcSin, 1, false},
    {"arccos", F_ArcCos, 1, false},
    {"arctan", F_ArcTan, 1, false},
    {"arctan2", F_ArcTan2, 2, false},
    {"dsin", F_DSin, 1, false},
    {"dcos", F_DCos, 1, false},
    {"dtan", F_DTan, 1, false},
    {"darcsin", F_DArcSin, 1, false},
    {"darccos", F_DArcCos, 1, false},
    {"darctan", F_DArcTan, 1, false},
    {"darctan2", F_DArcTan2, 2, false},
    {"degtorad", F_DegToRad, 1, false},
    {"radtodeg", F_RadToDeg, 1, false},
    {"power", F_Power, 2, false},
    {"logn", F_LogN, 2, false},
    {"min", F_Extreme<false>, -1, false},
    {"max", F_Extreme<true>, -1, false},
    {"min3", F_Extreme<false>, 3, false},
    {"max3", F_Extreme<true>, 3, false},
    {"mean", F_Mean, -1, false},
    {"median", F_Median, -1, false},
    {"choose", F_Choose, -1, false},
    {"clamp", F_Clamp, 3, true},
    {"lerp", F_Lerp, 3, true},
};

// These follow the string functions; a row moved between the two tables lands on the other side of
// them.
const Registration kAfterStrings[] = {
    {"point_distance", F_PointDistance, 4, false},
    {"point_direction", F_PointDirection, 4, false},
    {"lengthdir_x", F_LengthDirX, 2, false},
    {"lengthdir_y", F_LengthDirY, 2, false},
    {"point_distance_3d", F_PointDistance3D, 6, false},
    {"dot_product", F_DotProduct, 4, false},
    {"dot_product_normalised", F_DotProductNormalised, 4, false},
    {"dot_product_3d", F_DotProduct3D, 6, false},
    {"dot_product_3d_normalised", F_DotProduct3DNormalised, 6, false},
    {"math_set_epsilon", F_MathSetEpsilon, 1, false},
    {"math_get_epsilon", F_MathGetEpsilon, 0, false},
    {"angle_difference", F_AngleDifference, 2, false},
};

}  // namespace

// The three calls must keep this order for the functions to be registered in the intended
// sequence.
void Function_Math_Register() {
    RegisterAll(kBeforeStrings, std::size(kBeforeStrings));
    Function_String_Register();
    RegisterAll(kAfterStrings, std::size(kAfterStrings));
}

// --- plain functions ---

int64_t Math_RandomBelow(int64_t n) {
    if (n == 0) return 0;  // no range to draw from (and no division by zero)
    // Negated as unsigned, so the smallest int64_t gives 2^63 without overflow.
    uint64_t magnitude = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
    uint64_t draw = Draw63() % magnitude;  // below 2^63
    // The result takes the sign of n and excludes n itself: 7 gives 0 to 6, and -7 gives 0 to -6.
    return n < 0 ? -static_cast<int64_t>(draw) : static_cast<int64_t>(draw);
}

int64_t Math_IRandom(int32_t n) {
    int64_t scripted = 0;
    if (Random_TakeScriptedDraw(std::min(n, 0), std::max(n, 0), &scripted)) return scripted;
    // Moving n one step away from 0 makes it inclusive: 5 draws below 6, and -5 becomes -6 and
    // gives 0 to -5. Widening comes first because the largest int32_t plus 1 would overflow.
    return Math_RandomBelow(n >= 0 ? int64_t{n} + 1 : int64_t{n} - 1);
}

int32_t Math_IRandomRange(int32_t a, int32_t b) {
    int64_t low = std::min(a, b);
    int64_t scripted = 0;
    if (Random_TakeScriptedDraw(low, std::max(a, b), &scripted)) return static_cast<int32_t>(scripted);
    // Both ends count: 2 and 5 give 4 values, so a draw of 0 to 3 added to 2 gives 2 to 5. The
    // subtraction is 64-bit because two int32_t can differ by almost 2^32.
    int64_t count = std::abs(int64_t{a} - int64_t{b}) + 1;
    return static_cast<int32_t>(low + Math_RandomBelow(count));
}

// As the script's min, but the values may lie anywhere in memory. The pointers themselves are not
// checked for null, only the list of them.
void Math_MinOf(ScriptValue* result, int32_t count, const ScriptValue* const* values) {
    ExtremeOfPointers(result, count, values, false);
}

void Math_MaxOf(ScriptValue* result, int32_t count, const ScriptValue* const* values) {
    ExtremeOfPointers(result, count, values, true);
}

void Math_Choose(ScriptValue* result, int32_t count, const ScriptValue* const* values) {
    if (count <= 0 || values == nullptr) {
        ScriptValue_SetReal(result, 0);
        return;
    }
    // Uses the same ChooseIndex as the script's choose, so scripted draws apply here too.
    SetCopy(result, *values[ChooseIndex(count)]);
}

int32_t Math_OrdFirst(const char* text) {
    if (text == nullptr) return 0;
    // Passes the address of the local parameter, so the caller's own pointer does not move.
    return Utf8_Decode(&text);
}
