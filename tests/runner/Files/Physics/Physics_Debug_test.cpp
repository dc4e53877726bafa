// Debug drawing on the recording device: colours, the script flags and the
// library bits they select, and what each flag draws.

#include "../Graphics/DrawRecording.h"
#include "Files/Physics/Physics_Debug.h"
#include "Files/Physics/Physics_World.h"

namespace {

// Red goes in the lowest byte and blue in the third. 0.5 becomes 128 (0x80), 0.9 becomes 230.4 and
// is cut to 230 (0xE6), and 0.999 becomes 255. 1.0 gives 256, whose low byte is 0, so full red
// turns into none.
TEST(PhysicsDebugColour, ComponentsAreTimes256TruncatedToTheirLowByte) {
    struct Case {
        b2Color colour;
        uint32_t packed;  // 0x00BBGGRR
    };
    const Case cases[] = {
        {b2Color(0.5f, 0.9f, 0.5f), 0x0080E680u},
        {b2Color(1.0f, 0.0f, 0.999f), 0x00FF0000u},  // 1.0 wraps to 0
        {b2Color(0.0f, 0.25f, 0.0f), 0x00004000u},
    };
    for (const Case& c : cases) EXPECT_EQ(Physics_DebugColour(c.colour), c.packed) << c.colour.r << c.colour.b;
}

TEST(PhysicsDebugColour, ScriptFlagsSelectTheLibrarysBits) {
    EXPECT_EQ(Physics_DebugDrawBits(1 | 2 | 4 | 8 | 64),
              b2Draw::e_shapeBit | b2Draw::e_jointBit | b2Draw::e_centerOfMassBit | b2Draw::e_aabbBit |
                  b2Draw::e_pairBit);
    // Script flags 4 and 8 are the other way round from the library's own values, where 4 is the
    // bounding box bit and 8 the centre of mass bit. Passing the flags through unchanged would
    // swap the two drawings.
    EXPECT_EQ(Physics_DebugDrawBits(4), static_cast<uint32_t>(b2Draw::e_centerOfMassBit));
    EXPECT_EQ(Physics_DebugDrawBits(8), static_cast<uint32_t>(b2Draw::e_aabbBit));
    EXPECT_EQ(Physics_DebugDrawBits(16 | 32), 0u);
}

class PhysicsDebugDraw : public DrawRecordingTest {
protected:
    void SetUp() override {
        DrawRecordingTest::SetUp();
        world = PhysicsWorld_Create(0.1f, 30);
        b2BodyDef def;
        def.position.Set(10.0f, 10.0f);
        b2Body* body = world->world->CreateBody(&def);
        // Half sizes of 2 and 1 metres around (10, 10) span x 8 to 12 and y 9 to 11, which is 80
        // to 120 and 90 to 110 in pixels at scale 0.1.
        b2PolygonShape box;
        box.SetAsBox(2.0f, 1.0f);
        body->CreateFixture(&box, 0.0f);
        Draws();
    }
    void TearDown() override {
        // The world goes before the recording device it draws on, in the reverse order of the
        // set-up.
        PhysicsWorld_Destroy(world);
        DrawRecordingTest::TearDown();
    }
    PhysicsWorld* world = nullptr;
};

TEST_F(PhysicsDebugDraw, ShapesAreFilledInTheStaticColourInRoomPixels) {
    PhysicsWorld_DrawDebug(world, 1);
    const std::vector<DrawCall> draws = Draws();
    ASSERT_FALSE(draws.empty());
    // The bounds start inside out, so the first vertex replaces all four.
    float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
    for (const DrawCall& d : draws)
        for (const DrawnVertex& v : d.v) {
            left = std::min(left, v.x), right = std::max(right, v.x);
            top = std::min(top, v.y), bottom = std::max(bottom, v.y);
            EXPECT_EQ(v.colour & 0x00FFFFFFu, 0x0080E680u) << "0xAARRGGBB of (128, 230, 128)";
        }
    EXPECT_NEAR(left, 80.0f, 0.01);
    EXPECT_NEAR(right, 120.0f, 0.01);
    EXPECT_NEAR(top, 90.0f, 0.01);
    EXPECT_NEAR(bottom, 110.0f, 0.01);
    EXPECT_EQ(world->debugRender->GetFlags(), 0u) << "the flags are cleared afterwards";
}

TEST_F(PhysicsDebugDraw, FlagsThatSelectNoLibraryBitDrawNothing) {
    // 16 and 32 map to no library bit, alone or together, and neither does 256.
    for (int32_t flags : {16, 32, 16 | 32, 256}) {
        PhysicsWorld_DrawDebug(world, flags);
        EXPECT_TRUE(Draws().empty()) << flags;
    }
    PhysicsWorld_DrawDebug(world, 4);
    const std::vector<DrawCall> axes = Draws();
    ASSERT_FALSE(axes.empty()) << "the centre of mass draws its two axes";
    // Vertex colours keep red in the third byte, unlike the packed debug colour, so pure red reads
    // 0xFF0000 here.
    EXPECT_EQ(axes.front().v.front().colour & 0x00FFFFFFu, 0x00FF0000u) << "the x axis in red";
}

}  // namespace
