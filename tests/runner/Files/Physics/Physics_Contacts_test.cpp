// Contacts and categories: who collides, which events run, the pair's
// manifolds and points, the category limit.

#include "PhysicsFixture.h"

namespace {

using PhysicsContactsTest = PhysicsTest;

// A above B (static): only A has a collision event with B, yet the two meet,
// and each step performs A's event once with B as other.
TEST_F(PhysicsContactsTest, OneSidedCollisionEventsStillMakeBothCollide) {
    // The event entry names the other object's index and then the code to run, so this is code 1
    // on meeting object 1, which is B.
    BoxObject(0.5f, {{EVENT_COLLISION, 1, 1}}, "objA");
    BoxObject(0.0f, {}, "objB");
    StartPhysicsRoom({InstanceRec{.x = 100, .y = 80, .object = 0, .id = 100001},
                      InstanceRec{.x = 100, .y = 100, .object = 1, .id = 100002}});
    Inst(100001)->m_pPhysicsBody->body->SetSleepingAllowed(false);  // a sleeping body reports no contacts
    Steps(60);
    EXPECT_NEAR(Inst(100001)->y, 84.0f, 1.0f) << "resting on B (16 pixels above)";
    // Drops the runs made while A fell and settled, so that the next five steps must account for
    // exactly five runs of code 1.
    CodeRuns().clear();
    Steps(5);
    ASSERT_EQ(Codes(), (std::vector<int32_t>{1, 1, 1, 1, 1}));
    EXPECT_EQ(CodeRuns()[0].self, Inst(100001));
    EXPECT_EQ(CodeRuns()[0].other, Inst(100002));
}

// Without a collision event on either side the pair is filtered out. B spans y 100 to 116, so A's
// top beyond 120 means that it passed right through.
TEST_F(PhysicsContactsTest, ObjectsWithoutCollisionEventsFallThroughEachOther) {
    BoxObject(0.5f, {}, "objA");
    BoxObject(0.0f, {}, "objB");
    StartPhysicsRoom({InstanceRec{.x = 100, .y = 80, .object = 0, .id = 100001},
                      InstanceRec{.x = 100, .y = 100, .object = 1, .id = 100002}});
    Steps(60);
    EXPECT_GT(Inst(100001)->y, 120.0f);
    EXPECT_EQ(World()->categories[0].object, -1) << "no category taken";
}

// A chain's segments collide on both sides: a box falling onto it from above
// and one rising into it from below (gravity turned up) both stop at it.
TEST_F(PhysicsContactsTest, AChainStopsBodiesFromEitherSide) {
    struct Case {
        const char* side;
        int32_t startY;
        float gravityY;
    };
    const Case cases[] = {{"from above", -40, 10.0f}, {"from below", 40, -10.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        BoxObject(0.5f, {{EVENT_COLLISION, 1, 1}}, "objBox");
        AddObject();
        // A box's centre lies 8 pixels right of and below its instance, so taking 8 off both
        // coordinates puts the centre at x 0 and y -40 or 40, straight over or under the chain's
        // middle point.
        StartPhysicsRoom({InstanceRec{.x = -8, .y = c.startY - 8, .object = 0, .id = 100001}});
        // Positive y points down the screen, so -10 pulls the lower box up against the underside
        // of the chain.
        PhysicsWorld_SetGravity(World(), 0.0f, c.gravityY);
        CInstance* ground = Command_CreateInstance(1, 0.0f, 0.0f);
        PhysicsFixture* chain = PhysicsFixture_Create();
        PhysicsFixture_SetChainShape(chain, false);
        for (float x : {-5.0f, 0.0f, 5.0f}) PhysicsFixture_AddPoint(chain, x, 0.0f);
        ASSERT_EQ(PhysicsWorld_BindFixture(World(), chain, ground, 0, 0), 0);
        Steps(60);
        // The chain lies at y 0 and the box is 8 pixels from centre to side, so it rests with its
        // centre at -8 when it came from above and at 8 when it came from below.
        const float centreY = Inst(100001)->y + 8.0f;
        EXPECT_NEAR(centreY, c.startY > 0 ? 8.0f : -8.0f, 1.0f) << "resting against the chain on its own side";
        // The framework sets up and tears down once around the whole test, so the loop does both
        // by hand to give the next row an empty game. Tearing down first keeps the calls paired,
        // and the last set-up is matched by the framework's own tear-down.
        TearDown();
        SetUp();
    }
}

TEST_F(PhysicsContactsTest, APairTouchingOverTenSubStepsKeepsEightManifoldsAndWarnsTwice) {
    BoxObject(0.5f, {{EVENT_COLLISION, 1, 1}}, "objA");
    BoxObject(0.0f, {}, "objB");
    StartPhysicsRoom({InstanceRec{.x = 100, .y = 84, .object = 0, .id = 100001},
                      InstanceRec{.x = 100, .y = 100, .object = 1, .id = 100002}});
    // A has to stay awake through the settling steps, or the measured step would report no contact
    // for the pair.
    Inst(100001)->m_pPhysicsBody->body->SetSleepingAllowed(false);
    Steps(30);
    // At 30 steps a second, an update speed of 300 splits one step into 300 / 30 = 10 sub-steps.
    // Each adds a manifold to the touching pair: eight are kept, and the other two each give a
    // warning.
    World()->updateSpeed = 300;
    trace.text.clear();
    int32_t manifolds = 0;
    // The current pair is set only while its collision events run, so the count has to be read
    // from inside the event and kept in a local for the check after the step.
    OnCodeRun() = [&](int32_t, CInstance*, CInstance*) { manifolds = World()->currentPair->manifoldCount; };
    Steps(1);
    EXPECT_EQ(LineCount(trace, "WARNING: Too many manifolds in collision"), 2);
    EXPECT_EQ(manifolds, 8);
}

// Builds a contact entry by hand instead of stepping the world, so that the point numbers,
// positions and normals are known exactly.
TEST_F(PhysicsContactsTest, PointsAreCountedAcrossTheRunningPairsManifolds) {
    AddObject();
    StartPhysicsRoom({InstanceRec{.x = 10, .y = 10, .object = 0, .id = 100001},
                      InstanceRec{.x = 50, .y = 10, .object = 0, .id = 100002}});
    CInstance* a = Inst(100001);
    CInstance* b = Inst(100002);
    PhysicsWorld_BindFixture(World(), BoxFixture(0.5f), a, 0, 0);
    PhysicsWorld_BindFixture(World(), BoxFixture(0.5f), b, 0, 0);
    PhysicsContactEntry entry{};
    entry.manifoldCount = 2;
    // The two fixtures tie the entry to the instances a and b. Both see its points, while an
    // instance that owns neither fixture gets a count of 0.
    entry.fixtureA = a->m_pPhysicsBody->body->GetFixtureList();
    entry.fixtureB = b->m_pPhysicsBody->body->GetFixtureList();
    entry.manifolds[0].pointCount = 2;
    entry.manifolds[1].pointCount = 1;
    // Each row holds the normal first and then two points in metres. At a scale of 0.1 the point
    // (1, 2) is reported as pixel (10, 20).
    entry.worldManifolds[0] = {0.0f, 1.0f, 1.0f, 2.0f, 3.0f, 4.0f};
    entry.worldManifolds[1] = {1.0f, 0.0f, 5.0f, 6.0f, 7.0f, 8.0f};
    PhysicsWorld* w = World();
    EXPECT_EQ(PhysicsWorld_GetContactPointCount(w, a), 0) << "outside collision events";
    w->currentPair = &entry;
    EXPECT_EQ(PhysicsWorld_GetContactPointCount(w, a), 3);
    EXPECT_EQ(PhysicsWorld_GetContactPointCount(w, b), 3);
    struct Case {
        int32_t n;
        bool found;
        float x, y, nx, ny;
    };
    // Numbers run on from one manifold to the next. Number 2 passes the first manifold's two
    // points and takes the second's first point, (5, 6), reported as (50, 60) with normal (1, 0).
    // Number 3 equals the total and is not found.
    const Case cases[] = {{0, true, 10, 20, 0, 1}, {1, true, 30, 40, 0, 1}, {2, true, 50, 60, 1, 0}, {3, false, 0, 0, 0, 0}};
    for (const Case& c : cases) {
        float x = 0, y = 0, nx = 0, ny = 0;
        ASSERT_EQ(PhysicsWorld_GetContactPoint(w, a, c.n, &x, &y), c.found) << c.n;
        ASSERT_EQ(PhysicsWorld_GetContactNormal(w, a, c.n, &nx, &ny), c.found) << c.n;
        if (!c.found) continue;
        EXPECT_NEAR(x, c.x, 1e-4) << c.n;
        EXPECT_NEAR(y, c.y, 1e-4) << c.n;
        EXPECT_EQ(nx, c.nx) << c.n;
        EXPECT_EQ(ny, c.ny) << c.n;
    }
    CInstance* stranger = Command_CreateInstance(0, 0, 0);
    EXPECT_EQ(PhysicsWorld_GetContactPointCount(w, stranger), 0);
    // The entry lives on this function's stack, so the world must let go of it before the test
    // returns.
    w->currentPair = nullptr;
}

TEST_F(PhysicsContactsTest, TheThirtyThirdObjectGetsNoCategoryAndAReport) {
    for (int32_t i = 0; i < 33; ++i) {
        // Each object has a collision event with itself, which gives it a pairing of its own and
        // so a need for its own category.
        CObject* o = AddObject(-1, {{EVENT_COLLISION, i, 1}});
        o->SetName(("obj" + std::to_string(i)).c_str());
    }
    StartPhysicsRoom({});
    // Slots are handed out in the order of asking, so object i gets slot i. The 32 slots match the
    // 32 bits of a mask, which leaves none for object 32.
    for (int32_t i = 0; i < 32; ++i) EXPECT_EQ(PhysicsWorld_AssignObjectCategory(World(), i), i);
    EXPECT_EQ(LastError(), "");
    EXPECT_EQ(PhysicsWorld_AssignObjectCategory(World(), 32), -1);
    EXPECT_NE(LastError().find("Unable to assign a collision category for object obj32.\nConsider using parenting "
                               "to reduce collision overheads where possible."),
              std::string::npos)
        << LastError();
    EXPECT_EQ(World()->categories[5].mask, 1u << 5) << "an object colliding with itself has its own bit";
}

TEST_F(PhysicsContactsTest, ChildrenWithTheirParentsPairingsShareItsCategory) {
    BoxObject(0.5f, {{EVENT_COLLISION, 2, 1}}, "objParent");
    CObject* child = BoxObject(0.5f, {}, "objChild");
    // The child has no events itself. It collides with the ground only through its parent's event,
    // so its pairings equal the parent's and it needs no second category.
    child->m_ParentIndex = 0;
    BoxObject(0.0f, {}, "objGround");
    StartPhysicsRoom({});
    const int32_t parentSlot = PhysicsWorld_AssignObjectCategory(World(), 0);
    EXPECT_EQ(PhysicsWorld_AssignObjectCategory(World(), 1), parentSlot);
    const int32_t ground = PhysicsWorld_AssignObjectCategory(World(), 2);
    EXPECT_NE(ground, parentSlot);
    // The ground has no event of its own, yet its mask must hold the parent's bit, because the
    // library lets two fixtures meet only if each one's mask accepts the other's category.
    EXPECT_EQ(World()->categories[ground].mask & World()->categories[parentSlot].category,
              World()->categories[parentSlot].category);
}

TEST_F(PhysicsContactsTest, ASensorRunsItsEventsOnlyWhenTheOverlapBegins) {
    CObject* sensor = BoxObject(0.0f, {{EVENT_COLLISION, 1, 1}}, "objSensor");
    sensor->m_Sensor = true;
    BoxObject(0.5f, {}, "objFaller");
    StartPhysicsRoom({InstanceRec{.x = 100, .y = 100, .object = 0, .id = 100001},
                      InstanceRec{.x = 100, .y = 60, .object = 1, .id = 100002}});
    // The faller starts 40 pixels above the sensor and drops through it. The overlap lasts more
    // than one step, but the event may run only for its beginning.
    Steps(60);
    EXPECT_EQ(Count(1), 1);
}

// Many boxes resting in piles: every touching pair yields one pair of events per step.
TEST_F(PhysicsContactsTest, EveryTouchingPairRunsItsEventsOncePerStep) {
    BoxObject(0.5f, {{EVENT_COLLISION, 0, 1}, {EVENT_COLLISION, 1, 2}}, "objCrate");
    BoxObject(0.0f, {}, "objFloor");
    std::vector<InstanceRec> placed;
    for (int32_t i = 0; i < 8; ++i) placed.push_back(InstanceRec{.x = 100 + 20 * i, .y = 200, .object = 1, .id = 100001 + i});
    // Two rows of eight crates: crate 9 stands in column 1 of the upper row, at x 120 and y 168.
    // Columns are 20 pixels apart and boxes 16 wide, so neighbouring columns do not touch.
    for (int32_t i = 0; i < 16; ++i)
        placed.push_back(InstanceRec{.x = 100 + 20 * (i % 8), .y = 184 - 16 * (i / 8), .object = 0, .id = 100101 + i});
    StartPhysicsRoom(placed, 30);
    for (int32_t i = 0; i < 16; ++i) Inst(100101 + i)->m_pPhysicsBody->body->SetSleepingAllowed(false);
    Steps(90);
    CodeRuns().clear();
    Steps(1);
    int32_t contacts = 0;
    for (b2Contact* c = World()->world->GetContactList(); c != nullptr; c = c->GetNext())
        contacts += c->IsTouching() ? 1 : 0;
    std::set<std::pair<CInstance*, CInstance*>> seen;
    // The key is ordered, so (A, B) and (B, A) count as two entries. Both crates of a pair may run
    // their event, but neither may run it twice for the same other.
    for (const CodeRun& r : CodeRuns()) EXPECT_TRUE(seen.insert({r.self, r.other}).second) << "a pair ran twice";
    // Crate on crate: both run code 1; crate on floor: the crate runs code 2.
    EXPECT_GT(contacts, 0);
    EXPECT_EQ(static_cast<int32_t>(CodeRuns().size()), Count(1) + Count(2));
    // A contact between crates gives two runs and a contact with the floor gives one, so a column
    // of two crates on its floor box has two contacts and three runs. Runs can therefore never be
    // fewer than contacts.
    EXPECT_GE(static_cast<int32_t>(CodeRuns().size()), contacts);
}

}  // namespace
