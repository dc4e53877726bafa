// The object base: pooled allocation, the object table, property writers,
// member iteration and the collector.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "InstanceFixture.h"

namespace {

using ObjectBaseTest = InstanceTest;

// Wraps an object pointer in a value by setting the fields directly, on top of an undefined value
// so the rest is initialised. The collector tests pass VALUE_ACCESSOR to check that references of
// that kind are followed like plain object values.
ScriptValue ObjectValue(VxObjectBase* object, uint32_t kind = VALUE_OBJECT) {
    ScriptValue v = ScriptValue_Undefined();
    v.obj = object;
    v.kind = kind;
    return v;
}

TEST_F(ObjectBaseTest, PooledObjectsComeBackWithTheRequestedSlots) {
    VxObjectBase* small = VxObjectBase_Alloc(2, VALUE_UNSET);
    ScriptValue text = MakeString("held");
    // Assign takes a second reference to the string. The count must be back at 1 after the free,
    // or a pooled object would keep its old strings alive.
    small->m_pSlots[1].Assign(text);
    // Leaves a member behind on purpose, so the reused object can show that its list was emptied.
    small->m_pMembers->Link(VariableListEntry_NewByName("member"));
    VxObjectBase_Free(small);
    EXPECT_EQ(VxObjectBase_PoolCount(), 1);
    EXPECT_EQ(text.str->refCount, 1) << "pooling releases the slot values";

    // Both the slot count and the fill kind differ from the first request, so leftovers of the
    // previous use would show up.
    VxObjectBase* again = VxObjectBase_Alloc(5, VALUE_UNDEFINED);
    EXPECT_EQ(again, small);
    EXPECT_EQ(again->m_SlotCount, 5);
    // The capacity may exceed the count, so only the lower bound is checked.
    EXPECT_GE(again->m_SlotCapacity, 5);
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(again->m_pSlots[i].kind, VALUE_UNDEFINED) << i;
    EXPECT_EQ(again->m_pMembers->m_Count, 0);
    // A reused object needs a place in the object table again, or the collector could not see it.
    EXPECT_GE(again->m_TableIndex, 0);
    VxObjectBase_Free(again);
    ScriptValue_Free(&text);
}

TEST_F(ObjectBaseTest, APooledObjectGivesALargeSlotArrayBackToTheHeap) {
    constexpr int32_t kSlots = 1 << 16;  // an Array's element store of 1 MiB
    VxObjectBase* large = VxObjectBase_Alloc(kSlots, VALUE_UNSET);
    // Taken while the large object is still live, so the difference after the free is what pooling
    // gave back.
    const int32_t held = MemoryManager_BytesInUse();
    VxObjectBase_Free(large);
    // At least the whole slot array has to be gone: 65536 slots at 16 bytes each. Without this,
    // one big array would pin its memory for as long as its owner sat in the pool.
    EXPECT_LE(MemoryManager_BytesInUse(), held - static_cast<int32_t>(sizeof(ScriptValue)) * kSlots);
    VxObjectBase* again = VxObjectBase_Alloc(3, VALUE_UNDEFINED);
    EXPECT_EQ(again, large);
    ASSERT_EQ(again->m_SlotCount, 3);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(again->m_pSlots[i].kind, VALUE_UNDEFINED) << i;
    VxObjectBase_Free(again);
}

// Objects store their own table index, so growth may not move an entry. The test fills the table
// exactly, reuses one hole and then forces it to grow.
TEST_F(ObjectBaseTest, TheObjectTableGrowsByHalfAndKeepsIndices) {
    std::vector<VxObjectBase*> objects;
    for (int32_t i = 0; i < 128; ++i) objects.push_back(VxObjectBase_Alloc(0, VALUE_UNSET));
    EXPECT_EQ(g_ObjectTable.capacity, 128);
    for (int32_t i = 0; i < 128; ++i) EXPECT_EQ(objects[i]->m_TableIndex, i);

    VxObjectBase_Free(objects[40]);  // the search hint moves to 40
    objects[40] = VxObjectBase_Alloc(0, VALUE_UNSET);
    EXPECT_EQ(objects[40]->m_TableIndex, 40);
    objects.push_back(VxObjectBase_Alloc(0, VALUE_UNSET));  // table full: grows to 192
    // Growth adds half of the old capacity: 128 + 64 = 192. The search starts at the hint, 40,
    // finds 40 to 127 taken and so arrives at 128.
    EXPECT_EQ(g_ObjectTable.capacity, 192);
    EXPECT_EQ(objects.back()->m_TableIndex, 128) << "first free index at or after the hint";
    for (int32_t i = 0; i < 128; ++i) EXPECT_EQ(g_ObjectTable.items[i], objects[i]);
    for (VxObjectBase* o : objects) VxObjectBase_Free(o);
}

TEST_F(ObjectBaseTest, WritersStoreKindsAndFlagsAndRespectExtensible) {
    VxObjectBase* o = VxObjectBase_Alloc(0, VALUE_UNSET);
    o->AddIntProperty("n", 7, PROPERTY_ALL);
    o->AddStringProperty("s", "text", 1);
    o->AddNullProperty("z", 0);
    ScriptValue* n = o->GetPropertySlot("n");
    // Integers are stored as reals; there is no separate integer kind for this writer.
    EXPECT_EQ(n->kind, VALUE_REAL);
    EXPECT_EQ(n->real, 7.0);
    EXPECT_EQ(n->flags, 7u);
    EXPECT_STREQ(ScriptValue_GetText(o->GetPropertySlot("s")), "text");
    EXPECT_EQ(o->GetPropertySlot("z")->kind, VALUE_NULL);

    // Not extensible: every writer, internal properties included, does nothing.
    EXPECT_TRUE(JS_IsExtensible(o));
    // The flag is an ordinary property and can be written while the object is still extensible.
    // Afterwards the writers could not even set it back.
    o->AddBoolProperty("[[Extensible]]", false, 0);
    EXPECT_FALSE(JS_IsExtensible(o));
    o->AddIntProperty("n", 8, 0);
    o->AddRealProperty("fresh", 1.5, 0);
    EXPECT_EQ(o->GetPropertySlot("n")->real, 7.0);
    EXPECT_EQ(o->m_pMembers->FindByName("fresh"), nullptr);
    VxObjectBase_Free(o);
}

TEST_F(ObjectBaseTest, ExtensibleIsInheritedAlongThePrototypeChain) {
    VxObjectBase* proto = VxObjectBase_Alloc(0, VALUE_UNSET);
    VxObjectBase* child = VxObjectBase_Alloc(0, VALUE_UNSET);
    // The prototype link is itself a named member holding an object, and the check follows it when
    // the child has no flag of its own.
    child->AddObjectProperty("[[Prototype]]", proto, 0);
    EXPECT_TRUE(JS_IsExtensible(child)) << "nowhere on the chain: extensible";
    proto->AddBoolProperty("[[Extensible]]", false, 0);
    EXPECT_FALSE(JS_IsExtensible(child));
    // A prototype cycle ends the walk instead of hanging it.
    proto->m_pMembers->Remove(proto->m_pMembers->FindByName("[[Extensible]]"));
    // This write works only because the flag was removed from the member list directly; on a
    // non-extensible object it would do nothing. The chain now runs from child to proto and back
    // to child.
    proto->AddObjectProperty("[[Prototype]]", child, 0);
    EXPECT_TRUE(JS_IsExtensible(child));
    VxObjectBase_Free(child);
    VxObjectBase_Free(proto);
}

TEST_F(ObjectBaseTest, NamesWithAnInstanceSlotUseTheSlot) {
    g_CodeMode = CodeMode::Bytecode;
    Code_Variable_SetCounts(0, 4, 0);
    // Ties the name to slot 2, which lies within the 4 slots allocated below. A property writer
    // given this name must then use the slot and create no member.
    Code_Variable_Define("hp", -1, 2);
    VxObjectBase* o = VxObjectBase_Alloc(4, VALUE_UNSET);
    o->AddRealProperty("hp", 3.0, 7);
    EXPECT_EQ(o->m_pSlots[2].real, 3.0);
    EXPECT_EQ(o->m_pMembers->m_Count, 0);
    VxObjectBase_Free(o);
}

TEST_F(ObjectBaseTest, MemberIterationWalksBucketsThenChains) {
    VxObjectBase* o = VxObjectBase_Alloc(0, VALUE_UNSET);
    for (const char* name : {"a", "b", "c", "d", "e"}) o->AddIntProperty(name, 1, 1);
    std::set<std::string> seen;
    int32_t lastBucket = -1;
    CVariableListIterator it = CVariableListIterator_Begin(o->m_pMembers);
    // Begin does not stand on an entry yet, so Next has to run once before current is looked at.
    for (CVariableListIterator_Next(&it); it.current != nullptr; CVariableListIterator_Next(&it)) {
        // The low six bits of the hash pick one of 64 buckets; a hash of 130, for example, falls
        // into bucket 2.
        int32_t bucket = it.current->hash & 63;
        // Entries chained in one bucket share its number, so the sequence may repeat but must not
        // go back.
        EXPECT_GE(bucket, lastBucket);
        lastBucket = bucket;
        seen.insert(ScriptValue_GetText(&it.current->key));
    }
    EXPECT_EQ(seen.size(), 5u);
    CVariableListIterator_Next(&it);
    EXPECT_EQ(it.current, nullptr) << "stays finished";
    VxObjectBase_Free(o);
}

// --- the collector ---

class CollectorTest : public InstanceTest {
protected:
    // The collector does nothing unless the object model is enabled. The global object is the root
    // from which these tests hang what should survive.
    void SetUp() override {
        InstanceTest::SetUp();
        g_ObjectModelEnabled = true;
        g_pGlobalObject = VxObjectBase_Alloc(2, VALUE_UNSET);
    }
    // A freed object's index may be handed to another object, so the table entry must also point
    // back to this one. Swept objects go to the pool, which is why o can still be read here.
    static bool Alive(VxObjectBase* o) {
        return o->m_TableIndex >= 0 && g_ObjectTable.items[o->m_TableIndex] == o;
    }
};

TEST_F(CollectorTest, UnreachedCyclesAreFreedAndReachedChainsKept) {
    VxObjectBase* a = VxObjectBase_Alloc(1, VALUE_UNSET);
    VxObjectBase* b = VxObjectBase_Alloc(1, VALUE_UNSET);
    // The two objects hold only each other. Counting references would never release them; marking
    // from the roots does.
    a->m_pSlots[0] = ObjectValue(b);
    b->m_pSlots[0] = ObjectValue(a);

    // A chain through function-reference (kind 11) slot values from the global object.
    VxObjectBase* c1 = VxObjectBase_Alloc(1, VALUE_UNSET);
    VxObjectBase* c2 = VxObjectBase_Alloc(1, VALUE_UNSET);
    g_pGlobalObject->m_pSlots[0] = ObjectValue(c1, VALUE_ACCESSOR);
    c1->m_pSlots[0] = ObjectValue(c2, VALUE_ACCESSOR);

    // Given an object, the collector only marks and answers whether that object was left
    // unreached; it does not sweep.
    EXPECT_TRUE(VM_CollectGarbage(a)) << "the test form reports the cycle as unreached";
    EXPECT_FALSE(VM_CollectGarbage(c2));
    EXPECT_TRUE(Alive(a)) << "the test form frees nothing";

    EXPECT_FALSE(VM_CollectGarbage(nullptr));
    EXPECT_EQ(VxObjectBase_PoolCount(), 2) << "the cycle went to the pool";
    EXPECT_TRUE(Alive(c1));
    EXPECT_TRUE(Alive(c2));
    VxObjectBase_Free(c2);
    VxObjectBase_Free(c1);
}

TEST_F(CollectorTest, ObjectsHeldAnywhereAnInstanceOrARootReachesSurvive) {
    // Only in a named member of kind 11 of the global object.
    VxObjectBase* viaMember = VxObjectBase_Alloc(0, VALUE_UNSET);
    ScriptValue ref = ObjectValue(viaMember, VALUE_ACCESSOR);
    g_pGlobalObject->m_pMembers->Link(VariableListEntry_NewByName("getter"))->value = ref;

    // Only inside an array held by the global object.
    VxObjectBase* inArray = VxObjectBase_Alloc(0, VALUE_UNSET);
    ScriptValue element = ObjectValue(inArray);
    // Storing at index 3 turns the slot into an array, so the marker has to look inside arrays to
    // find the object.
    ScriptValue_AssignIndexed(&g_pGlobalObject->m_pSlots[1], &element, 3);

    // Only held by an instance of a room that is not the current one (a persistent room).
    CInstance* kept = new CInstance(0, 0, 100500, kObjectOther, false);
    VxObjectBase* heldByKept = VxObjectBase_Alloc(0, VALUE_UNSET);
    // Nothing reachable from the global object refers to this instance, so its values survive only
    // if instances are treated as roots themselves.
    kept->m_pSlots[0] = ObjectValue(heldByKept);

    // Only held by a data structure, reported by its root walker.
    VxObjectBase* inDataStructure = VxObjectBase_Alloc(0, VALUE_UNSET);
    // The walker gets the context it was registered with and marks whatever its owner holds.
    auto walker = [](void* context) { VM_MarkObject(static_cast<VxObjectBase*>(context)); };
    VM_AddCollectorRoot(walker, inDataStructure);

    // The control: if this object survived, the checks above it would prove nothing, because no
    // sweep would have run.
    VxObjectBase* garbage = VxObjectBase_Alloc(0, VALUE_UNSET);
    VM_CollectGarbage(nullptr);
    EXPECT_TRUE(Alive(viaMember));
    EXPECT_TRUE(Alive(inArray));
    EXPECT_TRUE(Alive(kept)) << "instances are never swept";
    EXPECT_TRUE(Alive(heldByKept));
    EXPECT_TRUE(Alive(inDataStructure));
    EXPECT_FALSE(Alive(garbage));

    // Removal names the same walker and context as the registration. With the root gone, the next
    // collection sweeps the object.
    VM_RemoveCollectorRoot(walker, inDataStructure);
    VM_CollectGarbage(nullptr);
    EXPECT_FALSE(Alive(inDataStructure));

    delete kept;
    // Replacing the array drops the last reference to its element, just as deleting the instance
    // did for the object in its slot.
    ScriptValue_SetUndefined(&g_pGlobalObject->m_pSlots[1]);
    VM_CollectGarbage(nullptr);
    EXPECT_FALSE(Alive(heldByKept));
    EXPECT_FALSE(Alive(inArray));
    g_pGlobalObject->m_pMembers->Clear();
    VM_CollectGarbage(nullptr);
    EXPECT_EQ(g_ObjectTable.count, 1) << "only the global object is left";
}

TEST_F(CollectorTest, LongChainsAreMarkedWithoutRecursion) {
    // A marker that recursed once per link would nest 100000 calls deep here and could run out of
    // stack.
    constexpr int32_t kLength = 100000;
    VxObjectBase* head = VxObjectBase_Alloc(1, VALUE_UNSET);
    g_pGlobalObject->m_pSlots[0] = ObjectValue(head);
    VxObjectBase* tail = head;
    for (int32_t i = 1; i < kLength; ++i) {
        VxObjectBase* next = VxObjectBase_Alloc(1, VALUE_UNSET);
        tail->m_pSlots[0] = ObjectValue(next);
        tail = next;
    }
    // The tail counts as reached only if marking went through every link from the head.
    EXPECT_FALSE(VM_CollectGarbage(tail));
    // Cutting the head off makes the whole chain garbage, and one collection has to remove all of
    // it.
    g_pGlobalObject->m_pSlots[0] = ScriptValue_Undefined();
    VM_CollectGarbage(nullptr);
    EXPECT_EQ(g_ObjectTable.count, 1);
}

TEST_F(CollectorTest, NothingHappensWithoutTheObjectModel) {
    VxObjectBase* garbage = VxObjectBase_Alloc(0, VALUE_UNSET);
    // Switched off after the allocation. False from the test form now says nothing about whether
    // the object is reachable.
    g_ObjectModelEnabled = false;
    EXPECT_FALSE(VM_CollectGarbage(garbage));
    EXPECT_FALSE(VM_CollectGarbage(nullptr));
    EXPECT_TRUE(Alive(garbage));
    VxObjectBase_Free(garbage);
}

TEST_F(CollectorTest, AccessorPairsOfInstancesFollowTheirInstance) {
    // Each instance gets an accessor pair per per-instance built-in variable.
    g_InstanceServices.builtinVariableIsGlobal = [](const char* name) { return std::string(name) == "id"; };
    // The hooks have to be in place before the spawn, because the pairs are created along with the
    // instance.
    g_InstanceServices.createNativeAccessor = [](BuiltinVariableAccessor, BuiltinVariableAccessor) {
        VxObjectBase* pair = VxObjectBase_Alloc(2, VALUE_UNSET);
        pair->m_Kind = VXOBJECT_ACCESSOR_PAIR;
        return pair;
    };
    CInstance* inst = Spawn(kObjectOther);
    VariableListEntry* x = inst->m_pMembers->FindByName("x");
    // Stops the test here if no pair was made, since the checks below dereference the entry.
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->value.flags, 1u);
    EXPECT_EQ(x->value.obj->m_Kind, VXOBJECT_ACCESSOR_PAIR);
    EXPECT_EQ(inst->m_pMembers->FindByName("id"), nullptr) << "global names get none";
    EXPECT_EQ(inst->m_Kind, VXOBJECT_INSTANCE);

    VM_CollectGarbage(nullptr);
    EXPECT_TRUE(Alive(x->value.obj));
    Destroy(inst);
    VM_CollectGarbage(nullptr);
    // The destroyed instance no longer holds its pairs, so they are swept and only the global
    // object remains.
    EXPECT_EQ(g_ObjectTable.count, 1);
}

}  // namespace
