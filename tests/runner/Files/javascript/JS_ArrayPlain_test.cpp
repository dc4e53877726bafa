// Writes to plain Arrays without the generic protocol: push and element
// stores by number, and every place where they must step aside. Each push
// expectation is what the generic steps give ([[Get]] of "length", [[Put]]
// of each index name and of "length"); each element store is compared with
// [[Put]] of its index name on a twin Array.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "JSStandardFixture.h"
#include "Files/Code/VM_Member.h"
#include "Files/javascript/JS_ArrayPlain.h"

namespace JSArrayPlainTest {

std::string Text(const ScriptValue& v) {
    Held text;
    return JS_ToString(&text.v, &v) == JS_DONE ? text.Text() : "?";
}

// What the natives below saw, in order.
std::string s_log;

void LoggingGetter(ScriptValue* result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    s_log += "get ";
    ScriptValue_SetReal(result, 10);
}
void LoggingSetter(ScriptValue*, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    s_log += "set " + (argc > 0 ? Text(args[0]) : std::string("?")) + " ";
}
// A getter whose answer changes at every call: a freeze of its object is refused.
void ChangingGetter(ScriptValue* result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    static double n = 0;
    ScriptValue_SetReal(result, ++n);
}

VxObjectBase* Function(JSNative native) { return JS_NewFunctionObject(native, 0, false); }

// Object.<method>(arguments ...).
void ObjectCall(const char* method, std::initializer_list<ScriptValue> args) {
    Held object, f, ignored;
    JS_Get(g_pGlobalObject, &object.v, "Object");
    JS_Get(object.v.obj, &f.v, method);
    std::vector<ScriptValue> list(args);
    JS_CallFunction(object.v.obj, &ignored.v, f.v.obj, static_cast<int32_t>(list.size()), list.data());
    for (ScriptValue& v : list) ScriptValue_Free(&v);
}

// Object.defineProperty(o, name, {field: value ...}).
void Define(VxObjectBase* o, const char* name, std::initializer_list<std::pair<const char*, ScriptValue>> fields) {
    VxObjectBase* descriptor = JS_NewObject();
    for (const auto& [field, value] : fields) JS_Put(descriptor, &value, field, false);
    ObjectCall("defineProperty", {JS_ObjectValue(o), Str(name), JS_ObjectValue(descriptor)});
}

void Put(VxObjectBase* o, const char* name, ScriptValue value) {
    JS_Put(o, &value, name, false);
    ScriptValue_Free(&value);
}

// The fixture's Array literal, for the cases' makers.
struct Fixture : JSStandardTest {
    using JSStandardTest::MakeArray;
};
VxObjectBase* MakeArray(std::initializer_list<ScriptValue> values) { return Fixture::MakeArray(values); }

// [1] whose "length" is deleted and defined again with the fields.
VxObjectBase* WithLengthDefinedAgain(std::initializer_list<std::pair<const char*, ScriptValue>> fields) {
    VxObjectBase* a = MakeArray({R(1)});
    Held answer;
    JS_Delete(a, &answer.v, "length", false);
    Define(a, "length", fields);
    return a;
}

// Array.prototype.push with o as this and real arguments.
void Push(VxObjectBase* o, ScriptValue* result, const std::vector<double>& args) {
    Held push;
    JS_Get(g_JSPrototypes.array, &push.v, "push");
    std::vector<ScriptValue> list;
    for (double d : args) list.push_back(R(d));
    JS_CallFunction(o, result, push.v.obj, static_cast<int32_t>(list.size()), list.data());
}

// What was logged, "length" ("<none>" when it reads as no number) and
// elements 0 .. length - 1 read through [[Get]] ("_" for undefined; past
// sixteen only the last, after "...").
std::string Outcome(VxObjectBase* o) {
    Held length;
    JS_Get(o, &length.v, "length");
    std::string text = s_log + "length " + (length.v.Kind() == VALUE_REAL ? Text(length.v) : "<none>") + ":";
    const int64_t n = length.v.Kind() == VALUE_REAL ? static_cast<int64_t>(length.v.real) : 0;
    for (int64_t k = 0; k < n; ++k) {
        if (k == 16 && n > 17) {
            text += " ...";
            k = n - 1;
        }
        Held element;
        JS_Get(o, &element.v, std::to_string(k).c_str());
        const ScriptValueKind kind = element.v.Kind();
        text += " " + (kind == VALUE_UNDEFINED || kind == VALUE_UNSET ? std::string("_") : Text(element.v));
    }
    return text;
}

struct PushCase {
    const char* name;
    std::function<VxObjectBase*()> make;  // run inside the test, after the standard objects exist
    std::vector<double> args;
    bool plain;           // the plain path is open to it
    const char* result;   // push's result as text, "<none>" when left unset
    const char* outcome;  // Outcome afterwards
    const char* thrown = "";
    int64_t bound = kJSDefaultMaxElements;
};

// A fresh fixture for each case: several of them end the plain writes for the rest of a run.
class JSArrayPlainPush : public JSStandardTest, public ::testing::WithParamInterface<PushCase> {};

TEST_P(JSArrayPlainPush, GivesWhatTheGenericStepsGive) {
    const PushCase& c = GetParam();
    s_log.clear();
    VxObjectBase* o = c.make();
    JS_ResetExceptionState();
    s_log.clear();
    const int64_t bound = g_JSMaxElements;
    g_JSMaxElements = c.bound;
    EXPECT_EQ(JS_PlainArrayStore(o) != nullptr && JS_ArrayHasPlainLength(o), c.plain);
    Held result;
    Push(o, &result.v, c.args);
    EXPECT_EQ(Thrown(), c.thrown);
    EXPECT_EQ(result.v.Kind() == VALUE_UNSET ? "<none>" : Text(result.v), c.result);
    EXPECT_EQ(Outcome(o), c.outcome);
    g_JSMaxElements = bound;
}

const PushCase kPushCases[] = {
    {"AnEmptyArray", [] { return MakeArray({}); }, {1, 2}, true, "2", "length 2: 1 2"},
    {"HolesAndUndefinedElementsStay",
     [] { return MakeArray({R(1), JS_UnsetValue(), ScriptValue_Undefined()}); }, {4}, true, "4", "length 4: 1 _ _ 4"},
    {"NoArguments", [] { return MakeArray({R(1)}); }, {}, true, "1", "length 1: 1"},
    {"UpToTheBound", [] { return MakeArray({R(1)}); }, {2, 3}, true, "3", "length 3: 1 2 3", "", 3},
    {"PastTheBoundNothingChanges", [] { return MakeArray({R(1)}); }, {2, 3}, true, "<none>", "length 1: 1",
     kJSInvalidLengthText, 2},
    {"NotExtensible",
     [] {
         VxObjectBase* a = MakeArray({R(1)});
         ObjectCall("preventExtensions", {JS_ObjectValue(a)});
         return a;
     },
     {2}, false, "2", "length 2: 1 _"},
    {"Frozen",
     [] {
         VxObjectBase* a = MakeArray({R(1)});
         ObjectCall("freeze", {JS_ObjectValue(a)});
         return a;
     },
     {2}, false, "2", "length 2: 1 _"},
    {"LengthDefinedAgainReadOnly",
     [] { return WithLengthDefinedAgain({{"value", R(5)}, {"writable", ScriptValue_Bool(false)}}); }, {2}, false, "6",
     "length 5: 1 _ _ _ _"},
    {"LengthDefinedAgainWithAnotherGetterAndSetter",
     [] {
         return WithLengthDefinedAgain(
             {{"get", JS_ObjectValue(Function(LoggingGetter))}, {"set", JS_ObjectValue(Function(LoggingSetter))}});
     },
     {2}, false, "11", "get set 11 get length 10: 1 _ _ _ _ _ _ _ _ _"},
    {"AReadOnlyElementKeptApartAtTheIndexPushed",  // defined far past the length, then reached by it
     [] {
         VxObjectBase* a = MakeArray({R(1)});
         Define(a, "65537", {{"value", R(9)}});
         Put(a, "length", R(65537));
         return a;
     },
     {2}, false, "65538", "length 65538: 1 _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ ... _"},
    {"AnArrayLikeObject",
     [] {
         VxObjectBase* o = JS_NewObject();
         Put(o, "length", R(1));
         Put(o, "0", R(5));
         return o;
     },
     {6}, false, "2", "length 2: 5 6"},
    {"AnArgumentsObjectWithAStoreOfItsOwn",
     [] {
         ScriptValue args[2] = {R(1), R(2)};
         return JS_CreateArgumentsObject(nullptr, 2, args, false);
     },
     {3}, false, "3", "length 3: 1 2 3"},
    // The rest end the plain writes for every Array.
    {"AGetterOnTheArrayPrototypeAtTheIndexPushed",
     [] {
         Define(g_JSPrototypes.array, "1", {{"get", JS_ObjectValue(Function(LoggingGetter))}});
         return MakeArray({R(1)});
     },
     {2}, false, "2", "get length 2: 1 _"},
    {"AReadOnlyIndexOnTheObjectPrototype",
     [] {
         Define(g_JSPrototypes.object, "1", {{"value", R(9)}, {"writable", ScriptValue_Bool(false)}});
         return MakeArray({R(1)});
     },
     {2}, false, "2", "length 2: 1 _"},
    {"AnInstanceVariableNamedByAnIndexSetOnTheArrayPrototype",  // as a with-statement over it would set it
     [] {
         Code_Variable_Define("1", kVariableScopeInstance, 2);
         g_JSPrototypes.array->m_pSlots[2] = R(9);
         return MakeArray({R(1)});
     },
     {2}, false, "2", "length 2: 1 _"},
    {"AnAccessorStoredAsAMemberNamedByAnIndex",  // a container's variable named "1" written through an object
     [] {
         VxObjectBase* a = MakeArray({R(1)});
         const ScriptValue pair = JS_ObjectValue(JS_NewAccessorPair(LoggingGetter, LoggingSetter));
         VM_MemberStore(a, "1", kVariableIdSlotBase + 100, &pair);
         return a;
     },
     {2}, false, "2", "set 2 length 2: 1 _"},
    // Its elements stay as members, which [[CanPut]] runs when one is an accessor.
    {"AFreezeRefusedPartWay",
     [] {
         VxObjectBase* a = MakeArray({R(1)});
         Define(a, "x", {{"get", JS_ObjectValue(Function(ChangingGetter))}});
         ObjectCall("freeze", {JS_ObjectValue(a)});
         return a;
     },
     {5}, false, "2", "length 2: 1 5"},
};

INSTANTIATE_TEST_SUITE_P(Cases, JSArrayPlainPush, ::testing::ValuesIn(kPushCases),
                         [](const ::testing::TestParamInfo<PushCase>& info) { return std::string(info.param.name); });

using JSArrayPlain = JSStandardTest;

// With every native level but push's own taken, the generic length read is
// refused (the overflow is reported) and push writes at index 0; the plain
// path must not run in its place.
TEST_F(JSArrayPlain, PushAtTheNativeDepthBoundTakesTheGenericSteps) {
    VxObjectBase* a = MakeArray({R(1)});
    Held result;
    {
        std::vector<std::unique_ptr<JSNativeLevel>> levels;
        for (int32_t i = 0; i + 1 < kJSNativeDepthLimit; ++i) levels.push_back(std::make_unique<JSNativeLevel>());
        EXPECT_TRUE(JS_ArrayHasPlainLength(a));
        Push(a, &result.v, {2});
    }
    EXPECT_EQ(Text(result.v), "1");
    EXPECT_EQ(Outcome(a), "length 1: 2");
}

// The generic length read gives up while a thrown exception waits for its
// catching frame, and push with it.
TEST_F(JSArrayPlain, PushWithAnExceptionPendingDoesNothing) {
    VxObjectBase* a = MakeArray({R(1)});
    g_JSException.pending = true;
    Held result;
    Push(a, &result.v, {2});
    JS_ResetExceptionState();
    EXPECT_EQ(result.v.Kind(), VALUE_UNSET);
    EXPECT_EQ(Outcome(a), "length 1: 1");
}

// The elements as text with their attribute bits ("_" for a hole).
std::string Slots(VxObjectBase* array) {
    const VxObjectBase* store = JS_ElementStore(array);
    std::string text;
    for (int32_t i = 0; store != nullptr && i < store->m_SlotCount; ++i) {
        const ScriptValue& v = store->m_pSlots[i];
        text += i > 0 ? "|" : "";
        text += v.Kind() == VALUE_UNSET ? std::string("_") : Text(v) + "/" + std::to_string(v.flags & PROPERTY_ALL);
    }
    return text + (store != nullptr && store->m_pMembers->m_Count > 0 ? " and kept apart" : "");
}

// o[key] = value as the interpreter stores it: the plain path, else [[Put]] of the key's text.
bool StoreByKey(VxObjectBase* o, const ScriptValue& key, const ScriptValue& value) {
    if (JS_PlainArrayPutKey(o, &key, &value)) return true;
    Held name;
    JS_ToString(&name.v, &key);
    JS_Put(o, &value, name.Text(), false);
    return false;
}

TEST_F(JSArrayPlain, AnElementStoredByNumberIsWhatItsIndexNameWouldStore) {
    const int64_t bound = g_JSMaxElements;
    g_JSMaxElements = 4;
    // Elements 1 (writable), 2 (read-only), a hole, an undefined element that is read-only.
    const auto make = [] {
        VxObjectBase* a = MakeArray({R(1), R(2), JS_UnsetValue(), ScriptValue_Undefined()});
        JS_ElementStore(a)->m_pSlots[1].flags = PROPERTY_ENUMERABLE;
        JS_ElementStore(a)->m_pSlots[3].flags = 0;
        return a;
    };
    const struct {
        ScriptValue key;
        bool plain;  // taken by the plain path
    } cases[] = {
        {R(0), true},   {ScriptValue_Int32(1), true}, {R(2), true},  {ScriptValue_Int64(3), true},
        {R(-0.0), true}, {R(4), true},  // at the bound: the RangeError
        {R(5), false},  // past the count: the gap is filled on the generic path
        {R(1.5), false}, {R(-1), false}, {R(4294967296.0), false}, {Str("0"), false},
    };
    for (const auto& c : cases) {
        JS_ResetExceptionState();
        VxObjectBase* plain = make();
        VxObjectBase* generic = make();
        const ScriptValue value = R(7);
        EXPECT_EQ(StoreByKey(plain, c.key, value), c.plain) << Text(c.key);
        const std::string plainThrown = Thrown();
        JS_ResetExceptionState();
        Held name;
        JS_ToString(&name.v, &c.key);
        JS_Put(generic, &value, name.Text(), false);
        EXPECT_EQ(plainThrown, Thrown()) << Text(c.key);
        EXPECT_EQ(Slots(plain), Slots(generic)) << Text(c.key);
        ScriptValue key = c.key;
        ScriptValue_Free(&key);
    }
    JS_ResetExceptionState();
    g_JSMaxElements = bound;

    // No Array, though it inherits from the Array prototype and holds an
    // object in its slot 1 (as a variable of that slot would): no store.
    VxObjectBase* o = JS_NewObject();
    JS_SetPrototype(o, g_JSPrototypes.array);
    VxObjectBase* held = JS_NewBareObject();
    o->m_pSlots[1] = JS_ObjectValue(held);
    EXPECT_FALSE(StoreByKey(o, R(0), R(7)));
    EXPECT_EQ(held->m_pSlots[0].Kind(), VALUE_UNSET);
}

// An accessor defined on an element runs its setter, which the plain path cannot do.
TEST_F(JSArrayPlain, AnElementAccessorTakesTheGenericSteps) {
    VxObjectBase* a = MakeArray({R(1)});
    Define(a, "0", {{"set", JS_ObjectValue(Function(LoggingSetter))}});
    s_log.clear();
    const ScriptValue key = R(0), value = R(7);
    EXPECT_FALSE(StoreByKey(a, key, value));
    EXPECT_EQ(s_log, "set 7 ");
}

}  // namespace JSArrayPlainTest
