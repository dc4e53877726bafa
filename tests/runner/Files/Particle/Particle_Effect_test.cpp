// Effect presets: the frame-rate scale, the two systems and the preset
// types, sizes, a few presets' numbers, and clearing at room starts.

#include <cmath>

#include "Files/Instance/Instance_Services.h"
#include "Files/Particle/Particle_Effect.h"
#include "Files/Room/Room_Class.h"
#include "Files/Graphics/Graphics_DepthSystems.h"
#include "Files/Run/Run_Room.h"
#include "Files/Run/Run_Services.h"
#include "Files/Run/Run_Step.h"
#include "Files/Variable/Variable_RunState.h"
#include "ParticleFixture.h"

namespace {

// Gives the presets a room and a frame rate to read, both through globals. The room is a member of
// the fixture, so TearDown clears g_pRunRoom before it goes away, and the saved fps is put back.
class EffectTest : public ParticleTest {
protected:
    void SetUp() override {
        ParticleTest::SetUp();
        fps_ = g_RunState.fps;
        // Room speed and fps of 30 give a frame scale of 1, so tests that do not call Pace see the
        // presets' numbers unscaled.
        Pace(30, 30);
        room_.m_Width = 640;
        room_.m_Height = 480;
        g_pRunRoom = &room_;
    }
    void TearDown() override {
        g_pRunRoom = nullptr;
        g_RunState.fps = fps_;
        ParticleTest::TearDown();
    }
    void Pace(int32_t roomSpeed, int32_t fps) {
        room_.m_Speed = roomSpeed;
        g_RunState.fps = fps;
    }
    static std::vector<Particle> Above() { return Particles(Effect_AboveSystem()); }

    CRoom room_;
    int32_t fps_ = 0;
};

TEST_F(EffectTest, TheFrameScaleKeepsEffectsToThirtyStepsASecond) {
    struct Case {
        int32_t roomSpeed, fps;
        float scale;
    };
    // The scale is 30 divided by the frame rate, at most 1: 30 / 40 = 0.75, while 30 / 20 is held
    // to 1. A rate close to the room speed counts as the room speed, so 51 in a room of 60 gives
    // 30 / 60 = 0.5, but 50 gives 0.6. In a room of 30 a rate of 60 still gives 1.
    for (const Case c : {Case{60, 60, 0.5f}, Case{60, 40, 0.75f}, Case{60, 50, 0.6f}, Case{60, 51, 0.5f}, Case{30, 10, 1.0f},
                         Case{30, 60, 1.0f}, Case{60, 20, 1.0f}, Case{120, 100, 0.3f}}) {
        Pace(c.roomSpeed, c.fps);
        EXPECT_FLOAT_EQ(Effect_FrameScale(), c.scale) << c.roomSpeed << " at " << c.fps << " fps";
    }
    g_pRunRoom = nullptr;
    EXPECT_EQ(Effect_FrameScale(), 1.0f) << "no room";
}

TEST_F(EffectTest, AnUnknownKindMakesTheSystemsAndTypesOnly) {
    // No preset has kind 12. The systems and types are set up before the kind is looked at, so
    // they exist afterwards although no particle was made.
    Effect_Create(false, 12, 0, 0, 1, 0);
    EXPECT_EQ(Particle_SystemGet(Effect_BelowSystem())->depth, kEffectBelowDepth);
    EXPECT_EQ(Particle_SystemGet(Effect_AboveSystem())->depth, kEffectAboveDepth);
    EXPECT_EQ(Particle_TypeSlotCount(), kEffectTypeCount);
    EXPECT_EQ(Particle_Count(Effect_BelowSystem()) + Particle_Count(Effect_AboveSystem()), 0);
    EXPECT_EQ(Particle_TypeCreate(), kEffectTypeCount) << "a script's next type follows the presets'";
}

TEST_F(EffectTest, ASmallExplosionAtSixtyStepsASecond) {
    Pace(60, 60);
    Effect_Create(false, kEffectExplosion, 100, 50, 0, 0x00FF00);
    const std::vector<Particle> all = Above();
    // Twenty coloured particles and then one black one. The frame scale is 0.5 here, and the
    // speeds and lives below are the scaled ones.
    ASSERT_EQ(all.size(), 21u);
    for (size_t i = 0; i < 20; ++i) {
        EXPECT_FLOAT_EQ(all[i].speed, 1.0f);
        EXPECT_GE(all[i].life, 20);
        EXPECT_LE(all[i].life, 30);
        EXPECT_EQ(all[i].colour, 0x00FF00);
    }
    EXPECT_EQ(all[20].colour, 0) << "the black core comes last";
    EXPECT_EQ(all[20].life, 30);
    Particle_SystemUpdate(Effect_AboveSystem());
    // One update takes 0.05 off the speed of 1.0.
    EXPECT_FLOAT_EQ(Above()[0].speed, 0.95f);
    EXPECT_FLOAT_EQ(Particle_TypeGet(Above()[0].type)->alphaMiddle, 0.3f);
}

TEST_F(EffectTest, SizesChooseHowManyParticles) {
    struct Case {
        int32_t kind, size;
        int32_t count;
    };
    // Sizes other than 0 and 2 count as 1, so 5 and -1 both give the 150 particles of a medium
    // firework.
    for (const Case c : {Case{kEffectFirework, 0, 75}, Case{kEffectFirework, 1, 150}, Case{kEffectFirework, 5, 150},
                         Case{kEffectFirework, -1, 150}, Case{kEffectFirework, 2, 250}, Case{kEffectSmoke, 0, 6},
                         Case{kEffectSmokeUp, 2, 16}, Case{kEffectRain, 1, 5}, Case{kEffectSnow, 2, 7},
                         Case{kEffectStar, 0, 1}}) {
        Effect_Create(true, c.kind, 0, 0, c.size, 0xFFFFFF);
        EXPECT_EQ(Particle_Count(Effect_BelowSystem()), c.count) << "kind " << c.kind << " size " << c.size;
        // Without this the counts of successive cases would add up in the same system.
        Effect_ClearAll();
    }
}

TEST_F(EffectTest, ASmallStarIsAlwaysItsMinimumSize) {
    // Ten stars, because a single one could land on the minimum by chance if the size were drawn
    // from a range.
    for (int32_t i = 0; i < 10; ++i) Effect_Create(false, kEffectStar, 0, 0, 0, 0);
    for (const Particle& p : Above()) EXPECT_FLOAT_EQ(p.size, 0.4f);
}

TEST_F(EffectTest, SmokeScattersAroundThePointAndWeatherFallsAcrossTheRoom) {
    Effect_Create(false, kEffectSmoke, 100, 200, 2, 0);
    // A large smoke spreads 30 pixels to each side, with the upper end left out: x from 70 up to
    // but not including 130. The point is whole, so whole offsets keep the positions whole.
    for (const Particle& p : Above()) {
        EXPECT_GE(p.x, 70.0f);
        EXPECT_LT(p.x, 130.0f);
        EXPECT_GE(p.y, 170.0f);
        EXPECT_LT(p.y, 230.0f);
        EXPECT_EQ(p.x, std::floor(p.x)) << "whole offsets";
    }
    Effect_ClearAll();
    // The point (5000, 5000) is ignored by snow, which starts above the room and runs from -60 to
    // 1.2 x 640 - 60 = 708 across. Repeating it gives more random positions to check.
    for (int32_t i = 0; i < 20; ++i) Effect_Create(false, kEffectSnow, 5000, 5000, 2, 0);
    for (const Particle& p : Above()) {
        EXPECT_GE(p.x, -60.0f);
        EXPECT_LT(p.x, 1.2f * 640 - 60);
        EXPECT_GE(p.y, -30.0f);
        EXPECT_LT(p.y, -10.0f);
        EXPECT_EQ(p.life, 240) << "half the room height at 30 steps a second";
    }
}

TEST_F(EffectTest, RoomStartsAndEffectClearRemoveEffectParticlesOnly) {
    Particle_InstallServices();
    Effect_Create(true, kEffectRing, 0, 0, 1, 0);
    Effect_Create(false, kEffectRing, 0, 0, 1, 0);
    const int32_t own = Particle_SystemCreate();
    Particle_Create(own, 0, 0, TypeLiving(10), 1);
    // With no current room and -1 as the target, the call has no room to leave or enter, which
    // leaves the clearing of effects as the thing observed.
    g_pRunRoom = nullptr;
    Run_StartRoom(-1, false);  // no room to enter: the effects are cleared first all the same
    g_pRunRoom = &room_;
    EXPECT_EQ(Particle_Count(Effect_BelowSystem()), 0);
    EXPECT_EQ(Particle_Count(Effect_AboveSystem()), 0);
    EXPECT_EQ(Particle_Count(own), 1);
    // The services were installed by this test alone, so it takes them out itself; the fixture's
    // TearDown does not.
    RoomRunServices_Reset();
    RunServices_Reset();
    StepServices_Reset();
    g_GRDepthSystemHooks = GRDepthSystemHooks{};
}

TEST_F(EffectTest, ADestroyedEffectSystemIsMadeAgain) {
    Effect_Create(false, kEffectFlare, 0, 0, 1, 0);
    Particle_SystemDestroy(Effect_AboveSystem());
    Effect_Create(false, kEffectFlare, 0, 0, 1, 0);
    EXPECT_EQ(Particle_Count(Effect_AboveSystem()), 1);
    EXPECT_EQ(Particle_SystemGet(Effect_AboveSystem())->depth, kEffectAboveDepth);
    Particle_FreeAll();
    EXPECT_EQ(Effect_AboveSystem(), -1) << "freed systems are forgotten";
    // After everything was freed, the slot count must equal one set of presets: the types were
    // rebuilt once and not appended to remembered ones.
    Effect_Create(false, kEffectFlare, 0, 0, 1, 0);
    EXPECT_EQ(Particle_TypeSlotCount(), kEffectTypeCount) << "the types are made again";
}

}  // namespace
