// The Object and Function standard objects: constructor methods, prototype
// methods, construction and the Function prototype's apply and call.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "JSStandardFixture.h"
#include "Files/javascript/JS_ArrayPlain.h"
#include "Files/javascript/JS_ObjectFunction.h"

namespace {

using JSObjectFunction = JSStandardTest;

// Leaves out the enumerable bit, which is what hides a property from keys.
constexpr uint32_t kWritableConfigurable = PROPERTY_CONFIGURABLE | PROPERTY_WRITABLE;

// A value of another kind counts as false, so an expected true also proves that a bool came back,
// while an expected false does not.
bool Truth(const ScriptValue& v) { return v.Kind() == VALUE_BOOL && v.real != 0; }

TEST_F(JSObjectFunction, KeysSkipNonEnumerableAndInternalNamesNamesListNonEnumerable) {
    VxObjectBase* o = JS_NewObject();
    o->AddRealProperty("shown", 1, PROPERTY_ALL);
    o->AddRealProperty("hidden", 2, kWritableConfigurable);
    VxObjectBase* object = GlobalObject("Object");
    const struct {
        const char* method;
        const char* expected;
    } cases[] = {{"keys", "shown"}, {"getOwnPropertyNames", "shown|hidden"}};
    for (const auto& c : cases) {
        Held names;
        Invoke(object, c.method, &names.v, {JS_ObjectValue(o)});
        std::string got = Elements(names.v);
        // Both orders of the two names are accepted for getOwnPropertyNames. For keys just one
        // name can appear, so that match is exact.
        EXPECT_TRUE(got == c.expected || (std::string(c.method) == "getOwnPropertyNames" && got == "hidden|shown"))
            << c.method << ": " << got;
        Held isArray;
        // The list of names must itself pass Array.isArray; an object that merely has matching
        // elements would not do.
        Invoke(GlobalObject("Array"), "isArray", &isArray.v, {JS_ObjectValue(names.v.obj)});
        EXPECT_TRUE(Truth(isArray.v));
    }
}

TEST_F(JSObjectFunction, SealFreezeAndTheirTests) {
    VxObjectBase* object = GlobalObject("Object");
    const struct {
        const char* restrict;  // null: preventExtensions only
        uint32_t flags;        // of the one property
        bool sealed, frozen;
    } cases[] = {
        {"freeze", PROPERTY_ALL, true, true},
        {"seal", PROPERTY_ALL, true, false},  // a writable enumerable property is left
        {"preventExtensions", kWritableConfigurable, true, true},  // only a non-enumerable property
        {"preventExtensions", PROPERTY_ALL, false, false},
        {nullptr, PROPERTY_ENUMERABLE, false, false},  // still extensible
    };
    for (const auto& c : cases) {
        VxObjectBase* o = JS_NewObject();
        o->AddRealProperty("p", 1, c.flags);
        // A null name runs no restriction at all. The object then stays extensible, which alone
        // must make both tests answer false.
        if (c.restrict != nullptr) {
            Held same;
            Invoke(object, c.restrict, &same.v, {JS_ObjectValue(o)});
            // The restricting methods hand back the very object they were given, not a copy.
            EXPECT_EQ(JS_AsObject(same.v), o);
        }
        Held sealed, frozen;
        // Both questions are put to the same object. After seal the property is still writable, so
        // the first answer is true and the second false; freeze takes the writable bit away as
        // well, and both hold.
        Invoke(object, "isSealed", &sealed.v, {JS_ObjectValue(o)});
        Invoke(object, "isFrozen", &frozen.v, {JS_ObjectValue(o)});
        EXPECT_EQ(Truth(sealed.v), c.sealed) << (c.restrict ? c.restrict : "none") << " " << c.flags;
        EXPECT_EQ(Truth(frozen.v), c.frozen) << (c.restrict ? c.restrict : "none") << " " << c.flags;
    }
}

TEST_F(JSObjectFunction, AnUndefinedWritablePropertyDoesNotStopIsFrozen) {
    VxObjectBase* o = JS_NewObject();
    ScriptValue undefined = ScriptValue_Undefined();
    // Being writable is what keeps the sealed object with the number 1 from counting as frozen.
    // Here the value is undefined and the expected answer turns to true. The configurable bit is
    // left out and preventExtensions follows, so neither of those conditions can decide the
    // result.
    o->AddValueProperty("u", &undefined, PROPERTY_ENUMERABLE | PROPERTY_WRITABLE);
    Held done, frozen;
    Invoke(GlobalObject("Object"), "preventExtensions", &done.v, {JS_ObjectValue(o)});
    Invoke(GlobalObject("Object"), "isFrozen", &frozen.v, {JS_ObjectValue(o)});
    EXPECT_TRUE(Truth(frozen.v));
}

TEST_F(JSObjectFunction, DefinePropertyThenReadItsDescriptor) {
    VxObjectBase* object = GlobalObject("Object");
    VxObjectBase* o = JS_NewObject();
    VxObjectBase* attributes = JS_NewObject();
    // Only value and enumerable are given. The two attributes left out, writable and configurable,
    // must come back as 0 in the descriptor read below.
    attributes->AddRealProperty("value", 7, PROPERTY_ALL);
    attributes->AddBoolProperty("enumerable", true, PROPERTY_ALL);
    Held same, descriptor, absent;
    Invoke(object, "defineProperty", &same.v, {JS_ObjectValue(o), Str("p"), JS_ObjectValue(attributes)});
    EXPECT_EQ(JS_AsObject(same.v), o);
    Invoke(object, "getOwnPropertyDescriptor", &descriptor.v, {JS_ObjectValue(o), Str("p")});
    ASSERT_NE(JS_AsObject(descriptor.v), nullptr);
    const struct {
        const char* field;
        double expected;
    } fields[] = {{"value", 7}, {"enumerable", 1}, {"writable", 0}, {"configurable", 0}};
    for (const auto& f : fields) {
        Held v;
        Get(descriptor.v.obj, f.field, &v.v);
        // Bools keep their truth in the same real field as numbers, so the value 7 and the three
        // flags can share one comparison.
        EXPECT_EQ(v.v.real, f.expected) << f.field;
    }
    Invoke(object, "getOwnPropertyDescriptor", &absent.v, {JS_ObjectValue(o), Str("q")});
    EXPECT_EQ(absent.v.Kind(), VALUE_UNDEFINED);
    // A non-configurable property refuses a new value through defineProperty.
    VxObjectBase* other = JS_NewObject();
    // The property holds 7 and is neither writable nor configurable, so 8 is a real change.
    // Defining the same value again would not test the refusal.
    other->AddRealProperty("value", 8, PROPERTY_ALL);
    Held refused;
    Invoke(object, "defineProperty", &refused.v, {JS_ObjectValue(o), Str("p"), JS_ObjectValue(other)});
    EXPECT_EQ(Thrown(), "NoMessage");
}

TEST_F(JSObjectFunction, CreateWithNullAndWithProperties) {
    VxObjectBase* object = GlobalObject("Object");
    Held bare;
    Invoke(object, "create", &bare.v, {JS_NullValue()});
    ASSERT_NE(JS_AsObject(bare.v), nullptr);
    // A null argument means no prototype at all, not the standard Object prototype that a plain
    // new object would have.
    EXPECT_EQ(JS_GetPrototypeObject(bare.v.obj), nullptr);

    VxObjectBase* proto = JS_NewObject();
    VxObjectBase* props = JS_NewObject();
    VxObjectBase* descriptor = JS_NewObject();
    descriptor->AddRealProperty("value", 5, PROPERTY_ALL);
    // The second argument of create maps names to descriptors, so the 5 sits one level down:
    // props.x.value is what made.x must read as.
    props->AddObjectProperty("x", descriptor, PROPERTY_ALL);
    Held made, x;
    Invoke(object, "create", &made.v, {JS_ObjectValue(proto), JS_ObjectValue(props)});
    ASSERT_NE(JS_AsObject(made.v), nullptr);
    EXPECT_EQ(JS_GetPrototypeObject(made.v.obj), proto);
    Get(made.v.obj, "x", &x.v);
    EXPECT_EQ(RealOf(x.v), 5);
}

TEST_F(JSObjectFunction, BadArgumentsRaiseTheirTypeErrors) {
    VxObjectBase* object = GlobalObject("Object");
    const struct {
        VxObjectBase* on;
        const char* method;
        ScriptValue argument;
        const char* message;
    } cases[] = {
        {object, "create", ScriptValue_Real(5), "NoMessage"},
        {object, "getPrototypeOf", ScriptValue_Real(5), "NoMessage"},
        {object, "keys", Str("s"), "NoMessage"},
        {object, "freeze", ScriptValue_Undefined(), "NoMessage"},
        {object, "defineProperty", ScriptValue_Real(1), "NoMessage"},
        {g_JSPrototypes.function, "toString", JS_UnsetValue(), nullptr},  // on the prototype: its class is "[[Function]]"
    };
    for (const auto& c : cases) {
        // Clears what the previous row threw, so the message and kind checked below belong to this
        // row's call.
        JS_ResetExceptionState();
        Held result;
        // An unset argument means that none is passed, which differs from passing undefined as the
        // freeze row does.
        if (c.argument.Kind() == VALUE_UNSET)
            Invoke(c.on, c.method, &result.v);
        else
            Invoke(c.on, c.method, &result.v, {c.argument});
        EXPECT_EQ(Thrown(), c.message != nullptr ? c.message : "NoMessage") << c.method;
        EXPECT_EQ(ThrownKind(), "TypeError") << c.method;
    }
}

TEST_F(JSObjectFunction, NewObjectAndObjectCalled) {
    VxObjectBase* existing = JS_NewObject();
    // A primitive is wrapped in an object of its class, an object comes back as it is, and null or
    // undefined gives a plain object. The rows spread these outcomes over construction and a plain
    // call.
    const struct {
        bool construct;
        ScriptValue argument;
        const char* expectClass;  // null: the same object as the argument
    } cases[] = {
        {true, ScriptValue_Real(5), "Number"},
        {true, JS_ObjectValue(existing), nullptr},
        {true, ScriptValue_Undefined(), "Object"},
        {false, JS_NullValue(), "Object"},
        {false, Str("s"), "String"},
    };
    for (const auto& c : cases) {
        Held result;
        ScriptValue args[1] = {c.argument};
        if (c.construct)
            JS_Object_construct(&result.v, nullptr, nullptr, 1, args);
        else
            JS_Object_call(&result.v, nullptr, nullptr, 1, args);
        // The argument is released once, after the call has used it; the table's copy of the same
        // value must not be used again after this.
        ScriptValue_Free(&args[0]);
        VxObjectBase* made = JS_AsObject(result.v);
        ASSERT_NE(made, nullptr);
        if (c.expectClass == nullptr)
            EXPECT_EQ(made, existing);
        else
            EXPECT_STREQ(JS_GetClass(made), c.expectClass);
    }
}

TEST_F(JSObjectFunction, PrototypeMethodsAnswerBools) {
    VxObjectBase* o = JS_NewObject();
    ScriptValue undefined = ScriptValue_Undefined();
    o->AddValueProperty("u", &undefined, PROPERTY_ALL);
    o->AddRealProperty("hidden", 1, kWritableConfigurable);
    VxObjectBase* child = JS_NewObject();
    // The child has no properties of its own, only this link. That is why hasOwnProperty must
    // answer false for "u" on it, while isPrototypeOf holds from parent to child but not the other
    // way round, nor for an object and itself.
    JS_SetPrototype(child, o);
    const struct {
        VxObjectBase* on;
        const char* method;
        ScriptValue argument;
        bool expected;
    } cases[] = {
        {o, "hasOwnProperty", Str("u"), true},
        {o, "propertyIsEnumerable", Str("u"), false},
        {o, "propertyIsEnumerable", Str("hidden"), false},
        {o, "hasOwnProperty", Str("missing"), false},
        {child, "hasOwnProperty", Str("u"), false},
        {o, "isPrototypeOf", JS_ObjectValue(child), true},
        {child, "isPrototypeOf", JS_ObjectValue(o), false},
        {o, "isPrototypeOf", JS_ObjectValue(o), false},
        {o, "isPrototypeOf", ScriptValue_Real(3), false},
    };
    for (const auto& c : cases) {
        Held result;
        Invoke(c.on, c.method, &result.v, {c.argument});
        // The kind is checked first because the real field of some other kind of value could match
        // an expected false by accident.
        ASSERT_EQ(result.v.Kind(), VALUE_BOOL) << c.method;
        EXPECT_EQ(result.v.real != 0, c.expected) << c.method;
    }
}

TEST_F(JSObjectFunction, ToStringNamesTheClass) {
    VxObjectBase* native = GlobalObject("parseInt");
    const struct {
        VxObjectBase* on;
        const char* expected;
    } cases[] = {
        {native, "[object Function]"},
        {g_JSPrototypes.function, "[object [[Function]]]"},
        {MakeArray({ScriptValue_Real(1)}), "[object Array]"},
        {JS_NewObject(), "[object Object]"},
    };
    for (const auto& c : cases) {
        Held f, text;
        // Taken from the Object prototype and called with each object as this, since a lookup on a
        // function or an Array would find that type's own toString first.
        Get(g_JSPrototypes.object, "toString", &f.v);
        JS_CallFunction(c.on, &text.v, f.v.obj, 0, nullptr);
        EXPECT_EQ(TextOf(text.v), c.expected);
    }
    Held functionText;
    // Through the ordinary lookup the same native answers with function text instead of its class
    // name.
    Invoke(native, "toString", &functionText.v);
    EXPECT_EQ(TextOf(functionText.v), "function () {}");
}

// A native that reports its this and its arguments as text.
void Echo(ScriptValue* result, CInstance* self, CInstance*, int32_t argc, ScriptValue* args) {
    // The global object is reported by name and any other this by its class, so a call with this =
    // an Array and one argument "x" gives "Array:1,x".
    std::string text = JS_ThisObject(self) == g_pGlobalObject ? "global" : JS_GetClass(JS_ThisObject(self));
    text += ":" + std::to_string(argc);
    for (int32_t i = 0; i < argc; ++i) {
        Held t;
        JS_ToString(&t.v, &args[i]);
        text += std::string(",") + t.Text();
    }
    ScriptValue_SetString(result, text.c_str());
}

TEST_F(JSObjectFunction, ApplyAndCall) {
    VxObjectBase* echo = JS_NewFunctionObject(Echo, 0, false);
    VxObjectBase* list = MakeArray({ScriptValue_Real(1), Str("b")});
    const struct {
        const char* method;
        // A null or undefined this arrives as the global object, the number 3 arrives wrapped with
        // class Number, and an object arrives unchanged.
        ScriptValue thisArg;
        ScriptValue second;  // unset: not passed
        const char* expected;
        const char* thrown;
    } cases[] = {
        {"apply", JS_NullValue(), JS_NullValue(), "global:0", ""},
        {"apply", ScriptValue_Undefined(), JS_ObjectValue(list), "global:2,1,b", ""},
        {"apply", ScriptValue_Real(3), JS_UnsetValue(), "Number:0", ""},
        {"apply", JS_NullValue(), ScriptValue_Real(5), "", "Second argument to Function.prototype.apply is not an object"},
        {"call", JS_ObjectValue(list), Str("x"), "Array:1,x", ""},
    };
    for (const auto& c : cases) {
        JS_ResetExceptionState();
        Held result;
        // Leaving the second argument out and passing null must both give a call with no
        // arguments, so apply is exercised each way.
        if (c.second.Kind() == VALUE_UNSET)
            Invoke(echo, c.method, &result.v, {c.thisArg});
        else
            Invoke(echo, c.method, &result.v, {c.thisArg, c.second});
        EXPECT_EQ(Thrown(), c.thrown) << c.method;
        // The result is compared only when nothing was expected to be thrown; after a throw only
        // the message counts.
        if (*c.thrown == '\0') {
            EXPECT_EQ(TextOf(result.v), c.expected) << c.method;
        }
    }
    JS_ResetExceptionState();
    Held notCallable;
    Held apply;
    Get(g_JSPrototypes.function, "apply", &apply.v);
    // A plain object serves as this for an apply fetched by hand, because it cannot be called and
    // does not inherit the method. The check on this must come before any look at the arguments,
    // of which there are none.
    JS_CallFunction(JS_NewObject(), &notCallable.v, apply.v.obj, 0, nullptr);
    EXPECT_EQ(Thrown(), "Using Function.prototype.apply on a non-callable object");
}

TEST_F(JSObjectFunction, ApplyRefusesALengthPastTheBoundInsteadOfAllocatingIt) {
    VxObjectBase* echo = JS_NewFunctionObject(Echo, 0, false);
    // ToUint32 of each lands past the bound (the last wraps to 2^26 + 1).
    const double past = static_cast<double>(kJSDefaultMaxElements) + 1;
    // Conversion to 32 bits comes before the bound is tested: -1 turns into 4294967295, and in the
    // last entry the three multiples of 2^32 drop out, leaving just one past the bound. Comparing
    // the raw double would treat -1 as small.
    const double lengths[] = {-1, 4294967295.0, past, 3 * 4294967296.0 + past};
    for (double length : lengths) {
        JS_ResetExceptionState();
        VxObjectBase* fake = JS_NewObject();
        fake->AddRealProperty("length", length, PROPERTY_ALL);
        Held result;
        Invoke(echo, "apply", &result.v, {JS_NullValue(), JS_ObjectValue(fake)});
        EXPECT_EQ(Thrown(), kJSInvalidLengthText) << length;
        EXPECT_EQ(ThrownKind(), "RangeError") << length;
    }
    JS_ResetExceptionState();
    VxObjectBase* fake = JS_NewObject();
    // The length 2.7 is cut to 2 and only index 0 exists, so the call receives two arguments, 4
    // and undefined.
    fake->AddRealProperty("length", 2.7, PROPERTY_ALL);
    fake->AddRealProperty("0", 4, PROPERTY_ALL);
    Held result;
    Invoke(echo, "apply", &result.v, {JS_NullValue(), JS_ObjectValue(fake)});
    EXPECT_EQ(TextOf(result.v), "global:2,4,undefined");
}

TEST_F(JSObjectFunction, CallingTheFunctionPrototypeOrFunctionLeavesTheResult) {
    // Starting from a string shows whether the call writes its result. The Function prototype must
    // overwrite it with undefined, while calling Function must leave the string in place.
    Held undefined(Str("before"));
    JS_CallFunction(nullptr, &undefined.v, g_JSPrototypes.function, 0, nullptr);
    EXPECT_EQ(undefined.v.Kind(), VALUE_UNDEFINED);
    Held kept(Str("before"));
    JS_CallFunction(nullptr, &kept.v, GlobalObject("Function"), 0, nullptr);
    EXPECT_EQ(TextOf(kept.v), "before");
}

// --- Arrays under defineProperty, freeze and seal ---

using Fields = std::vector<std::pair<const char*, ScriptValue>>;

// Helpers for running Object methods on Arrays and describing the outcome as one string. The
// calling helpers return the thrown text, and the Array is then read back separately, so a test
// can check both the error and what the failed operation left behind.
class JSObjectFunctionArrays : public JSStandardTest {
protected:
    // o.method(arguments ...); the text of what it threw ("" for nothing).
    static std::string CallOn(VxObjectBase* o, const char* method, std::initializer_list<ScriptValue> args = {}) {
        // Without this reset, an earlier throw could be returned as the result of a call that
        // succeeded.
        JS_ResetExceptionState();
        Held ignored;
        Invoke(o, method, &ignored.v, args);
        return Thrown();
    }
    static std::string CallObject(const char* method, std::initializer_list<ScriptValue> args) {
        return CallOn(GlobalObject("Object"), method, args);
    }
    // Object.defineProperty(o, name, {fields}).
    static std::string DefineOn(VxObjectBase* o, const char* name, const Fields& fields) {
        VxObjectBase* descriptor = JS_NewObject();
        // Each field is added with all attributes set; what the defined property ends up with
        // depends on which fields are present and on their values.
        for (const auto& [field, value] : fields) descriptor->AddValueProperty(field, &value, PROPERTY_ALL);
        return CallObject("defineProperty", {JS_ObjectValue(o), Str(name), JS_ObjectValue(descriptor)});
    }
    static void Put(VxObjectBase* o, const char* name, ScriptValue value) {
        // The last argument selects a quiet write: a refused one leaves the target alone and
        // throws nothing. The tests pass true where they want the error. The value is released
        // here, so callers hand over a temporary and must not free it.
        JS_Put(o, &value, name, false);
        ScriptValue_Free(&value);
    }
    // "length n: e0 e1 ..." with the elements as [[Get]] reads them ("_" for undefined).
    static std::string ArrayText(VxObjectBase* a) {
        Held length;
        JS_Get(a, &length.v, "length");
        // A length that is not a number becomes -1, which skips the loop and shows up in the text
        // instead of passing for an empty Array.
        const int64_t n = length.v.Kind() == VALUE_REAL ? static_cast<int64_t>(length.v.real) : -1;
        std::string text = "length " + std::to_string(n) + ":";
        for (int64_t k = 0; k < n; ++k) {
            Held e;
            JS_Get(a, &e.v, std::to_string(k).c_str());
            text += " " + (e.v.Kind() == VALUE_UNDEFINED ? std::string("_") : TextOf(e.v));
        }
        return text;
    }
};

// Each case defines "length" on [1, 2, 3] (in steps), then pushes 9: the
// length defined is the one the elements follow, and a writable one goes on
// counting them.
TEST_F(JSObjectFunctionArrays, DefinePropertyOnAnArraysLengthSetsIt) {
    const ScriptValue yes = ScriptValue_Bool(true);
    const struct {
        const char* name;
        // Each entry is one defineProperty call, run in order on the same Array. In the two-step
        // case the first call omits configurable, so the second, which asks for it, is refused and
        // the length stays at 2; the push then makes it 3.
        std::vector<Fields> steps;
        const char* thrown;   // by the last step
        const char* outcome;  // after the push
        bool frozen = false;
    } cases[] = {
        {"shorter", {{{"value", R(1)}, {"writable", yes}}}, "", "length 2: 1 9"},
        {"longer", {{{"value", R(5)}, {"writable", yes}}}, "", "length 6: 1 2 3 _ _ 9"},
        {"only attributes", {{{"writable", yes}, {"configurable", yes}}}, "", "length 4: 1 2 3 9"},
        {"read-only from then on", {{{"value", R(2)}}}, "", "length 2: 1 2"},
        {"no longer configurable",
         {{{"value", R(2)}, {"writable", yes}}, {{"value", R(1)}, {"writable", yes}, {"configurable", yes}}},
         "NoMessage", "length 3: 1 2 9"},
        // The elements of a frozen Array stay; a push adds none (it is not extensible).
        {"shorter on a frozen Array", {{{"value", R(1)}, {"writable", yes}}}, "NoMessage", "length 4: 1 2 3 _", true},
    };
    for (const auto& c : cases) {
        errors_->Reset();  // a throw nothing catches stops the run here
        VxObjectBase* a = MakeArray({R(1), R(2), R(3)});
        if (c.frozen) CallObject("freeze", {JS_ObjectValue(a)});
        std::string thrown;
        // Each step overwrites the text of the one before, so an error in an earlier step would
        // show only through the final state of the Array.
        for (const Fields& step : c.steps) thrown = DefineOn(a, "length", step);
        EXPECT_EQ(thrown, c.thrown) << c.name;
        // The push shows whether the defined length is really in force: after a length of 5 the 9
        // lands at index 5 and the length becomes 6, while a read-only length of 2 lets nothing
        // in.
        CallOn(a, "push", {R(9)});
        EXPECT_EQ(ArrayText(a), c.outcome) << c.name;
    }
    // Past the element bound: the RangeError, and the length stays.
    errors_->Reset();
    JS_ResetExceptionState();
    VxObjectBase* a = MakeArray({R(1)});
    ScriptValue past = R(static_cast<double>(kJSDefaultMaxElements) + 1);
    // The value itself carries the attributes in its flags here, since this call bypasses
    // Object.defineProperty and its descriptor object.
    past.flags = PROPERTY_WRITABLE;
    // The return value 2 goes with a thrown error; the checks below confirm the RangeError text
    // and that the old length and element survived.
    EXPECT_EQ(JS_DefineOwnProperty(a, "length", &past, true), 2);
    EXPECT_EQ(Thrown(), kJSInvalidLengthText);
    EXPECT_EQ(ArrayText(a), "length 1: 1");
}

// Each operation on [2, 1] (with 5 kept apart at index 70000) once frozen
// and once sealed: the elements stay in their store with the attributes the
// restriction left them, and every way of writing or removing one obeys them.
TEST_F(JSObjectFunctionArrays, FrozenAndSealedArraysKeepTheirElementsInTheStore) {
    // One number is shared by the write cases, which pass its address and leave it unchanged.
    const ScriptValue nine = R(9);
    const struct {
        const char* name;
        // Returns the error text, or an empty string for operations that are refused quietly, so
        // the table can tell a silent refusal from a throw even when the Array ends up the same.
        std::function<std::string(VxObjectBase*)> op;  // what it threw
        const char* frozen;
        const char* sealed;
    } cases[] = {
        {"nothing", [](VxObjectBase*) { return std::string(); }, "length 2: 2 1 far 5", "length 2: 2 1 far 5"},
        {"a write", [&](VxObjectBase* a) { JS_Put(a, &nine, "0", false); return std::string(); },
         "length 2: 2 1 far 5", "length 2: 9 1 far 5"},
        {"a write that throws", [&](VxObjectBase* a) { JS_Put(a, &nine, "1", true); return Thrown(); },
         "NoMessage length 2: 2 1 far 5", "length 2: 2 9 far 5"},
        {"a write by number",
         [&](VxObjectBase* a) {
             const ScriptValue key = R(1);
             // The write by numeric key may decline by returning false, and then the write by name
             // takes over. Either route must respect the restriction: frozen keeps the 1, sealed
             // takes the 9.
             if (!JS_PlainArrayPutKey(a, &key, &nine)) JS_Put(a, &nine, "1", false);
             return std::string();
         },
         "length 2: 2 1 far 5", "length 2: 2 9 far 5"},
        {"a write kept apart", [&](VxObjectBase* a) { JS_Put(a, &nine, "70000", false); return std::string(); },
         "length 2: 2 1 far 5", "length 2: 2 1 far 9"},
        {"a define", [](VxObjectBase* a) { return DefineOn(a, "0", {{"value", R(7)}}); },
         "NoMessage length 2: 2 1 far 5", "length 2: 7 1 far 5"},
        {"a define of a new element", [](VxObjectBase* a) { return DefineOn(a, "2", {{"value", R(7)}}); },
         "NoMessage length 2: 2 1 far 5", "NoMessage length 2: 2 1 far 5"},
        {"pop", [](VxObjectBase* a) { return CallOn(a, "pop"); },
         "Trying to delete a non-configurable variable in a strict mode script. length 2: 2 1 far 5",
         "Trying to delete a non-configurable variable in a strict mode script. length 2: 2 1 far 5"},
        {"a write, then pop",
         [&](VxObjectBase* a) {
             // The quiet write shows which value pop meets: a frozen Array still holds 1 there, a
             // sealed one already holds 9. The pop then fails on both, and the length must stay 2.
             JS_Put(a, &nine, "1", false);
             return CallOn(a, "pop");
         },
         "Trying to delete a non-configurable variable in a strict mode script. length 2: 2 1 far 5",
         "Trying to delete a non-configurable variable in a strict mode script. length 2: 2 9 far 5"},
        {"a shorter length", [](VxObjectBase* a) { Put(a, "length", R(0)); return std::string(); },
         "length 2: 2 1 far 5", "length 2: 2 1 far 5"},
        {"sort", [](VxObjectBase* a) { return CallOn(a, "sort"); }, "length 2: 2 1 far 5", "length 2: 1 2 far 5"},
        {"unshift", [](VxObjectBase* a) { return CallOn(a, "unshift", {R(0)}); }, "length 2: 2 1 far 5",
         "length 2: 2 1 far 5"},
    };
    for (const char* restrict : {"freeze", "seal"}) {
        for (const auto& c : cases) {
            errors_->Reset();
            // A new Array for every case, because a sealed one keeps the changes made by earlier
            // writes. The elements start out of order so that sort has something to change.
            VxObjectBase* a = MakeArray({R(2), R(1)});
            // Must come before the restriction, since afterwards no new element can be added. The
            // expected length is 2 even with this element present, so ArrayText does not reach it
            // and it is read separately below.
            Put(a, "70000", R(5));
            CallObject(restrict, {JS_ObjectValue(a)});
            const std::string thrown = c.op(a);
            Held far;
            JS_Get(a, &far.v, "70000");
            // The error text, the Array and the distant element are joined into one string, so a
            // refused pop on a frozen Array reads as its message followed by "length 2: 2 1 far
            // 5".
            EXPECT_EQ((thrown.empty() ? "" : thrown + " ") + ArrayText(a) + " far " + TextOf(far.v),
                      std::string(restrict) == "freeze" ? c.frozen : c.sealed)
                << restrict << ": " << c.name;
        }
        // The restricted elements are listed once, and the tests of the restriction hold.
        VxObjectBase* a = MakeArray({R(2), R(1)});
        CallObject(restrict, {JS_ObjectValue(a)});
        // Finding no member named "0" shows that the restriction did not turn the elements into
        // named properties, which could otherwise make keys list them twice.
        EXPECT_EQ(JS_FindMember(a, "0"), nullptr) << restrict;
        Held keys, sealed, frozen;
        Invoke(GlobalObject("Object"), "keys", &keys.v, {JS_ObjectValue(a)});
        EXPECT_EQ(Elements(keys.v), "0|1") << restrict;
        Invoke(GlobalObject("Object"), "isSealed", &sealed.v, {JS_ObjectValue(a)});
        Invoke(GlobalObject("Object"), "isFrozen", &frozen.v, {JS_ObjectValue(a)});
        EXPECT_TRUE(Truth(sealed.v)) << restrict;
        // Both restrictions make the Array sealed, but only freeze also takes away writing, so
        // isFrozen must tell the two apart.
        EXPECT_EQ(Truth(frozen.v), std::string(restrict) == "freeze");
    }
}

}  // namespace
