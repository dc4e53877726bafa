// The particles' motion: gravity times its scale, walls, zombies, viscosity,
// paths cast against fixtures, and whole scenes: water poured into a tank
// settles level and holds a light box up.

#include <algorithm>
#include <cmath>

#include "Files/Physics/Physics_Particle.h"
#include "PhysicsFixture.h"

namespace {

constexpr int32_t kRoomSpeed = 60;
constexpr float kDt = 1.0f / kRoomSpeed;

class ParticleStepTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        world = PhysicsWorld_Create(0.1f, kRoomSpeed);
        s = PhysicsParticles_Of(world);
        s->radius = 0.25f;
    }
    void TearDown() override {
        PhysicsWorld_Destroy(world);
        PhysicsTest::TearDown();
    }
    void Steps(int32_t n) {
        for (int32_t i = 0; i < n; ++i) PhysicsWorld_Update(world, nullptr, kRoomSpeed, false);
    }
    int32_t Particle(float x, float y, uint32_t flags = 0, b2Vec2 velocity = b2Vec2_zero) {
        return PhysicsParticles_Create(s, flags, b2Vec2(x, y), velocity, {255, 255, 255, 255}, 0);
    }
    b2Body* Box(b2BodyType type, float x, float y, float hx, float hy, float density = 1.0f) {
        b2BodyDef def;
        def.type = type;
        def.position.Set(x, y);
        b2Body* body = world->world->CreateBody(&def);
        b2PolygonShape box;
        box.SetAsBox(hx, hy);
        body->CreateFixture(&box, density);
        return body;
    }

    PhysicsWorld* world = nullptr;
    PhysicsParticleSystem* s = nullptr;
};

TEST_F(ParticleStepTest, AFreeParticleFallsWithGravityTimesItsScale) {
    for (float scale : {0.0f, 1.0f, 2.5f, -1.0f}) {
        TearDown();
        SetUp();
        PhysicsParticles_SetGravityScale(s, scale);
        Particle(0, 0);
        Steps(1);
        const float v = kDt * 10.0f * scale;
        EXPECT_NEAR(s->velocity[0].y, v, 1e-6) << scale;
        EXPECT_NEAR(s->position[0].y, kDt * v, 1e-6) << scale;
        EXPECT_EQ(s->velocity[0].x, 0.0f) << scale;
    }
}

TEST_F(ParticleStepTest, WallsStandStillAndHoldWaterUp) {
    for (int32_t i = -8; i <= 8; ++i) Particle(0.375f * i, 5.0f, kParticleWall);
    const int32_t water = Particle(0.1f, 4.0f);
    Particle(50, 0, kParticleZombie);
    Steps(1);
    ASSERT_EQ(PhysicsParticles_Count(s), 18) << "the zombie is gone";
    Steps(120);
    for (int32_t i = 0; i < 17; ++i) {
        EXPECT_EQ(s->position[i].y, 5.0f) << i;
        EXPECT_EQ(s->velocity[i].y, 0.0f) << i;
    }
    EXPECT_LT(s->position[water].y, 5.0f) << "the water rests on the wall";
    EXPECT_GT(s->position[water].y, 4.0f) << "after falling onto it";
}

// Two particles sliding past each other: only viscosity evens out the
// velocity along the contact (pressure and damping act across it).
TEST_F(ParticleStepTest, ViscousParticlesShareTheirVelocities) {
    struct Case {
        uint32_t flags;
        bool evened;
    };
    for (const Case& c : {Case{kParticleWater, false}, Case{kParticleViscous, true}}) {
        TearDown();
        SetUp();
        PhysicsParticles_SetGravityScale(s, 0.0f);
        Particle(0, 0, c.flags, b2Vec2(0, 1));
        Particle(0.3f, 0, kParticleWater, b2Vec2(0, -1));
        Steps(1);
        const float relative = s->velocity[0].y - s->velocity[1].y;
        if (c.evened)
            EXPECT_LT(relative, 1.7f) << c.flags;
        else
            EXPECT_NEAR(relative, 2.0f, 1e-5) << c.flags;
    }
}

// Fast particles aimed at fixtures stop outside them; a dynamic body is pushed.
TEST_F(ParticleStepTest, ParticlePathsStopAtFixtures) {
    PhysicsParticles_SetGravityScale(s, 0.0f);
    b2Body* wall = Box(b2_staticBody, 0, 10, 5, 0.05f);  // a thin plate at y = 10
    b2Body* block = Box(b2_dynamicBody, 20, 10, 1, 1);
    world->world->SetGravity(b2Vec2_zero);
    for (int32_t i = 0; i < 10; ++i) Particle(-4.0f + i, 9.0f, 0, b2Vec2(0, 300));  // 5 m per step
    Particle(20, 5, 0, b2Vec2(0, 300));
    Steps(20);
    for (int32_t i = 0; i < 10; ++i) EXPECT_LT(s->position[i].y, 10.0f) << i << " stays above the plate";
    EXPECT_LT(s->position[10].y, block->GetPosition().y) << "stays above the block";
    EXPECT_GT(block->GetLinearVelocity().y, 0.0f) << "the block was pushed";
    EXPECT_EQ(wall->GetPosition().y, 10.0f);
}

// A tank 16 m wide with its floor at y = 30; water poured in as a 40 x 40
// block (1,600 particles, 14.6 m wide) from 3 m above the floor settles and stays inside with a level surface, and
// a box of density 0.2 dropped on it floats.
TEST_F(ParticleStepTest, WaterPouredIntoATankSettlesLevelAndFloatsALightBox) {
    constexpr float kLeft = 0.0f, kRight = 16.0f, kFloor = 30.0f, kTop = -1.0f;
    b2BodyDef tankDef;
    b2Body* tank = world->world->CreateBody(&tankDef);
    b2PolygonShape part;
    part.SetAsBox(10.0f, 1.0f, b2Vec2(8.0f, kFloor + 1.0f), 0.0f);
    tank->CreateFixture(&part, 0.0f);
    part.SetAsBox(1.0f, 16.0f, b2Vec2(kLeft - 1.0f, 15.0f), 0.0f);
    tank->CreateFixture(&part, 0.0f);
    part.SetAsBox(1.0f, 16.0f, b2Vec2(kRight + 1.0f, 15.0f), 0.0f);
    tank->CreateFixture(&part, 0.0f);

    const float stride = PhysicsParticles_Stride(s);
    PhysicsParticleGroupDef& d = s->pending;
    d.position = b2Vec2(0.7f, 12.0f);
    PhysicsParticleShape_SetPolygon(&d.shape);
    const float e = 39.0f * stride + 0.1f;
    for (b2Vec2 p : {b2Vec2(-0.1f, -0.1f), b2Vec2(e, -0.1f), b2Vec2(e, e), b2Vec2(-0.1f, e)})
        PhysicsParticleShape_AddPoint(&d.shape, p);
    PhysicsParticles_CreateGroup(s);
    ASSERT_EQ(PhysicsParticles_Count(s), 1600);

    Steps(600);
    ASSERT_EQ(PhysicsParticles_Count(s), 1600);
    auto inside = [&](const b2Vec2& p) { return p.x >= kLeft && p.x <= kRight && p.y <= kFloor && p.y >= kTop; };
    for (int32_t i = 0; i < 1600; ++i)
        ASSERT_TRUE(inside(s->position[i])) << i << " at " << s->position[i].x << ", " << s->position[i].y;

    // The surface: the highest particle (least y) of each 2 m column.
    float top[8];
    std::fill(std::begin(top), std::end(top), kFloor);
    for (const b2Vec2& p : s->position) {
        const int32_t column = std::clamp(static_cast<int32_t>(p.x / 2.0f), 0, 7);
        top[column] = std::min(top[column], p.y);
    }
    const auto [least, most] = std::minmax_element(std::begin(top), std::end(top));
    EXPECT_LE(*most - *least, PhysicsParticles_Diameter(s)) << "surface from y = " << *least << " to " << *most;
    const float surface = *least;

    b2Body* box = Box(b2_dynamicBody, 8.0f, surface - 3.0f, 1.0f, 1.0f, 0.2f);
    Steps(600);
    const float bottom = box->GetPosition().y + 1.0f;
    EXPECT_LT(bottom, kFloor - 3.0f) << "the box floats well above the floor";
    EXPECT_LT(bottom, surface + 1.0f) << "it floats at the surface (" << surface << ")";
    for (int32_t i = 0; i < 1600; ++i) ASSERT_TRUE(inside(s->position[i])) << i;
}

}  // namespace
