// The Animation Update event (other event 58) of an instance that draws its
// skeleton sprite: it runs at every draw, while only a new pose advances the
// animation; an event that changes the instance's sprite ends the draw
// without touching the skeleton state it freed.

#include "../Object/WorldFixture.h"
#include "Files/Animation/Skeleton_Scramble.h"
#include "Files/Animation/Skeleton_Services.h"
#include "Files/Animation/Skeleton_Sprite.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "SkeletonTestData.h"

namespace {

class SkeletonEvent : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        Skeleton_Install();
        Sprite_InstallInstanceServices();
        ASSERT_EQ(Sprite_Append(SkeletonTestData_NewSprite(&embedded)), 0);
        ASSERT_EQ(Sprite_Append(new CSprite()), 1);  // a bitmap sprite without frames
        object = AddObject(-1, {{EVENT_OTHER, kOtherAnimationUpdate, 1}});
        instance = new CInstance(0, 0, 100001, object->m_Index, true);
        Instance_AddToIdHash(instance);
        instance->SetSprite(0);
    }
    void TearDown() override {
        CInstance_DeleteAll();
        Sprite_Reset();
        GR_Texture_FreeAll();
        Sprite_ResetServices();
        WorldTest::TearDown();
    }

    void Draw(int32_t frame) {
        Sprite_Get(0)->m_pSkeleton->Draw(frame, 100, 50, 1, 1, 0, 0xFFFFFF, 1, instance);
    }

    SkeletonEmbedded embedded;
    CObject* object = nullptr;
    CInstance* instance = nullptr;
};

TEST_F(SkeletonEvent, EveryDrawRunsTheEventButOnlyANewPoseAdvances) {
    CSkeletonInstance* state = instance->GetSkeletonInstance();
    ASSERT_NE(state, nullptr);
    Draw(5);
    const float time = state->state.tracks[0]->time;
    Draw(5);
    ASSERT_EQ(CodeRuns().size(), 2u);
    EXPECT_EQ(CodeRuns()[0].self, instance);
    EXPECT_EQ(state->state.tracks[0]->time, time) << "the same pose twice does not advance";
    Draw(6);
    EXPECT_EQ(CodeRuns().size(), 3u);
    EXPECT_GT(state->state.tracks[0]->time, time);
    // The instance's frame count: one second of animation at 30 frames a second.
    EXPECT_EQ(instance->GetFrameCount(), 30);
}

TEST_F(SkeletonEvent, AnEventThatChangesTheSpriteEndsTheDraw) {
    ASSERT_NE(instance->GetSkeletonInstance(), nullptr);
    OnCodeRun() = [](int32_t, CInstance* self, CInstance*) { self->SetSprite(1); };
    Draw(5);  // the sanitizers watch the skeleton state freed inside the event
    EXPECT_EQ(CodeRuns().size(), 1u);
    EXPECT_EQ(instance->m_pSkeleton, nullptr);
    EXPECT_EQ(instance->sprite_index, 1);
}

}  // namespace

namespace {

// An instance's precise collisions go to its skeleton's bounds once it has
// been posed: the hitbox square of side 16 around the hand at (110, 30).
TEST_F(SkeletonEvent, InstanceCollisionsTestThePosedBounds) {
    instance->x = 100;
    instance->y = 50;
    instance->m_BBoxDirty = true;
    Draw(0);
    struct Case {
        const char* why;
        bool hit;
        bool (*test)(CInstance*);
    };
    const Case cases[] = {
        {"a point inside", true, [](CInstance* i) { return i->CollisionPoint(110, 30, true); }},
        {"a point outside", false, [](CInstance* i) { return i->CollisionPoint(100, 50, true); }},
        {"a rectangle wholly inside", false, [](CInstance* i) { return i->CollisionRectangle(106, 26, 114, 34, true); }},
        {"a rectangle across an edge", true, [](CInstance* i) { return i->CollisionRectangle(96, 26, 104, 34, true); }},
        {"a line through", true, [](CInstance* i) { return i->CollisionLine(90, 30, 130, 30, true); }},
        {"an ellipse over the hand", true, [](CInstance* i) { return i->CollisionEllipse(105, 25, 115, 35, true); }},
    };
    for (const Case& c : cases) EXPECT_EQ(c.test(instance), c.hit) << c.why;
    EXPECT_EQ((std::vector<int32_t>{instance->bbox_left, instance->bbox_top, instance->bbox_right,
                                    instance->bbox_bottom}),
              (std::vector<int32_t>{102, 22, 118, 38}));
}

}  // namespace
