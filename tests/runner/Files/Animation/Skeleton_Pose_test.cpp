// The skeleton runtime's posing: world transforms with flips, scale and
// rotation on the y-down screen, animations at chosen times (linear, curved
// and stepped keys, looping), mixing on a track, and the bounds polygons.
// Expected positions are worked by hand from the fixture's bones (see
// SkeletonFixture.h): root at the skeleton's position, the arm 10 along the
// root's x, the hand 20 along the arm's.

#include <gtest/gtest.h>

#include <cmath>

#include "Files/Animation/Skeleton_Runtime.h"
#include "SkeletonTestData.h"

namespace {

constexpr float kTolerance = 1e-4f;

struct Point {
    double x, y;
};

void ExpectAt(const Skeleton& s, const char* bone, Point p, const std::string& why) {
    const int32_t i = SkeletonData_FindBone(*s.data, bone);
    ASSERT_GE(i, 0) << bone;
    EXPECT_NEAR(s.bones[static_cast<size_t>(i)].worldX, p.x, kTolerance) << why << ": " << bone << " x";
    EXPECT_NEAR(s.bones[static_cast<size_t>(i)].worldY, p.y, kTolerance) << why << ": " << bone << " y";
}

class SkeletonPose : public ::testing::Test {
protected:
    void SetUp() override {
        data = SkeletonTestData_Fixture();
        Skeleton_Init(&skeleton, &data->data);
        skeleton.x = 100;
        skeleton.y = 50;
    }
    std::unique_ptr<SkeletonTestData> data;
    Skeleton skeleton;
};

TEST_F(SkeletonPose, WorldPositionsFollowFlipsScaleAndRotation) {
    struct Case {
        const char* why;
        bool flipX, flipY;
        float rootRotation, rootScale;
        Point root, arm, hand;
    };
    const Case cases[] = {
        // The arm is turned 90: it points up on screen, the hand 20 above it.
        {"setup", false, false, 0, 1, {100, 50}, {110, 50}, {110, 30}},
        // A flip mirrors about the skeleton's position along its axis only.
        {"flip x", true, false, 0, 1, {100, 50}, {90, 50}, {90, 30}},
        {"flip y", false, true, 0, 1, {100, 50}, {110, 50}, {110, 70}},
        {"flip both", true, true, 0, 1, {100, 50}, {90, 50}, {90, 70}},
        // Root turned 90 counter-clockwise and doubled: the arm 20 above, the hand 40 to its left.
        {"turned and scaled", false, false, 90, 2, {100, 50}, {100, 30}, {60, 30}},
        // Turned 180: the arm to the left, pointing down.
        {"turned half way", false, false, 180, 1, {100, 50}, {90, 50}, {90, 70}},
    };
    for (const Case& c : cases) {
        Skeleton_SetBonesToSetupPose(&skeleton);
        skeleton.flipX = c.flipX;
        skeleton.flipY = c.flipY;
        skeleton.bones[0].rotation = c.rootRotation;
        skeleton.bones[0].scaleX = skeleton.bones[0].scaleY = c.rootScale;
        Skeleton_UpdateWorldTransform(&skeleton);
        ExpectAt(skeleton, "root", c.root, c.why);
        ExpectAt(skeleton, "arm", c.arm, c.why);
        ExpectAt(skeleton, "hand", c.hand, c.why);
    }
}

TEST_F(SkeletonPose, AnimationsPoseAtChosenTimes) {
    const SkeletonAnimation& wave = data->data.animations[0];
    const SkeletonAnimation& lift = data->data.animations[1];
    ASSERT_EQ(wave.name, "wave");
    ASSERT_EQ(lift.name, "lift");
    EXPECT_FLOAT_EQ(wave.duration, 1.0f);
    EXPECT_FLOAT_EQ(lift.duration, 1.0f);
    const double c135 = std::cos(135 * kRad), s135 = std::sin(135 * kRad);
    struct Case {
        const char* why;
        const SkeletonAnimation* animation;
        float time;
        bool loop;
        Point root, hand;
    };
    const Case cases[] = {
        {"wave start", &wave, 0, false, {100, 50}, {110, 30}},
        // Half way: the arm at 90 + 45, the hand eased to x 25 (its curve is symmetric about the middle).
        {"wave middle", &wave, 0.5f, false, {100, 50}, {110 + 25 * c135, 50 - 25 * s135}},
        // The end without looping holds the last keys: arm at 180, hand at 30.
        {"wave end", &wave, 1, false, {100, 50}, {80, 50}},
        {"wave end looping", &wave, 1, true, {100, 50}, {110, 30}},
        // Past its duration a looping animation starts again.
        {"wave looped middle", &wave, 2.5f, true, {100, 50}, {110 + 25 * c135, 50 - 25 * s135}},
        // Stepped: the root stays until the next key, then jumps 8 up; the arm points right.
        {"lift before the step", &lift, 0.25f, false, {100, 50}, {130, 50}},
        {"lift at the step", &lift, 0.5f, false, {100, 42}, {130, 42}},
    };
    for (const Case& c : cases) {
        Skeleton_SetBonesToSetupPose(&skeleton);
        SkeletonAnimation_Apply(*c.animation, &skeleton, c.time, c.loop, 1.0f);
        Skeleton_UpdateWorldTransform(&skeleton);
        ExpectAt(skeleton, "root", c.root, c.why);
        ExpectAt(skeleton, "hand", c.hand, c.why);
    }
}

TEST(SkeletonCurve, KeysMoveAlongTheirCurve) {
    const SkeletonCurve linear{};
    const SkeletonCurve stepped{SKELETON_CURVE_STEPPED};
    const SkeletonCurve straight{SKELETON_CURVE_BEZIER, 1.0f / 3, 1.0f / 3, 2.0f / 3, 2.0f / 3};
    const SkeletonCurve ease{SKELETON_CURVE_BEZIER, 0.25f, 0, 0.75f, 1};
    for (float f : {0.0f, 0.1f, 0.5f, 0.9f, 1.0f}) {
        EXPECT_FLOAT_EQ(SkeletonCurve_Apply(linear, f), f);
        EXPECT_FLOAT_EQ(SkeletonCurve_Apply(stepped, f), 0.0f);
        // Control points on the diagonal make the curve the straight line.
        EXPECT_NEAR(SkeletonCurve_Apply(straight, f), f, 1e-5);
    }
    // The ease starts and ends slowly and is symmetric about its middle.
    EXPECT_NEAR(SkeletonCurve_Apply(ease, 0.5f), 0.5f, 1e-5);
    EXPECT_LT(SkeletonCurve_Apply(ease, 0.2f), 0.2f);
    EXPECT_NEAR(SkeletonCurve_Apply(ease, 0.2f) + SkeletonCurve_Apply(ease, 0.8f), 1.0f, 1e-5);
}

TEST_F(SkeletonPose, ATrackMixesFromTheAnimationItReplaces) {
    SkeletonStateData stateData{&data->data, {}};
    SkeletonStateData_SetMix(&stateData, 0, 1, 0.5f);  // wave to lift over half a second
    SkeletonAnimationState state{&stateData, {}};
    ASSERT_TRUE(SkeletonAnimationState_SetAnimation(&state, 0, 0, true));
    SkeletonAnimationState_Update(&state, 0.8f);
    ASSERT_TRUE(SkeletonAnimationState_SetAnimation(&state, 0, 1, true));
    ASSERT_NE(state.tracks[0]->previous, nullptr);
    SkeletonAnimationState_Update(&state, 0.2f);
    SkeletonAnimationState_Apply(&state, &skeleton);
    Skeleton_UpdateWorldTransform(&skeleton);
    // Wave at 1.0 loops to its start (arm at 90, hand at 20); lift is 0.4 of
    // the way in, moving the arm from 90 toward 0: 54 degrees.
    const double r = 54 * kRad;
    ExpectAt(skeleton, "root", {100, 50}, "mixing");
    ExpectAt(skeleton, "arm", {110, 50}, "mixing");
    ExpectAt(skeleton, "hand", {110 + 20 * std::cos(r), 50 - 20 * std::sin(r)}, "mixing");

    // Once the mix time has passed the mix is dropped; from then on only lift shows.
    SkeletonAnimationState_Update(&state, 0.3f);
    SkeletonAnimationState_Apply(&state, &skeleton);
    EXPECT_EQ(state.tracks[0]->previous, nullptr);
    Skeleton_SetBonesToSetupPose(&skeleton);
    SkeletonAnimationState_Apply(&state, &skeleton);
    Skeleton_UpdateWorldTransform(&skeleton);
    ExpectAt(skeleton, "root", {100, 42}, "mixed");
    ExpectAt(skeleton, "hand", {130, 42}, "mixed");
}

TEST_F(SkeletonPose, WithoutAMixAnAnimationReplacesAtOnce) {
    SkeletonStateData stateData{&data->data, {}};
    SkeletonAnimationState state{&stateData, {}};
    ASSERT_TRUE(SkeletonAnimationState_SetAnimation(&state, 0, 0, true));
    ASSERT_TRUE(SkeletonAnimationState_SetAnimation(&state, 0, 1, true));
    EXPECT_EQ(state.tracks[0]->previous, nullptr);
    struct Case {
        int32_t track, animation;
        bool accepted;
    };
    const Case cases[] = {{-1, 0, false}, {kSkeletonMaxTracks, 0, false}, {3, 2, false}, {3, -1, false}, {3, 1, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(SkeletonAnimationState_SetAnimation(&state, c.track, c.animation, true), c.accepted)
            << c.track << " " << c.animation;
    }
    EXPECT_EQ(state.tracks.size(), 4u);  // only an accepted track grows the list
    EXPECT_EQ(SkeletonAnimationState_GetTrack(state, 2), nullptr);
    SkeletonAnimationState_ClearTrack(&state, 3);
    EXPECT_EQ(SkeletonAnimationState_GetTrack(state, 3), nullptr);
}

TEST_F(SkeletonPose, BoundsHoldTheBoundingBoxPolygon) {
    Skeleton_UpdateWorldTransform(&skeleton);
    SkeletonBounds bounds;
    SkeletonBounds_Update(&bounds, skeleton);
    ASSERT_EQ(bounds.polygons.size(), 1u);
    // The hitbox: side 16 around the hand at (110, 30).
    EXPECT_NEAR(bounds.minX, 102, kTolerance);
    EXPECT_NEAR(bounds.maxX, 118, kTolerance);
    EXPECT_NEAR(bounds.minY, 22, kTolerance);
    EXPECT_NEAR(bounds.maxY, 38, kTolerance);
    struct Case {
        float x1, y1, x2, y2;
        bool contains, crosses;  // the first point; the segment
    };
    const Case cases[] = {
        {110, 30, 111, 31, true, false},  // wholly inside: no edge crossed
        {100, 30, 105, 30, false, true},  // from outside across the left edge
        {95, 10, 125, 45, false, true},   // through the square from corner to corner
        {95, 10, 125, 10, false, false},  // above it
        {118, 22, 130, 22, false, true},  // from a corner outward
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SkeletonBounds_ContainsPoint(bounds, c.x1, c.y1), c.contains) << c.x1 << ", " << c.y1;
        EXPECT_EQ(SkeletonBounds_IntersectsSegment(bounds, c.x1, c.y1, c.x2, c.y2), c.crosses)
            << c.x1 << ", " << c.y1 << " - " << c.x2 << ", " << c.y2;
    }
    // Without a bounding-box attachment there is no polygon.
    skeleton.slots[2].attachment = nullptr;
    SkeletonBounds_Update(&bounds, skeleton);
    EXPECT_TRUE(bounds.polygons.empty());
    EXPECT_FALSE(SkeletonBounds_ContainsPoint(bounds, 110, 30));
}

TEST_F(SkeletonPose, AttachmentsGiveTheirWorldCorners) {
    Skeleton_UpdateWorldTransform(&skeleton);
    std::vector<float> world;
    // The box, 16 square on root: bottom left, top left, top right, bottom right on screen.
    const SkeletonAttachment& box = *skeleton.slots[0].attachment;
    Skeleton_AttachmentWorldVertices(skeleton, 0, box, &world);
    const float corners[8] = {92, 58, 92, 42, 108, 42, 108, 58};
    ASSERT_EQ(world.size(), 8u);
    for (size_t i = 0; i < 8; ++i) EXPECT_NEAR(world[i], corners[i], kTolerance) << i;
    // The box's uvs cover the left half of the page, bottom left at (0, 1).
    const float uvs[8] = {0, 1, 0, 0, 0.5f, 0, 0.5f, 1};
    for (size_t i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(box.uvs[i], uvs[i]) << i;
    // The strip runs up the arm from (110, 50), 8 wide.
    const SkeletonAttachment& strip = *skeleton.slots[1].attachment;
    ASSERT_EQ(strip.kind, SKELETON_ATTACHMENT_MESH);
    Skeleton_AttachmentWorldVertices(skeleton, 1, strip, &world);
    const float mesh[8] = {114, 50, 114, 30, 106, 30, 106, 50};
    ASSERT_EQ(world.size(), 8u);
    for (size_t i = 0; i < 8; ++i) EXPECT_NEAR(world[i], mesh[i], kTolerance) << i;
}

}  // namespace

namespace {

// A region stored turned on its page keeps its picture upright: its corners
// take the page's uvs a quarter turn round.
TEST(SkeletonRegion, ATurnedRegionTurnsItsUvs) {
    std::string atlas = kSkeletonAtlas;
    atlas.replace(atlas.find("rotate: false"), 13, "rotate: true");
    SkeletonTestData d;
    std::string error;
    ASSERT_TRUE(SkeletonTestData_Read(kSkeletonJson, atlas, &d, &error)) << error;
    const SkeletonAttachment* box = nullptr;
    for (const SkeletonAttachment& a : d.data.attachments)
        if (a.name == "box") box = &a;
    ASSERT_NE(box, nullptr);
    // Bottom left, top left, top right, bottom right of the left half (u 0 to 0.5, v 0 to 1).
    const float turned[8] = {0.5f, 1, 0, 1, 0, 0, 0.5f, 0};
    for (size_t i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(box->uvs[i], turned[i]) << i;
}

}  // namespace
