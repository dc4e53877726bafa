// The standard-object set-up: the global object's properties and chain, the
// `pf` object with every built-in, constant and global built-in variable,
// and the global functions.

#include <cmath>
#include <cstring>
#include <string>

#include "JSStandardFixture.h"

namespace {

using JSGlobal = JSStandardTest;

TEST_F(JSGlobal, PfHoldsEveryBuiltinWithItsRegisteredCountAsLength) {
    VxObjectBase* pf = GlobalObject("pf");
    ASSERT_NE(pf, nullptr);
    // The "pf" a script sees and the object C++ code gets are the same one, not copies.
    EXPECT_EQ(pf, JS_BuiltinsObject());
    // The internals alone make 21 entries, so a larger count shows that the fixture's own
    // built-ins are registered too and the loop covers both groups.
    ASSERT_GT(g_BuiltinFunctionCount, 21);
    for (int32_t i = 0; i < g_BuiltinFunctionCount; ++i) {
        const BuiltinFunctionEntry& e = g_pBuiltinFunctions[i];
        Held f, length;
        Get(pf, e.name, &f.v);
        ASSERT_TRUE(JS_IsCallable(&f.v)) << e.name;
        Get(f.v.obj, "length", &length.v);
        EXPECT_EQ(RealOf(length.v), e.argumentCount) << e.name;
        EXPECT_EQ(JS_GetPrototypeObject(f.v.obj), g_JSPrototypes.function) << e.name;
    }
    Held anyLength, f;
    Get(pf, "any_count", &f.v);
    Get(f.v.obj, "length", &anyLength.v);
    // A registered count of -1 reaches "length" unchanged; it is not clamped to 0.
    EXPECT_EQ(RealOf(anyLength.v), -1);
}

TEST_F(JSGlobal, ConstantsButGlobalAreCopiedAndGlobalIsTheGlobalObject) {
    VxObjectBase* pf = GlobalObject("pf");
    Held answer, global, own;
    Get(pf, "c_answer", &answer.v);
    EXPECT_EQ(RealOf(answer.v), 42);
    JS_GetOwnProperty(pf, &own.v, "global");
    // An unset value is how JS_GetOwnProperty answers for a property that is not there.
    EXPECT_EQ(own.v.Kind(), VALUE_UNSET);
    EXPECT_EQ(GlobalObject("global"), g_pGlobalObject);
    Get(g_pGlobalObject, "global", &global.v);
    // The self-reference is listed by for-in, but a script can neither write nor delete it.
    EXPECT_EQ(global.v.flags & PROPERTY_ALL, PROPERTY_ENUMERABLE);
}

TEST_F(JSGlobal, AGlobalBuiltinVariableThroughPfRunsItsGetterAndSetter) {
    VxObjectBase* pf = GlobalObject("pf");
    Held v;
    Get(pf, "g_variable", &v.v);
    EXPECT_EQ(RealOf(v.v), 7);
    const ScriptValue nine = ScriptValue_Real(9);
    // The write must arrive in the fixture's C++ variable. If it replaced the property on pf
    // instead, s_variable would still hold its old value.
    JS_Put(pf, &nine, "g_variable", false);
    EXPECT_EQ(s_variable, 9);
}

TEST_F(JSGlobal, NamesMissingOnTheGlobalObjectAreFoundOnPfThroughTheOuterScope) {
    // An unresolved name is tried on the global object, then on pf, and the search ends there
    // because pf has no outer scope.
    EXPECT_EQ(g_pGlobalObject->m_pOuterScope, GlobalObject("pf"));
    EXPECT_EQ(GlobalObject("pf")->m_pOuterScope, nullptr);
    Held own;
    // The own lookup leaves the outer scope aside, which proves that c_answer is found on pf and
    // not copied onto the global object.
    JS_GetOwnProperty(g_pGlobalObject, &own.v, "c_answer");
    EXPECT_EQ(own.v.Kind(), VALUE_UNSET);
}

TEST_F(JSGlobal, TheGlobalObjectAndPfEndTheirChainsAtThemselves) {
    for (VxObjectBase* o : {g_pGlobalObject, GlobalObject("pf")}) {
        Held toString;
        JS_GetProperty(o, &toString.v, "toString");
        // With no prototype behind them, even toString is not found, so Object.prototype methods
        // do not appear as global names.
        EXPECT_EQ(toString.v.Kind(), VALUE_UNSET);
        EXPECT_EQ(JS_GetPrototypeObject(o), nullptr);
    }
    // The Function prototype is repaired: its chain reaches the Object prototype.
    EXPECT_EQ(JS_GetPrototypeObject(g_JSPrototypes.function), g_JSPrototypes.object);
}

TEST_F(JSGlobal, TheGlobalValuesAndTheirAttributes) {
    const struct {
        const char* name;
        uint32_t flags;
    } cases[] = {{"undefined", 0}, {"NaN", 0}, {"Infinity", 0}, {"isNaN", 6}, {"parseInt", 6}, {"encodeURI", 6},
                 {"pf", 1}, {"Object", 0}, {"Function", 0}, {"Array", 0}};
    for (const auto& c : cases) {
        Held v;
        JS_GetOwnProperty(g_pGlobalObject, &v.v, c.name);
        EXPECT_NE(v.v.Kind(), VALUE_UNSET) << c.name;
        // The mask drops flag bits outside PROPERTY_ALL, so other bits in the same field cannot
        // upset the comparison.
        EXPECT_EQ(v.v.flags & PROPERTY_ALL, c.flags) << c.name;
    }
    Held nan, inf, undef;
    Get(g_pGlobalObject, "NaN", &nan.v);
    Get(g_pGlobalObject, "Infinity", &inf.v);
    Get(g_pGlobalObject, "undefined", &undef.v);
    EXPECT_TRUE(std::isnan(RealOf(nan.v)));
    // HUGE_VAL is positive infinity for doubles.
    EXPECT_EQ(RealOf(inf.v), HUGE_VAL);
    EXPECT_EQ(undef.v.Kind(), VALUE_UNDEFINED);
}

TEST_F(JSGlobal, ParseIntAndParseFloat) {
    const double nan = std::nan("");
    const struct {
        const char* function;
        const char* text;
        double radix;  // NaN: no radix argument
        double expected;
    } cases[] = {
        {"parseInt", "  -0x1F", nan, -31},  {"parseInt", "12abc", 10, 12},     {"parseInt", "z", 37, nan},
        {"parseInt", "4294967297", nan, 1}, {"parseInt", "\v5", nan, nan},      {"parseInt", "ff", 16, 255},
        {"parseInt", "0x10", 16, 16},       {"parseInt", "+7", nan, 7},         {"parseInt", "", nan, nan},
        {"parseInt", "Z", 36, 35},          {"parseInt", "12", 1, nan},
        {"parseFloat", "1e400", nan, nan},  {"parseFloat", "1e-400", nan, 0},   {"parseFloat", "  3.5abc", nan, 3.5},
        {"parseFloat", "abc", nan, nan},    {"parseFloat", "\t-2.25", nan, -2.25},
    };
    // "  -0x1F" shows the order of reading: spaces, sign, hex prefix, digits, so -(1 * 16 + 15) =
    // -31. 4294967297 is 2^32 + 1 and wraps to 1. A vertical tab is not skipped as white space,
    // and a radix outside 2 to 36 gives NaN. parseFloat turns an overflow into NaN, not infinity,
    // and an underflow into 0.
    for (const auto& c : cases) {
        Held result;
        // NaN in the table means that the argument is left out altogether, which is different from
        // passing NaN as radix.
        if (std::isnan(c.radix))
            CallGlobal(c.function, &result.v, {Str(c.text)});
        else
            CallGlobal(c.function, &result.v, {Str(c.text), ScriptValue_Real(c.radix)});
        // NaN is unequal to itself, so EXPECT_EQ could not match it.
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(RealOf(result.v))) << c.function << "(" << c.text << ")";
        else
            EXPECT_EQ(RealOf(result.v), c.expected) << c.function << "(" << c.text << ")";
    }
    Held none;
    CallGlobal("parseInt", &none.v);
    EXPECT_TRUE(std::isnan(RealOf(none.v)));
}

TEST_F(JSGlobal, IsNaNAndIsFinite) {
    const struct {
        const char* function;
        ScriptValue argument;
        bool expected;
    } cases[] = {
        {"isNaN", Str("abc"), true},  {"isNaN", Str("12"), false},  {"isNaN", ScriptValue_Real(1), false},
        {"isFinite", ScriptValue_Real(HUGE_VAL), false}, {"isFinite", Str("3"), true},
        {"isFinite", ScriptValue_Undefined(), false},
    };
    // Arguments are converted to numbers first: "abc" becomes NaN, "12" becomes 12, and undefined
    // becomes NaN, which is not finite.
    for (const auto& c : cases) {
        Held result;
        CallGlobal(c.function, &result.v, {c.argument});
        ASSERT_EQ(result.v.Kind(), VALUE_BOOL) << c.function;
        EXPECT_EQ(result.v.real != 0, c.expected) << c.function;
    }
}

TEST_F(JSGlobal, TheUriFunctionsThrowUnimplemented) {
    for (const char* name : {"decodeURI", "decodeURIComponent", "encodeURI", "encodeURIComponent"}) {
        // Each name must raise its own exception; without the reset, the one from the previous
        // name would satisfy the checks.
        JS_ResetExceptionState();
        Held result;
        CallGlobal(name, &result.v, {Str("a b")});
        EXPECT_EQ(Thrown(), "unimplemented function") << name;
        EXPECT_EQ(ThrownKind(), "ReferenceError") << name;
    }
}

}  // namespace
