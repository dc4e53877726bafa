// Variable access: on self and other, by target (all, objects with their
// descendants, instance ids), on the global object, along the scope chain,
// and the saved-game form of the globals.

#include <gtest/gtest.h>

#include <string>

#include "../Code/ErrorCapture.h"
#include "Files/Code/Code_Function.h"
#include "Files/Instance/Variable_Access.h"
#include "InstanceFixture.h"

namespace {

// Fixture for reaching variables through a target. Read and Write turn a name into a variable id
// and pass it with no array index to Variable_GetOfTarget and Variable_SetOfTarget. The global and
// scope chain fixtures below derive from it. Names take slots in the order they are first looked
// up, so a test that checks m_pSlots[0] depends on which name it mentions first.
class VariableAccessTest : public InstanceTest {
protected:
    // Folds failure into the result: -999 means the read found nothing, so a test must not store
    // -999 itself. The number is copied out before the value is freed, and it only means something
    // for real values.
    double Read(int32_t target, const char* name) {
        ScriptValue out = ScriptValue_Real(-999);
        bool ok = Variable_GetOfTarget(target, Code_Variable_FindOrAdd(name), kArrayNoIndex, &out);
        double d = ok ? out.real : -999;
        ScriptValue_Free(&out);
        return d;
    }
    // Passes the setter's result on unchanged, so a test can tell a refused write from one that
    // landed.
    bool Write(int32_t target, const char* name, double value) {
        ScriptValue v = ScriptValue_Real(value);
        return Variable_SetOfTarget(target, Code_Variable_FindOrAdd(name), kArrayNoIndex, &v);
    }
};

TEST_F(VariableAccessTest, SelfAndOtherByIdAndByName) {
    CInstance* self = Spawn(kObjectOther, 5, 6);
    CInstance* other = Spawn(kObjectOther, 7, 8);
    // Ids of script variables start at 100000, as the global tests below show (100001 is slot 1),
    // while built-ins count from 0. That is how slot 0 and built-in 0 stay apart.
    int32_t hp = Code_Variable_FindOrAdd("hp");  // slot 0
    int32_t x = Code_Variable_FindOrAdd("x");    // built-in 0
    EXPECT_EQ(x, 0);

    ScriptValue ten = ScriptValue_Real(10);
    EXPECT_TRUE(Variable_SetValue(self, hp, kArrayNoIndex, &ten));
    ScriptValue out = ScriptValue_Undefined();
    EXPECT_TRUE(Variable_GetValue(self, Code_Variable_FindOrAdd("hp"), kArrayNoIndex, &out));
    EXPECT_EQ(out.real, 10.0);
    EXPECT_EQ(self->m_pSlots[0].real, 10.0);
    EXPECT_EQ(other->m_pSlots[0].kind, VALUE_UNSET) << "other keeps its own slot";

    // Built-ins go through their accessors; a read-only one refuses the write.
    ScriptValue newX = ScriptValue_Real(42);
    EXPECT_TRUE(Variable_SetValue(other, x, kArrayNoIndex, &newX));
    EXPECT_EQ(other->x, 42.0f);
    // Moving an instance makes its bounding box stale, so the accessor for x has to raise this
    // flag. A direct write to the field would not.
    EXPECT_TRUE(other->m_BBoxDirty);
    EXPECT_TRUE(Variable_GetValue(other, x, kArrayNoIndex, &out));
    EXPECT_EQ(out.real, 42.0);
    int32_t idVar = Code_Variable_FindOrAdd("id");
    EXPECT_FALSE(Variable_SetValue(other, idVar, kArrayNoIndex, &newX));
    // The refused write carried 42. The second instance spawned must still have the id it was
    // given.
    EXPECT_EQ(other->id, 100002);

    // Indexed writes make arrays in the slot.
    EXPECT_TRUE(Variable_SetValue(self, hp, 2, &ten));
    // The slot held the plain real 10 until now; writing index 2 turned that same slot into an
    // array.
    EXPECT_EQ(self->m_pSlots[0].kind, VALUE_ARRAY);
    EXPECT_TRUE(Variable_GetValue(self, hp, 2, &out));
    EXPECT_EQ(out.real, 10.0);

    // A slot number beyond the instance's slots lives among its named members.
    for (int32_t i = 0; i < 6; ++i) Code_Variable_FindOrAdd(("extra" + std::to_string(i)).c_str());
    // hp has slot 0 and extra0 to extra5 take 1 to 6, so this name maps to slot 6. Looking it up
    // again returns the id it already has.
    int32_t far = Code_Variable_FindOrAdd("extra5");
    EXPECT_TRUE(Variable_SetValue(self, far, kArrayNoIndex, &ten));
    // The member is keyed by the variable id, so the lookup here goes by id and not by name.
    EXPECT_NE(self->m_pMembers->FindById(far), nullptr);
    EXPECT_TRUE(Variable_GetValue(self, far, kArrayNoIndex, &out));
    EXPECT_EQ(out.real, 10.0);
    ScriptValue_Free(&out);
}

// A write to an object target goes to its matching instances, while a read yields a single value.
// The child and the unrelated instance show where the parent's target ends.
TEST_F(VariableAccessTest, ObjectTargetsReachDescendantsAndSkipDeadInstances) {
    CInstance* child = Spawn(kObjectChild);
    CInstance* other = Spawn(kObjectOther);
    EXPECT_TRUE(Write(kObjectParent, "hp", 3)) << "the parent's target includes the child";
    EXPECT_EQ(Read(kObjectParent, "hp"), 3.0);
    EXPECT_EQ(Read(child->id, "hp"), 3.0);
    // Still unset, so the write to the parent object did not leak to an unrelated object.
    EXPECT_EQ(other->m_pSlots[0].kind, VALUE_UNSET);

    // This replaces the child's 3 and gives the other instance its first value.
    EXPECT_TRUE(Write(TARGET_ALL, "hp", 4));
    EXPECT_EQ(Read(other->id, "hp"), 4.0);
    EXPECT_EQ(Read(TARGET_ALL, "x"), 0.0);

    // A marked (destroyed) instance is gone for every lookup.
    child->m_Marked = true;
    EXPECT_EQ(Read(child->id, "hp"), -999);
    // The failed read by id raised this flag, which lets a caller tell a missing instance from a
    // stored value.
    EXPECT_EQ(g_VariableNoInstance, 1);
    EXPECT_EQ(Read(kObjectChild, "hp"), -999);
}

TEST_F(VariableAccessTest, AllSkipsTheDeactivatedFirstInstanceButItsIdStillReads) {
    CInstance* first = Spawn(kObjectOther);
    CInstance* second = Spawn(kObjectOther);
    // The two instances get different values, so the number read back tells which one answered.
    Write(first->id, "hp", 1);
    Write(second->id, "hp", 2);
    // Only the flag is set and the list stays as it is, so the lookup has to test the flag itself
    // and cannot rely on list membership.
    first->m_Deactivated = true;  // still first in the active list
    // The first instance would have answered 1; getting 2 proves it was passed over.
    EXPECT_EQ(Read(TARGET_ALL, "hp"), 2.0);
    Deactivate(first);
    EXPECT_EQ(Read(first->id, "hp"), 1.0) << "an id finds a deactivated instance";
    EXPECT_EQ(g_VariableNoInstance, 0);
    // Object targets pass over the deactivated instance too, so the second one answers. Only its
    // own id still reaches the first.
    EXPECT_EQ(Read(kObjectOther, "hp"), 2.0);
}

TEST_F(VariableAccessTest, MissingInstancesFailReadsAndReportWrites) {
    ErrorCapture errors;
    // The 7 is a marker: if a failed read wrote anything to out, the check below would see it.
    ScriptValue out = ScriptValue_Real(7);
    EXPECT_FALSE(Variable_GetOfTarget(kObjectOther, Code_Variable_FindOrAdd("hp"), kArrayNoIndex, &out));
    EXPECT_EQ(out.real, 7.0) << "out untouched";
    EXPECT_EQ(g_VariableNoInstance, 1);
    // Variable 0 is the built-in x, which the instances have, so the failure here comes from the
    // target and not from the variable.
    EXPECT_FALSE(Variable_GetOfTarget(TARGET_NOONE, 0, kArrayNoIndex, &out));
    EXPECT_FALSE(Variable_GetOfTarget(123456, 0, kArrayNoIndex, &out));

    EXPECT_FALSE(Write(kObjectOther, "hp", 1));
    // The message prints the target number as given. It says object index both for object 2 and,
    // further down, for the instance id 100777.
    EXPECT_TRUE(errors.Says("Unable to find any instance for object index '2'"));
    // Clears the captured text, so the next check cannot pass on the previous message.
    errors.Reset();
    EXPECT_FALSE(Write(100777, "hp", 1));
    EXPECT_TRUE(errors.Says("Unable to find any instance for object index '100777'"));
    errors.Reset();
    EXPECT_FALSE(Write(TARGET_NOONE, "hp", 1)) << "other negative targets fail quietly";
    EXPECT_FALSE(errors.Reported());

    ScriptValue one = ScriptValue_Real(1);
    // No instance of this object exists, yet the call returns true. The result of a slot write to
    // an object target therefore does not tell whether anything was stored.
    EXPECT_TRUE(Variable_SetSlotOfTarget(kObjectOther, 0, kArrayNoIndex, &one)) << "slot writes never report";
    EXPECT_FALSE(errors.Reported());
    // The global object is no valid target for the slot form, which answers false.
    EXPECT_FALSE(Variable_SetSlotOfTarget(TARGET_GLOBAL, 0, kArrayNoIndex, &one));
}

// The instance's object_index is changed by hand without moving it between object lists. Object 2
// can then find it only through one of the two queues, which are tried one at a time.
TEST_F(VariableAccessTest, QueuedInstancesAreSeenByReadsAndOnlySomeWrites) {
    ErrorCapture errors;
    CInstance* inst = Spawn(kObjectChild);
    Write(inst->id, "hp", 5);
    // Activated during this step: still under its old object's lists in no list of object 2.
    inst->object_index = kObjectOther;
    PointerList_AddUnique(&g_ActivationQueue, inst);
    EXPECT_EQ(Read(kObjectOther, "hp"), 5.0) << "reads look at the activation queue";
    EXPECT_FALSE(Write(kObjectOther, "hp", 6)) << "writes do not";
    // The write fails with the usual error, as if no instance existed, although a read of the same
    // target has just succeeded.
    EXPECT_TRUE(errors.Says("Unable to find any instance for object index '2'"));
    errors.Reset();

    // Changed object during this step: both reads and writes find it.
    PointerList_Clear(&g_ActivationQueue);
    // The activation queue was emptied first, so a hit from here on can only come from the object
    // change queue.
    PointerList_AddUnique(&g_ObjectChangeQueue, inst);
    EXPECT_TRUE(Write(kObjectOther, "hp", 6));
    EXPECT_EQ(Read(kObjectOther, "hp"), 6.0);
    EXPECT_FALSE(errors.Reported());
}

// The slot forms take the bare slot number, 1 here, where the other calls would take a variable id
// such as 100001.
TEST_F(VariableAccessTest, SlotFormsReadAndWriteSlotsDirectly) {
    CInstance* a = Spawn(kObjectOther);
    CInstance* b = Spawn(kObjectOther);
    ScriptValue nine = ScriptValue_Real(9);
    EXPECT_TRUE(Variable_SetSlotOfTarget(kObjectOther, 1, kArrayNoIndex, &nine));
    EXPECT_EQ(a->m_pSlots[1].real, 9.0);
    // One write to the object target reached both instances.
    EXPECT_EQ(b->m_pSlots[1].real, 9.0);
    ScriptValue out = ScriptValue_Undefined();
    EXPECT_TRUE(Variable_GetSlotOfObject(kObjectOther, 1, kArrayNoIndex, &out));
    EXPECT_EQ(out.real, 9.0);
    EXPECT_TRUE(Variable_GetSlotOfInstanceId(b->id, 1, kArrayNoIndex, &out));
    // Cleared by hand, so the check below measures only the next call.
    g_VariableNoInstance = 0;
    EXPECT_FALSE(Variable_GetSlotOfTarget(kObjectChild, 1, kArrayNoIndex, &out));
    EXPECT_EQ(g_VariableNoInstance, 0) << "slot reads leave the flag alone";
}

// The placeholder name comes back for a target that leads to no instance or object name. The order
// matters: the first lookup has to run before anything is spawned.
TEST_F(VariableAccessTest, TargetObjectNames) {
    // Only index 2 has a name, so getting objOther back proves the target was resolved to that
    // object.
    g_RunnerServices.objectGetName = [](int32_t index) -> const char* {
        return index == 2 ? "objOther" : nullptr;
    };
    EXPECT_STREQ(Variable_TargetObjectName(TARGET_ALL), "<unknown_object>");
    EXPECT_EQ(g_VariableNoInstance, 1);
    CInstance* inst = Spawn(kObjectOther);
    // With an instance present, the all target takes the name from that instance's object.
    EXPECT_STREQ(Variable_TargetObjectName(TARGET_ALL), "objOther");
    EXPECT_STREQ(Variable_TargetObjectName(inst->id), "objOther");
    EXPECT_STREQ(Variable_TargetObjectName(2), "objOther");
    EXPECT_STREQ(Variable_TargetObjectName(100999), "<unknown_object>");
    // Self is not resolved by this function, even while an instance exists.
    EXPECT_STREQ(Variable_TargetObjectName(TARGET_SELF), "<unknown_object>");
}

// --- globals ---

class GlobalVariableTest : public VariableAccessTest {
protected:
    // The count and the slot array have to agree, because loading a save compares the saved count
    // with it. With 3 globals, ids 100000 to 100002 map to slots 0 to 2. The slots start as
    // VALUE_UNSET, which is what marks a first assignment and lets reads fall back to members.
    void SetUp() override {
        VariableAccessTest::SetUp();
        g_GlobalVariableCount = 3;
        g_pGlobalObject = VxObjectBase_Alloc(3, VALUE_UNSET);
        Variable_InitGlobalFlags();
    }
};

TEST_F(GlobalVariableTest, FirstAssignmentGivesAllAttributesLaterOnesKeepThem) {
    ScriptValue v = ScriptValue_Real(1);
    // The value brings flags of 1, yet the slot ends up with 7: a first assignment ignores the
    // flags of the incoming value.
    v.flags = 1;
    Variable_SetGlobal(100001, kArrayNoIndex, &v);
    EXPECT_EQ(g_pGlobalObject->m_pSlots[1].flags, 7u);
    // Lowering the flags by hand gives the second assignment something to preserve. Had it been
    // treated as a first one, they would be back at 7.
    g_pGlobalObject->m_pSlots[1].flags = 2;
    Variable_SetGlobal(100001, kArrayNoIndex, &v);
    EXPECT_EQ(g_pGlobalObject->m_pSlots[1].flags, 2u);

    ScriptValue out = ScriptValue_Undefined();
    EXPECT_TRUE(Variable_GetGlobal(100001, kArrayNoIndex, &out));
    EXPECT_EQ(out.real, 1.0);
    // Beyond the slots: a member keyed by the id.
    Variable_SetGlobal(100050, kArrayNoIndex, &v);
    // Id 100050 would be slot 50, but the global object has 3 slots.
    EXPECT_TRUE(Variable_GetGlobal(100050, kArrayNoIndex, &out));
    EXPECT_EQ(out.real, 1.0);
}

// The body can stay empty, since the test compares only the function's address.
void NativeHandler(ScriptValue*, CInstance*, CInstance*, int32_t, ScriptValue*) {}

TEST_F(GlobalVariableTest, UnsetSlotsFallBackToMembersAndBuiltinFunctions) {
    Code_Variable_FindOrAdd("score");       // slot 0
    Code_Variable_FindOrAdd("show_debug");  // slot 1: also a built-in function's name
    Code_Function_Add("show_debug", NativeHandler, 1, false);
    g_pGlobalObject->AddRealProperty("score", 8.0, 7);  // no instance table: a named member

    ScriptValue out = ScriptValue_Undefined();
    // Slot 0 is unset, so the read goes on to the member named after the variable and finds the 8.
    EXPECT_TRUE(Variable_GetGlobal(100000, kArrayNoIndex, &out));
    EXPECT_EQ(out.real, 8.0);

    ScriptValue fn = ScriptValue_Undefined();
    // Slot 1 is unset and no member has its name, so the built-in function of that name is the
    // last resort. It comes back wrapped in an object whose [[Call_Cpp]] member holds the native
    // pointer.
    EXPECT_TRUE(Variable_GetGlobal(100001, kArrayNoIndex, &fn));
    // An assertion and not an expectation, because the next lines dereference the object.
    ASSERT_EQ(fn.kind, VALUE_OBJECT);
    VariableListEntry* call = fn.obj->m_pMembers->FindByName("[[Call_Cpp]]");
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->value.ptr, reinterpret_cast<void*>(NativeHandler));
    // The read created this object, so the test has to free it.
    VxObjectBase_Free(fn.obj);

    ScriptValue none = ScriptValue_Undefined();
    Variable_GetGlobal(100002, kArrayNoIndex, &none);
    // With no value, member or function behind it, the slot reads as unset.
    EXPECT_EQ(none.kind, VALUE_UNSET);
    Code_Function_Free();
}

TEST_F(GlobalVariableTest, SaveAndLoadRoundTripAndRejectOtherLayouts) {
    ErrorCapture errors;
    ScriptValue text = MakeString("saved");
    Variable_SetGlobal(100000, kArrayNoIndex, &text);
    ScriptValue two = ScriptValue_Real(2);
    // An indexed write, so the save has to carry an array as well as a string.
    Variable_SetGlobal(100002, 4, &two);
    // Flag 7 belongs to id 100007: the flags are indexed by the id less 100000.
    g_pGlobalDeclaredFlags[7] = 1;
    TestBuffer buffer;
    ASSERT_TRUE(Variable_SaveGlobals(&buffer));

    // Slot 0 and the flags are wiped, so what is checked for them below must come from the buffer.
    ScriptValue_SetUndefined(&g_pGlobalObject->m_pSlots[0]);
    Variable_InitGlobalFlags();
    // Saving left the position at the end of the data, so loading has to start with a rewind.
    buffer.Seek(eBuffer_SeekStart, 0);
    ASSERT_TRUE(Variable_LoadGlobals(&buffer));
    EXPECT_STREQ(ScriptValue_GetText(&g_pGlobalObject->m_pSlots[0]), "saved");
    ScriptValue out = ScriptValue_Undefined();
    EXPECT_TRUE(Variable_GetGlobal(100002, 4, &out));
    EXPECT_EQ(out.real, 2.0);
    EXPECT_TRUE(Variable_IsGlobalDeclared(100007));
    EXPECT_EQ(g_GlobalDeclaredFlagCount, 10000);
    EXPECT_FALSE(errors.Reported());

    // Saved with 3 globals, loaded by a game with 4.
    VxObjectBase_Free(g_pGlobalObject);
    // The object and the count grow together, which leaves the saved count of 3 as the only
    // mismatch.
    g_pGlobalObject = VxObjectBase_Alloc(4, VALUE_UNSET);
    g_GlobalVariableCount = 4;
    buffer.Seek(eBuffer_SeekStart, 0);
    EXPECT_FALSE(Variable_LoadGlobals(&buffer));
    EXPECT_TRUE(errors.Says("Save game format has changed"));
    ScriptValue_Free(&text);
    ScriptValue_Free(&out);
}

TEST_F(GlobalVariableTest, ADamagedFlagCountIsRefusedBeforeAnythingIsAllocated) {
    ErrorCapture errors;
    std::vector<uint8_t> data;
    // Matches the current global count, so loading gets past the layout check and reaches the flag
    // count.
    PutS32(data, 3);
    for (int32_t i = 0; i < 3; ++i) {
        PutS32(data, VALUE_UNDEFINED);  // kind only
    }
    // This is 2147483632 flags, while only 4 more bytes follow. The count has to be checked
    // against the remaining data before it sizes an allocation.
    PutS32(data, 0x7FFFFFF0);  // flag count far beyond the data
    PutS32(data, 1);
    TestBuffer buffer(data);
    EXPECT_FALSE(Variable_LoadGlobals(&buffer));
    EXPECT_TRUE(errors.Says("Save game format has changed"));
    EXPECT_EQ(g_GlobalDeclaredFlagCount, 10000) << "the flags were left as they were";

    // 16 bytes are the global count and three kinds, 4 bytes each, so the copy stops just before
    // the flag count.
    std::vector<uint8_t> noFlags(data.begin(), data.begin() + 16);
    PutS32(noFlags, 0);
    TestBuffer cleared(noFlags);
    EXPECT_TRUE(Variable_LoadGlobals(&cleared));
    // A flag count of zero is valid: it loads, and leaves no flag array at all.
    EXPECT_EQ(g_GlobalDeclaredFlagCount, 0);
    EXPECT_EQ(g_pGlobalDeclaredFlags, nullptr);
}

// --- the scope chain ---

class ScopeChainTest : public VariableAccessTest {
protected:
    // Builds two scopes, with the chain starting at the inner one and leading outwards through
    // m_pOuterScope. The three names must be looked up in this order, because the tests rely on a
    // and b fitting the inner scope's two slots and c not fitting.
    void SetUp() override {
        VariableAccessTest::SetUp();
        g_ObjectModelEnabled = true;
        outer_ = VxObjectBase_Alloc(0, VALUE_UNSET);
        inner_ = VxObjectBase_Alloc(2, VALUE_UNSET);
        inner_->m_pOuterScope = outer_;
        g_pScopeChain = inner_;
        a_ = Code_Variable_FindOrAdd("a");  // slot 0: inner has it
        b_ = Code_Variable_FindOrAdd("b");  // slot 1
        c_ = Code_Variable_FindOrAdd("c");  // slot 2: beyond inner's slots
    }
    // Undoes SetUp in reverse: the scopes go first and the base fixture last.
    void TearDown() override {
        VxObjectBase_Free(inner_);
        VxObjectBase_Free(outer_);
        VariableAccessTest::TearDown();
    }
    VxObjectBase* outer_ = nullptr;
    VxObjectBase* inner_ = nullptr;
    int32_t a_ = 0, b_ = 0, c_ = 0;
};

TEST_F(ScopeChainTest, WritesGoToTheHolderOrTheInnermostScopeAndReadsFindThem) {
    outer_->AddRealProperty("c", 1.0, PROPERTY_ALL);
    ScriptValue five = ScriptValue_Real(5);
    // The inner scope has neither a slot nor a member for c, so the search moves on to the outer
    // scope, which holds it.
    Variable_SetInScope(c_, kArrayNoIndex, &five);
    EXPECT_EQ(outer_->m_pMembers->FindByName("c")->value.real, 5.0) << "the holder takes the write";
    EXPECT_EQ(inner_->m_pMembers->m_Count, 0);

    Variable_SetInScope(a_, kArrayNoIndex, &five);
    // No scope held a, but the innermost one has a slot for it, so the value goes there and not
    // into a member.
    EXPECT_EQ(inner_->m_pSlots[0].real, 5.0);
    EXPECT_EQ(inner_->m_pSlots[0].flags, 7u);

    ScriptValue out = ScriptValue_Undefined();
    EXPECT_TRUE(Variable_GetInScope(c_, kArrayNoIndex, &out));
    EXPECT_EQ(out.real, 5.0);
    // Slot 1 exists but is unset, which does not count as holding b. Unlike a failed read by
    // target, this one does overwrite out.
    EXPECT_FALSE(Variable_GetInScope(b_, kArrayNoIndex, &out));
    EXPECT_EQ(out.kind, VALUE_UNSET);

    // A name no scope holds and without a slot in the innermost scope: a new member there,
    // which the next read finds.
    int32_t d = Code_Variable_FindOrAdd("d");
    Variable_SetInScope(d, kArrayNoIndex, &five);
    EXPECT_TRUE(Variable_GetInScope(d, kArrayNoIndex, &out));
    EXPECT_EQ(out.real, 5.0);
    EXPECT_NE(inner_->m_pMembers->FindByName("d"), nullptr);
}

TEST_F(ScopeChainTest, DeleteHonoursTheConfigurableAttribute) {
    // The configurable attribute is the one left out, so the delete must be refused and the member
    // must stay.
    outer_->AddRealProperty("c", 1.0, PROPERTY_ENUMERABLE | PROPERTY_WRITABLE);
    EXPECT_FALSE(Variable_DeleteInScope(c_, kArrayNoIndex));
    EXPECT_NE(outer_->m_pMembers->FindByName("c"), nullptr);
    // Writing the property again replaces its attributes, which makes the same member deletable.
    outer_->AddRealProperty("c", 1.0, PROPERTY_ALL);
    EXPECT_TRUE(Variable_DeleteInScope(c_, kArrayNoIndex));
    EXPECT_EQ(outer_->m_pMembers->FindByName("c"), nullptr);

    ScriptValue v = ScriptValue_Real(1);
    Variable_SetInScope(a_, kArrayNoIndex, &v);
    EXPECT_TRUE(Variable_DeleteInScope(a_, kArrayNoIndex));
    // Deleting a slot variable only marks the slot unset; the slot array keeps its size.
    EXPECT_EQ(inner_->m_pSlots[0].kind, VALUE_UNSET);
    // Deleting a name nobody holds succeeds, so false stands for a refused delete.
    EXPECT_TRUE(Variable_DeleteInScope(b_, kArrayNoIndex)) << "nothing held it";
}

TEST_F(ScopeChainTest, AccessorPairsRunTheirGetterAndSetter) {
    // Static, because a lambda without captures can't reach an ordinary local variable.
    static double stored = 0;
    // The getter answers 77 whatever was stored and the setter records its input, so the numbers
    // show which of the two ran.
    g_InstanceServices.accessorGet = [](VxObjectBase*, ScriptValue* out) {
        ScriptValue_SetReal(out, 77);
        return true;
    };
    g_InstanceServices.accessorSet = [](VxObjectBase*, const ScriptValue* v) { stored = v->real; };
    VxObjectBase* pair = VxObjectBase_Alloc(2, VALUE_UNSET);
    // The kind is what makes a read or write call the hooks; without it the member would be an
    // ordinary object value.
    pair->m_Kind = VXOBJECT_ACCESSOR_PAIR;
    outer_->AddObjectProperty("c", pair, PROPERTY_ALL);

    ScriptValue out = ScriptValue_Undefined();
    EXPECT_TRUE(Variable_GetInScope(c_, kArrayNoIndex, &out));
    EXPECT_EQ(out.real, 77.0);
    ScriptValue three = ScriptValue_Real(3);
    Variable_SetInScope(c_, kArrayNoIndex, &three);
    EXPECT_EQ(stored, 3.0);
    // A write through the pair must not replace it, or later reads would bypass the getter.
    EXPECT_EQ(outer_->m_pMembers->FindByName("c")->value.obj, pair) << "the pair itself stays";
    VxObjectBase_Free(pair);
}

}  // namespace
