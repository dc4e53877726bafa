// The phy_* variables over a fake physics body and world.

#include "VariableFixture.h"

// Checks the phy_* variables against a body and a world kept in plain memory. SetUp puts the Fake*
// functions into the service tables and hangs body_ and world_ on the instance and the room, so a
// script read or write passes through the variable's accessor to a fake, which reads or changes
// body_.state, and a test can look at either end. The body holds metres and the pixel variables
// convert by the world's scale: at 0.5, 40 pixels are 20 metres.
struct PhysicsBody {
    PhysicsBodyState state;
    float setX = 0, setY = 0;
    // Lets a test tell that a refused write stopped before it reached the body.
    int positionCalls = 0;
    int velocityCalls = 0;
};

struct PhysicsWorld {
    float scale;
    CInstance* pairMember;  // the instance owning a body of the running collision pair, or null
};

namespace {

float FakeScale(PhysicsWorld* world) { return world->scale; }

// Copies the state as it is at the moment of the read, which is why a value just written can be
// read back at once.
bool FakeState(PhysicsBody* body, PhysicsBodyState* out) {
    *out = body->state;
    return true;
}

// Wakes the body and leaves the previous position alone, so the two can differ after a write.
void FakeSetPosition(PhysicsBody* body, float x, float y) {
    body->state.x = x;
    body->state.y = y;
    body->state.flags |= kPhysicsBodyAwake;
    ++body->positionCalls;
}

void FakeSetVelocity(PhysicsBody* body, float vx, float vy) {
    // The type has to change before the next test, or the velocity that made the body kinematic
    // would be dropped.
    if (body->state.type == kPhysicsBodyStatic && (vx != 0.0f || vy != 0.0f)) body->state.type = kPhysicsBodyKinematic;
    if (body->state.type != kPhysicsBodyStatic) {
        body->state.velocityX = vx;
        body->state.velocityY = vy;
    }
    ++body->velocityCalls;
}

void FakeSetBullet(PhysicsBody* body, bool on) {
    if (on)
        body->state.flags |= kPhysicsBodyBullet;
    else
        body->state.flags &= ~kPhysicsBodyBullet;
}

int32_t FakeContactCount(PhysicsWorld* world, CInstance* self) { return world->pairMember == self ? 2 : 0; }

// Point n lies at (100 + n, 200), so n = 1 gives 101 and 200; on false, x and y stay untouched.
bool FakeContactPoint(PhysicsWorld* world, CInstance* self, int32_t n, float* x, float* y) {
    if (world->pairMember != self || n < 0 || n >= 2) return false;
    *x = 100.0f + static_cast<float>(n);
    *y = 200.0f;
    return true;
}

class PhysicsVariableTest : public VariableTest {
protected:
    void SetUp() override {
        // Runs first so that nothing the base does can undo the services, room values and instance
        // set below.
        VariableTest::SetUp();
        g_InstanceServices.physicsWorldScale = FakeScale;
        g_VariableServices.bodyGetState = FakeState;
        g_VariableServices.bodySetPosition = FakeSetPosition;
        g_VariableServices.bodySetLinearVelocity = FakeSetVelocity;
        g_VariableServices.bodySetBullet = FakeSetBullet;
        g_VariableServices.worldContactCount = FakeContactCount;
        g_VariableServices.worldContactPoint = FakeContactPoint;
        body_.state = PhysicsBodyState{};
        body_.state.type = kPhysicsBodyDynamic;
        body_.state.mass = 2.0f;
        body_.state.angle = 1.5707963705062866f;  // a quarter turn
        room_.m_Speed = 30;
        room_.m_pPhysicsWorld = &world_;
        inst_ = Spawn();
        inst_->m_pPhysicsBody = &body_;
    }
    void TearDown() override {
        inst_->m_pPhysicsBody = nullptr;  // not the instance's to free
        VariableTest::TearDown();
    }

    PhysicsBody body_;
    // With a power of two as scale the conversions stay exact in float, so most checks can use
    // EXPECT_EQ.
    PhysicsWorld world_{0.5f, nullptr};
    CInstance* inst_ = nullptr;
};

TEST_F(PhysicsVariableTest, WithoutABodyEveryAccessorFailsAndLeavesTheResult) {
    inst_->m_pPhysicsBody = nullptr;
    // Relies on the ids from phy_rotation to phy_position_yprevious being consecutive; a variable
    // registered between them is tested here too and must need a body.
    for (int32_t id = Id("phy_rotation"); id <= Id("phy_position_yprevious"); ++id) {
        ScriptValue v = ScriptValue_Real(42.0);
        EXPECT_FALSE(Variable_GetValue(inst_, id, kArrayNoIndex, &v)) << Variable_BuiltIn_GetName(id);
        EXPECT_EQ(v.real, 42.0) << Variable_BuiltIn_GetName(id);
        // Read-only variables have no setter to try.
        if (g_BuiltinVariables[id].setter != nullptr) {
            EXPECT_FALSE(Variable_SetValue(inst_, id, kArrayNoIndex, &v)) << Variable_BuiltIn_GetName(id);
        }
    }
}

TEST_F(PhysicsVariableTest, WithoutAWorldOnlyTheVariablesInPixelsFail) {
    room_.m_pPhysicsWorld = nullptr;
    bool ok = true;
    Read(inst_, "phy_position_x", kArrayNoIndex, &ok);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(Write(inst_, "phy_position_x", 3.0));
    EXPECT_EQ(body_.positionCalls, 0);
    // Mass, rotation and body type involve no pixels, so they still read without the world's
    // scale.
    EXPECT_EQ(Real(inst_, "phy_mass"), 2.0);
    EXPECT_EQ(Real(inst_, "phy_rotation"), 90.0);
    EXPECT_EQ(Real(inst_, "phy_dynamic"), 1.0);
}

TEST_F(PhysicsVariableTest, VelocitiesInPixelsPerSecondAndPerStep) {
    body_.state.velocityX = 3.0f;  // metres per second, scale 0.5, 30 steps per second
    body_.state.velocityY = 0.0f;
    // 3 metres / 0.5 is 6 pixels per second, and 6 / 30 steps is 0.2 pixels per step.
    EXPECT_EQ(Real(inst_, "phy_linear_velocity_x"), 6.0);
    EXPECT_NEAR(Real(inst_, "phy_speed_x"), 0.2, 1e-15);
    double speed = Real(inst_, "phy_speed");
    // The float nearest 0.2 is off by about 3e-9, so the 1e-15 used for phy_speed_x would fail
    // here.
    EXPECT_NEAR(speed, 0.2, 1e-7);
    EXPECT_EQ(speed, static_cast<double>(static_cast<float>(speed))) << "single precision";

    ASSERT_TRUE(Write(inst_, "phy_linear_velocity_y", 10.0));
    // The service takes both components at once, so writing y has to pass the present x along.
    EXPECT_EQ(body_.state.velocityX, 3.0f);
    EXPECT_EQ(body_.state.velocityY, 5.0f);
    ASSERT_TRUE(Write(inst_, "phy_speed_x", 1.0));
    EXPECT_EQ(body_.state.velocityX, 15.0f);  // 0.5 * 1 * 30
}

TEST_F(PhysicsVariableTest, VelocityOnAStaticBodyMakesItKinematicOnlyWhenNonZero) {
    body_.state.type = kPhysicsBodyStatic;
    ASSERT_TRUE(Write(inst_, "phy_linear_velocity_x", 0.0));
    EXPECT_EQ(Real(inst_, "phy_kinematic"), 0.0);
    ASSERT_TRUE(Write(inst_, "phy_linear_velocity_x", 10.0));
    EXPECT_EQ(Real(inst_, "phy_kinematic"), 1.0);
    EXPECT_EQ(Real(inst_, "phy_linear_velocity_x"), 10.0);
}

TEST_F(PhysicsVariableTest, PositionGoesThroughTheBodyInMetres) {
    ASSERT_TRUE(Write(inst_, "phy_position_x", 40.0));
    EXPECT_EQ(body_.state.x, 20.0f);
    EXPECT_EQ(Real(inst_, "phy_position_x"), 40.0) << "read back at once";
    body_.state.previousY = 1.5f;
    EXPECT_EQ(Real(inst_, "phy_position_yprevious"), 3.0);
    EXPECT_EQ(inst_->x, 0.0f) << "the instance's own fields wait for the world step";
}

TEST_F(PhysicsVariableTest, BulletFollowsTheMoreThanHalfRule) {
    ASSERT_TRUE(Write(inst_, "phy_bullet", 0.51));
    EXPECT_EQ(Real(inst_, "phy_bullet"), 1.0);
    // The flag is still on from the write before, so exactly 0.5 has to clear it.
    ASSERT_TRUE(Write(inst_, "phy_bullet", 0.5));
    EXPECT_EQ(Real(inst_, "phy_bullet"), 0.0);
}

TEST_F(PhysicsVariableTest, InertiaAboutTheOriginAndSleep) {
    body_.state.localCentreX = 3.0f;
    body_.state.localCentreY = 4.0f;
    body_.state.inertia = 0.5f;
    // The squared distance 3 * 3 + 4 * 4 = 25 is multiplied by the mass of 2 from SetUp, then the
    // body's own 0.5 is added.
    EXPECT_EQ(Real(inst_, "phy_inertia"), 50.5);  // 25 * 2 + 0.5
    body_.state.flags = 0;
    EXPECT_EQ(Real(inst_, "phy_sleeping"), 1.0);
    body_.state.flags = kPhysicsBodyAwake;
    EXPECT_EQ(Real(inst_, "phy_sleeping"), 0.0);
}

TEST_F(PhysicsVariableTest, ContactsOnlyInsideACollisionOfSelf) {
    bool ok = true;
    Read(inst_, "phy_collision_x", 0, &ok);
    EXPECT_FALSE(ok) << "self is not part of the running pair";
    EXPECT_EQ(Real(inst_, "phy_collision_points"), 0.0);

    world_.pairMember = inst_;
    inst_->m_pPhysicsBody = nullptr;  // the contact variables do not need self's body
    EXPECT_EQ(Real(inst_, "phy_collision_points"), 2.0);
    EXPECT_EQ(Real(inst_, "phy_collision_x", 1), 101.0);
    EXPECT_EQ(Real(inst_, "phy_collision_y", 1), 200.0);
    Read(inst_, "phy_collision_x", 2, &ok);
    EXPECT_FALSE(ok) << "no such point";
    Read(inst_, "phy_col_normal_x", 0, &ok);
    EXPECT_FALSE(ok) << "no normal service installed";
}

}  // namespace
