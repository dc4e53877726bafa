// Bodies: the body type a binding makes, later bindings, fixture removal,
// velocity and forces by body type, and overlap tests over chains.

#include "PhysicsFixture.h"

namespace {

using PhysicsBodyTest = PhysicsTest;

// The kinematic flag counts only at zero density. The last row sets it with density 0.5 and still
// expects a dynamic body, while density 0 gives a kinematic body with the flag and a static one
// without it.
TEST_F(PhysicsBodyTest, DensityAndTheKinematicFlagChooseTheBodyType) {
    struct Case {
        float density;
        bool kinematic;
        b2BodyType type;
    };
    const Case cases[] = {
        {0.0f, false, b2_staticBody}, {0.5f, false, b2_dynamicBody}, {0.0f, true, b2_kinematicBody},
        {0.5f, true, b2_dynamicBody}};
    AddObject();
    StartPhysicsRoom({});
    for (const Case& c : cases) {
        // A fresh instance for each row, so that each binding makes its own body and returns
        // binding id 0.
        CInstance* inst = Command_CreateInstance(0, 10.0f, 10.0f);
        PhysicsFixture* f = BoxFixture(c.density);
        f->kinematic = c.kinematic;
        ASSERT_EQ(PhysicsWorld_BindFixture(World(), f, inst, 0, 0), 0);
        EXPECT_EQ(inst->m_pPhysicsBody->body->GetType(), c.type) << c.density << " " << c.kinematic;
    }
}

TEST_F(PhysicsBodyTest, ASecondBindingTakesTheNextIdAndLeavesTheBodyWhereItIs) {
    AddObject();
    StartPhysicsRoom({InstanceRec{.x = 100, .y = 50, .object = 0, .id = 100001}});
    CInstance* inst = Inst(100001);
    ASSERT_EQ(PhysicsWorld_BindFixture(World(), BoxFixture(0.5f), inst, 0, 0), 0);
    const b2Vec2 before = inst->m_pPhysicsBody->body->GetPosition();
    // Moves the instance but not its body. A second binding that placed the body from the instance
    // again would shift it from x 100 towards x 300 and fail the exact comparison below.
    inst->x = 300;
    EXPECT_EQ(PhysicsWorld_BindFixture(World(), BoxFixture(0.5f), inst, 5, 5), 1);
    EXPECT_EQ(inst->m_pPhysicsBody->body->GetPosition(), before);
    EXPECT_EQ(inst->m_pPhysicsBody->body->GetFixtureList()->GetNext() != nullptr, true);
}

TEST_F(PhysicsBodyTest, RemovingFixturesByBindingId) {
    AddObject();
    StartPhysicsRoom({InstanceRec{.x = 100, .y = 50, .object = 0, .id = 100001}});
    CInstance* inst = Inst(100001);
    PhysicsFixture* chain = PhysicsFixture_Create();
    PhysicsFixture_SetChainShape(chain, false);
    // Four points on an open chain make three library fixtures, all under binding id 0, so one
    // removal by that id has to take the three together.
    for (float x : {0.0f, 1.0f, 2.0f, 3.0f}) PhysicsFixture_AddPoint(chain, x, 0.0f);
    ASSERT_EQ(PhysicsWorld_BindFixture(World(), chain, inst, 0, 0), 0);
    EXPECT_EQ(inst->m_pPhysicsBody->body->GetFixtureList()->GetNext()->GetNext() != nullptr, true)
        << "three segments";
    // An id that no binding returned removes nothing and gives false. Id 0 gives the same answer
    // at the end, once its fixtures are gone.
    EXPECT_FALSE(PhysicsBody_RemoveFixture(inst->m_pPhysicsBody, 7));
    EXPECT_TRUE(PhysicsBody_RemoveFixture(inst->m_pPhysicsBody, 0));
    EXPECT_EQ(inst->m_pPhysicsBody->body->GetFixtureList(), nullptr) << "the chain leaves whole";
    EXPECT_NE(inst->m_pPhysicsBody, nullptr) << "the instance keeps its body";
    EXPECT_FALSE(PhysicsBody_RemoveFixture(inst->m_pPhysicsBody, 0));
}

TEST_F(PhysicsBodyTest, AVelocityMakesAStaticBodyKinematicAndForcesMoveOnlyDynamicBodies) {
    AddObject();
    StartPhysicsRoom({});
    CInstance* still = Command_CreateInstance(0, 10.0f, 10.0f);
    CInstance* kinematic = Command_CreateInstance(0, 50.0f, 10.0f);
    PhysicsWorld_BindFixture(World(), BoxFixture(0.0f), still, 0, 0);
    PhysicsFixture* k = BoxFixture(0.0f);
    k->kinematic = true;
    PhysicsWorld_BindFixture(World(), k, kinematic, 0, 0);
    // The library ignores a velocity given to a static body, so the body must become kinematic
    // first or the velocity would be lost.
    PhysicsBody_SetLinearVelocity(still->m_pPhysicsBody, 1.0f, 0.0f);
    EXPECT_EQ(still->m_pPhysicsBody->body->GetType(), b2_kinematicBody);
    EXPECT_EQ(still->m_pPhysicsBody->body->GetLinearVelocity(), b2Vec2(1.0f, 0.0f));
    PhysicsBody_ApplyForce(kinematic->m_pPhysicsBody, 5.0f, 1.0f, 100.0f, 0.0f);
    // An impulse changes a dynamic body's velocity at once, without a step, so the zero velocity
    // read next shows that the kinematic body did not take it.
    PhysicsBody_ApplyImpulse(kinematic->m_pPhysicsBody, 5.0f, 1.0f, 100.0f, 0.0f);
    EXPECT_EQ(kinematic->m_pPhysicsBody->body->GetLinearVelocity(), b2Vec2_zero);
    // The angle is in degrees a second and the library's in radians, so 180 reads back as pi. The
    // body can hold the spin because the linear velocity above already made it kinematic.
    PhysicsBody_SetAngularVelocity(still->m_pPhysicsBody, 180.0f);
    EXPECT_NEAR(still->m_pPhysicsBody->body->GetAngularVelocity(), kPhysicsPi, 1e-5);
}

TEST_F(PhysicsBodyTest, RotationIsNotNegated) {
    AddObject();
    StartPhysicsRoom({InstanceRec{.x = 100, .y = 50, .object = 0, .id = 100001}});
    CInstance* inst = Inst(100001);
    PhysicsWorld_BindFixture(World(), BoxFixture(0.5f), inst, 0, 0);
    PhysicsBody_SetRotation(inst->m_pPhysicsBody, 30.0f);
    // 30 degrees must come back as about +0.524 radians; a flipped sign would give -0.524.
    EXPECT_NEAR(inst->m_pPhysicsBody->body->GetAngle(), 30.0f * kPhysicsPi / 180.0f, 1e-6);
}

// Every segment of a chain is tested, not only its first.
TEST_F(PhysicsBodyTest, AnOverlapWithTheLastSegmentOfAChainCounts) {
    AddObject();
    StartPhysicsRoom({});
    CInstance* ground = Command_CreateInstance(0, 0.0f, 0.0f);
    CInstance* probe = Command_CreateInstance(0, 0.0f, 0.0f);
    PhysicsFixture* chain = PhysicsFixture_Create();
    PhysicsFixture_SetChainShape(chain, false);
    // The path runs right along y 0, down along x 10, then right along y 10 from x 10 to x 20. The
    // position given to each overlap call is in these units and stands in for the probe's own,
    // which stays at the origin.
    for (b2Vec2 p : {b2Vec2(0, 0), b2Vec2(10, 0), b2Vec2(10, 10), b2Vec2(20, 10)}) PhysicsFixture_AddPoint(chain, p.x, p.y);
    ASSERT_EQ(PhysicsWorld_BindFixture(World(), chain, ground, 0, 0), 0);
    ASSERT_EQ(PhysicsWorld_BindFixture(World(), BoxFixture(0.0f), probe, 0, 0), 0);
    EXPECT_TRUE(Physics_TestOverlap(probe, ground, 15.0f, 10.0f, 0.0f)) << "on the last segment";
    EXPECT_TRUE(Physics_TestOverlap(probe, ground, 10.0f, 5.0f, 0.0f)) << "on the middle one";
    // (5, 5) lies 5 units from both the first and the middle segment and about 7 from the last,
    // too far for the small box to reach.
    EXPECT_FALSE(Physics_TestOverlap(probe, ground, 5.0f, 5.0f, 0.0f)) << "beside every segment";
}

}  // namespace
