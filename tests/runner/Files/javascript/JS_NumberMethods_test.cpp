// The Number, Boolean and Math standard objects: radix texts, the C
// library's fixed, exponential and precision texts, their RangeErrors, the
// class checks, and Math's extremes, rounding and exponent rules.

#include <cmath>
#include <string>

#include "JSStandardFixture.h"
#include "Files/javascript/JS_MathObject.h"
#include "Files/javascript/JS_NumberMethods.h"
#include "Files/javascript/JS_Wrappers.h"

namespace {

// Expectations are plain strings: Call turns either outcome, a value or a throw, into text, so one
// table can mix results and errors. OnNumber and Math differ only in the object that the method is
// invoked on.
class JSNumberMethods : public JSStandardTest {
protected:
    // object.method(args ...): the result's text, or "<Kind: message>" for a throw.
    static std::string Call(VxObjectBase* object, const char* method, std::initializer_list<ScriptValue> args = {}) {
        // The exception state is shared between calls, so a throw from the previous case would
        // otherwise be reported as this one's.
        JS_ResetExceptionState();
        Held result;
        Invoke(object, method, &result.v, args);
        if (g_JSException.active) return "<" + ThrownKind() + ": " + Thrown() + ">";
        return TextOf(result.v);
    }
    // A new Number object is made for each call, so cases can't affect one another.
    static std::string OnNumber(double x, const char* method, std::initializer_list<ScriptValue> args = {}) {
        return Call(JS_NewNumberObject(x), method, args);
    }
    static std::string Math(const char* function, std::initializer_list<ScriptValue> args = {}) {
        return Call(GlobalObject("Math"), function, args);
    }
};

// Shared by the cases for radix 1 and 37, the nearest whole numbers outside the range.
const char* kRadixError = "<RangeError: Number.prototype.toString radix must be between 2 and 36 inclusive.>";

// The radix cases work digit by digit: -255.5 in base 2 is the sign, 11111111 for 255, then .1 for
// the half. An undefined radix, or a second argument after the radix, gives the decimal text, and
// NaN and the infinities keep their names in base 2.
TEST_F(JSNumberMethods, NumberTextsInRadixesAndFormats) {
    // In toFixed a missing count means 0 digits, so 2.75 gives "3". From the cases, -1e20 is still
    // written out in full while 1e21 takes exponent form. Counts of -1 and 21 throw, but NaN gives
    // its name. Exponents have at least two digits, as in C, and toExponential without a count
    // drops trailing zeros: 1.23456e+02.
    const struct {
        double x;
        const char* method;
        std::initializer_list<ScriptValue> args;
        const char* expected;
    } cases[] = {
        {255, "toString", {R(16)}, "ff"},
        {-255.5, "toString", {R(2)}, "-11111111.1"},
        {0.5, "toString", {R(2)}, "0.1"},
        {-0.5, "toString", {R(2)}, "-0.1"},
        {255, "toString", {R(1)}, kRadixError},
        {255, "toString", {R(37)}, kRadixError},
        {255, "toString", {R(16), R(2)}, "255"},
        {255, "toString", {ScriptValue_Undefined()}, "255"},
        {NAN, "toString", {R(2)}, "NaN"},
        {-INFINITY, "toString", {R(2)}, "-Infinity"},
        {35, "toString", {R(36)}, "z"},
        {1e21, "toFixed", {R(2)}, "1e+21"},
        {-1e300, "toFixed", {R(2)}, "-1e+300"},
        {-1e20, "toFixed", {R(0)}, "-100000000000000000000"},
        {1.5, "toFixed", {R(21)}, "<RangeError: Number.prototype.toFixed fraction digits should be >= 1 and <= 20>"},
        {1.5, "toFixed", {R(-1)}, "<RangeError: Number.prototype.toFixed fraction digits should be >= 1 and <= 20>"},
        {2.75, "toFixed", {}, "3"},
        {1.005, "toFixed", {R(1)}, "1.0"},
        {NAN, "toFixed", {R(2)}, "NaN"},
        {123.456, "toExponential", {}, "1.23456e+02"},
        {123.456, "toExponential", {R(1)}, "1.2e+02"},
        {1, "toExponential", {R(21)},
         "<RangeError: Number.prototype.toExponential fraction digits should be >= 1 and <= 20>"},
        {NAN, "toExponential", {}, "NaN"},
        {INFINITY, "toExponential", {}, "Infinity"},
        {5, "toPrecision", {R(3)}, "5.00"},
        {0.5, "toPrecision", {R(3)}, "0.5"},
        {-5, "toPrecision", {R(3)}, "-5.0"},
        {123456, "toPrecision", {R(2)}, "1.2e+05"},
        {5, "toPrecision", {R(1)}, "5"},
        {5, "toPrecision", {R(0)},
         "<RangeError: Number.prototype.toPrecision fraction digits should be > 1 and <= 20>"},
        {0.1, "toPrecision", {}, "0.1"},
        {NAN, "toPrecision", {R(3)}, "NaN"},
        {-INFINITY, "toPrecision", {R(3)}, "-Infinity"},
        {2.5, "valueOf", {}, "2.5"},
        {2.5, "toLocaleString", {}, "2.5"},
    };
    for (const auto& c : cases) EXPECT_EQ(OnNumber(c.x, c.method, c.args), c.expected) << c.x << "." << c.method;
}

// Each function is fetched from a prototype and called with a self of the test's choosing, so it
// can meet an object that doesn't inherit it. The two prototypes pass their own class checks and
// act as 0 and false.
TEST_F(JSNumberMethods, ClassChecksOfNumberAndBoolean) {
    VxObjectBase* plain = JS_NewObject();
    const struct {
        VxObjectBase* self;
        const char* method;
        const char* expected;
    } cases[] = {
        {plain, "valueOf", "<TypeError: NoMessage>"},
        {plain, "toLocaleString", "<TypeError: NoMessage>"},
        {plain, "toString",
         "<TypeError: Cannot use Number.prototype.toString on an object which is not of type Number.>"},
        {g_JSPrototypes.number, "valueOf", "0"},
        {JS_NewNumberObject(1), "boolToString", "<TypeError: Boolean.toString : object is not a Boolean>"},
        {JS_NewNumberObject(1), "boolValueOf", "<TypeError: Boolean.valueOf : object is not a Boolean>"},
        {g_JSPrototypes.boolean, "boolToString", "false"},
        {JS_NewBooleanObject(true), "boolToString", "true"},
        {JS_NewBooleanObject(true), "boolValueOf", "true"},
    };
    for (const auto& c : cases) {
        const std::string method = c.method;
        // The names starting with "bool" are labels of this table, not members: rfind with
        // position 0 is a prefix test that picks the Boolean prototype, and the next line maps the
        // label to the real method name.
        VxObjectBase* holder = method.rfind("bool", 0) == 0 ? g_JSPrototypes.boolean : g_JSPrototypes.number;
        const char* name = method == "boolToString" ? "toString" : method == "boolValueOf" ? "valueOf" : c.method;
        Held f;
        Get(holder, name, &f.v);
        // Reset after the function has been fetched, so that an active exception can come only
        // from the call itself.
        JS_ResetExceptionState();
        Held result;
        JS_CallFunction(c.self, &result.v, f.v.obj, 0, nullptr);
        const std::string got = g_JSException.active ? "<" + ThrownKind() + ": " + Thrown() + ">" : TextOf(result.v);
        EXPECT_EQ(got, c.expected) << c.method;
    }
}

TEST_F(JSNumberMethods, TheConstructorsCallAndCarryConstants) {
    Held abc, none, yes, empty;
    ScriptValue text[1] = {Str("abc")};
    JS_Number_call(&abc.v, nullptr, nullptr, 1, text);
    // The text is in a plain array, so nothing else here releases it.
    ScriptValue_Free(&text[0]);
    // NaN is unequal to itself, so EXPECT_EQ could not check this.
    EXPECT_TRUE(std::isnan(abc.v.real));
    // Called with no argument the result is 0, not the NaN that unreadable text gives.
    JS_Number_call(&none.v, nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(none.v.Kind(), VALUE_REAL);
    EXPECT_EQ(none.v.real, 0);
    VxObjectBase* number = GlobalObject("Number");
    // The comparisons are exact: the literals are the largest finite double and the smallest
    // positive one.
    const struct {
        const char* name;
        double expected;
    } constants[] = {
        {"MAX_VALUE", 1.7976931348623157e308}, {"MIN_VALUE", 4.9406564584124654e-324},
        {"NEGATIVE_INFINITY", -INFINITY},      {"POSITIVE_INFINITY", INFINITY},
    };
    for (const auto& c : constants) {
        Held v;
        Get(number, c.name, &v.v);
        EXPECT_EQ(v.v.real, c.expected) << c.name;
        // None of the constants is 1, so a write that got through would show in the second read.
        // The outcome of JS_Put itself is not checked.
        const ScriptValue other = R(1);
        JS_Put(number, &other, c.name, false);
        Held after;
        Get(number, c.name, &after.v);
        EXPECT_EQ(after.v.real, c.expected) << c.name << " is read-only";
    }
    Held nan;
    Get(number, "NaN", &nan.v);
    EXPECT_TRUE(std::isnan(nan.v.real));
    // The constructor's prototype is the plain object prototype.
    EXPECT_EQ(JS_GetPrototypeObject(number), g_JSPrototypes.object);
    Held constructor;
    Get(g_JSPrototypes.boolean, "constructor", &constructor.v);
    EXPECT_EQ(JS_AsObject(constructor.v), GlobalObject("Boolean"));
}

// With no arguments max and min return their starting extremes, -Infinity and Infinity. One NaN
// among the arguments decides the result, and the string "7" is compared as a number. A missing
// argument makes sqrt, pow and atan2 give NaN.
TEST_F(JSNumberMethods, MathFunctions) {
    // In round, halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. NaN and 1e10, which
    // doesn't fit 32 bits, both give -2147483648. In pow, 1 to the power Infinity is NaN, where
    // C's pow gives 1. A negative base takes the exponent 3, but gives NaN for 1099511627776, a
    // whole number beyond 32 bits.
    const struct {
        const char* function;
        std::initializer_list<ScriptValue> args;
        const char* expected;
    } cases[] = {
        {"max", {}, "-Infinity"},
        {"min", {}, "Infinity"},
        {"max", {R(1), R(NAN), R(3)}, "NaN"},
        {"max", {R(1), R(3), R(2)}, "3"},
        {"min", {R(4), R(-3), R(2)}, "-3"},
        {"max", {Str("7"), R(3)}, "7"},
        {"round", {R(2.5)}, "2"},
        {"round", {R(3.5)}, "4"},
        {"round", {R(-2.5)}, "-2"},
        {"round", {R(1e10)}, "-2147483648"},
        {"round", {R(NAN)}, "-2147483648"},
        {"round", {R(-0.4)}, "0"},
        {"pow", {R(NAN), R(0)}, "1"},
        {"pow", {R(-8), R(1.0 / 3)}, "NaN"},
        {"pow", {R(-2), R(3)}, "-8"},
        {"pow", {R(-2), R(1099511627776.0)}, "NaN"},
        {"pow", {R(1), R(INFINITY)}, "NaN"},
        {"pow", {R(0.5), R(-INFINITY)}, "Infinity"},
        {"pow", {R(-INFINITY), R(3)}, "-Infinity"},
        {"pow", {R(-INFINITY), R(2)}, "Infinity"},
        {"pow", {R(-0.0), R(-3)}, "-Infinity"},
        {"pow", {R(2)}, "NaN"},
        {"sqrt", {}, "NaN"},
        {"sqrt", {R(16)}, "4"},
        {"abs", {R(-3)}, "3"},
        {"floor", {R(-1.5)}, "-2"},
        {"ceil", {R(-1.5)}, "-1"},
        {"atan2", {R(0), R(-1)}, "3.141592653589793"},
        {"atan2", {R(1)}, "NaN"},
    };
    for (const auto& c : cases) EXPECT_EQ(Math(c.function, c.args), c.expected) << c.function;
}

// Zero and negative zero compare equal, so a later one doesn't replace the first: min(0, -0) stays
// positive and max(-0, 0) stays negative. Only the sign bit can tell them apart.
TEST_F(JSNumberMethods, MathMinKeepsTheFirstOfEqualZeros) {
    JS_ResetExceptionState();
    Held result;
    Invoke(GlobalObject("Math"), "min", &result.v, {R(0), R(-0.0)});
    EXPECT_FALSE(std::signbit(result.v.real));
    Held negative;
    Invoke(GlobalObject("Math"), "max", &negative.v, {R(-0.0), R(0)});
    EXPECT_TRUE(std::signbit(negative.v.real));
}

TEST_F(JSNumberMethods, MathConstantsAreReadOnly) {
    VxObjectBase* math = GlobalObject("Math");
    for (const char* name : {"PI", "E", "SQRT2"}) {
        Held before;
        Get(math, name, &before.v);
        // A value that none of the three constants has, so a successful write could not go
        // unnoticed.
        const ScriptValue other = R(1);
        JS_Put(math, &other, name, false);
        Held after;
        Get(math, name, &after.v);
        EXPECT_EQ(after.v.real, before.v.real) << name;
        // Comparing before with after would also pass if the constant had been 1 from the start;
        // this rules that out.
        EXPECT_NE(after.v.real, 1) << name;
    }
    Held pi;
    Get(math, "PI", &pi.v);
    EXPECT_EQ(pi.v.real, M_PI);
}

}  // namespace
