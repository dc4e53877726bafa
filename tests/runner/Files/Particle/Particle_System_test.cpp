// Particle systems: birth with its draws in order, the update's fixed order
// (ageing and spawning, motion, appearance, streams), emitters and their
// regions, and the bounds that keep spawning cycles, huge creations and
// NaN values from running away.

#include <cmath>
#include <limits>
#include <string>

#include "ConsoleLines.h"
#include "Files/Graphics_API/GR_Colour.h"
#include "Files/Particle/Particle_Effect.h"
#include "Files/Particle/Particle_Main.h"
#include "ParticleFixture.h"
#include "Platform/Console.h"

namespace {

using SystemTest = ParticleTest;

// Calls the update directly, so it runs even for systems whose automatic update is off.
void Steps(int32_t system, int32_t n) {
    for (int32_t i = 0; i < n; ++i) Particle_SystemUpdate(system);
}

TEST_F(SystemTest, SystemIdsAreReusedAndClearRestoresSettings) {
    EXPECT_EQ(Particle_SystemCreate(), 0);
    const int32_t s = Particle_SystemCreate();
    EXPECT_EQ(s, 1);
    Particle_SystemDepth(s, 5);
    Particle_SystemPosition(s, 3, 4);
    Particle_SystemDrawOrder(s, false);
    Particle_SystemAutomaticUpdate(s, false);
    Particle_SystemAutomaticDraw(s, false);
    Particle_EmitterCreate(s);
    Particle_Create(s, 0, 0, TypeLiving(10), 3);
    Particle_SystemClear(s);
    const ParticleSystem& c = *Particle_SystemGet(s);
    EXPECT_EQ(c.count, 0);
    EXPECT_EQ(c.particles.length, 0);
    EXPECT_EQ(c.emitters.length, 0);
    EXPECT_TRUE(c.oldestFirst);
    EXPECT_EQ(c.depth, 0.0f);
    EXPECT_EQ(c.x, 0.0f);
    EXPECT_TRUE(c.automaticUpdate);
    EXPECT_TRUE(c.automaticDraw);

    // Slot 0 is freed while system 1 still exists, and the next creation takes the free slot
    // instead of growing the table. Asking an unknown system for its count gives 0.
    Particle_SystemDestroy(0);
    EXPECT_FALSE(Particle_SystemExists(0));
    EXPECT_EQ(Particle_SystemCreate(), 0);
    EXPECT_EQ(Particle_Count(99), 0);
}

TEST_F(SystemTest, BirthTakesItsDrawsInOrder) {
    const int32_t s = Particle_SystemCreate(), t = Particle_TypeCreate();
    Particle_TypeSpeed(t, 1, 3, 0, 0);
    Particle_TypeDirection(t, 0, 360, 0, 0);
    Particle_TypeOrientation(t, 10, 20, 0, 0, false);
    Particle_TypeLife(t, 10, 20);
    Particle_TypeColourMix(t, 0x000000, 0x0000FF);
    Particle_TypeSize(t, 0.5f, 1.5f, 0, 0);
    Particle_TypeSprite(t, -1, true, false, true);
    Particle_TypeAlpha3(t, 0.3f, 0.6f, 0.9f);

    // Works out the expected values by repeating the draws from the same seed. The order is the
    // contract: speed, direction, orientation, life, colour mix, size, image, seed. Adding,
    // dropping or moving a draw in the birth code shifts the values after it.
    Random_SetSeed(kSeed);
    // Cut to float at once, so that the sums below are done in the same precision as the
    // particle's fields and can be compared exactly.
    auto r = [] { return static_cast<float>(Random_Real(1.0)); };
    // The variables of one declaration are initialised from left to right, so the three draws
    // happen in the order written. A speed from 1 to 3 is 1 + 2r.
    const float speed = 1 + 2 * r(), direction = 360 * r(), orientation = 10 + 10 * r();
    const int32_t life = static_cast<int32_t>(10 + 10 * r());
    const float mix = r(), size = 0.5f + 1 * r();
    const auto image = static_cast<int32_t>(Random_Int(10000)), seed = static_cast<int32_t>(Random_Int(100000));

    // Back to the same seed, so the birth sees the sequence just consumed above.
    Random_SetSeed(kSeed);
    Particle_Create(s, 7, 8, t, 1);
    const Particle p = Only(s);
    EXPECT_TRUE(p.alive);
    EXPECT_EQ(p.type, t);
    EXPECT_EQ(p.x, 7.0f);
    EXPECT_EQ(p.previousY, 8.0f);
    EXPECT_EQ(p.speed, speed);
    EXPECT_EQ(p.direction, direction);
    EXPECT_EQ(p.orientation, orientation);
    EXPECT_EQ(p.life, life);
    EXPECT_EQ(p.age, 0);
    EXPECT_EQ(static_cast<uint32_t>(p.colour), GR_Colour_Merge(0, 0xFF, mix));
    EXPECT_EQ(p.alpha, 0.3f);
    EXPECT_EQ(p.size, size);
    EXPECT_EQ(p.image, image);
    EXPECT_EQ(p.seed, seed);

    // The given colour replaces the type's mix. The two new particles follow the first, so index 2
    // is the last one.
    Particle_CreateColour(s, 0, 0, t, 0x00FF00, 2);
    EXPECT_EQ(Particle_Count(s), 3);
    EXPECT_EQ(Particles(s)[2].colour, 0x00FF00);
}

TEST_F(SystemTest, CreationWithBadIdsSaysSoAndMakesNothing) {
    ScopedConsoleLines trace(&TraceConsole);
    const int32_t s = Particle_SystemCreate(), t = TypeLiving(10);
    // The ids s + 1 and t + 1 were not handed out. Counts of 0 and -5 with good ids are passed
    // over without a message, so exactly two messages are expected, joined without a line break.
    Particle_Create(s + 1, 0, 0, t, 1);
    Particle_CreateColour(s, 0, 0, t + 1, 0, 1);
    Particle_Create(s, 0, 0, t, 0);
    Particle_Create(s, 0, 0, t, -5);
    EXPECT_EQ(trace.text,
              "part_particles_create :: particle system does not exist!"
              "part_particles_create :: particle type does not exist!");
    EXPECT_EQ(Particle_Count(s), 0);
}

TEST_F(SystemTest, LifeTakesTheMinimumWhenTheRangeIsReversed) {
    const int32_t s = Particle_SystemCreate(), t = Particle_TypeCreate();
    // With the minimum above the maximum, the minimum wins: each particle lives 50 steps, so all
    // ten are there after 49 updates and gone after the fiftieth.
    Particle_TypeLife(t, 50, 20);
    Particle_Create(s, 0, 0, t, 10);
    for (const Particle& p : Particles(s)) EXPECT_EQ(p.life, 50);
    Steps(s, 49);
    EXPECT_EQ(Particle_Count(s), 10);
    Steps(s, 1);
    EXPECT_EQ(Particle_Count(s), 0) << "the count falls by the particles whose age reached their life";
}

TEST_F(SystemTest, ALifeOfOneDiesAtOnceAndItsDeathParticlesAgeInTheSamePass) {
    const int32_t s = Particle_SystemCreate(), a = TypeLiving(1), b = TypeLiving(5);
    // When the one-step particle dies, its three children are added behind it while the pass is
    // still running. The pass reaches them too, which is why they already have age 1 after a
    // single update. They start where the parent was.
    Particle_TypeDeath(a, 3, b);
    Particle_Create(s, 4, 6, a, 1);
    Particle_SystemUpdate(s);
    const std::vector<Particle> left = Particles(s);
    ASSERT_EQ(left.size(), 3u);
    for (const Particle& p : left) {
        EXPECT_EQ(p.type, b);
        EXPECT_EQ(p.age, 1);
        EXPECT_EQ(p.x, 4.0f);
        EXPECT_EQ(p.y, 6.0f);
    }
}

TEST_F(SystemTest, NegativeNumbersSpawnOneWithAChance) {
    const int32_t s = Particle_SystemCreate(), child = TypeLiving(1000);
    const int32_t dying = TypeLiving(1), living = TypeLiving(1000);
    // A negative number -n means one particle with a chance of one in n, so -1 is certain and -4
    // happens about 100 times in 400 steps. The children live 1000 steps, so none dies while they
    // are counted.
    Particle_TypeDeath(dying, -1, child);
    Particle_TypeStep(living, -4, child);
    Particle_Create(s, 0, 0, dying, 5);
    Particle_SystemUpdate(s);
    EXPECT_EQ(Particle_Count(s), 5) << "death number -1: one every time";

    const int32_t t = Particle_SystemCreate();
    Particle_Create(t, 0, 0, living, 1);
    Steps(t, 400);
    // The one living particle that does the spawning is taken off. The limits leave 30 on each
    // side of the expected 100, and the fixed seed makes the result repeat.
    const int32_t made = Particle_Count(t) - 1;
    EXPECT_GE(made, 70) << "step number -4: about a quarter of 400 steps";
    EXPECT_LE(made, 130);
}

TEST_F(SystemTest, SpawningItsOwnTypeIsReportedEveryStepAndTheParticleGoesOn) {
    ScopedConsoleLines output(&OutputConsole);
    const int32_t s = Particle_SystemCreate(), t = TypeLiving(3);
    Particle_TypeStep(t, 2, t);
    Particle_TypeSpeed(t, 1, 1, 0, 0);
    Particle_Create(s, 0, 0, t, 2);
    Particle_SystemUpdate(s);
    Particle_SystemUpdate(s);
    // Two particles, each reporting in both updates, make four reports. The refused spawn does not
    // cut the step short: the particles move 1 pixel each time and die in the third update, as
    // their life says.
    EXPECT_EQ(output.Starting("ERROR!!! :: ").size(), 4u) << output.text;
    EXPECT_NE(output.text.find("Error: a particle cannot spawn another of the same type"), std::string::npos);
    EXPECT_EQ(Particle_Count(s), 2) << "nothing was spawned";
    EXPECT_FLOAT_EQ(Particles(s)[0].x, 2.0f) << "it still moves";
    Particle_SystemUpdate(s);
    EXPECT_EQ(Particle_Count(s), 0) << "and dies";
}

TEST_F(SystemTest, MotionOverSteps) {
    struct Case {
        const char* what;
        float speed, direction, speedIncrement, gravity, gravityDirection;
        std::vector<float> speeds;  // after each step
        float x, y, finalDirection;  // after the last step
    };
    // The speed is changed before the move, so the first case travels 4 + 3 + 2 + 1 + 0 + 0 = 10
    // rather than starting with 5. Directions run counter-clockwise while y grows downward: two
    // steps of 2 at 90 degrees end at y = -4. In the third case gravity of -1 along 90 cancels the
    // speed of 1, and the direction keeps its value.
    const Case cases[] = {
        {"speed 5, increment -1: never negative", 5, 0, -1, 0, 270, {4, 3, 2, 1, 0, 0}, 10, 0, 0},
        {"gravity 0.5 down from rest", 0, 0, 0, 0.5f, 270, {0.5f}, 0, 0.5f, 270},
        {"gravity cancelling the motion: the direction stays", 1, 90, 0, -1, 90, {0}, 0, 0, 90},
        {"straight up", 2, 90, 0, 0, 270, {2, 2}, 0, -4, 90},
    };
    for (const Case& c : cases) {
        const int32_t s = Particle_SystemCreate(), t = TypeLiving(100);
        Particle_TypeSpeed(t, c.speed, c.speed, c.speedIncrement, 0);
        Particle_TypeDirection(t, c.direction, c.direction, 0, 0);
        Particle_TypeGravity(t, c.gravity, c.gravityDirection);
        Particle_Create(s, 0, 0, t, 1);
        for (const float speed : c.speeds) {
            Particle_SystemUpdate(s);
            EXPECT_NEAR(Only(s).speed, speed, 1e-6) << c.what;
        }
        const Particle p = Only(s);
        EXPECT_NEAR(p.x, c.x, 1e-5) << c.what;
        EXPECT_NEAR(p.y, c.y, 1e-5) << c.what;
        EXPECT_NEAR(p.direction, c.finalDirection, 1e-4) << c.what;
        Particle_SystemDestroy(s);
    }
}

TEST_F(SystemTest, VectorsTurnIntoDirectionsOnTheYDownScreen) {
    struct Case {
        float vx, vy, direction, length;
    };
    // A negative vy points up the screen and gives 90 degrees; (1, 1) points right and down and
    // gives 315. Results run from 0 towards 360 and are not negative.
    for (const Case c : {Case{1, 0, 0, 1}, Case{0, -2, 90, 2}, Case{-1, 0, 180, 1}, Case{0, 3, 270, 3},
                         Case{1, 1, 315, std::sqrt(2.0f)}, Case{-1, -1, 135, std::sqrt(2.0f)}}) {
        float direction = 42, length = 0;
        Particle_VectorToDirection(c.vx, c.vy, &direction, &length);
        EXPECT_NEAR(direction, c.direction, 1e-4) << c.vx << ", " << c.vy;
        EXPECT_FLOAT_EQ(length, c.length) << c.vx << ", " << c.vy;
    }
    // Both outputs start from odd values to show what the call writes: for the zero vector the
    // direction keeps its 42, but the length is set to 0.
    float direction = 42, length = 7;
    Particle_VectorToDirection(0, 0, &direction, &length);
    EXPECT_EQ(direction, 42.0f) << "the zero vector keeps the direction";
    EXPECT_EQ(length, 0.0f);
}

TEST_F(SystemTest, AppearanceChangesWithAgeAndSizeNeverGoesNegative) {
    const int32_t s = Particle_SystemCreate(), t = TypeLiving(4);
    Particle_TypeSize(t, 0.25f, 0.25f, -0.1f, 0);
    Particle_TypeAlpha2(t, 1, 0);
    Particle_TypeColour2(t, 0x000000, 0x0000FF);
    Particle_Create(s, 0, 0, t, 1);
    // After two of four steps the particle is halfway: alpha 0.5 between 1 and 0, and the colour
    // merged half and half. The size has gone from 0.25 to 0.05; the third step would make it
    // -0.05 and is held at 0.
    Particle_SystemUpdate(s);
    Particle_SystemUpdate(s);
    const Particle half = Only(s);
    EXPECT_FLOAT_EQ(half.size, 0.05f);
    EXPECT_FLOAT_EQ(half.alpha, 0.5f);
    EXPECT_EQ(half.colour, static_cast<int32_t>(GR_Colour_Merge(0, 0xFF, 0.5f)));
    Particle_SystemUpdate(s);
    EXPECT_EQ(Only(s).size, 0.0f);
}

TEST_F(SystemTest, ParticlesOfADestroyedTypeAgeAndDieWithoutMoving) {
    const int32_t s = Particle_SystemCreate(), t = TypeLiving(3);
    Particle_TypeSpeed(t, 2, 2, 0, 0);
    Particle_Create(s, 1, 1, t, 1);
    // The life was copied into the particle at birth, so it can still die on time at age 3. Its
    // motion comes from the type, which is gone, so x stays at 1.
    Particle_TypeDestroy(t);
    Steps(s, 2);
    EXPECT_EQ(Only(s).age, 2);
    EXPECT_EQ(Only(s).x, 1.0f);
    Particle_SystemUpdate(s);
    EXPECT_EQ(Particle_Count(s), 0);
}

TEST_F(SystemTest, UpdateAllSkipsSystemsWithoutAutomaticUpdate) {
    const int32_t t = TypeLiving(100);
    const int32_t on = Particle_SystemCreate(), off = Particle_SystemCreate();
    Particle_Create(on, 0, 0, t, 1);
    Particle_Create(off, 0, 0, t, 1);
    Particle_SystemAutomaticUpdate(off, false);
    ParticleSystem_UpdateAll();
    EXPECT_EQ(Only(on).age, 1);
    EXPECT_EQ(Only(off).age, 0);
    // The automatic flag is read by ParticleSystem_UpdateAll; updating one system by id does not
    // consult it.
    Particle_SystemUpdate(off);
    EXPECT_EQ(Only(off).age, 1) << "an explicit update runs whatever the flag";
}

// --- emitters ---

TEST_F(SystemTest, EmitterSlotsAreReusedAndCheckedPerSystem) {
    const int32_t s = Particle_SystemCreate();
    EXPECT_EQ(Particle_EmitterCreate(s), 0);
    EXPECT_EQ(Particle_EmitterCreate(s), 1);
    // Frees slot 0 with slot 1 still in use. The slot stops existing, its neighbour keeps its
    // index, and the next creation fills the gap. Index 2 is beyond the slots made.
    Particle_EmitterDestroy(s, 0);
    EXPECT_FALSE(Particle_EmitterExists(s, 0));
    EXPECT_TRUE(Particle_EmitterExists(s, 1));
    EXPECT_FALSE(Particle_EmitterExists(s, 2));
    EXPECT_EQ(Particle_EmitterCreate(s), 0);
    Particle_EmitterDestroyAll(s);
    EXPECT_FALSE(Particle_EmitterExists(s, 1));
    Particle_SystemDestroy(s);
    EXPECT_EQ(Particle_EmitterCreate(s), -1) << "a destroyed system";

    ScopedConsoleLines trace(&TraceConsole);
    Particle_EmitterStream(s, 0, 0, 1);
    EXPECT_EQ(trace.text, "part_emitter_stream :: particle system does not exist!");
}

TEST_F(SystemTest, RegionsPlaceParticlesInTheirShape) {
    struct Case {
        const char* what;
        int32_t shape, distribution;
        bool (*inside)(float fx, float fy);
    };
    // The tests take fractions of the region, 0 to 1 on both axes. The ellipse has radius 0.5
    // around the middle, hence the squared bound of 0.25; the diamond's two distances add up to at
    // most 0.5; on the line both fractions are equal. The 1e-5 allows for float rounding.
    const Case cases[] = {
        {"rectangle", kEmitterRectangle, kParticleDistrLinear,
         [](float fx, float fy) { return fx >= 0 && fx <= 1 && fy >= 0 && fy <= 1; }},
        {"ellipse", kEmitterEllipse, kParticleDistrLinear,
         [](float fx, float fy) { return (fx - 0.5f) * (fx - 0.5f) + (fy - 0.5f) * (fy - 0.5f) <= 0.25f + 1e-5f; }},
        {"diamond", kEmitterDiamond, kParticleDistrGaussian,
         [](float fx, float fy) { return std::fabs(fx - 0.5f) + std::fabs(fy - 0.5f) <= 0.5f + 1e-5f; }},
        {"line", kEmitterLine, kParticleDistrLinear, [](float fx, float fy) { return std::fabs(fx - fy) < 1e-5f; }},
        {"ellipse, inverse gaussian", kEmitterEllipse, kParticleDistrInvGaussian,
         [](float fx, float fy) { return (fx - 0.5f) * (fx - 0.5f) + (fy - 0.5f) * (fy - 0.5f) <= 0.25f + 1e-5f; }},
    };
    const int32_t t = TypeLiving(10);
    for (const Case& c : cases) {
        const int32_t s = Particle_SystemCreate(), e = Particle_EmitterCreate(s);
        // The bounds go in as left, right, top, bottom: x from 100 to 200 and y from 50 to 100.
        // The check below undoes them by subtracting 100 and 50 and dividing by the widths 100 and
        // 50.
        Particle_EmitterRegion(s, e, 100, 200, 50, 100, c.shape, c.distribution);
        Particle_EmitterBurst(s, e, t, 300);
        ASSERT_EQ(Particle_Count(s), 300) << c.what;
        for (const Particle& p : Particles(s))
            EXPECT_TRUE(c.inside((p.x - 100) / 100, (p.y - 50) / 50)) << c.what << " at " << p.x << ", " << p.y;
        Particle_SystemDestroy(s);
    }
}

TEST_F(SystemTest, BurstsOfNegativeOrNoParticles) {
    const int32_t s = Particle_SystemCreate(), e = Particle_EmitterCreate(s), t = TypeLiving(1000);
    Particle_EmitterBurst(s, e, t, 0);
    EXPECT_EQ(Particle_Count(s), 0);
    // A burst of -3 makes one particle with a chance of one in three, so 300 bursts give about
    // 100. No update runs here, so nothing ages away.
    for (int32_t i = 0; i < 300; ++i) Particle_EmitterBurst(s, e, t, -3);
    EXPECT_GE(Particle_Count(s), 70) << "about one time in three";
    EXPECT_LE(Particle_Count(s), 130);
    // Slot e + 1 was not created, and slot e is destroyed before the last burst; neither burst may
    // change the count.
    Particle_EmitterBurst(s, e + 1, t, 5);
    Particle_EmitterDestroy(s, e);
    const int32_t before = Particle_Count(s);
    Particle_EmitterBurst(s, e, t, 5);
    EXPECT_EQ(Particle_Count(s), before) << "emitters not in use make nothing";
}

TEST_F(SystemTest, ABurstOfATypeThatDoesNotExistSaysSoOnceAndDrawsNothing) {
    ScopedConsoleLines trace(&TraceConsole);
    const int32_t s = Particle_SystemCreate(), e = Particle_EmitterCreate(s);
    Particle_EmitterRegion(s, e, 0, 100, 0, 100, kEmitterEllipse, kParticleDistrGaussian);
    Random_SetSeed(kSeed);
    // Remembers the first number after seeding. If the burst drew even one position, the generator
    // would have moved on and the same number would not come next.
    const uint32_t next = Random_Next();
    Random_SetSeed(kSeed);
    // The type is checked once before the loop; checking inside it would print the message 100000
    // times and use up random numbers.
    Particle_EmitterBurst(s, e, 5, 100000);
    EXPECT_EQ(trace.text, "part_particles_create :: particle type does not exist!");
    EXPECT_EQ(Random_Next(), next) << "no positions were drawn";
    EXPECT_EQ(Particle_Count(s), 0);
}

TEST_F(SystemTest, StreamsEmitAfterMotionEveryUpdate) {
    const int32_t s = Particle_SystemCreate(), e = Particle_EmitterCreate(s), t = TypeLiving(100);
    Particle_TypeSpeed(t, 1, 1, 0, 0);
    // A region with equal ends is a single point, so a new particle's x is exactly 10 and any
    // movement shows.
    Particle_EmitterRegion(s, e, 10, 10, 20, 20, kEmitterRectangle, kParticleDistrLinear);
    Particle_EmitterStream(s, e, t, 2);
    Particle_SystemUpdate(s);
    EXPECT_EQ(Particle_Count(s), 2);
    for (const Particle& p : Particles(s)) EXPECT_EQ(p.x, 10.0f) << "not moved before they are drawn";
    // The first pair moves from 10 to 11, and then two more are emitted at 10. Emitting before the
    // motion would have put the first pair at 11 after one update.
    Particle_SystemUpdate(s);
    EXPECT_EQ(Particle_Count(s), 4);
    EXPECT_EQ(Particles(s)[0].x, 11.0f);
    Particle_EmitterClear(s, e);
    Particle_SystemUpdate(s);
    EXPECT_EQ(Particle_Count(s), 4) << "a cleared emitter does not stream";
}

// --- bounds ---

TEST_F(SystemTest, TypesThatSpawnEachOtherEndTheUpdateAndAreReportedOnce) {
    ScopedConsoleLines output(&OutputConsole);
    const int32_t s = Particle_SystemCreate(), a = TypeLiving(1), b = TypeLiving(1);
    // Each death makes the other type within the same pass, and the number doubles every second
    // generation, so only the spawn bound ends the update. Particles that may no longer spawn
    // still die at age 1, which leaves the system empty.
    Particle_TypeDeath(a, 1, b);
    Particle_TypeDeath(b, 2, a);
    Particle_Create(s, 0, 0, a, 1);
    Particle_SystemUpdate(s);
    EXPECT_EQ(Particle_Count(s), 0) << "every spawned particle lived one step";
    // Runs into the same bound a second time to show that the message is not repeated.
    Particle_Create(s, 0, 0, a, 1);
    Particle_SystemUpdate(s);
    EXPECT_EQ(output.Starting("Particle system 0: one update spawned 250000 particles").size(), 1u) << output.text;
}

TEST_F(SystemTest, StepSpawningCyclesStayWithinTheBounds) {
    ScopedConsoleLines output(&OutputConsole);
    const int32_t s = Particle_SystemCreate(), a = TypeLiving(1000), b = TypeLiving(1000);
    // Each particle spawns one of the other type on its step, and the newcomers are stepped in the
    // same pass, so one update would not end by itself. Nothing dies in these three updates, as
    // the lives are 1000; the bounds alone limit the count.
    Particle_TypeStep(a, 1, b);
    Particle_TypeStep(b, 1, a);
    Particle_Create(s, 0, 0, a, 1);
    Steps(s, 3);
    EXPECT_LE(Particle_Count(s), kParticleSystemMaxParticles);
    EXPECT_GT(Particle_Count(s), kParticleUpdateMaxSpawn);
    EXPECT_EQ(output.Lines().size(), 1u) << "reported once: " << output.text;
}

TEST_F(SystemTest, HugeCreationsAndBurstsStopAtTheBound) {
    ScopedConsoleLines output(&OutputConsole);
    const int32_t s = Particle_SystemCreate(), t = TypeLiving(10);
    // The request is cut to the free room before particles are made, and the rest is reported:
    // 2147483647 - 500000 = 2146983647. The array's length is held to the same bound.
    Particle_Create(s, 0, 0, t, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(Particle_Count(s), kParticleSystemMaxParticles);
    EXPECT_EQ(Particle_SystemGet(s)->particles.length, kParticleSystemMaxParticles);
    EXPECT_EQ(output.text, "Particle system 0 is full (500000 particles): 2146983647 particles not made\n");

    Particle_ClearParticles(s);
    const int32_t e = Particle_EmitterCreate(s);
    // Leaves the system partly filled, so the burst has to stop at the room that remains and not
    // at the full bound.
    Particle_Create(s, 0, 0, t, 10);
    Particle_EmitterBurst(s, e, t, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(Particle_Count(s), kParticleSystemMaxParticles);
    EXPECT_EQ(output.Lines().size(), 2u) << "emptying the system lets it report again: " << output.text;
}

TEST_F(SystemTest, NaNValuesStayHarmless) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const int32_t s = Particle_SystemCreate(), t = Particle_TypeCreate();
    // Feeds NaN into speed, direction, size, gravity, alpha, position and region. What is checked
    // is that three updates finish and the count of 3 + 3 particles survives; the values
    // themselves are left open.
    Particle_TypeSpeed(t, nan, nan, nan, nan);
    Particle_TypeDirection(t, nan, 360, nan, nan);
    Particle_TypeSize(t, nan, 1, nan, nan);
    Particle_TypeGravity(t, nan, nan);
    Particle_TypeAlpha3(t, nan, nan, nan);
    Particle_Create(s, nan, nan, t, 3);
    const int32_t e = Particle_EmitterCreate(s);
    Particle_EmitterRegion(s, e, nan, nan, 0, nan, kEmitterEllipse, kParticleDistrGaussian);
    Particle_EmitterBurst(s, e, t, 3);
    Steps(s, 3);
    EXPECT_EQ(Particle_Count(s), 6);
    // Lives from the ends of the 32-bit range stay within it.
    const int32_t l = Particle_TypeCreate();
    // The width of this range does not fit in 32 bits, so the life has to be worked out in a wider
    // type. Some of the five may get a life already passed and die at the first update, so the
    // check is just an upper limit: 6 + 5 = 11.
    Particle_TypeLife(l, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    Particle_Create(s, 0, 0, l, 5);
    Particle_SystemUpdate(s);
    EXPECT_LE(Particle_Count(s), 11);
}

TEST_F(SystemTest, ShutdownFreesEverything) {
    const int32_t t = TypeLiving(10);
    for (int32_t i = 0; i < 3; ++i) {
        const int32_t s = Particle_SystemCreate();
        Particle_EmitterCreate(s);
        Particle_Create(s, 0, 0, t, 50);
    }
    // Called while systems, emitters, particles and a type are all still in use. The fixture's
    // TearDown then frees the empty tables once more and compares the memory blocks, which catches
    // an array left behind.
    Particle_Shutdown();
    EXPECT_EQ(Particle_SystemSlotCount(), 0);
    EXPECT_EQ(Particle_TypeSlotCount(), 0);
}

}  // namespace
