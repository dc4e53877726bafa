// Particle types: the table and its id reuse, the defaults and what clearing
// keeps, the random pick with its three distributions, and colour and alpha
// over a particle's life.

#include <cmath>
#include <limits>

#include "Files/Graphics_API/GR_Colour.h"
#include "ParticleFixture.h"

namespace {

using TypeTest = ParticleTest;

// Checks the table of particle types, the random pick, and the colour and alpha a type gives a
// particle. Types are reached by integer ids into one shared table, so the first tests work on
// slots and then on fields set through an id and read back from the stored type. The later ones
// put bare particles of a chosen age and life straight through the update functions. To cope with
// randomness, a test replays a seed, gives ranges with equal ends, or checks bounds over many
// picks.
TEST_F(TypeTest, DestroyedIdsAreReusedLowestFirst) {
    EXPECT_EQ(Particle_TypeCreate(), 0);
    EXPECT_EQ(Particle_TypeCreate(), 1);
    EXPECT_EQ(Particle_TypeCreate(), 2);
    // Released as 1, then 0: a table that gave slots back in order of release would return 1
    // first. The creates below expect 0, 1, then the new slot 3 once both holes are filled.
    Particle_TypeDestroy(1);
    Particle_TypeDestroy(0);
    EXPECT_FALSE(Particle_TypeExists(0));
    EXPECT_FALSE(Particle_TypeExists(1));
    EXPECT_EQ(Particle_TypeCreate(), 0);
    EXPECT_EQ(Particle_TypeCreate(), 1);
    EXPECT_EQ(Particle_TypeCreate(), 3);
    EXPECT_EQ(Particle_TypeSlotCount(), 4);
}

TEST_F(TypeTest, InvalidIdsAreIgnored) {
    const int32_t t = Particle_TypeCreate();
    // Below the table, one past its single slot, far past it, and the most negative int32, so both
    // ends of the bounds check are met.
    for (const int32_t bad : {-1, 1, 1000, std::numeric_limits<int32_t>::min()}) {
        EXPECT_FALSE(Particle_TypeExists(bad)) << bad;
        Particle_TypeSize(bad, 5, 5, 0, 0);
        Particle_TypeClear(bad);
        Particle_TypeDestroy(bad);
    }
    EXPECT_EQ(Particle_TypeSlotCount(), 1);
    EXPECT_FLOAT_EQ(Particle_TypeGet(t)->sizeMin, 1.0f);
}

TEST_F(TypeTest, ClearRestoresDefaultsButKeepsAdditiveAndLastColourValues) {
    const int32_t t = Particle_TypeCreate();
    Particle_TypeSprite(t, 3, false, true, true);
    Particle_TypeSize(t, 2, 3, 0.1f, 0.2f);
    Particle_TypeScale(t, 4, 5);
    Particle_TypeLife(t, 7, 9);
    Particle_TypeStep(t, 1, 2);
    Particle_TypeDeath(t, 3, 4);
    Particle_TypeSpeed(t, 1, 2, 3, 4);
    Particle_TypeDirection(t, 1, 2, 3, 4);
    Particle_TypeOrientation(t, 1, 2, 3, 4, true);
    Particle_TypeGravity(t, 0.5f, 90);
    // The six range ends fill colour[0] to colour[5] in argument order. The clear puts white into
    // the first three and leaves 4, 5 and 6 in the rest.
    Particle_TypeColourRGB(t, 1, 2, 3, 4, 5, 6);
    Particle_TypeAlpha3(t, 0.1f, 0.2f, 0.3f);
    Particle_TypeBlend(t, true);

    Particle_TypeClear(t);
    const ParticleType& c = *Particle_TypeGet(t);
    EXPECT_EQ(c.sprite, -1);
    EXPECT_TRUE(c.animate);
    EXPECT_FALSE(c.stretch);
    EXPECT_FALSE(c.randomImage);
    EXPECT_EQ(c.shape, kParticleShapePixel);
    EXPECT_EQ(c.sizeMin, 1.0f);
    EXPECT_EQ(c.sizeMax, 1.0f);
    EXPECT_EQ(c.sizeWiggle, 0.0f);
    EXPECT_EQ(c.xScale, 1.0f);
    EXPECT_EQ(c.lifeMin, 100);
    EXPECT_EQ(c.lifeMax, 100);
    EXPECT_EQ(c.stepNumber, 0);
    EXPECT_EQ(c.deathType, 0);
    EXPECT_EQ(c.speedIncrement, 0.0f);
    EXPECT_FALSE(c.orientationRelative);
    EXPECT_EQ(c.gravityAmount, 0.0f);
    EXPECT_EQ(c.gravityDirection, 270.0f);
    EXPECT_EQ(c.colourMode, kParticleColourOne);
    EXPECT_EQ(c.colour[0], 0xFFFFFF);
    EXPECT_EQ(c.colour[1], 0xFFFFFF);
    EXPECT_EQ(c.colour[2], 0xFFFFFF);
    EXPECT_EQ(c.colour[3], 4) << "kept";
    EXPECT_EQ(c.colour[4], 5) << "kept";
    EXPECT_EQ(c.colour[5], 6) << "kept";
    EXPECT_EQ(c.alphaStart, 1.0f);
    EXPECT_EQ(c.alphaEnd, 1.0f);
    EXPECT_TRUE(c.additive) << "kept";

    // A new type starts with them at false and 0.
    const ParticleType& fresh = *Particle_TypeGet(Particle_TypeCreate());
    EXPECT_FALSE(fresh.additive);
    EXPECT_EQ(fresh.colour[3], 0);
}

TEST_F(TypeTest, SettersStoreValuesUnchangedAndModesKeepUnusedValues) {
    const int32_t t = Particle_TypeCreate();
    Particle_TypeSize(t, 3, -1, 0, 0);  // max below min, negative: stored as given
    Particle_TypeShape(t, 99);
    EXPECT_EQ(Particle_TypeGet(t)->sizeMin, 3.0f);
    EXPECT_EQ(Particle_TypeGet(t)->sizeMax, -1.0f);
    EXPECT_EQ(Particle_TypeGet(t)->shape, 99);

    Particle_TypeSprite(t, 5, true, false, false);
    EXPECT_EQ(Particle_TypeGet(t)->sprite, 5);
    Particle_TypeShape(t, kParticleShapeDisk);
    EXPECT_EQ(Particle_TypeGet(t)->sprite, -1) << "the shape is drawn again";

    Particle_TypeColour3(t, 10, 20, 30);
    Particle_TypeColour1(t, 40);
    const ParticleType& c = *Particle_TypeGet(t);
    EXPECT_EQ(c.colourMode, kParticleColourOne);
    EXPECT_EQ(c.colour[0], 40);
    EXPECT_EQ(c.colour[1], 20);
    EXPECT_EQ(c.colour[2], 30);
    Particle_TypeColourMix(t, 1, 2);
    EXPECT_EQ(c.colourMode, kParticleColourMix);
    EXPECT_EQ(c.colour[2], 30);

    // The middle is filled with the mean, (1 + 0) / 2 = 0.5, while the single-alpha setter writes
    // its value to all three points.
    Particle_TypeAlpha2(t, 1, 0);
    EXPECT_EQ(c.alphaMiddle, 0.5f);
    Particle_TypeAlpha1(t, 0.25f);
    EXPECT_EQ(c.alphaStart, 0.25f);
    EXPECT_EQ(c.alphaMiddle, 0.25f);
    EXPECT_EQ(c.alphaEnd, 0.25f);
}

TEST_F(TypeTest, FreeAllEmptiesTheTable) {
    Particle_TypeCreate();
    Particle_TypeCreate();
    Particle_TypeFreeAll();
    EXPECT_EQ(Particle_TypeSlotCount(), 0);
    EXPECT_EQ(Particle_TypeCreate(), 0);
}

// --- the random pick ---

TEST_F(TypeTest, AnEmptyOrReversedRangeGivesItsMinimumWithoutADraw) {
    struct Case {
        float min, max;
    };
    for (const Case c : {Case{5, 5}, Case{50, 20}, Case{-1, -3}}) {
        for (int32_t distribution = 0; distribution <= 3; ++distribution) {
            Random_SetSeed(kSeed);
            EXPECT_EQ(Particle_RandomInRange(c.min, c.max, distribution), c.min) << c.min << ".." << c.max;
            // Takes the first number after the seed as a reference. If the pick below used up a
            // draw, Random_Next would return the second number instead.
            Random_SetSeed(kSeed);
            const uint32_t next = Random_Next();
            Random_SetSeed(kSeed);
            Particle_RandomInRange(c.min, c.max, distribution);
            EXPECT_EQ(Random_Next(), next) << "no draw was taken";
        }
    }
}

TEST_F(TypeTest, TheLinearPickIsOneDrawAcrossTheRange) {
    Random_SetSeed(kSeed);
    // The same seed replays the same draw, so the expected value can be worked out as minimum +
    // width x r. r is cast to float before the sum, which lets the comparison be exact.
    const float r = static_cast<float>(Random_Real(1.0));
    Random_SetSeed(kSeed);
    EXPECT_EQ(Particle_RandomInRange(10, 30, kParticleDistrLinear), 10.0f + 20.0f * r);
    // Distributions outside 0-2 are linear too.
    Random_SetSeed(kSeed);
    EXPECT_EQ(Particle_RandomInRange(10, 30, 7), 10.0f + 20.0f * r);
}

TEST_F(TypeTest, DistributionsShapeWhereValuesFall) {
    struct Case {
        int32_t distribution;
        float middleShareMin, middleShareMax;  // of picks in the middle third of 0..1
    };
    // A flat spread puts 1/3 of the picks in the middle third. Over 3000 picks the standard
    // deviation of that share is about 0.009, so 0.30 to 0.37 leaves room for chance. The inverted
    // shape may have at most 0.1 there, or 300 picks.
    for (const Case c : {Case{kParticleDistrLinear, 0.30f, 0.37f}, Case{kParticleDistrGaussian, 0.62f, 0.75f},
                         Case{kParticleDistrInvGaussian, 0.0f, 0.1f}}) {
        int32_t middle = 0;
        constexpr int32_t kPicks = 3000;
        for (int32_t i = 0; i < kPicks; ++i) {
            const float v = Particle_RandomInRange(0, 1, c.distribution);
            ASSERT_GE(v, 0.0f);
            ASSERT_LT(v, 1.0f);
            if (v >= 1.0f / 3 && v < 2.0f / 3) ++middle;
        }
        const float share = static_cast<float>(middle) / kPicks;
        EXPECT_GE(share, c.middleShareMin) << "distribution " << c.distribution;
        EXPECT_LE(share, c.middleShareMax) << "distribution " << c.distribution;
    }
}

// --- colour and alpha over life ---

Particle AtAge(int32_t age, int32_t life) {
    Particle p{};
    p.age = age;
    p.life = life;
    // A marker unlike the colours the modes produce in these tests, so a colour the update left
    // alone can be told from one it wrote.
    p.colour = 0x123456;
    return p;
}

TEST_F(TypeTest, ColourFollowsItsModeOverLife) {
    constexpr int32_t kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000;
    const int32_t t = Particle_TypeCreate();
    ParticleType* type = Particle_TypeGet(t);
    struct Case {
        const char* what;
        int32_t mode;
        int32_t age, life;
        uint32_t colour;
    };
    // With three colours, each half of the life blends one pair: age 25 of 100 is half way through
    // the first half, hence red and green merged at 0.5. Ages past the life hold the last colour,
    // and life 0 gives the first instead of a division by zero.
    const Case cases[] = {
        {"one colour at birth", kParticleColourOne, 0, 10, kRed},
        {"one colour later: unchanged", kParticleColourOne, 5, 10, 0x123456},
        {"two at birth", kParticleColourTwo, 0, 10, kRed},
        {"two at half life", kParticleColourTwo, 5, 10, GR_Colour_Merge(kRed, kGreen, 0.5f)},
        {"two at the end", kParticleColourTwo, 10, 10, kGreen},
        {"two never past the second", kParticleColourTwo, 30, 10, kGreen},
        {"three at half life", kParticleColourThree, 5, 10, kGreen},
        {"three at a quarter", kParticleColourThree, 25, 100, GR_Colour_Merge(kRed, kGreen, 0.5f)},
        {"three at the end: exactly the third", kParticleColourThree, 10, 10, kBlue},
        {"three past the end", kParticleColourThree, 12, 10, kBlue},
        {"three with life 0: the first", kParticleColourThree, 4, 0, kRed},
    };
    Particle_TypeColour3(t, kRed, kGreen, kBlue);
    for (const Case& c : cases) {
        // Set directly, because the setter for one colour would also overwrite colour[0]; this way
        // the three colours from above serve all the cases.
        type->colourMode = c.mode;
        Particle p = AtAge(c.age, c.life);
        Particle_UpdateColour(&p, type);
        EXPECT_EQ(static_cast<uint32_t>(p.colour), c.colour) << c.what;
    }
}

TEST_F(TypeTest, RandomModesPickAtBirthOnly) {
    const int32_t t = Particle_TypeCreate();
    // Equal ends make each channel's pick certain, so a random mode gives a known result: red 255,
    // green 0, blue 0.
    Particle_TypeColourRGB(t, 255, 255, 0, 0, 0, 0);
    Particle p = AtAge(0, 10);
    Particle_UpdateColour(&p, Particle_TypeGet(t));
    EXPECT_EQ(p.colour, 0x0000FF) << "pure red";
    p.age = 3;
    p.colour = 7;
    Particle_UpdateColour(&p, Particle_TypeGet(t));
    EXPECT_EQ(p.colour, 7) << "later steps leave it";

    Particle_TypeColourHSV(t, 0, 0, 255, 255, 255, 255);
    p = AtAge(0, 10);
    Particle_UpdateColour(&p, Particle_TypeGet(t));
    const uint8_t red[3] = {0, 255, 255};
    EXPECT_EQ(static_cast<uint32_t>(p.colour), GR_Colour_FromHSV(red));

    // Ranges read as unsigned: -1 is 4294967295, whose pick keeps its low byte.
    Particle_TypeColourRGB(t, -1, -1, 0, 0, 0x1FF, 0x1FF);
    p = AtAge(0, 10);
    Particle_UpdateColour(&p, Particle_TypeGet(t));
    EXPECT_EQ(p.colour & 0xFF, 0) << "4294967296.0f as a float: low byte 0";
    // Blue sits in the third byte; 0x1FF is 511, and its low byte is 0xFF.
    EXPECT_EQ((p.colour >> 16) & 0xFF, 0xFF);

    Particle_TypeColourMix(t, 0x000000, 0x0000FE);
    // The mix is random, so the loop checks bounds: both end colours have no green or blue, and
    // red must stay between 0 and 0xFE.
    for (int32_t i = 0; i < 20; ++i) {
        p = AtAge(0, 10);
        Particle_UpdateColour(&p, Particle_TypeGet(t));
        EXPECT_EQ(p.colour & 0xFFFF00, 0);
        EXPECT_LE(p.colour, 0xFE);
    }
}

TEST_F(TypeTest, AlphaRunsStartMiddleEnd) {
    const int32_t t = Particle_TypeCreate();
    Particle_TypeAlpha2(t, 1, 0);
    const ParticleType* type = Particle_TypeGet(t);
    struct Case {
        int32_t age, life;
        float alpha;
    };
    // The first half of the life runs from 1 to 0.5, so age 25 gives (1 + 0.5) / 2 = 0.75. Life 0
    // gives the middle value, unlike the three-colour mode, which gives its first colour.
    for (const Case c : {Case{0, 100, 1.0f}, Case{25, 100, 0.75f}, Case{50, 100, 0.5f}, Case{75, 100, 0.25f},
                         Case{100, 100, 0.0f}, Case{3, 0, 0.5f}}) {
        EXPECT_FLOAT_EQ(Particle_AlphaAt(type, c.age, c.life), c.alpha) << c.age << " of " << c.life;
    }
}

}  // namespace
