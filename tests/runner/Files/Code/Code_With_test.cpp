/*
 * Checks which instances a with-statement visits, in what order, and what self and other are
 * during and after it. VM_WithBegin collects the set and puts the first instance into self,
 * VM_WithNext steps through the rest, and VM_WithEnd restores the caller's pair. RunWith drives
 * that sequence and records it, so that a test mainly compares lists. Object targets draw on the
 * object's instances and also on the change and activation queues, through a shared list.
 */
#include <gtest/gtest.h>

#include <vector>

#include "../Instance/InstanceFixture.h"
#include "Files/Code/Code_With.h"
#include "Files/Instance/Variable_Access.h"

namespace {

// Runs one with-statement the way compiled code does and records what the body saw.
struct WithRun {
    // What VM_WithBegin returned: the number of instances to visit, 0 when none match, or -1 for
    // noone, global and local.
    int32_t count = 0;
    std::vector<CInstance*> visited;
    std::vector<CInstance*> others;
    CInstance* selfAfter = nullptr;
    CInstance* otherAfter = nullptr;
};

// self and other are by-value copies whose addresses go to the with-functions, so redirecting them
// never touches the test's own pointers.
WithRun RunWith(int32_t target, CInstance* self, CInstance* other) {
    WithRun run;
    WithCollector w;
    run.count = VM_WithBegin(&w, &self, &other, target);
    // VM_WithBegin has already set self to the first instance, so the body runs before the first
    // VM_WithNext. With 0 or -1 it must not run at all.
    if (run.count > 0) {
        do {
            run.visited.push_back(self);
            run.others.push_back(other);
        } while (VM_WithNext(&w, &self));
    }
    // Called even when nothing was visited, so that begin and end stay paired.
    VM_WithEnd(&w, &self, &other);
    run.selfAfter = self;
    run.otherAfter = other;
    return run;
}

class WithTest : public InstanceTest {
protected:
    void TearDown() override {
        // The shared collection list outlives a single with-statement, so it is freed here, before
        // the base fixture tears down.
        VM_WithCollectListFree();
        InstanceTest::TearDown();
    }
    // Stand-ins for the caller's self and other (never visited themselves).
    CInstance* caller_ = reinterpret_cast<CInstance*>(0x1000);
    // Both addresses are made up and point to no instance: the with-functions may store, compare
    // and return them but must not dereference them.
    CInstance* callerOther_ = reinterpret_cast<CInstance*>(0x2000);
};

TEST_F(WithTest, AllVisitsTheActiveListBackwardsWithOtherTheCallersSelf) {
    CInstance* a = Spawn(kObjectOther);
    CInstance* b = Spawn(kObjectParent);
    CInstance* c = Spawn(kObjectChild);
    WithRun run = RunWith(TARGET_ALL, caller_, callerOther_);
    EXPECT_EQ(run.count, 3);
    EXPECT_EQ(run.visited, (std::vector<CInstance*>{c, b, a}));
    EXPECT_EQ(run.others, (std::vector<CInstance*>(3, caller_)));
    EXPECT_EQ(run.selfAfter, caller_);
    EXPECT_EQ(run.otherAfter, callerOther_);
}

TEST_F(WithTest, AllSkipsMarkedAndDeactivatedAndAnEmptyRoomRunsNothing) {
    EXPECT_EQ(RunWith(TARGET_ALL, caller_, callerOther_).count, 0);
    CInstance* a = Spawn(kObjectOther);
    CInstance* marked = Spawn(kObjectOther);
    CInstance* b = Spawn(kObjectOther);
    // Only the flag is set, so the instance stays in the active list and the collection itself has
    // to pass over it.
    marked->m_Marked = true;
    Deactivate(Spawn(kObjectOther));
    WithRun run = RunWith(TARGET_ALL, caller_, callerOther_);
    EXPECT_EQ(run.visited, (std::vector<CInstance*>{b, a}));
}

TEST_F(WithTest, ObjectVisitsItsChildrensInstancesInReverseListOrder) {
    CInstance* p1 = Spawn(kObjectParent);
    CInstance* c1 = Spawn(kObjectChild);
    Spawn(kObjectOther);
    CInstance* p2 = Spawn(kObjectParent);
    WithRun run = RunWith(kObjectParent, caller_, callerOther_);
    EXPECT_EQ(run.count, 3);
    // Spawned as p1, c1, p2 and visited in reverse; the instance of kObjectOther in between does
    // not belong to the parent.
    EXPECT_EQ(run.visited, (std::vector<CInstance*>{p2, c1, p1}));
    EXPECT_EQ(run.others, (std::vector<CInstance*>(3, caller_)));
    EXPECT_EQ(run.selfAfter, caller_);
    EXPECT_EQ(run.otherAfter, callerOther_);
    // The child object alone does not reach its parent's instances.
    EXPECT_EQ(RunWith(kObjectChild, caller_, callerOther_).visited, (std::vector<CInstance*>{c1}));
}

TEST_F(WithTest, ObjectCollectsQueuedInstancesOnceAndOnlyForTheExactObject) {
    CInstance* parent = Spawn(kObjectParent);
    CInstance* changed = Spawn(kObjectOther);
    changed->ChangeObject(kObjectParent);  // in the queue, still listed under its old object
    CInstance* again = Spawn(kObjectParent);
    again->ChangeObject(kObjectParent);  // in the object's list and in the queue
    CInstance* toChild = Spawn(kObjectOther);
    toChild->ChangeObject(kObjectChild);  // a descendant: queued instances match exactly only
    CInstance* activated = Spawn(kObjectOther);
    // The index is set directly, without ChangeObject, so the activation queue is the only way to
    // find this instance under kObjectParent.
    activated->object_index = kObjectParent;
    PointerList_AddUnique(&g_ActivationQueue, activated);

    WithRun run = RunWith(kObjectParent, caller_, callerOther_);
    EXPECT_EQ(run.count, 4);
    // Collected as parent and again from the object's list, then changed from the change queue,
    // then activated from the activation queue, and visited backwards. The second sighting of
    // again is dropped, and toChild does not match.
    EXPECT_EQ(run.visited, (std::vector<CInstance*>{activated, changed, again, parent}));
    EXPECT_EQ(VM_WithCollectList()->count, 0) << "the shared list is emptied after each collection";
}

TEST_F(WithTest, ObjectWithoutInstancesOrUnknownRunsNothingAndKeepsSelfAndOther) {
    Spawn(kObjectOther);
    for (int32_t target : {kObjectChild, 77, 99999}) {
        CInstance* self = caller_;
        CInstance* other = callerOther_;
        WithCollector w;
        EXPECT_EQ(VM_WithBegin(&w, &self, &other, target), 0) << target;
        // An empty collection leaves both pointers alone from the start, not merely after
        // VM_WithEnd has restored them.
        EXPECT_EQ(self, caller_);
        EXPECT_EQ(other, callerOther_);
        EXPECT_FALSE(VM_WithNext(&w, &self));
        VM_WithEnd(&w, &self, &other);
        EXPECT_EQ(self, caller_);
    }
}

TEST_F(WithTest, SelfOtherAndTheSpecialTargets) {
    WithRun self = RunWith(TARGET_SELF, caller_, callerOther_);
    EXPECT_EQ(self.count, 1);
    EXPECT_EQ(self.visited, (std::vector<CInstance*>{caller_}));
    // Inside the body other is the caller's self, so with this target self and other are the same
    // instance.
    EXPECT_EQ(self.others, (std::vector<CInstance*>{caller_}));

    WithRun withSelf = RunWith(TARGET_WITH_SELF, caller_, callerOther_);
    EXPECT_EQ(withSelf.visited, (std::vector<CInstance*>{caller_}));

    WithRun other = RunWith(TARGET_OTHER, caller_, callerOther_);
    // The two roles swap for the body: self is the caller's other, and other is the caller's self.
    EXPECT_EQ(other.visited, (std::vector<CInstance*>{callerOther_}));
    EXPECT_EQ(other.others, (std::vector<CInstance*>{caller_}));
    EXPECT_EQ(other.selfAfter, caller_);
    EXPECT_EQ(other.otherAfter, callerOther_);

    // These targets yield -1 where an empty match yields 0; the body is skipped either way and the
    // caller's pair stays as it was.
    for (int32_t target : {TARGET_NOONE, TARGET_GLOBAL, TARGET_LOCAL}) {
        WithRun none = RunWith(target, caller_, callerOther_);
        EXPECT_EQ(none.count, -1) << target;
        EXPECT_TRUE(none.visited.empty());
        EXPECT_EQ(none.selfAfter, caller_);
        EXPECT_EQ(none.otherAfter, callerOther_);
    }
    // Negative numbers that stand for no target count as an empty match, down to the smallest
    // 32-bit value.
    for (int32_t target : {-8, -100, INT32_MIN}) EXPECT_EQ(RunWith(target, caller_, callerOther_).count, 0) << target;
}

TEST_F(WithTest, InstanceIdVisitsOneLiveInstance) {
    CInstance* a = Spawn(kObjectOther);
    CInstance* off = Spawn(kObjectOther);
    CInstance* marked = Spawn(kObjectOther);
    Deactivate(off);
    marked->m_Marked = true;

    WithRun run = RunWith(a->id, caller_, callerOther_);
    EXPECT_EQ(run.visited, (std::vector<CInstance*>{a}));
    EXPECT_EQ(run.others, (std::vector<CInstance*>{caller_}));
    // Looking up an id directly must apply the same filter as going through the object, so
    // deactivated and marked instances stay out.
    EXPECT_EQ(RunWith(off->id, caller_, callerOther_).count, 0) << "deactivated, also by id";
    EXPECT_EQ(RunWith(marked->id, caller_, callerOther_).count, 0);
    EXPECT_EQ(RunWith(nextId_ + 50, caller_, callerOther_).count, 0);
    // Deactivated instances are never reached through their object either.
    EXPECT_EQ(RunWith(kObjectOther, caller_, callerOther_).visited, (std::vector<CInstance*>{a}));
}

TEST_F(WithTest, TheCollectedSetIsFixedAndNextStaysFalseAfterTheEnd) {
    CInstance* a = Spawn(kObjectOther);
    CInstance* b = Spawn(kObjectOther);
    CInstance* self = caller_;
    CInstance* other = callerOther_;
    WithCollector w;
    ASSERT_EQ(VM_WithBegin(&w, &self, &other, kObjectOther), 2);
    // The collection runs backwards, so b, spawned last, is already in self before any
    // VM_WithNext.
    EXPECT_EQ(self, b);
    a->m_Marked = true;  // destroyed by the body: still visited
    ASSERT_TRUE(VM_WithNext(&w, &self));
    EXPECT_EQ(self, a);
    EXPECT_FALSE(VM_WithNext(&w, &self));
    // Asked again after the end, it must still answer false and not step past the collected
    // instances.
    EXPECT_FALSE(VM_WithNext(&w, &self));
    VM_WithEnd(&w, &self, &other);
    // VM_WithEnd also lets go of the collected array, leaving the collector with no pointer to it.
    EXPECT_EQ(w.instances, nullptr);
    EXPECT_EQ(self, caller_);
}

}  // namespace
