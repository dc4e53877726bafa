// The world's step: the sub-step schedule, what a paused world, a room speed
// of 0 and an update speed of 0 still do, the write-back of offset bodies,
// and the world's teardown of the bodies bound to it.

#include "PhysicsFixture.h"

namespace {

TEST(PhysicsSubSteps, OneGameStepIsCutIntoStepsOfTheUpdateSpeed) {
    struct Case {
        int32_t updateSpeed, roomSpeed;
        std::vector<float> steps;
    };
    // One game step lasts 1 / roomSpeed seconds and is filled with steps of 1 / updateSpeed plus a
    // shorter rest. At 60 and 25 that is 1/25 s, or 2.4 sixtieths: two whole sub-steps and one of
    // 0.4/60. At 15 and 30 the game step is shorter than one update, so a single step of 0.5/15 =
    // 1/30 s comes out. An update speed of 0, or a room speed of 0 or less, gives no steps.
    const Case cases[] = {
        {60, 25, {1.0f / 60, 1.0f / 60, 0.4f / 60}},
        {30, 30, {1.0f / 30}},
        {15, 30, {0.5f / 15}},
        {0, 30, {}},
        {60, 0, {}},
        {60, -5, {}},
    };
    for (const Case& c : cases) {
        PhysicsSubSteps s = PhysicsWorld_SubSteps(c.updateSpeed, c.roomSpeed);
        std::vector<float> got;
        // The cap of 100 ends the loop if Next keeps returning true; the size check below then
        // fails instead of the test hanging.
        for (float dt = 0.0f; s.Next(&dt) && got.size() < 100;) got.push_back(dt);
        // This must stop the test on a mismatch, because the loop below indexes c.steps by the
        // positions of got.
        ASSERT_EQ(got.size(), c.steps.size()) << c.updateSpeed << " at " << c.roomSpeed;
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.steps[i], 1e-6) << c.updateSpeed << " at " << c.roomSpeed << ", step " << i;
    }
}

using PhysicsWorldTest = PhysicsTest;

TEST_F(PhysicsWorldTest, ABoxFallsOnlyWhileTheWorldRuns) {
    BoxObject(0.5f);
    StartPhysicsRoom({InstanceRec{.x = 100, .y = 50, .object = 0, .id = 100001}});
    ASSERT_NE(World(), nullptr);
    CInstance* box = Inst(100001);
    ASSERT_NE(box->m_pPhysicsBody, nullptr);

    World()->paused = true;
    PhysicsWorld_Update(World(), g_pRunRoom, 30, false);
    EXPECT_FLOAT_EQ(box->y, 50.0f) << "paused: no step, no write-back";
    World()->paused = false;
    PhysicsWorld_Update(World(), g_pRunRoom, 0, false);
    EXPECT_FLOAT_EQ(box->y, 50.0f) << "room speed 0: nothing";
    PhysicsWorld_Update(World(), g_pRunRoom, 30, false);
    EXPECT_GT(box->y, 50.0f);
    // Instances are placed in pixels and bodies in metres, at 0.1 metres to the pixel here, so y =
    // 50 becomes 5.
    EXPECT_FLOAT_EQ(box->m_pPhysicsBody->previousY, 5.0f) << "the position before the step, in metres";
}

TEST_F(PhysicsWorldTest, UpdateSpeedZeroStepsNothingButStillWritesBack) {
    BoxObject(0.5f);
    StartPhysicsRoom({InstanceRec{.x = 100, .y = 50, .object = 0, .id = 100001}});
    World()->updateSpeed = 0;
    CInstance* box = Inst(100001);
    // Update speed 0 makes an empty schedule, so the instance can reach the new place only through
    // the write-back: 3 m and 4 m at 0.1 m per pixel give 30 and 40.
    PhysicsBody_SetPosition(box->m_pPhysicsBody, 3.0f, 4.0f);
    PhysicsWorld_Update(World(), g_pRunRoom, 30, false);
    EXPECT_FLOAT_EQ(box->x, 30.0f);
    EXPECT_FLOAT_EQ(box->y, 40.0f);
}

TEST_F(PhysicsWorldTest, ForcesActOverEverySubStep) {
    // The same force over one step of 1/30 s and over two sub-steps of 1/60 s
    // ends at the same speed: forces are cleared after the last sub-step only.
    BoxObject(0.5f);
    StartPhysicsRoom({InstanceRec{.x = 100, .y = 50, .object = 0, .id = 100001}});
    PhysicsWorld_SetGravity(World(), 0.0f, 0.0f);
    PhysicsBody* body = Inst(100001)->m_pPhysicsBody;
    float speeds[2] = {};
    for (int32_t k = 0; k < 2; ++k) {
        // At room speed 30, an update speed of 30 gives one step and 60 gives two. The speed
        // gained is force / mass * time, and both rounds cover 1/30 s. Were the force cleared
        // after the first sub-step, the second round would end at half the speed.
        World()->updateSpeed = k == 0 ? 30 : 60;
        // Both rounds use the same body, so the speed left from the first has to be taken off.
        body->body->SetLinearVelocity(b2Vec2_zero);
        // A push through the centre of mass adds no spin; the whole of it shows in the linear
        // velocity read below.
        PhysicsBody_ApplyForce(body, body->body->GetWorldCenter().x, body->body->GetWorldCenter().y, 10.0f, 0.0f);
        PhysicsWorld_Update(World(), g_pRunRoom, 30, false);
        speeds[k] = body->body->GetLinearVelocity().x;
    }
    EXPECT_GT(speeds[0], 0.0f);
    EXPECT_NEAR(speeds[1], speeds[0], speeds[0] * 1e-4f);
}

TEST_F(PhysicsWorldTest, AnOffsetBodyWritesBackItsInstanceTurnedByTheBodysAngle) {
    AddObject();
    StartPhysicsRoom({InstanceRec{.x = 100, .y = 50, .object = 0, .id = 100001}});
    CInstance* inst = Inst(100001);
    PhysicsFixture* f = BoxFixture(0.0f);
    ASSERT_EQ(PhysicsWorld_BindFixture(World(), f, inst, 16.0f, 0.0f), 0);
    b2Body* body = inst->m_pPhysicsBody->body;
    // The body is put at (20, 30) in pixels and given a quarter turn without a step. That turn
    // takes the offset (16, 0) to (0, 16), so the instance belongs at (20, 46). Body angles are
    // radians and run against image_angle, which is in degrees, hence the -90 below.
    body->SetTransform(b2Vec2(2.0f, 3.0f), kPhysicsPi / 2);
    PhysicsWorld_WriteBack(World());
    EXPECT_NEAR(inst->x, 20.0f, 1e-4);
    EXPECT_NEAR(inst->y, 30.0f + 16.0f, 1e-4);
    EXPECT_NEAR(inst->image_angle, -90.0f, 1e-4);
    EXPECT_TRUE(inst->m_BBoxDirty);
}

TEST_F(PhysicsWorldTest, BindingPlacesTheBodyAtTheInstanceLessItsTurnedOffset) {
    AddObject();
    StartPhysicsRoom({InstanceRec{.x = 100, .y = 50, .object = 0, .id = 100001}});
    CInstance* inst = Inst(100001);
    inst->image_angle = 90.0f;
    // An image_angle of 90 is a body angle of -pi/2, which turns the offset (10, 0) into (0, -10).
    // The body goes to the instance's place less that: (100, 50 + 10) in pixels, or (10, 6) in
    // metres.
    ASSERT_EQ(PhysicsWorld_BindFixture(World(), BoxFixture(0.0f), inst, 10.0f, 0.0f), 0);
    const b2Body* body = inst->m_pPhysicsBody->body;
    EXPECT_NEAR(body->GetPosition().x, 10.0f, 1e-5);
    EXPECT_NEAR(body->GetPosition().y, 6.0f, 1e-5);
    EXPECT_NEAR(body->GetAngle(), -kPhysicsPi / 2, 1e-6);
    // No step has run since the binding, so this is a pure round trip: 60 + (-10) gives back y =
    // 50.
    PhysicsWorld_WriteBack(World());
    EXPECT_NEAR(inst->x, 100.0f, 1e-3) << "the write-back puts the instance where it was";
    EXPECT_NEAR(inst->y, 50.0f, 1e-3);
}

TEST_F(PhysicsWorldTest, GravityWakesSleepingDynamicBodies) {
    BoxObject(0.5f);
    StartPhysicsRoom({InstanceRec{.x = 100, .y = 50, .object = 0, .id = 100001}});
    b2Body* body = Inst(100001)->m_pPhysicsBody->body;
    body->SetAwake(false);
    PhysicsWorld_SetGravity(World(), 0.0f, 0.0f);
    EXPECT_FALSE(body->IsAwake()) << "no gravity wakes nothing";
    PhysicsWorld_SetGravity(World(), 1.0f, 0.0f);
    EXPECT_TRUE(body->IsAwake());
}

TEST_F(PhysicsWorldTest, ATemplateCopyKeepsSettingsAndGravityButNoBodies) {
    BoxObject(0.5f);
    StartPhysicsRoom({InstanceRec{.x = 100, .y = 50, .object = 0, .id = 100001}});
    World()->iterations = 4;
    World()->updateSpeed = 90;
    PhysicsWorld_SetGravity(World(), 1.0f, 2.0f);
    PhysicsWorld* copy = PhysicsWorld_CreateCopy(World());
    EXPECT_EQ(copy->iterations, 4);
    EXPECT_EQ(copy->updateSpeed, 90);
    EXPECT_FLOAT_EQ(copy->scale, World()->scale);
    EXPECT_EQ(copy->world->GetGravity(), b2Vec2(1.0f, 2.0f));
    // The source world holds the box's body at this point, so a count of 0 shows that bodies are
    // left behind.
    EXPECT_EQ(copy->world->GetBodyCount(), 0);
    PhysicsWorld_Destroy(copy);
}

// A world that is not the current room's is destroyed: its instances must not
// keep bodies of it (their own teardown would reach into the freed world).
TEST_F(PhysicsWorldTest, DestroyingAnotherRoomsWorldClearsItsInstancesBodies) {
    BoxObject(0.5f);
    StartPhysicsRoom({InstanceRec{.x = 100, .y = 50, .object = 0, .id = 100001}});
    CInstance* inst = Inst(100001);
    CRoom* room = g_pRunRoom;
    PhysicsWorld* world = World();
    // Another room has to be current while the world is destroyed, or this would be the ordinary
    // teardown of the running room's world.
    g_pRunRoom = NewRoom();
    PhysicsWorld_Destroy(world);
    // The room still points at the destroyed world; the pointer is cleared before the room becomes
    // current again.
    room->m_pPhysicsWorld = nullptr;
    g_pRunRoom = room;
    EXPECT_EQ(inst->m_pPhysicsBody, nullptr);
}

// A body goes through its own world even when the caller names another (the
// current room's): the other world is left alone.
TEST_F(PhysicsWorldTest, ABodyIsDestroyedThroughItsOwnWorld) {
    AddObject();
    StartPhysicsRoom({InstanceRec{.x = 100, .y = 50, .object = 0, .id = 100001}});
    PhysicsWorld* other = PhysicsWorld_Create(0.1f, 30);
    CInstance* inst = Inst(100001);
    ASSERT_EQ(PhysicsWorld_BindFixture(other, BoxFixture(0.5f), inst, 0.0f, 0.0f), 0);
    // With one body in each world, the two counts below tell which world the destroy call reached.
    ASSERT_EQ(PhysicsWorld_BindFixture(World(), BoxFixture(0.5f), Command_CreateInstance(0, 10.0f, 10.0f), 0.0f, 0.0f), 0);
    g_InstanceServices.physicsDestroyBody(World(), inst->m_pPhysicsBody);
    EXPECT_EQ(other->world->GetBodyCount(), 0);
    EXPECT_EQ(World()->world->GetBodyCount(), 1);
    // Destroying took the body out of its Box2D world; the PhysicsBody itself is released
    // separately. The instance's pointer is cleared after that so its own teardown finds nothing
    // to release.
    g_InstanceServices.physicsFreeBody(inst->m_pPhysicsBody);
    inst->m_pPhysicsBody = nullptr;
    PhysicsWorld_Destroy(other);
}

}  // namespace
