// Instance collision tests: box edges, marked instances, rectangles in any
// corner order, ellipses (fallback, zero half-axis, corners), clipped lines,
// instance pairs, precise masks through fake sprite hooks, rotated and scaled
// boxes, skeleton bounds and the profiler section.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "InstanceFixture.h"

namespace {

// Sprites of this test: a 10 x 10 box with its origin at the top-left corner,
// so an instance at (10, 10) has the box (10, 10, 19, 19).
constexpr int32_t kPlain = 10;     // 2 frames, not precise
constexpr int32_t kPrecise = 11;   // 2 frames, precise
// Pairs a precise flag with zero frames, so a test on this sprite shows that the missing frames
// decide and not the flag.
constexpr int32_t kNoFrames = 12;  // 0 frames
constexpr int32_t kCentred = 13;   // 16 x 16, origin in the middle, precise
constexpr int32_t kSkeleton = 14;  // skeleton sprite, 10 x 10 box

// Box edges are inclusive, so a 10 pixel wide sprite ends at 9. The braces zero the remaining
// fields, which puts the box's left and top edges and the origin at 0.
InstanceSpriteInfo Sprite10(int32_t frames, bool precise) {
    InstanceSpriteInfo s{};
    s.bboxRight = s.bboxBottom = 9;
    s.width = s.height = 10;
    s.frameCount = frames;
    s.precise = precise ? 1 : 0;
    s.masksPresent = 1;
    return s;
}

// The calls the fake mask hooks received.
struct MaskCall {
    // Pose and shape are kept by value, because the hook receives pointers and the tests read the
    // record after the collision call has returned.
    int32_t sprite;
    CollisionPose pose;
    CollisionShape shape;
};
// The list is a function static and outlives a single test, so SetUp has to empty it before sizes
// and indexes mean anything.
std::vector<MaskCall>& MaskCalls() {
    static std::vector<MaskCall> calls;
    return calls;
}

// A precise mask holding only the left half of the sprite's box (sprite-local columns 0..4),
// taken back through the angle and the scales about the origin, as the sprite module does.
bool LeftHalfMaskPoint(int32_t sprite, const CollisionPose& pose, double px, double py) {
    // Returns false for an unknown sprite and for one without frames, before the origin and size
    // fields are used.
    InstanceSpriteInfo info{};
    if (!FakeSpriteInfo(sprite, &info) || info.frameCount == 0) return false;
    // Image angles run counter-clockwise on screen while y grows downwards, hence the minus sign.
    // Undoing a turn of 45 takes pixel centre (-3.5, 4.5) to about (-5.66, 0.71) from the origin,
    // which is column 2 of the centred sprite and therefore set.
    const double a = -pose.angle * M_PI / 180.0;
    const double dx = px - pose.x, dy = py - pose.y;
    // The scale is divided out after the turn is undone, and a negative scale mirrors the column.
    // With the origin at column 8 and x 100, pixel centre 110.5 at scale -2 gives 10.5 / -2 + 8 =
    // 2.75, in the set half.
    const double lx = (dx * std::cos(a) + dy * std::sin(a)) / pose.xscale + info.originX;
    const double ly = (dy * std::cos(a) - dx * std::sin(a)) / pose.yscale + info.originY;
    // Floor and not a cast: a local position of -0.5 must become column -1 and miss, whereas
    // truncation would turn it into column 0.
    const double column = std::floor(lx), row = std::floor(ly);
    return column >= 0 && column < info.width / 2 && row >= 0 && row < info.height;
}

// Records the call before answering, so refused shapes are counted too. Lines and ellipses are
// tested as their whole rectangle, which means the answers show which arguments arrived, not how
// exactly a shape is traced.
bool FakeSpriteShape(int32_t sprite, const CollisionPose* pose, const CollisionShape* shape) {
    MaskCalls().push_back({sprite, *pose, *shape});
    // Adding 0.5 samples the middle of the pixel, which keeps the result clear of rounding at
    // column borders after scaling or turning.
    if (shape->kind == kCollisionShapePoint) return LeftHalfMaskPoint(sprite, *pose, shape->x1 + 0.5, shape->y1 + 0.5);
    // Shapes: any whole pixel of the shape's rectangle on the mask.
    for (double y = std::min(shape->y1, shape->y2); y <= std::max(shape->y1, shape->y2); ++y)
        for (double x = std::min(shape->x1, shape->x2); x <= std::max(shape->x1, shape->x2); ++x)
            if (LeftHalfMaskPoint(sprite, *pose, x + 0.5, y + 0.5)) return true;
    return false;
}

// The sprites and poses are stored in argument order, so a test can tell which instance was passed
// as the first side.
struct PreciseCall {
    int32_t sprite, otherSprite;
    CollisionPose pose, otherPose;
};
std::vector<PreciseCall>& PreciseCalls() {
    static std::vector<PreciseCall> calls;
    return calls;
}
// The answer FakePrecise gives next. A test sets it both ways to show that the pair result follows
// the mask hook and not the boxes.
bool g_PreciseAnswer = false;

bool FakePrecise(int32_t sprite, const CollisionPose* pose, int32_t other, const CollisionPose* otherPose) {
    PreciseCalls().push_back({sprite, other, *pose, *otherPose});
    return g_PreciseAnswer;
}

// Each test starts with the same sprites, empty call lists and both mask hooks installed. A test
// that replaces a hook or changes a sprite does so after this SetUp.
class CollisionTest : public InstanceTest {
protected:
    void SetUp() override {
        // The base runs first, so the sprites and hooks set below have the last word.
        InstanceTest::SetUp();
        FakeSprites()[kPlain] = Sprite10(2, false);
        FakeSprites()[kPrecise] = Sprite10(2, true);
        FakeSprites()[kNoFrames] = Sprite10(0, true);
        InstanceSpriteInfo centred = Sprite16(1);
        centred.precise = 1;
        centred.masksPresent = 1;
        FakeSprites()[kCentred] = centred;
        // The recorded calls and the answer flag live outside the fixture object, so values from
        // an earlier test would otherwise leak into this one.
        MaskCalls().clear();
        PreciseCalls().clear();
        g_PreciseAnswer = false;
        g_InstanceServices.spriteCollisionShape = FakeSpriteShape;
        g_InstanceServices.spritePreciseCollision = FakePrecise;
    }

    // An instance of object 2 at (px, py) showing the sprite.
    CInstance* At(float px, float py, int32_t sprite) {
        CInstance* inst = Spawn(kObjectOther, px, py);
        inst->SetSprite(sprite);
        return inst;
    }

    // Recomputes the box before comparing, so the caller need not care whether it was out of date.
    // All four edges are inclusive pixels.
    static void ExpectBox(CInstance* inst, int32_t l, int32_t t, int32_t r, int32_t b) {
        Instance_UpdateBoundingBox(inst);
        EXPECT_EQ(inst->bbox_left, l);
        EXPECT_EQ(inst->bbox_top, t);
        EXPECT_EQ(inst->bbox_right, r);
        EXPECT_EQ(inst->bbox_bottom, b);
    }
};

TEST_F(CollisionTest, PointsHitTheBoxUpToButNotIncludingRightPlusOne) {
    CInstance* inst = At(10, 10, kPlain);
    ExpectBox(inst, 10, 10, 19, 19);
    struct Case {
        double x, y;
        bool hit;
    };
    const Case cases[] = {
        {19.9, 10, true}, {20, 10, false}, {9.99, 10, false}, {10, 10, true},  {15, 19.999, true},
        {15, 20, false},  {15, 9.5, false}, {NAN, 15, false}, {15, NAN, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(inst->CollisionPoint(c.x, c.y, false), c.hit) << c.x << ", " << c.y;
        EXPECT_EQ(inst->CollisionPoint(c.x, c.y, true), c.hit) << "a sprite that is not precise: the box decides";
    }
    // The precise queries above must not have reached the mask hook, since the sprite is not
    // precise.
    EXPECT_TRUE(MaskCalls().empty());
}

// The two assertions before the mark prove that these positions do collide, so the misses
// afterwards can only come from m_Marked.
TEST_F(CollisionTest, AMarkedInstanceCollidesWithNothing) {
    CInstance* inst = At(10, 10, kPlain);
    CInstance* other = At(12, 12, kPlain);
    ASSERT_TRUE(inst->CollisionPoint(15, 15, false));
    ASSERT_TRUE(Collision_Instance(inst, other, false));
    inst->m_Marked = true;
    EXPECT_FALSE(inst->CollisionPoint(15, 15, false));
    EXPECT_FALSE(inst->CollisionRectangle(0, 0, 100, 100, false));
    EXPECT_FALSE(inst->CollisionEllipse(0, 0, 100, 100, false));
    EXPECT_FALSE(inst->CollisionLine(0, 15, 100, 15, false));
    // Both orders are tried because the mark has to count on either side of the pair.
    EXPECT_FALSE(Collision_Instance(inst, other, false));
    EXPECT_FALSE(Collision_Instance(other, inst, false));
}

TEST_F(CollisionTest, RectangleCornersInAnyOrderGiveTheSameAnswer) {
    CInstance* inst = At(10, 10, kPlain);
    struct Case {
        double xl, yl, xh, yh;
        bool hit;
    };
    const Case cases[] = {
        {0, 0, 10, 10, true},      // touches the top-left pixel
        {0, 0, 9.99, 30, false},   // ends just left of the box
        {19.99, 0, 30, 30, true},  // starts inside the last column
        {20, 0, 30, 30, false},    // starts at right + 1
        {12, 12, 14, 14, true},    // inside
        {0, 0, 40, 40, true},      // around
        {0, 20, 40, 40, false},    // below
        {12, 0, 14, 9.9, false},   // above
    };
    for (const Case& c : cases) {
        // The corners as given, then both axes swapped, then y alone, then x alone. The expected
        // answer stays the same for all four.
        const double corners[4][4] = {
            {c.xl, c.yl, c.xh, c.yh}, {c.xh, c.yh, c.xl, c.yl}, {c.xl, c.yh, c.xh, c.yl}, {c.xh, c.yl, c.xl, c.yh}};
        for (const auto& r : corners) {
            EXPECT_EQ(inst->CollisionRectangle(r[0], r[1], r[2], r[3], false), c.hit)
                << r[0] << "," << r[1] << " " << r[2] << "," << r[3];
        }
    }
}

// Sprite 99 is not among those registered by this fixture. The order of checks is visible from
// outside: a precise rectangle still hits the one-pixel box, while even a plain point query
// misses.
TEST_F(CollisionTest, RectangleChecksTheInstancesPreciseFlagBeforeItsSprite) {
    // No sprite at all: the box is the truncated position and the instance is not precise,
    // so the rectangle test answers on the box while the point test finds no sprite.
    CInstance* inst = At(10.5f, 10.5f, 99);
    // Position 10.5 truncates to 10 and all four edges are equal, so the box is the single pixel
    // from 10 up to 11.
    ExpectBox(inst, 10, 10, 10, 10);
    EXPECT_TRUE(inst->CollisionRectangle(10, 10, 10.5, 10.5, true));
    EXPECT_FALSE(inst->CollisionPoint(10.5, 10.5, false));
    EXPECT_TRUE(inst->CollisionLine(0, 10.5, 30, 10.5, true)) << "so does the line";
    EXPECT_TRUE(inst->CollisionEllipse(0, 0, 30, 21, true)) << "and the ellipse";
}

// A corner hit depends on the distance scaled by the half-axes. For (0, 0, 12, 12) the centre is 6
// and the box corner 10 gives (4/6)² twice, about 0.89, a hit. For (0, 0, 11, 11) it is (4.5/5.5)²
// twice, about 1.34, a miss. In the width 1 cases the centre row decides: 15 lies in the box, 20
// is just past it.
TEST_F(CollisionTest, EllipsesUseTheInscribedShape) {
    CInstance* inst = At(10, 10, kPlain);  // box (10, 10, 19, 19)
    struct Case {
        const char* what;
        double x1, y1, x2, y2;
        bool hit;
    };
    const Case cases[] = {
        {"covers only the top-left corner", 0, 0, 12, 12, true},
        {"rectangle overlaps the corner outside the ellipse", 0, 0, 11, 11, false},
        {"covers only the bottom-right corner", 17, 17, 29, 29, true},
        {"centre column crosses the box", 12, 0, 16, 40, true},
        {"centre row crosses the box", 0, 12, 40, 16, true},
        {"width 1: half-axis 0, centre row inside", 19.4, 0, 20.4, 30, true},
        {"width 1: half-axis 0, no centre inside", 19.4, 0, 20.4, 40, false},
        {"same nearest x: the rectangle decides", 12.2, 0, 12.4, 30, true},
        {"same nearest y, rectangle misses", 0, 20.1, 30, 20.3, false},
        {"clear of the box", 30, 30, 40, 40, false},
        {"NaN corner", 12, 12, NAN, 16, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(inst->CollisionEllipse(c.x1, c.y1, c.x2, c.y2, false), c.hit) << c.what;
        EXPECT_EQ(inst->CollisionEllipse(c.x2, c.y2, c.x1, c.y1, false), c.hit) << c.what << " (swapped corners)";
    }
}

// What counts is the line's height within the box's columns. The steep line from (0, 0) to (20,
// 40) is already at y 20 when it reaches column 10, so it misses although its bounding rectangle
// covers the box.
TEST_F(CollisionTest, LinesAreClippedToTheBoxColumns) {
    CInstance* inst = At(10, 10, kPrecise);
    struct Case {
        const char* what;
        double x1, y1, x2, y2;
        bool hit;
    };
    const Case cases[] = {
        {"right to left through the middle", 100, 15, 0, 15, true},
        {"diagonal through the box", 0, 0, 40, 40, true},
        {"steep: below the box within its columns", 0, 0, 20, 40, false},
        {"passes above", 0, 0, 40, 8, false},
        {"ends left of the box", 0, 15, 9.9, 15, false},
        {"vertical inside", 15, 0, 15, 30, true},
        {"vertical just right of the box", 20, 0, 20, 30, false},
        {"NaN end", 15, 15, NAN, 15, false},
        {"NaN start", NAN, 15, 15, 15, false},
    };
    for (const Case& c : cases) EXPECT_EQ(inst->CollisionLine(c.x1, c.y1, c.x2, c.y2, false), c.hit) << c.what;

    // The precise test gets the clipped segment in whole pixels.
    MaskCalls().clear();
    // The segment runs right to left but arrives ordered left to right. It is cut at 10 and at 20,
    // the box's right edge plus one, not at 19.
    EXPECT_TRUE(inst->CollisionLine(100, 15, 0, 15, true));
    ASSERT_EQ(MaskCalls().size(), 1u);
    // This reference points into the recorded list, so it must not be used after the clear below.
    const CollisionShape& s = MaskCalls()[0].shape;
    EXPECT_EQ(s.kind, kCollisionShapeLine);
    EXPECT_EQ(s.x1, 10);
    EXPECT_EQ(s.x2, 20);
    EXPECT_EQ(s.y1, 15);
    EXPECT_EQ(s.y2, 15);

    MaskCalls().clear();
    // The y ends are clipped and swapped along with the x ends, so the diagonal stays a diagonal
    // from (10, 10) to (20, 20).
    EXPECT_TRUE(inst->CollisionLine(40, 40, 0, 0, true));
    ASSERT_EQ(MaskCalls().size(), 1u);
    EXPECT_EQ(MaskCalls()[0].shape.x1, 10);
    EXPECT_EQ(MaskCalls()[0].shape.y1, 10);
    EXPECT_EQ(MaskCalls()[0].shape.x2, 20);
    EXPECT_EQ(MaskCalls()[0].shape.y2, 20);
}

// Two roundings are told apart here: positions and shape corners go to the nearest whole number
// with halves to even, while the frame is truncated.
TEST_F(CollisionTest, PreciseShapesAskTheMaskWithWholePixelArguments) {
    // Mask: left half of the box only (columns 10..14 of the box (10, 10, 19, 19)).
    CInstance* inst = At(10.5f, 10, kPrecise);  // x 10.5 rounds to 10 (halves to even)
    // Truncation gives frame 1, rounding would give 2.
    inst->image_index = 1.75f;
    ExpectBox(inst, 10, 10, 19, 19);

    EXPECT_TRUE(inst->CollisionPoint(12, 15, true));
    EXPECT_FALSE(inst->CollisionPoint(17, 15, true));
    EXPECT_TRUE(inst->CollisionPoint(17, 15, false)) << "not precise: the box decides";
    // Three queries but two calls, because the one that was not precise never asked the mask.
    ASSERT_EQ(MaskCalls().size(), 2u);
    const MaskCall& call = MaskCalls()[0];
    EXPECT_EQ(call.sprite, kPrecise);
    EXPECT_EQ(call.pose.frame, 1) << "image_index truncated";
    EXPECT_EQ(call.pose.x, 10.0) << "nearest, halves to even";
    EXPECT_EQ(call.pose.y, 10.0);
    EXPECT_EQ(call.pose.box.left, 10);
    EXPECT_EQ(call.pose.box.bottom, 19);
    EXPECT_EQ(call.shape.kind, kCollisionShapePoint);

    MaskCalls().clear();
    // The x range 16.6 to 18.4 becomes 17 to 18, sprite columns 7 and 8, which are outside the set
    // half.
    EXPECT_FALSE(inst->CollisionRectangle(16.6, 12, 18.4, 14, true));
    // Ordered first, the range is 14.5 to 18.4 and rounds to 14 to 18. Pixel 14 is sprite column
    // 4, the last one set, so it hits; rounding the half up to 15 would miss.
    EXPECT_TRUE(inst->CollisionRectangle(18.4, 12, 14.5, 14, true));
    ASSERT_EQ(MaskCalls().size(), 2u);
    EXPECT_EQ(MaskCalls()[0].shape.x1, 17);
    EXPECT_EQ(MaskCalls()[0].shape.x2, 18);
    EXPECT_EQ(MaskCalls()[1].shape.x1, 14) << "corners ordered, then rounded";
    EXPECT_EQ(MaskCalls()[1].shape.x2, 18);

    MaskCalls().clear();
    EXPECT_FALSE(inst->CollisionEllipse(16, 0, 30, 30, true));
    ASSERT_EQ(MaskCalls().size(), 1u);
    EXPECT_EQ(MaskCalls()[0].shape.kind, kCollisionShapeEllipse);
    MaskCalls().clear();
    EXPECT_TRUE(inst->CollisionEllipse(12.2, 0, 12.4, 30, true));
    ASSERT_EQ(MaskCalls().size(), 1u);
    EXPECT_EQ(MaskCalls()[0].shape.kind, kCollisionShapeRectangle) << "narrow ellipse falls back to the rectangle";

    // The mask module's own tests are optional: without them the box answers.
    g_InstanceServices.spriteCollisionShape = nullptr;
    // The same point missed on the mask earlier, so this hit shows the box answering once the hook
    // is gone.
    EXPECT_TRUE(inst->CollisionPoint(17, 15, true));
}

// The point (17, 15) lies in the box but in the empty half of the precise mask. The sprite shown
// is not precise, so a miss proves that the mask index chose the collision sprite.
TEST_F(CollisionTest, MaskIndexNamesTheCollisionSprite) {
    CInstance* inst = At(10, 10, kPlain);
    inst->SetMaskIndex(kPrecise);
    EXPECT_FALSE(inst->CollisionPoint(17, 15, true));
    ASSERT_EQ(MaskCalls().size(), 1u);
    EXPECT_EQ(MaskCalls()[0].sprite, kPrecise);
    inst->SetMaskIndex(kNoFrames);
    EXPECT_FALSE(inst->CollisionPoint(12, 15, false)) << "a collision sprite without frames";
}

// The scaled box follows from the origin: 100 - 8 * 2 = 84 on the left, and 32 pixels from there
// end at 115. Every box check is paired with points on both sides of an edge.
TEST_F(CollisionTest, ScaledAndRotatedBoxesAndMasks) {
    // 16 x 16 centred sprite at (100, 100), twice the size: box (84, 84, 115, 115).
    CInstance* big = At(100, 100, kCentred);
    big->SetImageXScale(2);
    big->SetImageYScale(2);
    ExpectBox(big, 84, 84, 115, 115);
    EXPECT_TRUE(big->CollisionPoint(115.9, 100, false));
    EXPECT_FALSE(big->CollisionPoint(116, 100, false));
    EXPECT_TRUE(big->CollisionPoint(84, 84, false));
    EXPECT_FALSE(big->CollisionPoint(83.9, 100, false));
    // Left half of the mask is set: at scale 2 that is x 84..99.
    EXPECT_TRUE(big->CollisionPoint(99, 100, true));
    EXPECT_FALSE(big->CollisionPoint(100, 100, true));
    // Mirrored: the set half is now on the right.
    big->SetImageXScale(-2);
    // The origin is in the middle, so mirroring swaps the mask's halves but leaves the box where
    // it was.
    ExpectBox(big, 84, 84, 115, 115);
    EXPECT_FALSE(big->CollisionPoint(90, 100, true));
    EXPECT_TRUE(big->CollisionPoint(110, 100, true));
    EXPECT_EQ(MaskCalls().back().pose.xscale, -2.0);

    // An eighth turn at (0, 0): box (-11, -11, 10, 10).
    CInstance* turned = At(0, 0, kCentred);
    turned->SetImageAngle(45);
    // A corner lies 8 * √2, about 11.31, from the origin. The inclusive right edge of 10 reaches
    // up to 11, which is why 10.9 hits and 11 misses.
    ExpectBox(turned, -11, -11, 10, 10);
    EXPECT_TRUE(turned->CollisionPoint(10.9, 0, false));
    EXPECT_FALSE(turned->CollisionPoint(11, 0, false));
    // Turned counter-clockwise, the mask's set left half faces down-left.
    EXPECT_TRUE(turned->CollisionPoint(-4, 4, true));
    EXPECT_FALSE(turned->CollisionPoint(4, -4, true));
    EXPECT_EQ(MaskCalls().back().pose.angle, 45.0);
    // A quarter turn: the corner pixels of the box belong to the sprite too.
    turned->SetImageAngle(90);
    ExpectBox(turned, -8, -8, 7, 7);
    // The last pixel is 7 and covers up to 8, so a rectangle starting at 7.5 touches the corner
    // and one starting at 8 does not.
    EXPECT_TRUE(turned->CollisionRectangle(7.5, 7.5, 30, 30, false));
    EXPECT_FALSE(turned->CollisionRectangle(8, 8, 30, 30, false));
}

// Goes from the cheapest refusal to the mask test: same or null instance, boxes apart, no frames,
// and then the precise hook when at least one sprite is precise.
TEST_F(CollisionTest, InstancePairs) {
    CInstance* a = At(10, 10, kPlain);  // (10, 10, 19, 19)
    CInstance* b = At(19, 19, kPlain);  // (19, 19, 28, 28): one shared pixel
    CInstance* c = At(20, 10, kPlain);  // (20, 10, 29, 19): edge to edge with a
    EXPECT_FALSE(Collision_Instance(a, a, false)) << "never with itself";
    EXPECT_TRUE(Collision_Instance(a, b, false));
    EXPECT_TRUE(Collision_Instance(b, a, false));
    EXPECT_FALSE(Collision_Instance(a, c, false));
    EXPECT_FALSE(Collision_Instance(c, a, false));
    EXPECT_FALSE(Collision_Instance(a, nullptr, false));

    // Neither sprite precise: overlapping boxes are enough even for a precise test.
    EXPECT_TRUE(Collision_Instance(a, b, true));
    EXPECT_TRUE(PreciseCalls().empty());

    // Sprites without frames never collide.
    CInstance* d = At(10, 10, kNoFrames);
    CInstance* e = At(12, 12, kNoFrames);
    // The boxes of these positions would overlap, so the refusal comes from the frame count. One
    // side without frames is enough.
    EXPECT_FALSE(Collision_Instance(d, e, false));
    EXPECT_FALSE(Collision_Instance(a, d, false));

    // One precise sprite: the masks decide, with whole-pixel positions and truncated frames.
    b->SetSprite(kPrecise);
    // 18.5 becomes 18 with halves to even, where rounding up would give 19. Both the pose and the
    // box's left edge are checked against 18 below.
    b->SetPosition(18.5f, 18.5f);
    b->image_index = 1.9f;
    g_PreciseAnswer = false;
    // The boxes overlap here, so the miss can only come from the hook's answer.
    EXPECT_FALSE(Collision_Instance(a, b, true));
    g_PreciseAnswer = true;
    EXPECT_TRUE(Collision_Instance(a, b, true));
    ASSERT_EQ(PreciseCalls().size(), 2u);
    const PreciseCall& call = PreciseCalls()[0];
    EXPECT_EQ(call.sprite, kPlain);
    EXPECT_EQ(call.otherSprite, kPrecise);
    EXPECT_EQ(call.otherPose.x, 18.0);
    EXPECT_EQ(call.otherPose.y, 18.0);
    EXPECT_EQ(call.otherPose.frame, 1);
    EXPECT_EQ(call.pose.box.right, 19);
    EXPECT_EQ(call.otherPose.box.left, 18);
    EXPECT_TRUE(Collision_Instance(a, b, false)) << "not precise: no mask test";
    // The count is unchanged, which shows that the last query was settled on the boxes.
    EXPECT_EQ(PreciseCalls().size(), 2u);
}

// The profiler hooks are lambdas without captures, so their counters have to live at namespace
// scope.
int g_ProfilerDepth = 0;
int g_ProfilerEntries = 0;

TEST_F(CollisionTest, InstancePairsRunInTheirProfilerSection) {
    g_InstanceServices.profilerActive = [] { return true; };
    // Entries are counted for one kind and index only, while the depth follows every section, so
    // any enter without a matching leave shows up in the final check.
    g_InstanceServices.profilerEnter = [](int32_t kind, int32_t index) {
        if (kind == 6 && index == 1) ++g_ProfilerEntries;
        ++g_ProfilerDepth;
    };
    g_InstanceServices.profilerLeave = [] { --g_ProfilerDepth; };
    g_ProfilerDepth = g_ProfilerEntries = 0;
    CInstance* a = At(10, 10, kPlain);
    CInstance* b = At(12, 12, kPrecise);
    CInstance* far = At(100, 100, kPlain);
    // Four calls, two expected entries: the instance with itself and the distant pair are turned
    // away before the section opens. The precise pair gets a false answer from the hook, so
    // leaving is checked for a miss as well as a hit.
    Collision_Instance(a, a, false);
    Collision_Instance(a, far, false);
    Collision_Instance(a, b, true);
    Collision_Instance(a, b, false);
    EXPECT_EQ(g_ProfilerEntries, 2) << "only the pairs whose boxes meet: the box reject comes first";
    EXPECT_EQ(g_ProfilerDepth, 0) << "left on every way out";
}

// --- skeletons ---

struct FakeSkeleton {
    // Stands behind the opaque skeleton pointer. Tests change these fields directly to imitate an
    // animation, and the instance is not told about it.
    InstanceRect bounds;
    bool hasBounds;
};
// The cast holds only for pointers made by the skeletonCreate hooks in these tests, and only while
// other code treats them as handles without looking inside.
FakeSkeleton* Fake(CSkeletonInstance* s) { return reinterpret_cast<FakeSkeleton*>(s); }

struct SkeletonShapeCall {
    CollisionPose pose;
    CollisionShape shape;
};
std::vector<SkeletonShapeCall>& SkeletonShapeCalls() {
    static std::vector<SkeletonShapeCall> calls;
    return calls;
}
// The state pointers are kept for identity checks, to see which side was passed first, and are not
// followed.
struct SkeletonPairCall {
    CSkeletonInstance* state;
    CSkeletonInstance* otherState;
    int32_t otherSprite;
    CollisionPose otherPose;
};
std::vector<SkeletonPairCall>& SkeletonPairCalls() {
    static std::vector<SkeletonPairCall> calls;
    return calls;
}

class SkeletonCollisionTest : public CollisionTest {
protected:
    void SetUp() override {
        // The parent SetUp must come first: it fills the sprites and installs the mask hooks, and
        // this class then adds the skeleton sprite and its hooks.
        CollisionTest::SetUp();
        InstanceSpriteInfo skeleton = Sprite10(1, false);
        skeleton.kind = kSpriteKindSkeleton;
        FakeSprites()[kSkeleton] = skeleton;
        SkeletonShapeCalls().clear();
        SkeletonPairCalls().clear();
        g_InstanceServices.skeletonCreate = [](void*) {
            return reinterpret_cast<CSkeletonInstance*>(new FakeSkeleton{{50, 50, 59, 59}, true});
        };
        // Deletes through the real type, matching the new in skeletonCreate.
        g_InstanceServices.skeletonFree = [](CSkeletonInstance* s) { delete Fake(s); };
        g_InstanceServices.skeletonGetBoundingBox = [](CSkeletonInstance* s, const CollisionPose*, InstanceRect* out) {
            // Without bounds the hook reports false and leaves the output untouched, which is the
            // case that makes the instance use the sprite box.
            if (!Fake(s)->hasBounds) return false;
            *out = Fake(s)->bounds;
            return true;
        };
        g_InstanceServices.skeletonCollisionShape = [](CSkeletonInstance*, const CollisionPose* pose,
                                                       const CollisionShape* shape) {
            SkeletonShapeCalls().push_back({*pose, *shape});
            // Always a miss, so a precise query inside the bounds that returns false must have
            // been decided by the skeleton and not by the box.
            return false;
        };
        g_InstanceServices.skeletonCollisionInstance = [](CSkeletonInstance* s, const CollisionPose*,
                                                          CSkeletonInstance* other, int32_t otherSprite,
                                                          const CollisionPose* otherPose) {
            SkeletonPairCalls().push_back({s, other, otherSprite, *otherPose});
            // Always a hit, so a pair that returns false was refused before reaching this hook.
            return true;
        };
    }
};

// The sprite box at this position spans 10 to 19 and the skeleton's bounds 50 to 59. They share no
// pixel, so each point query tells which of the two was used.
TEST_F(SkeletonCollisionTest, TheSkeletonsBoundsReplaceTheSpriteBox) {
    CInstance* inst = At(10.25f, 10, kSkeleton);
    ASSERT_NE(inst->GetSkeletonInstance(), nullptr);
    EXPECT_FALSE(inst->CollisionPoint(12, 12, false)) << "the sprite box does not count";
    EXPECT_TRUE(inst->CollisionPoint(55, 55, false));
    // The point query refreshed the box by itself, and m_Precise is set although the sprite's own
    // flag is still 0.
    EXPECT_FALSE(inst->m_BBoxDirty);
    EXPECT_TRUE(inst->m_Precise);
    ExpectBox(inst, 50, 50, 59, 59);

    // A precise test goes to the skeleton with the exact position (no rounding).
    FakeSprites()[kSkeleton].precise = 1;
    EXPECT_FALSE(inst->CollisionPoint(55.5, 55, true));
    // The rectangle overlaps the bounds from 50 to 52, so it passes the box check and the miss
    // comes from the skeleton hook.
    EXPECT_FALSE(inst->CollisionRectangle(40, 40, 52, 52, true));
    ASSERT_EQ(SkeletonShapeCalls().size(), 2u);
    EXPECT_EQ(SkeletonShapeCalls()[0].pose.x, 10.25);
    EXPECT_EQ(SkeletonShapeCalls()[0].shape.x1, 55.5);
    EXPECT_EQ(SkeletonShapeCalls()[1].shape.kind, kCollisionShapeRectangle);

    // A skeleton without bounds falls back to the sprite box.
    Fake(inst->GetSkeletonInstance())->hasBounds = false;
    // Changing the fake leaves the instance unaware, so the box has to be marked dirty by hand for
    // the fallback to take effect.
    inst->m_BBoxDirty = true;
    EXPECT_TRUE(inst->CollisionPoint(12, 12, false));
}

TEST_F(SkeletonCollisionTest, PairsWithASkeletonGoThroughTheSkeletonTest) {
    FakeSprites()[kSkeleton].precise = 1;
    CInstance* skel = At(0, 0, kSkeleton);   // bounds (50, 50, 59, 59)
    CInstance* plain = At(55, 55, kPlain);   // (55, 55, 64, 64)
    CInstance* away = At(10, 10, kPlain);    // (10, 10, 19, 19)
    // The skeleton is passed second on purpose: the hook must still receive it as the leading
    // state, with the plain sprite's null state and pose on the other side.
    EXPECT_TRUE(Collision_Instance(plain, skel, true));
    ASSERT_EQ(SkeletonPairCalls().size(), 1u);
    EXPECT_EQ(SkeletonPairCalls()[0].state, skel->GetSkeletonInstance()) << "the skeleton side leads";
    EXPECT_EQ(SkeletonPairCalls()[0].otherState, nullptr);
    EXPECT_EQ(SkeletonPairCalls()[0].otherSprite, kPlain);
    EXPECT_EQ(SkeletonPairCalls()[0].otherPose.box.left, 55);
    EXPECT_FALSE(Collision_Instance(skel, away, true)) << "bounds apart";
    EXPECT_TRUE(Collision_Instance(skel, plain, false));
    EXPECT_EQ(SkeletonPairCalls().size(), 1u) << "not precise: bounds are enough";

    CInstance* skel2 = At(0, 0, kSkeleton);
    // With two skeletons the argument order stands, and the second state is passed along instead
    // of null.
    EXPECT_TRUE(Collision_Instance(skel, skel2, true));
    ASSERT_EQ(SkeletonPairCalls().size(), 2u);
    EXPECT_EQ(SkeletonPairCalls()[1].otherState, skel2->GetSkeletonInstance());
}

// The box reject works on current boxes: bounds a skeleton's animation moved
// (nothing dirtied) are taken first, and a pair test never makes a state.
TEST_F(SkeletonCollisionTest, ThePairRejectTakesMovedBoundsAndMakesNoState) {
    CInstance* skel = At(0, 0, kSkeleton);  // bounds (50, 50, 59, 59)
    CInstance* plain = At(10, 10, kPlain);  // (10, 10, 19, 19)
    EXPECT_FALSE(Collision_Instance(plain, skel, false));
    // Moves the bounds from 50..59 to 12..21, over the plain box of 10..19, without setting the
    // dirty flag. The pair test has to fetch them itself.
    Fake(skel->GetSkeletonInstance())->bounds = {12, 12, 21, 21};  // the animation moved on
    EXPECT_TRUE(Collision_Instance(plain, skel, false)) << "stale bounds would reject the pair";
    EXPECT_TRUE(Collision_Instance(skel, plain, false));

    // A skeleton sprite whose state is not made yet: the pair is tested on its sprite box.
    g_InstanceServices.skeletonCreate = nullptr;
    // Created while the hook is null, so this instance has a skeleton sprite but no state.
    CInstance* late = At(12, 12, kSkeleton);
    // The hook is put back so that a state could be made from here on. Otherwise the null check at
    // the end would prove nothing.
    g_InstanceServices.skeletonCreate = [](void*) {
        return reinterpret_cast<CSkeletonInstance*>(new FakeSkeleton{{50, 50, 59, 59}, true});
    };
    // The sprite box 12..21 meets the plain box. A newly made state would bring bounds of 50..59
    // and the pair would miss, so the hit is a second sign that none was made.
    EXPECT_TRUE(Collision_Instance(plain, late, false));
    EXPECT_TRUE(Collision_Instance(late, plain, true));
    EXPECT_EQ(late->m_pSkeleton, nullptr) << "asked whether a state exists, never made one";
}

}  // namespace
