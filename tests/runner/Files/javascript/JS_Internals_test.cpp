// The internal built-ins called the way the interpreter calls them, the
// Error objects and throws, and the calls of function objects that need no
// bytecode.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "JSRuntimeFixture.h"
#include "Files/Code/Code_Arguments.h"
#include "Files/Code/Code_Function.h"
#include "Files/Instance/Instance_Services.h"
#include "Files/javascript/JS_Call.h"
#include "Files/javascript/JS_Internals.h"
#include "Files/javascript/JS_Iterator.h"

namespace {

// The internals are registered on top of the runtime fixture's state and the function table is
// freed before that state is torn down. Call looks a built-in up in the table and invokes its
// handler directly, and ThrownMessage reads what the handler threw, so no test here needs compiled
// script code.
class JSInternals : public JSRuntimeTest {
protected:
    void SetUp() override {
        JSRuntimeTest::SetUp();
        JS_RegisterInternals();
    }
    void TearDown() override {
        Code_Function_Free();
        JSRuntimeTest::TearDown();
    }
    // Calls the built-in of that name as the interpreter does (self is "this"),
    // then releases the arguments as the interpreter does.
    static void Call(const char* name, ScriptValue* result, std::initializer_list<ScriptValue> args,
                     VxObjectBase* self = nullptr) {
        int32_t id = -1;
        // A failed ASSERT returns from this helper, not from the test. It keeps an id of -1 from
        // being used as an index below.
        ASSERT_TRUE(Code_Function_FindId(name, &id)) << name;
        ScriptValue list[8];
        int32_t n = 0;
        for (const ScriptValue& a : args) list[n++] = a;
        // The same object is passed for both instance parameters. The handler does not take over
        // the arguments: they are released right after it, so tests pass fresh values and leave
        // the freeing to Call.
        g_pBuiltinFunctions[id].handler(result, JS_AsInstance(self), JS_AsInstance(self), n, list);
        for (int32_t i = 0; i < n; ++i) ScriptValue_Free(&list[i]);
    }
    // The message of the thrown Error object ("" when the thrown value is none).
    static std::string ThrownMessage() {
        VxObjectBase* error = JS_AsObject(g_JSException.thrown);
        const VariableListEntry* m = error != nullptr ? JS_FindMember(error, "message") : nullptr;
        return m != nullptr ? JS_TextOf(&m->value) : "";
    }
};

void Nothing(ScriptValue*, CInstance*, CInstance*, int32_t, ScriptValue*) {}

TEST_F(JSInternals, TheTwentyOneAreRegisteredInTheirOrder) {
    // A function's position is its id, since Call uses the id as index into g_pBuiltinFunctions.
    // Registering in another order would change the ids.
    const char* const order[] = {"$ERROR", "ERROR", "testFailed", "@@typeof@@", "@@new@@", "@@delete@@",
                                 "@@try_hook@@", "@@try_unhook@@", "@@throw@@", "@@finish_catch@@",
                                 "@@finish_finally@@", "@@script_ref@@", "@@instanceof@@", "@@This@@",
                                 "@@GlobalScope@@", "@@NewArray@@", "@@NewObject@@", "@@NewProperty@@",
                                 "@@ForInIterator@@", "@@ForInIteratorGetNext@@", "@@ForInIteratorDelete@@"};
    // These line up with the names above. A count of 0 does not mean that no arguments come:
    // @@NewObject@@ has 0 here and is given five further down.
    const int32_t counts[] = {1, 1, 1, 1, 1, 1, 2, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0};
    // ASSERT, because the loop indexes the table up to 20.
    ASSERT_EQ(g_BuiltinFunctionCount, 21);
    for (int32_t i = 0; i < 21; ++i) {
        EXPECT_STREQ(g_pBuiltinFunctions[i].name, order[i]);
        EXPECT_EQ(g_pBuiltinFunctions[i].argumentCount, counts[i]) << order[i];
        EXPECT_EQ(g_pBuiltinFunctions[i].flag, 1) << order[i];
    }
}

TEST_F(JSInternals, TypeofNamesEveryKind) {
    VxObjectBase* nullCall = JS_NewObject();
    // Having the [[Call_Cpp]] member is what makes typeof answer "function", even when the pointer
    // in it is null.
    nullCall->AddFunctionProperty("[[Call_Cpp]]", nullptr, 0);
    const struct {
        ScriptValue v;
        const char* type;
    } cases[] = {
        {ScriptValue_Real(1), "number"}, {ScriptValue_Int64(2), "number"}, {Str("s"), "string"},
        {ScriptValue_Undefined(), "undefined"}, {JS_UnsetValue(), "undefined"}, {JS_ObjectValue(JS_NewObject()), "object"},
        {JS_ObjectValue(nullCall), "function"}, {JS_NullValue(), "object"}, {ScriptValue_Bool(false), "boolean"},
        {JS_EmptyValue(VALUE_VEC4), "[[unknown]]"},
    };
    // A value that was never set reads as "undefined", null as "object", and a kind that scripts
    // have no type for as "[[unknown]]".
    for (const auto& c : cases) {
        Held type;
        Call("@@typeof@@", &type, {c.v});
        EXPECT_STREQ(type.Text(), c.type);
    }
}

TEST_F(JSInternals, NewRefusesWhatCannotConstruct) {
    VxObjectBase* plain = JS_NewObject();
    const struct {
        ScriptValue constructor;
        const char* message;
        const char* kind;
    } cases[] = {
        {JS_UnsetValue(), "Trying to find a constructor which does not exist", "ReferenceError"},
        {ScriptValue_Real(3), "Trying to construct something which isn't an object", "TypeError"},
        {JS_ObjectValue(plain), "Trying to construct something that isn't a function", "TypeError"},
    };
    // The refusals come in order: no value at all, a value that is no object, an object that is no
    // function. The exception state is not reset between rows, so each throw also has to replace
    // the one before.
    for (const auto& c : cases) {
        Held result;
        Call("@@new@@", &result, {c.constructor});
        EXPECT_EQ(ThrownMessage(), c.message);
        EXPECT_STREQ(JS_TextOf(&JS_FindMember(JS_AsObject(g_JSException.thrown), "name")->value), c.kind);
    }
    Held made;
    // Nothing writes no result, so the object that arrives must have been made by the construction
    // itself.
    Call("@@new@@", &made, {JS_ObjectValue(JS_NewFunctionObject(Nothing, 0, true))});
    ASSERT_NE(JS_AsObject(made.v), nullptr);
    EXPECT_TRUE(JS_HasClass(made.v.obj, "Object"));
}

TEST_F(JSInternals, InstanceofChecksBothSidesAndTheHook) {
    VxObjectBase* function = JS_NewFunctionObject(Nothing, 0, true);
    JS_AttachPrototypeSlot(function, PROPERTY_CONFIGURABLE | PROPERTY_WRITABLE);
    VxObjectBase* instance = JS_NewObject();
    // The instance is linked to the object in the function's slot 0, the very one instanceof looks
    // for along the chain. The function itself is not linked to it and so answers false.
    JS_SetPrototype(instance, JS_AsObject(function->m_pSlots[0]));
    VxObjectBase* withoutHook = JS_NewObject();
    VxObjectBase* nullHook = JS_NewObject();
    // A hook that is present but null is told apart from a missing one, by the (1) and (2) that
    // end the messages.
    nullHook->AddFunctionProperty("[[HasInstance]]", nullptr, 0);
    // This function has the hook but was given no prototype slot, so the check gets as far as the
    // prototype and fails there.
    VxObjectBase* noPrototype = JS_NewFunctionObject(Nothing, 0, true);
    const ScriptValue one = ScriptValue_Real(1);
    const struct {
        ScriptValue constructor, value;
        const char* message;  // "" when nothing is thrown
        bool answer;
    } cases[] = {
        {JS_ObjectValue(function), JS_ObjectValue(instance), "", true},
        {JS_ObjectValue(function), JS_ObjectValue(function), "", false},
        {JS_ObjectValue(function), one, "", false},
        {JS_ObjectValue(function), JS_UnsetValue(), "lhs of instanceof does not exist", false},
        {JS_UnsetValue(), one, "rhs of instanceof does not exist", false},
        {one, one, "Trying to look for instances of something which isn't an object", false},
        {JS_ObjectValue(withoutHook), one, "Trying to find instances of something which isn't a function (2)", false},
        {JS_ObjectValue(nullHook), one, "Trying to find instances of something which isn't a function (1)", false},
        {JS_ObjectValue(noPrototype), JS_ObjectValue(instance), "Left-hand side of instanceof is not an object", false},
    };
    for (const auto& c : cases) {
        // Rows that throw nothing expect an empty message, which a leftover error object would
        // spoil.
        JS_ResetExceptionState();
        Held result;
        // The constructor comes first and the tested value second, the reverse of how a script
        // writes "value instanceof constructor".
        Call("@@instanceof@@", &result, {c.constructor, c.value});
        EXPECT_EQ(ThrownMessage(), c.message);
        // A row that throws must not leave a true answer behind either.
        EXPECT_EQ(result.v.Kind() == VALUE_BOOL && result.v.real != 0, c.answer) << c.message;
    }
}

TEST_F(JSInternals, LiteralsMakeObjectsArraysAndAccessors) {
    Held object;
    // Names and values alternate. The fifth argument is a name without a value, so it is dropped
    // instead of reading past the end of the list.
    Call("@@NewObject@@", &object, {Str("slotted"), ScriptValue_Real(1), Str("m"), ScriptValue_Real(2), Str("trailing")});
    ASSERT_NE(JS_AsObject(object.v), nullptr);
    // "slotted" lands in slot 3 while "m" becomes a named member; both get the full set of
    // attributes.
    EXPECT_EQ(RealOf(object.v.obj->m_pSlots[3]), 1.0);
    EXPECT_EQ(object.v.obj->m_pSlots[3].flags, uint32_t{PROPERTY_ALL});
    EXPECT_EQ(JS_FindMember(object.v.obj, "m")->value.flags, uint32_t{PROPERTY_ALL});
    EXPECT_EQ(JS_FindMember(object.v.obj, "trailing"), nullptr);

    Held array;
    Call("@@NewArray@@", &array, {Str("a"), ScriptValue_Real(2)});
    // Elements live in a separate store object, not among the array's own members, so a missing
    // store has to be caught before its slots are read.
    VxObjectBase* store = JS_ElementStore(array.v.obj);
    ASSERT_NE(store, nullptr);
    ASSERT_EQ(store->m_SlotCount, 2);
    EXPECT_EQ(store->m_pSlots[1].flags, uint32_t{PROPERTY_ALL});
    Held length;
    JS_Get(array.v.obj, &length, "length");
    EXPECT_EQ(RealOf(length.v), 2.0);

    VxObjectBase* getter = JS_NewFunctionObject(Nothing, 0, false);
    Held pair;
    // The setter comes first and the getter second, but the pair keeps them the other way round:
    // the second argument goes to slot 0, and the undefined first one leaves slot 1 unset.
    Call("@@NewProperty@@", &pair, {ScriptValue_Undefined(), JS_ObjectValue(getter)});
    ASSERT_TRUE(JS_IsAccessorPair(&pair.v));
    EXPECT_EQ(pair.v.obj->m_pSlots[0].Kind(), VALUE_ACCESSOR);
    EXPECT_EQ(pair.v.obj->m_pSlots[0].obj, getter);
    EXPECT_EQ(pair.v.obj->m_pSlots[1].Kind(), VALUE_UNSET);
}

TEST_F(JSInternals, ForInOverNothingGivesNoIteratorAndAStrayValueIsReported) {
    Held it;
    // Looping over null is no error. It yields undefined in place of an iterator, and a loop has
    // to check for that before it asks for a name.
    Call("@@ForInIterator@@", &it, {JS_NullValue()});
    EXPECT_EQ(it.v.Kind(), VALUE_UNDEFINED);
    Held next;
    Call("@@ForInIteratorGetNext@@", &next, {it.v});
    EXPECT_TRUE(errors_->Says(
        "For-in loop stack inbalance - expecting the iterator to be on top of the stack at this point"))
        << errors_->Report();
    // Clear the expected report, so that the next check can show that deleting undefined reports
    // nothing.
    errors_->Reset();
    Call("@@ForInIteratorDelete@@", &next, {it.v});  // undefined: nothing to free
    EXPECT_FALSE(errors_->Reported());
    Held text;
    Call("@@ForInIterator@@", &it, {Str("ab")});  // a String object's index members
    ASSERT_EQ(it.v.Kind(), VALUE_ITERATOR);
    std::vector<std::string> names;  // named members: in the order of their buckets
    // Four calls for two names: those past the end must give something other than a string and
    // must not fail.
    for (int32_t i = 0; i < 4; ++i) {
        Call("@@ForInIteratorGetNext@@", &next, {it.v});
        if (next.v.Kind() == VALUE_STRING) names.push_back(next.Text());
    }
    // Bucket order is not index order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"0", "1"}));
    Call("@@ForInIteratorDelete@@", &next, {it.v});
    // The value in it.v still carries the old pointer after the delete. The iterator is no longer
    // among the live ones, so the second delete finds nothing to free.
    EXPECT_EQ(JS_FindLivePropertyIterator(it.v.ptr), nullptr);
    Call("@@ForInIteratorDelete@@", &next, {it.v});  // a second delete of the same value frees nothing
}

TEST_F(JSInternals, TestReportsKeepTheirTextVerbatim) {
    Held none;
    // Used as a format string, this text would lose its %d and %s. The report must carry it as
    // plain text.
    Call("$ERROR", &none, {Str("100%d done %s")});
    EXPECT_TRUE(errors_->Says("100%d done %s")) << errors_->Report();
}

TEST_F(JSInternals, ThisAndScriptRefsOutsideBytecode) {
    VxObjectBase* self = JS_NewObject();
    Held result;
    Call("@@This@@", &result, {}, self);
    EXPECT_EQ(JS_AsObject(result.v), self);
    // Starting from 5 makes an untouched result visible; an empty start would look the same as a
    // result that was cleared.
    Held kept(ScriptValue_Real(5));
    Call("@@script_ref@@", &kept, {ScriptValue_Int32(100000 + 7)});  // no such script
    EXPECT_EQ(RealOf(kept.v), 5.0);
}

// --- errors and throws ---

TEST_F(JSInternals, ErrorObjectsCarryNameMessageAndTheirKindsPrototype) {
    VxObjectBase* rangePrototype = JS_NewObject();
    // A fresh object is put in place before the throw, which shows that the prototype is picked by
    // kind from g_JSPrototypes when the error is made.
    g_JSPrototypes.error[JS_ERROR_RANGE] = rangePrototype;
    JS_ThrowRangeError("out of range");
    VxObjectBase* error = JS_AsObject(g_JSException.thrown);
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(JS_HasClass(error, "Error"));
    EXPECT_EQ(JS_GetPrototypeObject(error), rangePrototype);
    EXPECT_EQ(ThrownMessage(), "out of range");
    EXPECT_TRUE(g_JSException.active);

    Held made;
    // Called without arguments, the message member still exists and is an empty text, so readers
    // of "message" find a string either way.
    JS_TypeError_Construct(&made, nullptr, nullptr, 0, nullptr);
    EXPECT_STREQ(JS_TextOf(&JS_FindMember(made.v.obj, "message")->value), "");
    EXPECT_STREQ(JS_TextOf(&JS_FindMember(made.v.obj, "name")->value), "TypeError");
    // The made error holds a prototype object in its slot 0, whose "constructor" points back at
    // the error. This is separate from the prototype that its chain leads to.
    VxObjectBase* prototype = JS_AsObject(made.v.obj->m_pSlots[0]);
    ASSERT_NE(prototype, nullptr);
    EXPECT_EQ(JS_AsObject(JS_FindMember(prototype, "constructor")->value), made.v.obj);
}

TEST_F(JSInternals, AnUnhandledThrowReportsItsText) {
    Held none;
    // With no try block to go to, the throw ends in a report of the value's text and nothing stays
    // pending.
    Call("@@throw@@", &none, {Str("oops")});
    EXPECT_TRUE(errors_->Says("Unable to find a handler for exception oops")) << errors_->Report();
    EXPECT_FALSE(g_JSException.pending);
    errors_->Reset();
    // Finishing the catch clears the active flag, which is the state @@finish_finally@@ needs
    // below in order not to throw again.
    Call("@@finish_catch@@", &none, {});
    EXPECT_FALSE(g_JSException.active);
    Held unchanged(ScriptValue_Real(3));
    Call("@@finish_finally@@", &unchanged, {});  // nothing active: no rethrow, the result stays
    EXPECT_EQ(RealOf(unchanged.v), 3.0);
    EXPECT_FALSE(errors_->Reported());
}

// What JS_Install hands the rest of the runner; the hooks go again at the end.
class JSInstalled : public JSInternals {
protected:
    void SetUp() override {
        JSInternals::SetUp();
        // Installed last, when the runtime and the internals are already in place.
        JS_Install();
    }
    void TearDown() override {
        // Collector roots and hooks are global, so any left behind would carry over into tests
        // that never call JS_Install. They go before the base fixture tears down the state that
        // the callbacks work on.
        VM_RemoveCollectorRoot(JS_MarkExceptionState, nullptr);
        VM_RemoveCollectorRoot(JS_MarkPropertyIterators, nullptr);
        VM_RemoveCollectorRoot(JS_MarkPrototypes, nullptr);
        Arg_SetObjectToNumberHook(nullptr);
        Text_SetObjectHook(nullptr);
        g_InstanceServices.createNativeAccessor = nullptr;
        g_InstanceServices.accessorGet = nullptr;
        g_InstanceServices.accessorSet = nullptr;
        JSInternals::TearDown();
    }
};

void Three(ScriptValue* result, CInstance*, CInstance*, int32_t, ScriptValue*) { ScriptValue_SetReal(result, 3); }

TEST_F(JSInstalled, ArgumentGettersConvertObjectsThroughValueOf) {
    VxObjectBase* object = JS_NewObject();
    object->AddObjectProperty("valueOf", JS_NewFunctionObject(Three, 0, false), PROPERTY_ALL);
    const ScriptValue value = JS_ObjectValue(object);
    // The getter finds an object where it wants a number, goes through the installed hook, and the
    // hook calls valueOf, here Three, which gives 3.
    EXPECT_EQ(Arg_GetReal(&value, 0), 3.0);
    EXPECT_EQ(g_InstanceServices.createNativeAccessor, &JS_SharedNativeAccessor);
    EXPECT_EQ(g_InstanceServices.accessorGet, &JS_AccessorGet);
}

void SelfText(ScriptValue* result, CInstance* self, CInstance*, int32_t, ScriptValue*) {
    // "<" + the text of this object (a cycle: printed as nothing) + ">"
    TextBuffer buffer{};
    // The function appends the text of the very object that is being printed, which would recurse
    // without end if nothing stopped it.
    const ScriptValue me = JS_ObjectValue(JS_ThisObject(self));
    TextBuffer_Append(&buffer, "<");
    ScriptValue_AppendText(&buffer, &me);
    TextBuffer_Append(&buffer, ">");
    ScriptValue_SetString(result, buffer.base);
    TextBuffer_Free(&buffer);
}

TEST_F(JSInstalled, ObjectsPrintThroughTheirToStringOnceInACycle) {
    VxObjectBase* object = JS_NewObject();
    const ScriptValue value = JS_ObjectValue(object);
    TextBuffer buffer{};
    ScriptValue_AppendText(&buffer, &value);  // no toString: nothing
    EXPECT_EQ(buffer.end, buffer.base);
    object->AddObjectProperty("toString", JS_NewFunctionObject(SelfText, 0, false), PROPERTY_ALL);
    // The outer call runs SelfText, which writes "<", asks for the same object's text, gets
    // nothing because that object is already being printed, and writes ">".
    ScriptValue_AppendText(&buffer, &value);
    EXPECT_STREQ(buffer.base, "<>");
    TextBuffer_Free(&buffer);
}

TEST_F(JSInstalled, AnIteratorKeepsTheObjectItWalksThroughACollection) {
    const ScriptValue text = Str("xy");
    Held wrapper;
    ASSERT_EQ(F_JS_ToObject(&wrapper, &text), 0);
    ScriptValue_Free(const_cast<ScriptValue*>(&text));
    JSPropertyIterator* it = JS_NewPropertyIterator(wrapper.v.obj, PROPERTY_ENUMERABLE, true);
    wrapper.v = JS_UnsetValue();  // only the iterator holds the wrapper now
    // JS_Install registered JS_MarkPropertyIterators as a root. Through it the wrapper is reached;
    // otherwise it would be freed while the iterator still points into it.
    VM_CollectGarbage(nullptr);
    int32_t names = 0;
    Held name;
    while (it->Next(&name)) ++names;
    JS_FreePropertyIterator(it);
    // "xy" has two index members, "0" and "1".
    EXPECT_EQ(names, 2);
}

TEST_F(JSInstalled, ThePrototypesSurviveACollection) {
    VxObjectBase* prototype = JS_NewObject();
    g_JSPrototypes.error[JS_ERROR_URI] = prototype;
    // Nothing but the prototype table refers to this object, so the marking of prototypes has to
    // cover the error kinds as well.
    EXPECT_FALSE(VM_CollectGarbage(prototype));  // reached
}

TEST_F(JSInstalled, TheThrownValueSurvivesACollection) {
    VxObjectBase* thrown = JS_NewObject();
    thrown->AddRealProperty("kept", 1, PROPERTY_ALL);
    const ScriptValue value = JS_ObjectValue(thrown);
    JS_ThrowValue(&value);
    // Drop whatever the throw reported, since it had no handler to go to.
    errors_->Reset();
    EXPECT_FALSE(VM_CollectGarbage(thrown));  // reached
    // After a full collection the member is read back, which shows that the object's contents
    // outlive it along with the object.
    VM_CollectGarbage(nullptr);
    EXPECT_NE(JS_FindMember(thrown, "kept"), nullptr);
}

// --- calls without bytecode ---

TEST_F(JSInternals, ConstructionTakesThePrototypeFromSlotZero) {
    VxObjectBase* function = JS_NewObject();
    // The null script hook leaves no bytecode to run, so the construction comes down to making an
    // object and linking its prototype.
    function->AddFunctionProperty("[[Call_Script]]", nullptr, 0);
    JS_AttachPrototypeSlot(function, PROPERTY_CONFIGURABLE | PROPERTY_WRITABLE);
    VxObjectBase* prototype = JS_AsObject(function->m_pSlots[0]);
    Held made;
    JS_ConstructScriptFunction(&made, JS_AsInstance(function), nullptr, 0, nullptr);
    EXPECT_EQ(JS_GetPrototypeObject(made.v.obj), prototype);
    // A copy is kept because made is overwritten by the second construction below.
    const ScriptValue madeValue = made.v;
    // The answer has three values: 1 for an instance, 0 for none, and 2 when the function has no
    // prototype object to compare with.
    EXPECT_EQ(JS_HasInstance(function, &madeValue), 1);
    const ScriptValue functionValue = JS_ObjectValue(function);
    EXPECT_EQ(JS_HasInstance(function, &functionValue), 0);
    ScriptValue_SetReal(&function->m_pSlots[0], 4);  // slot 0 overwritten with a number
    JS_ConstructScriptFunction(&made, JS_AsInstance(function), nullptr, 0, nullptr);
    // A number cannot serve as a prototype, so the new object gets null instead.
    EXPECT_EQ(JS_FindMember(made.v.obj, "[[Prototype]]")->value.Kind(), VALUE_NULL);
    // The first object was an instance a moment ago; now the function has lost its prototype
    // object and the question can no longer be answered.
    EXPECT_EQ(JS_HasInstance(function, &madeValue), 2);
}

TEST_F(JSInternals, ArgumentsObjectsHoldAtLeastTheDeclaredCount) {
    VxObjectBase* function = JS_NewObject();
    // Three parameters are declared and one argument is passed, so the store gets three slots, the
    // missing ones undefined, while "length" below still says 1.
    function->AddRealProperty("length", 3, 0);
    const ScriptValue one = ScriptValue_Real(7);
    VxObjectBase* arguments = JS_CreateArgumentsObject(function, 1, &one, false);
    VxObjectBase* store = JS_ElementStore(arguments);
    ASSERT_NE(store, nullptr);
    ASSERT_EQ(store->m_SlotCount, 3);
    EXPECT_EQ(RealOf(store->m_pSlots[0]), 7.0);
    EXPECT_EQ(store->m_pSlots[0].flags, uint32_t{PROPERTY_ALL});
    EXPECT_EQ(store->m_pSlots[2].Kind(), VALUE_UNDEFINED);
    Held v;
    JS_Get(arguments, &v, "length");
    EXPECT_EQ(RealOf(v.v), 1.0);
    JS_Get(arguments, &v, "0");
    EXPECT_EQ(RealOf(v.v), 7.0);
    JS_Get(arguments, &v, "callee");
    EXPECT_EQ(JS_AsObject(v.v), function);
    // With true as the last argument the object gets no callee.
    EXPECT_EQ(JS_FindMember(JS_CreateArgumentsObject(function, 0, nullptr, true), "callee"), nullptr);
}

bool s_Builtin = false;
bool BuiltinGetter(CInstance*, int32_t index, ScriptValue* out) {
    s_Builtin = true;
    // The index is written as the value, so the test can see which one the accessor passes on.
    ScriptValue_SetReal(out, index);
    return true;
}

TEST_F(JSInternals, NativeAccessorsCallBuiltInVariableAccessors) {
    VxObjectBase* pair = JS_CreateNativeAccessor(BuiltinGetter, nullptr);
    // A missing setter leaves its slot unset, not filled with an empty function object.
    EXPECT_EQ(pair->m_pSlots[1].Kind(), VALUE_UNSET);
    VxObjectBase* getter = pair->m_pSlots[0].obj;
    EXPECT_FALSE(JS_ObjectIsCallable(getter));  // a built-in accessor alone is not callable
    Held out;
    EXPECT_TRUE(JS_AccessorGet(pair, &out));
    EXPECT_TRUE(s_Builtin);
    EXPECT_EQ(RealOf(out.v), 0.0);
    Held called(ScriptValue_Real(9));
    // The call reports that it is done without having run the accessor, so the 9 stored beforehand
    // is still there.
    EXPECT_EQ(JS_CallFunction(nullptr, &called, getter, 0, nullptr), JS_DONE);  // [[Call]] does not run it
    EXPECT_EQ(RealOf(called.v), 9.0);
}

bool BuiltinSetter(CInstance*, int32_t, ScriptValue*) { return true; }

TEST_F(JSInternals, InstancesShareOnePairPerBuiltInVariableWhileItLives) {
    // A pair is found again by its getter and setter together, so the same two give the same
    // object and a different setter gives another.
    VxObjectBase* first = JS_SharedNativeAccessor(BuiltinGetter, BuiltinSetter);
    EXPECT_EQ(JS_SharedNativeAccessor(BuiltinGetter, BuiltinSetter), first);
    EXPECT_NE(JS_SharedNativeAccessor(BuiltinGetter, nullptr), first);
    VM_CollectGarbage(nullptr);  // nothing holds the pairs: they are freed
    // The freed pair must have been forgotten, or this would return a dangling pointer. The
    // addresses are not compared, because the new pair may reuse the old memory; its kind, its
    // setter and a working getter are checked instead.
    VxObjectBase* again = JS_SharedNativeAccessor(BuiltinGetter, BuiltinSetter);
    ASSERT_EQ(again->m_Kind, VXOBJECT_ACCESSOR_PAIR);
    EXPECT_EQ(again->m_pSlots[1].Kind(), VALUE_ACCESSOR);
    Held out;
    s_Builtin = false;
    EXPECT_TRUE(JS_AccessorGet(again, &out));
    EXPECT_TRUE(s_Builtin);
}

TEST_F(JSInternals, IsCallableOfAnArrayValueIsAnError) {
    ScriptValue array = ScriptValue_Undefined();
    array.kind = VALUE_ARRAY;
    // The pointer can stay null, because the answer depends on the value's kind: an array value
    // gives false along with a report.
    array.arr = nullptr;
    EXPECT_FALSE(JS_IsCallable(&array));
    EXPECT_TRUE(errors_->Says("unhandled type for JS_IsCallable")) << errors_->Report();
}

}  // namespace
