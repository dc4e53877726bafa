// Event lookup with inheritance, performing events, the per-event object
// lists, and keeping instances sound when objects change or go.

#include <algorithm>

#include "WorldFixture.h"

namespace {

using EventTest = WorldTest;

// --- lookup ---

TEST_F(EventTest, InheritanceAndTheCollisionAncestorFallback) {
    // Child -> Mid -> Root; Brick -> Wall. Root handles collisions with Wall.
    CObject* root = AddObject(-1, {{EVENT_COLLISION, 3, 1}, {EVENT_STEP, 0, 2}});
    CObject* mid = AddObject(root->m_Index);
    CObject* child = AddObject(mid->m_Index);
    CObject* wall = AddObject();
    CObject* brick = AddObject(wall->m_Index);
    // Root's handler was written with the literal 3 before Wall existed, so the test depends on
    // indexes being handed out in order of creation: 0 Root, 1 Mid, 2 Child, 3 Wall, 4 Brick. A
    // different numbering stops it here instead of giving misleading lookup failures below.
    ASSERT_EQ(wall->m_Index, 3);
    ASSERT_EQ(brick->m_Index, 4);

    struct Case {
        const char* what;
        int32_t object;
        int32_t type;
        int32_t subtype;
        int32_t foundAt;  // -1: none
        int32_t code;
    };
    // Child against Brick traces the fallback: no object from Child up to Root handles 4, so the
    // lookup moves to Brick's parent 3 and finds Root's handler, reporting index 0 and code 1.
    // Child against Mid (2) has no such ancestor to fall back on and finds nothing.
    const std::vector<Case> cases = {
        {"own step", root->m_Index, EVENT_STEP, 0, 0, 2},
        {"inherited step", child->m_Index, EVENT_STEP, 0, 0, 2},
        {"collision with the handled object", child->m_Index, EVENT_COLLISION, 3, 0, 1},
        {"collision with its child, through the fallback", child->m_Index, EVENT_COLLISION, 4, 0, 1},
        {"no handler for an unrelated object", child->m_Index, EVENT_COLLISION, 2, -1, 0},
        {"no inheritance downwards", wall->m_Index, EVENT_STEP, 0, -1, 0},
        {"sub-number naming no object", child->m_Index, EVENT_COLLISION, 99, -1, 0},
        {"missing object", 77, EVENT_STEP, 0, -1, 0},
    };
    for (const Case& c : cases) {
        // Starts at -5, which is neither an object index nor the -1 used for none, so a lookup
        // that returns an event without writing the index fails the comparison below.
        int32_t found = -5;
        CEvent* e = Event_Find(c.object, c.type, c.subtype, &found);
        if (c.foundAt < 0) {
            EXPECT_EQ(e, nullptr) << c.what;
            continue;
        }
        ASSERT_NE(e, nullptr) << c.what;
        EXPECT_EQ(found, c.foundAt) << c.what;
        EXPECT_EQ(e->m_pCode->m_Index, c.code) << c.what;
    }
    // HasEvent knows no fallback; FindEventWithParents does.
    EXPECT_FALSE(child->HasEvent(EVENT_COLLISION, brick->m_Index));
    // Same arguments as the HasEvent call above with the opposite answer: Brick itself has no
    // handler in the chain, and only the step to Wall finds Root's.
    EXPECT_NE(child->FindEventWithParents(EVENT_COLLISION, brick->m_Index), nullptr);

    // Mid's own handler for Brick wins over Root's for Wall: the other object's
    // own index is tried up the whole chain before its ancestors.
    SetEvent(mid, EVENT_COLLISION, brick->m_Index, 5);
    int32_t found = -1;
    ASSERT_NE(Event_Find(child->m_Index, EVENT_COLLISION, brick->m_Index, &found), nullptr);
    EXPECT_EQ(found, mid->m_Index);
    // The output index is optional; a null pointer is accepted and the same event comes back.
    EXPECT_EQ(Event_Find(child->m_Index, EVENT_COLLISION, brick->m_Index, nullptr)->m_pCode->m_Index, 5);
    // Failed lookups are ordinary answers here: neither the missing object 77 nor the collision
    // number 99 has raised an error.
    EXPECT_FALSE(g_ErrorOccurred);
}

TEST_F(EventTest, BadArgumentsReportAndAnswerNone) {
    CObject* o = AddObject(-1, {{EVENT_STEP, 0, 1}});
    // The first two pairs have a type outside the accepted range, one past the top and one below
    // zero; the third has a valid type with a negative sub-number.
    for (const auto& [type, sub] : {std::pair{12, 0}, std::pair{-1, 0}, std::pair{3, -1}}) {
        // Cleared before both calls, so that each has to produce its own message and the second
        // can't pass on the text left by the first.
        ClearErrors();
        EXPECT_EQ(o->FindEvent(type, sub), nullptr);
        EXPECT_NE(LastError().find("Invalid event argument"), std::string::npos) << type << "," << sub;
        ClearErrors();
        EXPECT_EQ(o->FindEventWithParents(type, sub), nullptr);
        EXPECT_NE(LastError().find("Invalid event argument"), std::string::npos) << type << "," << sub;
        EXPECT_EQ(g_RoomChangeCode, kRoomChangeQuit) << "the report is fatal";
    }
    ClearErrors();
    EXPECT_FALSE(o->HasEvent(3, 500)) << "no check and no report for HasEvent";
    EXPECT_FALSE(g_ErrorOccurred);
}

TEST_F(EventTest, AncestryWalksStopAtMissingParentsAndCycles) {
    CObject* a = AddObject();
    CObject* b = AddObject(a->m_Index);
    CObject* c = AddObject(b->m_Index);
    EXPECT_TRUE(c->IsDescendantOf(a->m_Index));
    EXPECT_FALSE(a->IsDescendantOf(a->m_Index)) << "not its own descendant";
    EXPECT_FALSE(a->IsDescendantOf(c->m_Index));
    CObject* orphan = AddObject(40);  // parent index naming nothing
    // The walk goes from the orphan to 40, finds no object there and ends without ever meeting 41.
    EXPECT_FALSE(orphan->IsDescendantOf(41));
    EXPECT_TRUE(orphan->IsDescendantOf(40)) << "the comparison comes before the end test";

    // A cycle made behind the table's back must not hang a walk.
    a->m_ParentIndex = c->m_Index;
    EXPECT_FALSE(c->HasEvent(EVENT_STEP, 0));
    // With the parent index just set, the chain runs A, C, B and back to A. Since 99 is nowhere on
    // it, only a guard against cycles can end this walk.
    EXPECT_FALSE(a->IsDescendantOf(99));
    // Both sides of the lookup are cyclic here: the chain of C that is searched for a handler, and
    // the ancestors of B that the fallback tries as the collision number.
    EXPECT_EQ(Event_Find(c->m_Index, EVENT_COLLISION, b->m_Index, nullptr), nullptr);
}

// --- performing ---

class PerformTest : public WorldTest {
protected:
    // Puts a new instance into the room the way the tests here need it: depth is set before the
    // insertion, because the list is ordered by it, and the id is then registered in the hash.
    // Callers don't delete the result; tests that need the instances gone call
    // ClearActiveInstances on the room.
    CInstance* Spawn(CRoom* room, int32_t object, float depth = 0.0f) {
        auto* inst = new CInstance(0, 0, nextId_++, object, true);
        inst->depth = depth;
        InstanceList_InsertByDepth(&room->m_Active, inst);
        Instance_AddToIdHash(inst);
        return inst;
    }
    // Counts up from 100001 so that instances spawned in one test have distinct ids.
    int32_t nextId_ = 100001;
};

TEST_F(PerformTest, NestingStopsAt32WithTheFatalReport) {
    CObject* o = AddObject(-1, {{EVENT_OTHER, kOtherUser0, 1}});
    CRoom* room = NewRoom();
    g_pRunRoom = room;
    CInstance* self = Spawn(room, o->m_Index);
    int32_t deepest = 0;
    // Every run performs the same event again on the same instance, so the recursion has no end of
    // its own and only the nesting limit stops it.
    OnCodeRun() = [&](int32_t, CInstance* s, CInstance* other) {
        // The depth has to be sampled inside the handler, since it is back at 0 once the outermost
        // call returns.
        deepest = std::max(deepest, g_EventNestingDepth);
        PerformEvent(s, other, s->object_index, EVENT_OTHER, kOtherUser0);
    };
    // The outermost call still returns true, because its own handler did run; the refusal happens
    // 32 levels further in, at the 33rd attempt.
    EXPECT_TRUE(PerformEvent(self, self, o->m_Index, EVENT_OTHER, kOtherUser0));
    EXPECT_EQ(CodeRuns().size(), 32u);
    EXPECT_EQ(deepest, 32);
    EXPECT_EQ(g_EventNestingDepth, 0);
    EXPECT_NE(LastError().find(
                  "PerformEvent recursion depth failure - check for infinite loops, check objects for parenting"),
              std::string::npos);
    EXPECT_EQ(g_RoomChangeCode, kRoomChangeQuit);
}

TEST_F(PerformTest, TheEventContextNamesWhereTheEventWasFoundAndIsRestored) {
    // R handles collisions with P; Q is a child of P.
    CObject* p = AddObject();
    CObject* q = AddObject(p->m_Index);
    CObject* r = AddObject(-1, {{EVENT_COLLISION, p->m_Index, 2}});
    CObject* child = AddObject(r->m_Index);
    CRoom* room = NewRoom();
    g_pRunRoom = room;
    CInstance* a = Spawn(room, child->m_Index);
    CInstance* b = Spawn(room, q->m_Index);
    // Three distinct values that no part of this event would produce, so the checks at the end can
    // tell a restored context from one that was reset or left over.
    g_CurrentEventObject = 11;
    g_CurrentEventType = 12;
    g_CurrentEventNumber = 13;
    // The handler is found through two steps: up from the child object to R on the self side, and
    // from Q to its parent P on the collision side.
    EXPECT_TRUE(Event_Perform(a, b, EVENT_COLLISION, q->m_Index));
    ASSERT_EQ(CodeRuns().size(), 1u);
    const CodeRun& run = CodeRuns()[0];
    EXPECT_EQ(run.self, a);
    EXPECT_EQ(run.other, b);
    EXPECT_EQ(run.eventObject, r->m_Index) << "the object holding the handler";
    EXPECT_EQ(run.eventType, EVENT_COLLISION);
    // The number stays Q even though the matching handler is registered for P, so code reading the
    // context sees what was really hit, not which ancestor matched.
    EXPECT_EQ(run.eventNumber, q->m_Index) << "the other instance's own object";
    EXPECT_EQ(g_CurrentEventObject, 11);
    EXPECT_EQ(g_CurrentEventType, 12);
    EXPECT_EQ(g_CurrentEventNumber, 13);
    EXPECT_FALSE(Event_Perform(nullptr, b, EVENT_COLLISION, q->m_Index)) << "no self, nothing";
    EXPECT_FALSE(Event_Perform(a, a, EVENT_STEP, 0)) << "no handler";
}

TEST_F(PerformTest, APendingRoomChangeFiltersEvents) {
    CObject* o = AddObject(-1, {{EVENT_STEP, 0, 1}, {EVENT_OTHER, kOtherUser0, 2}, {EVENT_ALARM, 0, 3}});
    CRoom* room = NewRoom();
    g_pRunRoom = room;
    CInstance* plain = Spawn(room, o->m_Index);
    CInstance* keeper = Spawn(room, o->m_Index);
    keeper->persistent = true;

    // Set only after the instances are spawned; from here on a room change counts as pending for
    // the events below.
    g_RoomChangeCode = 3;
    struct Case {
        CInstance* self;
        int32_t type;
        int32_t sub;
        bool roomPersistent;
        bool runs;
    };
    // The rule the table spells out: an instance still gets its events when it is persistent or
    // its room is, but step events are dropped in either case. The plain instance's user event
    // shows the room's part, as it is refused in the third-last row's setting and runs once the
    // room is persistent.
    const std::vector<Case> cases = {
        {keeper, EVENT_STEP, 0, false, false},        {keeper, EVENT_OTHER, kOtherUser0, false, true},
        {keeper, EVENT_ALARM, 0, false, true},        {plain, EVENT_OTHER, kOtherUser0, false, false},
        {plain, EVENT_OTHER, kOtherUser0, true, true}, {plain, EVENT_STEP, 0, true, false},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        room->m_Persistent = c.roomPersistent;
        CodeRuns().clear();
        Event_Perform(c.self, c.self, c.type, c.sub);
        EXPECT_EQ(CodeRuns().size(), c.runs ? 1u : 0u) << "case " << i;
        CodeRuns().clear();
        // The variant that takes an explicit object must apply the same filter, so it is held to
        // the same expected result.
        Event_PerformForObject(c.self, c.self, o->m_Index, c.type, c.sub);
        EXPECT_EQ(CodeRuns().size(), c.runs ? 1u : 0u) << "case " << i << " for object";
    }
    CodeRuns().clear();
    // The last case left the room persistent, a state in which this very event ran for the plain
    // instance when performed singly. The walk over the room is therefore stricter than the single
    // call.
    Event_PerformAll(EVENT_OTHER, kOtherUser0);
    EXPECT_TRUE(CodeRuns().empty()) << "nothing at all while a change is pending";
}

TEST_F(PerformTest, PerformAllWalksTheRoomByDepthSkippingDestroyedAndDeactivated) {
    CObject* o = AddObject(-1, {{EVENT_OTHER, kOtherRoomStart, 4}});
    CObject* mute = AddObject();
    CRoom* room = NewRoom();
    g_pRunRoom = room;
    CInstance* back = Spawn(room, o->m_Index, 10.0f);
    CInstance* front = Spawn(room, o->m_Index, -10.0f);
    CInstance* gone = Spawn(room, o->m_Index, 0.0f);
    CInstance* off = Spawn(room, o->m_Index, 0.0f);
    // An instance without a handler is visited by the walk but adds no code run.
    Spawn(room, mute->m_Index);
    gone->m_Marked = true;
    off->m_Deactivated = true;
    // The first handler marks the next instance destroyed: it is skipped too.
    OnCodeRun() = [&](int32_t, CInstance* self, CInstance*) {
        // The walk goes from low depth to high, so the instance at -10 runs before the one at 10
        // and can mark it in time. This needs the mark to be tested when an instance is reached,
        // not when the walk starts; in the reverse order both would run.
        if (self == front) back->m_Marked = true;
    };
    Event_PerformAll(EVENT_OTHER, kOtherRoomStart);
    ASSERT_EQ(CodeRuns().size(), 1u);
    EXPECT_EQ(CodeRuns()[0].self, front);
    // In a walk over the room there is no second party, so the instance is passed as its own
    // other.
    EXPECT_EQ(CodeRuns()[0].other, front);
}

TEST_F(PerformTest, AnEventClearsTheRelativeFlagWhileItRuns) {
    CObject* o = AddObject(-1, {{EVENT_STEP, 0, 1}});
    CRoom* room = NewRoom();
    g_pRunRoom = room;
    CInstance* self = Spawn(room, o->m_Index);
    g_RunState.actionRelative = 1;
    // Starts at 9 so that a handler that never ran can't be mistaken for one that saw the flag
    // cleared.
    uint8_t during = 9;
    OnCodeRun() = [&](int32_t, CInstance*, CInstance*) { during = g_RunState.actionRelative; };
    Event_Perform(self, self, EVENT_STEP, 0);
    EXPECT_EQ(during, 0);
    EXPECT_EQ(g_RunState.actionRelative, 1);
}

// --- per-event object lists ---

std::vector<int32_t> Listed(int32_t type, int32_t sub) {
    int32_t n = 0;
    // The result is copied into a vector for comparison by value; a null list and a list of length
    // zero both come out as an empty vector.
    const int32_t* list = ObjectLists_Get(type, sub, &n);
    return list != nullptr ? std::vector<int32_t>(list, list + n) : std::vector<int32_t>{};
}

TEST_F(EventTest, ObjectListsHoldEveryHandlerIncludingHighKeyCodes) {
    CObject* base = AddObject(-1, {{EVENT_CREATE, 0, 1}, {EVENT_STEP, 2, 2}, {EVENT_KEYBOARD, 200, 3}});
    // Key codes 129, 200 and 255 test sub-numbers in the upper half of a byte, and 256, checked
    // further down, is just past the end and must give an empty list instead of reading beyond it.
    CObject* kid = AddObject(base->m_Index, {{EVENT_KEYPRESS, 255, 4}, {EVENT_KEYRELEASE, 129, 5}, {EVENT_DRAW, 64, 6}});
    CObject* lone = AddObject(-1, {{EVENT_DRAW, 0, 7}, {EVENT_ALARM, 11, 8}, {EVENT_OTHER, 62, 9}});
    ObjectLists_Build();
    EXPECT_EQ(Listed(EVENT_CREATE, 0), (std::vector<int32_t>{base->m_Index, kid->m_Index})) << "inherited too";
    EXPECT_EQ(Listed(EVENT_STEP, 2), (std::vector<int32_t>{base->m_Index, kid->m_Index}));
    EXPECT_EQ(Listed(EVENT_KEYBOARD, 200), (std::vector<int32_t>{base->m_Index, kid->m_Index}));
    EXPECT_EQ(Listed(EVENT_KEYPRESS, 255), (std::vector<int32_t>{kid->m_Index}));
    EXPECT_EQ(Listed(EVENT_KEYRELEASE, 129), (std::vector<int32_t>{kid->m_Index}));
    EXPECT_EQ(Listed(EVENT_DRAW, 0), (std::vector<int32_t>{lone->m_Index}));
    // The kid does have a handler for draw 64, so this is empty because of the sub-number, not
    // because nobody handles it.
    EXPECT_TRUE(Listed(EVENT_DRAW, 64).empty()) << "draw lists only sub 0";
    EXPECT_EQ(Listed(EVENT_ALARM, 11), (std::vector<int32_t>{lone->m_Index}));
    EXPECT_EQ(Listed(EVENT_OTHER, 62), (std::vector<int32_t>{lone->m_Index}));
    EXPECT_TRUE(Listed(EVENT_DESTROY, 0).empty());
    EXPECT_TRUE(Listed(EVENT_KEYBOARD, 256).empty());

    // Rebuilding after a change of parent.
    kid->SetParent(-1);
    // The lists are a snapshot taken by the build, so the new parent shows only after building
    // again. The kid then drops out of the create list, as it had that event only through the
    // base.
    ObjectLists_Build();
    EXPECT_EQ(Listed(EVENT_CREATE, 0), (std::vector<int32_t>{base->m_Index}));
}

TEST_F(EventTest, CollisionPairsListEachJoinedPairOnce) {
    CObject* p = AddObject();
    // The literal 0 is P's index. P's handler for R has to be added afterwards with SetEvent,
    // because R has no index until this line has run.
    CObject* r = AddObject(-1, {{EVENT_COLLISION, 0, 1}});
    SetEvent(p, EVENT_COLLISION, r->m_Index, 2);
    CObject* q = AddObject(p->m_Index);  // inherits P's handler for R
    CObject* s = AddObject(-1, {{EVENT_COLLISION, 3, 3}, {EVENT_COLLISION, 40, 3}});  // itself; a missing object
    ObjectLists_Build();
    int32_t n = 0;
    const CollisionPair* pairs = ObjectLists_GetCollisionPairs(&n);
    std::vector<std::pair<int32_t, int32_t>> got;
    // With P 0, R 1, Q 2 and S 3 the pairs are {0, 1}, {1, 2} and {3, 3}. Direction doesn't count:
    // R's handler for P would give {1, 0}, which is already present, and S's handler for 40 gives
    // no pair.
    for (int32_t i = 0; i < n; ++i) got.emplace_back(pairs[i].indexA, pairs[i].indexB);
    // R's handler for P applies to P's child Q too, so R finds {R, Q} before Q
    // (which inherits P's handler for R) would.
    EXPECT_EQ(got, (std::vector<std::pair<int32_t, int32_t>>{{p->m_Index, r->m_Index}, {r->m_Index, q->m_Index},
                                                              {s->m_Index, s->m_Index}}));
    EXPECT_EQ(pairs[0].objectA, p);
    EXPECT_EQ(pairs[0].objectB, r);

    // Deleting an object clears it from the pairs instead of leaving a dangling record.
    ASSERT_TRUE(Object_Delete(r->m_Index));
    // The pairs are fetched again without a rebuild. Their number and positions stay as they were,
    // and only the pointers to the deleted R turn null, so code walking the pairs has to check
    // both sides.
    pairs = ObjectLists_GetCollisionPairs(&n);
    EXPECT_EQ(pairs[0].objectB, nullptr);
    EXPECT_EQ(pairs[1].objectA, nullptr);
    EXPECT_EQ(pairs[1].objectB, q);
    EXPECT_EQ(pairs[0].objectA, p);
}

// --- instances and object changes ---

TEST_F(PerformTest, DeletingAnObjectLeavesItsInstancesSound) {
    // A <- B <- C, an instance of each; B goes.
    CObject* a = AddObject();
    CObject* b = AddObject(a->m_Index);
    CObject* c = AddObject(b->m_Index);
    CRoom* room = NewRoom();
    g_pRunRoom = room;
    CInstance* ia = Spawn(room, a->m_Index);
    CInstance* ib = Spawn(room, b->m_Index);
    CInstance* ic = Spawn(room, c->m_Index);
    // Counts the instances of A, B and C together. Those of B and C reach A's list through B, the
    // link that is about to be removed.
    ASSERT_EQ(a->m_InstancesRecursive.count, 3);
    c->m_pParent = b;
    // ib also waits in the object-change queue, leaving B for C.
    ib->ChangeObject(c->m_Index);

    // At this point the queued instance already answers to C but is still listed under B, so it
    // holds references to the object being deleted that must be cleared along with C's parent
    // pointer.
    ASSERT_TRUE(Object_Delete(b->m_Index));
    EXPECT_EQ(ib->m_pObject, c);
    EXPECT_EQ(ib->m_pPreviousObject, nullptr);
    EXPECT_EQ(ib->m_pListedObject, nullptr);
    EXPECT_EQ(c->m_pParent, nullptr);
    EXPECT_EQ(a->m_InstancesRecursive.count, 1) << "only A's own instance stays in A's list";
    // Only the instance spawned as C is counted; the queued one joins C's list when its change is
    // committed, which brings the count to 2 below.
    EXPECT_EQ(c->m_InstancesRecursive.count, 1);

    // Committing, deleting and walking afterwards touch no freed memory.
    ib->CommitObjectChange();
    EXPECT_EQ(c->m_Instances.count, 2);
    room->ClearActiveInstances();
    // Destroying the instances must still take them out of the lists they are in, after the
    // hierarchy above them has been cut.
    EXPECT_EQ(a->m_InstancesRecursive.count, 0);
    EXPECT_EQ(c->m_InstancesRecursive.count, 0);
    (void)ia;
    (void)ic;
}

TEST_F(PerformTest, DeletingTheObjectOfLiveInstancesClearsTheirRecord) {
    CObject* o = AddObject(-1, {{EVENT_STEP, 0, 1}});
    CRoom* room = NewRoom();
    g_pRunRoom = room;
    CInstance* active = Spawn(room, o->m_Index);
    // This instance is never inserted into the room's list, so the deletion can't find it by
    // walking the active instances; it must be reached all the same, or its object pointer would
    // dangle.
    CInstance* parked = new CInstance(0, 0, 5, o->m_Index, false);  // e.g. kept by a persistent room
    ASSERT_TRUE(Object_Delete(o->m_Index));
    EXPECT_EQ(active->m_pObject, nullptr);
    EXPECT_EQ(active->m_pListedObject, nullptr);
    EXPECT_EQ(parked->m_pObject, nullptr);
    EXPECT_FALSE(Event_Perform(active, active, EVENT_STEP, 0)) << "no object, no event";
    // Has no expectation of its own: it passes by returning without following the null object
    // pointer.
    active->CreatePhysicsFixture(room);
    // The room doesn't hold this one, so clearing the room would leave it behind.
    delete parked;
    room->ClearActiveInstances();
}

TEST_F(PerformTest, ChangingAParentMovesTheInstanceLists) {
    CObject* oldRoot = AddObject();
    CObject* newRoot = AddObject();
    CObject* mid = AddObject(oldRoot->m_Index);
    CObject* leaf = AddObject(mid->m_Index);
    CRoom* room = NewRoom();
    g_pRunRoom = room;
    Spawn(room, mid->m_Index);
    Spawn(room, leaf->m_Index);
    ASSERT_EQ(oldRoot->m_InstancesRecursive.count, 2);
    // The whole branch moves: the leaf's instance counts towards the root through Mid, so both
    // instances leave the old root's recursive list and join the new one, though the leaf's own
    // parent is unchanged.
    mid->SetParent(newRoot->m_Index);
    EXPECT_EQ(oldRoot->m_InstancesRecursive.count, 0);
    EXPECT_EQ(newRoot->m_InstancesRecursive.count, 2);
    EXPECT_EQ(mid->m_pParent, newRoot);
    room->ClearActiveInstances();
    EXPECT_EQ(newRoot->m_InstancesRecursive.count, 0) << "instances leave the lists they were moved to";
}

}  // namespace
