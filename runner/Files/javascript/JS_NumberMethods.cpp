// The Number and Boolean standard objects. Sections: helpers; Number;
// Boolean; set-up. The fixed, exponential and precision texts are the C
// library's "%.*f", "%.*e" and "%.*g" (glibc writes at least two exponent
// digits: 1.5e+00, 1e+21).

#include "Files/javascript/JS_NumberMethods.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "Files/javascript/JS_Call.h"
#include "Files/Code/Code_Variable.h"
#include "Files/javascript/JS_Convert.h"
#include "Files/javascript/JS_CoreMethods.h"
#include "Files/javascript/JS_Exception.h"
#include "Files/javascript/JS_Global.h"
#include "Files/javascript/JS_Wrappers.h"

namespace {

using Local = JSLocalValue;

// --- helpers ---

bool OwnClassIs(CInstance* self, const char* className) {
    // Only the object's own "[[Class]]" member counts, since JS_FindMember does not follow the
    // prototype link. A null this object gives false, so a method that has passed this check does
    // have an object to read from.
    VxObjectBase* object = JS_ThisObject(self);
    const VariableListEntry* own = object != nullptr ? JS_FindMember(object, kJSNameClass) : nullptr;
    return own != nullptr && std::strcmp(JS_TextOf(&own->value), className) == 0;
}

// This's own "[[PrimitiveValue]]" as a real; NaN without one.
double PrimitiveOf(CInstance* self) {
    // The member must be on the object itself; one further up the prototype chain is not seen. A
    // value stored as another kind is converted, and anything that still is not a real becomes
    // NaN.
    VxObjectBase* object = JS_ThisObject(self);
    const VariableListEntry* own = object != nullptr ? JS_FindMember(object, kJSNamePrimitiveValue) : nullptr;
    if (own == nullptr) return JS_NaN();
    if (own->value.Kind() == VALUE_REAL) return own->value.real;
    Local n;
    JS_ToNumber(&n.v, &own->value);
    return n.v.Kind() == VALUE_REAL ? n.v.real : JS_NaN();
}

void SetTextResult(ScriptValue* result, const char* text) {
    // The old value is released before text is read, so text must not point into the string that
    // result holds.
    ScriptValue_Free(result);
    *result = ScriptValue_Undefined();
    ScriptValue_SetString(result, text);
}

void SetNumberText(ScriptValue* result, double x) {
    const ScriptValue number = ScriptValue_Real(x);
    // The local value owns the text while SetTextResult reads it, so it has to outlive that call.
    Local text;
    JS_ToString(&text.v, &number);
    SetTextResult(result, text.Text());
}

bool ArgumentGiven(int32_t argc, const ScriptValue* args) {
    // An explicit undefined counts as not given, which lets the callers keep their default digits
    // or radix.
    return argc > 0 && args != nullptr && args[0].Kind() != VALUE_UNDEFINED;
}

// ToInteger of argument 0 within [low, high]; otherwise the RangeError. False when it failed.
bool DigitsArgument(int32_t argc, ScriptValue* args, int32_t low, int32_t high, const char* failure, int32_t* out) {
    // The conversion can itself raise a script error. That error is checked first, so that it is
    // not replaced by the RangeError below.
    const double d = JS_ToInteger(JS_Arg(argc, args, 0));
    if (g_JSException.pending) return false;
    // The negated range test also turns NaN away, because every comparison with NaN is false. The
    // cast to int32_t below therefore only meets values between low and high.
    if (!(d >= low && d <= high)) {
        JS_ThrowRangeError(failure);
        return false;
    }
    *out = static_cast<int32_t>(d);
    return true;
}

// The C library's conversion of x with a precision.
std::string Printed(const char* format, int32_t precision, double x) {
    // The first call writes nothing and only counts the characters, without the NUL. For 2.5 with
    // "%.*f" and precision 2 it returns 4, the length of "2.50". The format must take an int
    // precision and then a double, in that order.
    const int n = std::snprintf(nullptr, 0, format, precision, x);
    std::string text(static_cast<size_t>(n > 0 ? n : 0), '\0');
    // The size is one more than the string's length, so snprintf's NUL lands on the string's own
    // terminator and the last digit is not cut off.
    std::snprintf(text.data(), text.size() + 1, format, precision, x);
    return text;
}

}  // namespace

// --- Number ---

void JS_Number_call(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    // A call with no argument gives 0, which differs from passing undefined: that goes through
    // JS_ToNumber like other values.
    if (argc < 1 || args == nullptr) {
        ScriptValue_SetReal(result, 0);
        return;
    }
    Local n;
    const int32_t rc = JS_ToNumber(&n.v, &args[0]);
    // JS_NOT_CONVERTED raises the TypeError here and leaves result alone. Only JS_DONE stores a
    // number, so with other codes the caller's result also stays as it was.
    if (rc == JS_NOT_CONVERTED) JS_ThrowTypeError("Could not convert to a number");
    if (rc == JS_DONE) ScriptValue_SetReal(result, n.v.Kind() == VALUE_REAL ? n.v.real : JS_NaN());
}

void JS_Number_toString(ScriptValue* result, CInstance* self, CInstance*, int32_t argc, ScriptValue* args) {
    if (!OwnClassIs(self, "Number")) {
        JS_ThrowTypeError("Cannot use Number.prototype.toString on an object which is not of type Number.");
        return;
    }
    const double x = PrimitiveOf(self);
    int32_t radix = 10;
    if (argc == 1 && ArgumentGiven(argc, args)) {
        const double r = JS_ToInteger(&args[0]);
        // An error raised while converting the radix ends the call before the range check can
        // raise a second one.
        if (g_JSException.pending) return;
        if (r != 10 && !(r >= 2 && r <= 36)) {
            JS_ThrowRangeError("Number.prototype.toString radix must be between 2 and 36 inclusive.");
            return;
        }
        radix = static_cast<int32_t>(r);
    }
    // NaN and the infinities have no digits in a radix, so they take the ordinary number text
    // whatever radix was asked for. The code below can rely on a finite x.
    if (radix == 10 || !std::isfinite(x)) {
        SetNumberText(result, x);
        return;
    }
    // The sign is taken off first, and the whole and fractional parts are converted separately.
    // For -10.5 in radix 2, whole is 10 and gives "1010", fraction is 0.5 and gives "1", and the
    // joined text is "-1010.1". Minus zero gets no sign, since x < 0 is false for it.
    const double magnitude = std::fabs(x);
    double whole = 0;
    const double fraction = std::modf(magnitude, &whole);
    char digits[kJSRadixIntegerDigits + 1];
    JS_IntegerToRadixText(whole, radix, digits);
    std::string text = x < 0 ? "-" : "";
    text += digits;
    // A whole number skips this step, so it ends without a point.
    if (fraction > 0) {
        char fractionDigits[kJSRadixFractionDigits + 1];
        JS_FractionToRadixText(fraction, radix, fractionDigits);
        text += ".";
        text += fractionDigits;
    }
    SetTextResult(result, text.c_str());
}

void JS_Number_toLocaleString(ScriptValue* result, CInstance* self, CInstance*, int32_t, ScriptValue*) {
    if (!OwnClassIs(self, "Number")) {
        JS_ThrowTypeError(kJSNoMessage);
        return;
    }
    // The text is the same as toString gives in radix 10; no locale is consulted.
    SetNumberText(result, PrimitiveOf(self));
}

void JS_Number_valueOf(ScriptValue* result, CInstance* self, CInstance*, int32_t, ScriptValue*) {
    if (!OwnClassIs(self, "Number")) {
        JS_ThrowTypeError(kJSNoMessage);
        return;
    }
    ScriptValue_SetReal(result, PrimitiveOf(self));
}

void JS_Number_toFixed(ScriptValue* result, CInstance* self, CInstance*, int32_t argc, ScriptValue* args) {
    int32_t digits = 0;
    // The digits are checked before the number is read, so a bad argument raises its error even
    // when this holds NaN. Without an argument, digits stays 0 and the text has no fraction.
    if (argc > 0 &&
        !DigitsArgument(argc, args, 0, 20, "Number.prototype.toFixed fraction digits should be >= 1 and <= 20",
                        &digits))
        return;
    // The class is not checked here: an object without its own "[[PrimitiveValue]]" reads as NaN
    // and gives the text "NaN".
    const double x = PrimitiveOf(self);
    if (std::isnan(x)) {
        SetTextResult(result, "NaN");
    } else if (std::fabs(x) >= 1e21) {  // the magnitude: large negatives are no longer fixed texts either
        SetNumberText(result, x);
    } else {
        SetTextResult(result, Printed("%.*f", digits, x).c_str());
    }
}

void JS_Number_toExponential(ScriptValue* result, CInstance* self, CInstance*, int32_t argc, ScriptValue* args) {
    // Five digits after the point are used when the argument is missing or undefined, so 1234.5
    // becomes "1.23450e+03".
    int32_t digits = 5;
    if (ArgumentGiven(argc, args) &&
        !DigitsArgument(argc, args, 0, 20,
                        "Number.prototype.toExponential fraction digits should be >= 1 and <= 20", &digits))
        return;
    const double x = PrimitiveOf(self);
    // NaN and the infinities are answered before Printed, whose C library spellings for them
    // differ from the script ones.
    if (std::isnan(x)) SetTextResult(result, "NaN");
    else if (std::isinf(x)) SetNumberText(result, x);
    else SetTextResult(result, Printed("%.*e", digits, x).c_str());
}

void JS_Number_toPrecision(ScriptValue* result, CInstance* self, CInstance*, int32_t argc, ScriptValue* args) {
    // Zero stands for "no precision given". It cannot clash with a real argument, because
    // DigitsArgument accepts 1 as the lowest value here.
    int32_t precision = 0;
    if (ArgumentGiven(argc, args) &&
        !DigitsArgument(argc, args, 1, 20, "Number.prototype.toPrecision fraction digits should be > 1 and <= 20",
                        &precision))
        return;
    const double x = PrimitiveOf(self);
    if (std::isnan(x)) {
        SetTextResult(result, "NaN");
        return;
    }
    if (precision == 0 || std::isinf(x)) {
        SetNumberText(result, x);
        return;
    }
    std::string text = Printed("%.*g", precision, x);
    const int32_t length = static_cast<int32_t>(text.size());
    // "%g" drops trailing zeros, so a short whole number has to be printed again with a fraction.
    // For 5 with precision 3, the first text is "5" with length 1, and the second uses 3 - 1 = 2
    // decimals to give "5.00".
    if (precision > length && text.find('.') == std::string::npos) text = Printed("%.*f", precision - length, x);
    SetTextResult(result, text.c_str());
}

// --- Boolean ---

void JS_Boolean_toString(ScriptValue* result, CInstance* self, CInstance*, int32_t, ScriptValue*) {
    if (!OwnClassIs(self, "Boolean")) {
        JS_ThrowTypeError("Boolean.toString : object is not a Boolean");
        return;
    }
    // The class check above ensures an object, but not that it has a primitive value, so the
    // member can still be null here.
    const VariableListEntry* value = JS_FindMember(JS_ThisObject(self), kJSNamePrimitiveValue);
    SetTextResult(result, value == nullptr ? "unknown-bool" : (JS_ToBoolean(&value->value) ? "true" : "false"));
}

void JS_Boolean_valueOf(ScriptValue* result, CInstance* self, CInstance*, int32_t, ScriptValue*) {
    if (!OwnClassIs(self, "Boolean")) {
        JS_ThrowTypeError("Boolean.valueOf : object is not a Boolean");
        return;
    }
    const VariableListEntry* value = JS_FindMember(JS_ThisObject(self), kJSNamePrimitiveValue);
    // Without the member, result keeps what the caller put there.
    if (value != nullptr) JS_SetBool(result, JS_ToBoolean(&value->value));
}

// --- set-up ---

namespace {

// JS_NewStandardPrototype receives this table with its size from std::size, so a new row needs no
// separate count to be changed.
constexpr JSMethodEntry kNumberMethods[] = {
    {"toString", JS_Number_toString, 0},   {"toLocaleString", JS_Number_toLocaleString, 0},
    {"valueOf", JS_Number_valueOf, 0},     {"toFixed", JS_Number_toFixed, 1},
    {"toExponential", JS_Number_toExponential, 1}, {"toPrecision", JS_Number_toPrecision, 1},
};

// memcpy copies the bit pattern without breaking the aliasing rules, as reading through a cast
// pointer would.
double FromBits(uint64_t bits) {
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

}  // namespace

void JS_InitBoolean() {
    VxObjectBase* prototype = JS_NewObject();
    prototype->AddStringProperty("[[Class]]", "Boolean", 0);
    // The shared object prototype is read here and stored as a link, so it must have been set up
    // before this function runs.
    JS_SetPrototype(prototype, g_JSPrototypes.object);
    prototype->AddBoolProperty("[[Extensible]]", true, 0);
    // The prototype carries the class "Boolean" and the value false itself, so the two methods
    // also work when called directly on it.
    prototype->AddBoolProperty("[[PrimitiveValue]]", false, 0);
    JS_DefineMethod(prototype, "toString", JS_Boolean_toString, 0, 0);
    JS_DefineMethod(prototype, "valueOf", JS_Boolean_valueOf, 0, 0);
    // Once it is stored here, JS_MarkPrototypes marks the prototype along with the others.
    g_JSPrototypes.boolean = prototype;

    VxObjectBase* constructor = JS_NewFunctionObject(JS_Boolean_call, 0, false);
    // The hook is stored as a plain pointer, so whoever calls it must cast it back to the right
    // function type.
    constructor->AddFunctionProperty("[[Construct]]", reinterpret_cast<void*>(&JS_CreateBooleanObject), 0);
    JS_PublishConstructor(constructor, prototype, PROPERTY_CONFIGURABLE | PROPERTY_WRITABLE, "Boolean");
}

void JS_InitNumber() {
    VxObjectBase* prototype =
        JS_NewStandardPrototype("Number", kNumberMethods, static_cast<int32_t>(std::size(kNumberMethods)));
    // With a value of its own, the prototype is usable as a Number holding 0: valueOf on it gives
    // 0.
    prototype->AddRealProperty("[[PrimitiveValue]]", 0, 0);
    g_JSPrototypes.number = prototype;

    VxObjectBase* constructor = JS_NewFunctionObject(JS_Number_call, 0, false);
    constructor->AddFunctionProperty("[[Construct]]", reinterpret_cast<void*>(&JS_Number_construct), 0);
    const struct {
        const char* name;
        uint64_t bits;
    } constants[] = {
        {"MAX_VALUE", 0x7FEFFFFFFFFFFFFFull},         {"MIN_VALUE", 0x0000000000000001ull},
        {"NaN", 0x7FFFFFFFFFFFFFFFull},               {"NEGATIVE_INFINITY", 0xFFF0000000000000ull},
        {"POSITIVE_INFINITY", 0x7FF0000000000000ull},
    };
    // The prototype and the constructor refer to each other: this line sets one direction and
    // JS_SetConstructorPrototype the other.
    prototype->AddObjectProperty("constructor", constructor, 0);
    for (const auto& c : constants) constructor->AddRealProperty(c.name, FromBits(c.bits), 0);
    JS_SetPrototype(constructor, g_JSPrototypes.object);
    JS_SetConstructorPrototype(constructor, prototype, PROPERTY_CONFIGURABLE | PROPERTY_WRITABLE);
    g_pGlobalObject->AddObjectProperty("Number", constructor, 0);
}
