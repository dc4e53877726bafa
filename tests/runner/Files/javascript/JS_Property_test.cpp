// The property model and the property operations: where properties are
// stored, extensibility, accessors, [[DefineOwnProperty]] refusals,
// [[Delete]], descriptors and the element paths of Array objects.

#include "JSRuntimeFixture.h"
#include "Files/javascript/JS_Array.h"
#include "Files/javascript/JS_Call.h"

namespace {

// Both helpers go through the runtime's own define and get operations, so a test that builds with
// WithProperty and checks with Read leans on those two paths as well as on the one it is about.
class JSProperty : public JSRuntimeTest {
protected:
    // Defines a data property with the attributes on a fresh plain object.
    static VxObjectBase* WithProperty(const char* name, double value, uint32_t attributes) {
        VxObjectBase* object = JS_NewObject();
        ScriptValue d = ScriptValue_Real(value);
        // The attributes travel in the flags field of the value itself; the value handed to the
        // define doubles as its descriptor.
        d.flags = attributes;
        // A define answers 1 when accepted; a refusal gives 2 with the throw flag and 0 without
        // it. This has to be an EXPECT, because a gtest ASSERT cannot be used in a function that
        // returns a value.
        EXPECT_EQ(JS_DefineOwnProperty(object, name, &d, true), 1);
        return object;
    }
    static double Read(VxObjectBase* object, const char* name) {
        Held v;
        JS_Get(object, &v, name);
        return RealOf(v.v);
    }
};

// Stands in as getter, constructor and plain function. It ignores receiver and arguments, so a 42
// shows that it ran and anything else shows that it did not.
void FortyTwo(ScriptValue* result, CInstance*, CInstance*, int32_t, ScriptValue*) { ScriptValue_SetReal(result, 42); }
// A native is a bare function pointer without captures, so the setter can only report back through
// a variable at this level.
double s_Stored = 0;
// The -1 marks a call that came without an argument. The kind is not checked before real is read,
// so callers must pass a number.
void Store(ScriptValue*, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    s_Stored = argc > 0 ? args[0].real : -1;
}

// The name alone picks the place: the same AddRealProperty call puts "slotted" into m_pSlots[3]
// and leaves the member map without it, while "loose" lands in the map. Read finds the slotted
// value without knowing where it is.
TEST_F(JSProperty, ANameWithASlotLivesInTheSlot) {
    VxObjectBase* object = JS_NewObject();
    object->AddRealProperty("slotted", 5, PROPERTY_ALL);
    EXPECT_EQ(object->m_pMembers->FindByName("slotted"), nullptr);
    EXPECT_EQ(RealOf(object->m_pSlots[3]), 5.0);
    EXPECT_EQ(Read(object, "slotted"), 5.0);
    object->AddRealProperty("loose", 6, PROPERTY_ALL);
    EXPECT_NE(object->m_pMembers->FindByName("loose"), nullptr);
}

// The child is made bare, so its answer can only come from the prototype's "[[Extensible]]"
// member, and switching that one member off changes the answer for both objects.
TEST_F(JSProperty, ExtensibilityComesFromTheChainAndStopsWriters) {
    VxObjectBase* prototype = JS_NewObject();
    VxObjectBase* child = JS_NewBareObject();
    JS_SetPrototype(child, prototype);
    EXPECT_TRUE(JS_IsExtensible(child));
    prototype->AddBoolProperty("[[Extensible]]", false, 0);
    EXPECT_FALSE(JS_IsExtensible(child));  // inherited
    prototype->AddRealProperty("late", 1, PROPERTY_ALL);
    // The Add calls are refused for members that exist too, not just for new names: the class
    // stays "Object". JS_Put differs here, as it still writes an existing property of such an
    // object.
    prototype->AddStringProperty("[[Class]]", "Changed", 0);
    EXPECT_EQ(JS_FindMember(prototype, "late"), nullptr);
    EXPECT_STREQ(JS_GetClass(prototype), "Object");
}

TEST_F(JSProperty, ADefineNeedsAnExtensibleMemberOnTheChain) {
    // JS_IsExtensible says yes for a chain without the member; a define does not.
    VxObjectBase* bare = JS_NewBareObject();
    EXPECT_TRUE(JS_IsExtensible(bare));
    const ScriptValue one = ScriptValue_Real(1);
    // The refusal reads 2 with the throw flag and 0 without. The lookup after both calls shows
    // that neither left a member behind.
    EXPECT_EQ(JS_DefineOwnPropertyDefault(bare, "p", &one, true), 2);
    EXPECT_EQ(JS_DefineOwnPropertyDefault(bare, "p", &one, false), 0);
    EXPECT_EQ(JS_FindMember(bare, "p"), nullptr);
}

// A refusal is all or nothing. In the "frozen made enumerable" row the property is writable, yet
// the 3 is not stored because the flag change is refused, and the value stays 1. The opposite
// change, dropping the enumerable flag, is accepted and the 3 goes in.
TEST_F(JSProperty, RedefinitionFollowsConfigurableAndWritable) {
    const struct {
        const char* name;
        uint32_t current;
        double value;
        uint32_t wanted;
        int32_t code;  // with the throw flag
        // The value read back afterwards. Every property starts at 1, so a refused row must still
        // show 1.
        double after;
    } cases[] = {
        {"same value and flags on a frozen property", PROPERTY_ENUMERABLE, 1, PROPERTY_ENUMERABLE, 1, 1},
        {"another value on a frozen property", 0, 2, 0, 2, 1},
        {"made configurable", 0, 1, PROPERTY_CONFIGURABLE, 2, 1},
        {"frozen made non-enumerable", PROPERTY_ENUMERABLE | PROPERTY_WRITABLE, 3, PROPERTY_WRITABLE, 1, 3},
        {"frozen made enumerable", PROPERTY_WRITABLE, 3, PROPERTY_ENUMERABLE | PROPERTY_WRITABLE, 2, 1},
        {"writable takes a new value", PROPERTY_WRITABLE, 4, PROPERTY_WRITABLE, 1, 4},
        {"configurable takes anything", PROPERTY_CONFIGURABLE, 5, PROPERTY_ALL, 1, 5},
    };
    for (const auto& c : cases) {
        // Each row gets a new object, so attributes changed by one row cannot affect the next.
        VxObjectBase* object = WithProperty("p", 1, c.current);
        ScriptValue d = ScriptValue_Real(c.value);
        d.flags = c.wanted;
        EXPECT_EQ(JS_DefineOwnProperty(object, "p", &d, true), c.code) << c.name;
        EXPECT_EQ(Read(object, "p"), c.after) << c.name;
    }
}

// With any other value these attributes would lock the property: the table above has a flagless 1
// refusing a 2 with code 2. Because the stored value is undefined, the second define is accepted
// as if nothing were there, and 8 is read back.
TEST_F(JSProperty, AnOwnUndefinedCountsAsAbsent) {
    VxObjectBase* object = JS_NewObject();
    ScriptValue undefined = ScriptValue_Undefined();
    undefined.flags = 0;  // neither configurable nor writable
    JS_DefineOwnProperty(object, "p", &undefined, true);
    ScriptValue d = ScriptValue_Real(8);
    d.flags = PROPERTY_ENUMERABLE;
    EXPECT_EQ(JS_DefineOwnProperty(object, "p", &d, true), 1);
    EXPECT_EQ(Read(object, "p"), 8.0);
}

TEST_F(JSProperty, AnExistingPropertyOfAFrozenObjectStillTakesAWrite) {
    // The property has to exist before the flag goes to false, since a define on an object that is
    // no longer extensible would be refused.
    VxObjectBase* object = WithProperty("p", 1, PROPERTY_ALL);
    object->AddBoolProperty("[[Extensible]]", false, 0);
    const ScriptValue two = ScriptValue_Real(2);
    JS_Put(object, &two, "p", true);
    EXPECT_EQ(Read(object, "p"), 2.0);
    JS_Put(object, &two, "q", false);  // a new one is refused
    EXPECT_EQ(JS_FindMember(object, "q"), nullptr);
}

// Reading runs the getter and writing runs the setter. A pair with neither function reads as
// undefined and cannot be put to, even though it was added with PROPERTY_ALL.
TEST_F(JSProperty, AccessorsRunTheirGetterAndSetter) {
    VxObjectBase* object = JS_NewObject();
    object->AddObjectProperty("both", JS_NewAccessorPair(FortyTwo, Store), PROPERTY_ALL);
    object->AddObjectProperty("neither", JS_NewAccessorPairObject(), PROPERTY_ALL);
    Held own;
    JS_GetOwnProperty(object, &own, "both");
    EXPECT_EQ(RealOf(own.v), 42.0);  // a plain object never hands out the pair
    JS_GetOwnProperty(object, &own, "neither");
    EXPECT_EQ(own.v.Kind(), VALUE_UNDEFINED);
    const ScriptValue seven = ScriptValue_Real(7);
    // Cleared first, so the 7 below can only come from this put.
    s_Stored = 0;
    JS_Put(object, &seven, "both", true);
    EXPECT_EQ(s_Stored, 7.0);
    EXPECT_FALSE(JS_CanPut(object, "neither"));
}

TEST_F(JSProperty, ANewObjectOfANativeConstructorSkipsTheNative) {
    VxObjectBase* prototype = JS_NewBareObject();
    // A known object is installed as the standard prototype, so the pointer comparison below can
    // tell where the new object got its prototype.
    g_JSPrototypes.object = prototype;
    VxObjectBase* function = JS_NewFunctionObject(FortyTwo, 0, true);
    Held made;
    // The "[[Construct]]" member holds a raw native pointer, hence the cast; the function object
    // is passed along as an instance. Had FortyTwo run and set the result, it would be the number
    // 42 and not an object.
    reinterpret_cast<JSNative>(JS_OwnPointer(function, "[[Construct]]"))(&made, JS_AsInstance(function), nullptr, 0,
                                                                         nullptr);
    ASSERT_NE(JS_AsObject(made.v), nullptr);
    EXPECT_EQ(JS_GetPrototypeObject(made.v.obj), prototype);
    EXPECT_TRUE(JS_HasClass(made.v.obj, "Object"));
}

// The answer comes back as a bool whose real field is 1 for done and 0 for refused. Deleting a
// name that does not exist counts as done. "gone" is configurable but not writable, so being
// read-only does not stop a delete.
TEST_F(JSProperty, DeleteRemovesOnlyConfigurableMembers) {
    VxObjectBase* object = WithProperty("gone", 1, PROPERTY_CONFIGURABLE);
    // No flags are set on this value, so the property defined from it is not configurable.
    const ScriptValue fixed = ScriptValue_Real(2);
    JS_DefineOwnProperty(object, "fixed", &fixed, true);
    Held answer;
    JS_Delete(object, &answer, "gone", true);
    EXPECT_EQ(answer.v.Kind(), VALUE_BOOL);
    EXPECT_EQ(answer.v.real, 1.0);
    EXPECT_EQ(JS_FindMember(object, "gone"), nullptr);
    JS_Delete(object, &answer, "missing", true);
    EXPECT_EQ(answer.v.real, 1.0);
    JS_Delete(object, &answer, "fixed", false);
    EXPECT_EQ(answer.v.real, 0.0);
    // This check has to stand before the next delete, which does report an error.
    EXPECT_FALSE(errors_->Reported());
    JS_Delete(object, &answer, "fixed", true);  // throws: nothing catches it here
    EXPECT_TRUE(errors_->Says("Unable to find a handler")) << errors_->Report();
    // The thrown Error object is still reachable in g_JSException.thrown after the report, so its
    // message can be read there.
    EXPECT_STREQ(JS_TextOf(&JS_FindMember(JS_AsObject(g_JSException.thrown), "message")->value),
                 "Trying to delete a non-configurable variable in a strict mode script.");
}

TEST_F(JSProperty, DescriptorObjectsConvertBothWays) {
    const struct {
        const char* name;
        const char* fields;  // v: value, g: get function, G: get undefined, s: set function, w: writable
        // Here 0 is success and 1 a refusal, the other way round from JS_DefineOwnProperty, where
        // 1 means accepted.
        int32_t code;
        const char* kind;  // "data", "accessor" or "-" when refused
    } cases[] = {
        {"value and get", "vg", 1, "-"},
        {"writable and set", "ws", 1, "-"},
        {"setter only", "Gs", 0, "accessor"},
        {"value", "vw", 0, "data"},
    };
    VxObjectBase* fn = JS_NewFunctionObject(FortyTwo, 0, false);
    for (const auto& c : cases) {
        VxObjectBase* source = JS_NewObject();
        for (const char* f = c.fields; *f != '\0'; ++f) {
            // Both g and G end up as "get"; the two letters differ only in the value chosen next,
            // fn or undefined.
            const char* name = *f == 'v' ? "value" : *f == 'w' ? "writable" : *f == 's' ? "set" : "get";
            const ScriptValue value = *f == 'v' ? ScriptValue_Real(3)
                                      : *f == 'w' ? ScriptValue_Bool(true)
                                      : *f == 'G' ? ScriptValue_Undefined()
                                                  : JS_ObjectValue(fn);
            source->AddValueProperty(name, &value, PROPERTY_ALL);
        }
        const ScriptValue sourceValue = JS_ObjectValue(source);
        Held d;
        EXPECT_EQ(JS_ToPropertyDescriptor(&d, &sourceValue), c.code) << c.name;
        // A refused row has no descriptor to convert back, so it ends here.
        if (c.code != 0) continue;
        EXPECT_EQ(JS_IsAccessorDescriptor(&d), std::string(c.kind) == "accessor") << c.name;
        if (JS_IsAccessorDescriptor(&d)) {
            // Slot 0 is the getter and slot 1 the setter. An undefined getter is kept as unset.
            // These two checks fit the "Gs" row, the one accessor row that gets this far, and a
            // row with a real getter would need other values.
            EXPECT_EQ(d.v.obj->m_pSlots[0].Kind(), VALUE_UNSET) << c.name;
            EXPECT_EQ(d.v.obj->m_pSlots[1].Kind(), VALUE_ACCESSOR) << c.name;
        }
        Held back;
        JS_FromPropertyDescriptor(&back, &d);
        ASSERT_NE(JS_AsObject(back.v), nullptr);
        Held field;
        // No row supplies "configurable", yet the object made from the descriptor has it as a
        // bool.
        JS_Get(back.v.obj, &field, "configurable");
        EXPECT_EQ(field.v.Kind(), VALUE_BOOL) << c.name;
        JS_Get(back.v.obj, &field, JS_IsAccessorDescriptor(&d) ? "set" : "value");
        // The setter was held as VALUE_ACCESSOR inside the descriptor and comes out again as an
        // ordinary object.
        EXPECT_EQ(field.v.Kind(), JS_IsAccessorDescriptor(&d) ? VALUE_OBJECT : VALUE_REAL) << c.name;
    }
}

// The two "x" values are made separately and still match, so texts go by content. A real 1 and an
// int32 1 differ because the kind is compared first.
TEST_F(JSProperty, SameValueGoesByKindThenContent) {
    Held a(Str("x")), b(Str("x")), c(Str("y"));
    EXPECT_TRUE(JS_SameValue(&a, &b));
    EXPECT_FALSE(JS_SameValue(&a, &c));
    const ScriptValue one = ScriptValue_Real(1), intOne = ScriptValue_Int32(1);
    EXPECT_FALSE(JS_SameValue(&one, &intOne));
}

// --- element paths ---

class JSArrayElements : public JSProperty {
protected:
    ScriptValue NewArray() {
        ScriptValue a = ScriptValue_Undefined();
        JS_CreateArrayObject(&a, nullptr, nullptr, 0, nullptr);
        return a;
    }
};

// A store at index 5 gives 6 slots and a length of 6. Slots 0 to 4 hold undefined, not the unset
// kind.
TEST_F(JSArrayElements, AStoreFarOutFillsTheGapWithUndefined) {
    const ScriptValue array = NewArray();
    const ScriptValue key = ScriptValue_Real(5), value = ScriptValue_Real(9);
    EXPECT_TRUE(JS_PutArrayElement(&array, &key, &value));
    VxObjectBase* store = JS_ElementStore(array.obj);
    ASSERT_EQ(store->m_SlotCount, 6);
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(store->m_pSlots[i].Kind(), VALUE_UNDEFINED) << i;
    // The whole flags field is compared, so an element carries exactly these two attributes and is
    // not marked enumerable.
    EXPECT_EQ(store->m_pSlots[5].flags, uint32_t{PROPERTY_CONFIGURABLE | PROPERTY_WRITABLE});
    EXPECT_EQ(Read(array.obj, "length"), 6.0);
}

// The new capacity is the larger of one and a half times the old one and index + 1. From 10, index
// 10 gives 15 against 11, so 15; index 40 gives 15 against 41, so 41. Index 9 still fits and
// nothing grows. The count is index + 1 in each case, and a negative index is refused.
TEST_F(JSArrayElements, StoresGrowByHalfOrToTheIndex) {
    const struct {
        int32_t capacity, index, grown;
    } cases[] = {{10, 10, 15}, {10, 40, 41}, {0, 0, 1}, {10, 9, 10}};
    for (const auto& c : cases) {
        VxObjectBase* store = VxObjectBase_Alloc(0, VALUE_UNSET);
        JS_ArrayStoreReserve(store, c.capacity);
        const ScriptValue value = ScriptValue_Real(1);
        EXPECT_TRUE(JS_ArrayStoreSet(store, c.index, &value));
        EXPECT_EQ(store->m_SlotCapacity, c.grown) << c.capacity << " for " << c.index;
        EXPECT_EQ(store->m_SlotCount, c.index + 1);
    }
    VxObjectBase* store = VxObjectBase_Alloc(0, VALUE_UNSET);
    const ScriptValue value = ScriptValue_Real(1);
    EXPECT_FALSE(JS_ArrayStoreSet(store, -1, &value));
}

// False from a put means the value did not become an element, not that it was lost: it is kept
// under its key and can be read back. The text "3" goes there too, since the kind of the key
// matters and not just its digits.
TEST_F(JSArrayElements, KeysThatAreNoWholeIndexGoToKeyedMembers) {
    const ScriptValue array = NewArray();
    const ScriptValue half = ScriptValue_Real(1.5), three = Str("3"), value = ScriptValue_Real(4);
    Held result;
    EXPECT_TRUE(JS_GetArrayElement(&array, &half, &result));  // handled: undefined
    EXPECT_EQ(result.v.Kind(), VALUE_UNDEFINED);
    EXPECT_FALSE(JS_PutArrayElement(&array, &half, &value));
    EXPECT_FALSE(JS_PutArrayElement(&array, &three, &value));
    VxObjectBase* store = JS_ElementStore(array.obj);
    EXPECT_EQ(store->m_SlotCount, 0);
    EXPECT_NE(store->m_pMembers->FindByValue(&half), nullptr);
    EXPECT_TRUE(JS_GetArrayElement(&array, &three, &result));
    EXPECT_EQ(RealOf(result.v), 4.0);
    ScriptValue_Free(const_cast<ScriptValue*>(&three));
}

// As an element, this index would need a store of 2,000,000,001 slots. The value is kept by key,
// the capacity stays 0, and a read still finds the 3.
TEST_F(JSArrayElements, AFarIndexIsKeptApartInsteadOfClaimingMemory) {
    const ScriptValue array = NewArray();
    const ScriptValue far = ScriptValue_Real(2000000000), value = ScriptValue_Real(3);
    EXPECT_FALSE(JS_PutArrayElement(&array, &far, &value));
    VxObjectBase* store = JS_ElementStore(array.obj);
    EXPECT_EQ(store->m_SlotCapacity, 0);
    Held result;
    EXPECT_TRUE(JS_GetArrayElement(&array, &far, &result));
    EXPECT_EQ(RealOf(result.v), 3.0);
    // Above the int32 maximum of 2,147,483,647; setting such a length must not reserve slots
    // either.
    Held length(ScriptValue_Real(4e9));
    JS_Array_SetLength(nullptr, JS_AsInstance(array.obj), nullptr, 1, &length);
    EXPECT_EQ(store->m_SlotCapacity, 0);
}

TEST_F(JSArrayElements, IndexNamesAreDigitsOnly) {
    const struct {
        const char* name;
        bool index;
        int32_t value;
    } cases[] = {{"", true, 0}, {"0", true, 0}, {"007", true, 7}, {"1e3", false, 0}, {"-1", false, 0},
                 {"99999999999", true, INT32_MAX}};
    for (const auto& c : cases) {
        // Starts at -1, so the 0 expected for the empty name must have been written by the call.
        int32_t index = -1;
        EXPECT_EQ(JS_IsIndexName(c.name, &index), c.index) << c.name;
        if (c.index) {
            EXPECT_EQ(index, c.value) << c.name;
        }
    }
    const ScriptValue array = NewArray();
    const ScriptValue a = ScriptValue_Real(10), b = ScriptValue_Real(11);
    // The empty name counts as index 0 for a put, so the 10 is read back under "0".
    JS_Put(array.obj, &a, "", false);
    JS_Put(array.obj, &b, "007", false);
    EXPECT_EQ(Read(array.obj, "0"), 10.0);
    EXPECT_EQ(Read(array.obj, "7"), 11.0);
    Held answer;
    JS_Delete(array.obj, &answer, "", false);  // the empty name is no index for delete
    EXPECT_EQ(Read(array.obj, "0"), 10.0);
    JS_Delete(array.obj, &answer, "0", false);
    EXPECT_EQ(answer.v.real, 1.0);
    Held element;
    JS_Get(array.obj, &element, "0");
    // A deleted element reads as undefined.
    EXPECT_EQ(element.v.Kind(), VALUE_UNDEFINED);
}

TEST_F(JSArrayElements, LengthShrinksAndGrowsTheStore) {
    ScriptValue array = NewArray();
    for (int32_t i = 0; i < 4; ++i) {
        const ScriptValue key = ScriptValue_Real(i), value = ScriptValue_Real(i * 10);
        JS_PutArrayElement(&array, &key, &value);
    }
    const ScriptValue two = ScriptValue_Real(2);
    JS_Put(array.obj, &two, "length", false);
    VxObjectBase* store = JS_ElementStore(array.obj);
    EXPECT_EQ(store->m_SlotCount, 2);
    // Slot 2 lies past the count of 2 but still inside the block: shrinking resets the dropped
    // slots to unset, and growing again fills with undefined.
    EXPECT_EQ(store->m_pSlots[2].Kind(), VALUE_UNSET);
    const ScriptValue five = ScriptValue_Real(5);
    JS_Put(array.obj, &five, "length", false);
    EXPECT_EQ(Read(array.obj, "length"), 5.0);
    EXPECT_EQ(store->m_pSlots[4].Kind(), VALUE_UNDEFINED);
}

}  // namespace
