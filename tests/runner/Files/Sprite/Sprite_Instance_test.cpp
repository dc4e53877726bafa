// The sprite module's hooks in the instance layer: bounding boxes from the
// sprite table, and precise collisions of real instances through the masks.

#include "../Instance/InstanceFixture.h"
#include "SpriteTestSupport.h"

namespace {

// Sprites: 0 an 8 x 8 box whose left half is solid (precise); 1 the same, not
// precise; 2 two frames, frame 0 solid top row, frame 1 solid bottom row.
class SpriteInstance : public InstanceTest {
protected:
    void SetUp() override {
        InstanceTest::SetUp();
        InstallFakeGraphics();
        Sprite_InstallInstanceServices();
        const std::vector<std::string> half(8, "####....");
        AddMaskedSprite({half});
        AddMaskedSprite({half})->m_Precise = false;
        std::vector<std::string> top(8, "........"), bottom(8, "........");
        top[0] = bottom[7] = "########";
        AddMaskedSprite({top, bottom});
    }

    void TearDown() override {
        Sprite_Reset();
        Sprite_ResetServices();
        InstanceTest::TearDown();
    }

    CInstance* At(float px, float py, int32_t sprite) {
        CInstance* inst = Spawn(kObjectOther, px, py);
        inst->SetSprite(sprite);
        Instance_UpdateBoundingBox(inst);
        return inst;
    }
};

TEST_F(SpriteInstance, TheBoxComesFromTheSpriteTable) {
    CInstance* inst = At(10, 10, 0);
    EXPECT_EQ(inst->bbox_left, 10);
    EXPECT_EQ(inst->bbox_top, 10);
    EXPECT_EQ(inst->bbox_right, 17);
    EXPECT_EQ(inst->bbox_bottom, 17);
    InstanceSpriteInfo info{};
    ASSERT_TRUE(Instance_SpriteInfo(2, &info));
    EXPECT_EQ(info.frameCount, 2);
    EXPECT_EQ(info.masksPresent, 1);
    EXPECT_EQ(info.precise, 1);
    EXPECT_FALSE(Instance_SpriteInfo(3, &info));
}

TEST_F(SpriteInstance, ShapesAgainstAPreciseInstanceUseItsMask) {
    CInstance* inst = At(10, 10, 0);  // solid columns 10..13
    EXPECT_TRUE(inst->CollisionPoint(11.4, 12, true));
    EXPECT_FALSE(inst->CollisionPoint(15, 12, true));
    EXPECT_TRUE(inst->CollisionPoint(15, 12, false)) << "not precise: the box answers";
    EXPECT_FALSE(inst->CollisionRectangle(14, 10, 20, 20, true));
    EXPECT_TRUE(inst->CollisionRectangle(13, 10, 20, 20, true));
    EXPECT_FALSE(inst->CollisionLine(14, 0, 17, 40, true));
    EXPECT_TRUE(inst->CollisionLine(0, 12, 30, 12, true));
    EXPECT_TRUE(inst->CollisionLine(30, 14, 0, 12, true)) << "ends in either order";
    EXPECT_FALSE(inst->CollisionEllipse(14, 8, 20, 14, true));
    EXPECT_TRUE(inst->CollisionEllipse(8, 8, 14, 14, true));

    CInstance* loose = At(40, 10, 1);
    EXPECT_TRUE(loose->CollisionPoint(46, 12, true)) << "a sprite that is not precise";
}

TEST_F(SpriteInstance, InstancePairsCollideWhereBothMasksAreSolid) {
    CInstance* a = At(10, 10, 0);
    CInstance* b = At(14, 10, 0);  // a's empty half meets b's solid half
    EXPECT_FALSE(Collision_Instance(a, b, true));
    EXPECT_FALSE(Collision_Instance(b, a, true));
    EXPECT_TRUE(Collision_Instance(a, b, false));
    b->SetPosition(12, 10);
    EXPECT_TRUE(Collision_Instance(a, b, true));

    // The frame is the image index truncated: frame 1 of sprite 2 is its bottom row.
    CInstance* rows = At(10, 20, 2);
    CInstance* probe = At(10, 27, 0);
    rows->image_index = 0.9f;
    EXPECT_FALSE(Collision_Instance(rows, probe, true));
    rows->image_index = 1.7f;
    EXPECT_TRUE(Collision_Instance(rows, probe, true));
    rows->image_index = -1.2f;
    EXPECT_TRUE(Collision_Instance(rows, probe, true)) << "frame -1 wraps to the last mask";

    // Turned a quarter counter-clockwise, a's solid left half lies in the rows just above its origin.
    a->SetImageAngle(90);
    Instance_UpdateBoundingBox(a);
    EXPECT_TRUE(a->CollisionPoint(12, 8, true));
    EXPECT_FALSE(a->CollisionPoint(12, 4, true));
    EXPECT_TRUE(a->CollisionPoint(12, 4, false)) << "inside the turned box";
}

}  // namespace
