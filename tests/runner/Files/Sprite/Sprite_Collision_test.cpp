// Mask tests: sprite against sprite, point, rectangle, ellipse and line, with
// the unit, scaled and rotated mappings, the angle thresholds, truncation
// against rounding down, frame wrapping and the early answers.

#include "SpriteTestSupport.h"

namespace {

using SpriteCollision = SpriteTest;
using Rows = std::vector<std::string>;

// width x height rows of '.', with the listed pixels solid.
Rows Grid(int w, int h, std::initializer_list<std::pair<int, int>> solid = {}) {
    Rows rows(static_cast<size_t>(h), std::string(static_cast<size_t>(w), '.'));
    // Pairs are (column, row) and index the rows directly, so each must lie inside the w x h grid:
    // {5, 2} marks row 2, column 5.
    for (auto [x, y] : solid) rows[static_cast<size_t>(y)][static_cast<size_t>(x)] = '#';
    return rows;
}

// The bottom-right quadrant of an 8 x 8 frame.
Rows Quadrant() {
    Rows rows = Grid(8, 8);
    // Frame columns and rows 4 to 7 are solid. Drawn unturned at (10, 10) with scale 1, that is
    // room pixels 14 to 17 on both axes.
    for (int y = 4; y < 8; ++y) rows[static_cast<size_t>(y)] = "....####";
    return rows;
}

TEST_F(SpriteCollision, BoxesTouchingAtOnePixelCollideOnlyWhereBothMasksAreSet) {
    // A at (0, 0) and B at (2, 2), both 3 x 3: they share room pixel (2, 2) only,
    // which is A's (2, 2) and B's (0, 0). Every other pixel of both is solid.
    for (bool aSet : {false, true})
        for (bool bSet : {false, true}) {
            // A's only possible hole is its last pixel and B's is its first, so the answer can
            // change only through the shared room pixel.
            Rows a = {"###", "###", aSet ? "###" : "##."};
            Rows b = {bSet ? "###" : ".##", "###", "###"};
            const CSprite* sa = AddMaskedSprite({a});
            const CSprite* sb = AddMaskedSprite({b});
            // The arguments are frame, box, position, two scales and angle, first for the sprite
            // itself and then for the other one. Boxes are left, top, right, bottom in room pixels
            // with both ends included, so a 3 x 3 sprite at (0, 0) has the box {0, 0, 2, 2}.
            EXPECT_EQ(sa->PreciseCollision(0, {0, 0, 2, 2}, 0, 0, 1, 1, 0, sb, 0, {2, 2, 4, 4}, 2, 2, 1, 1, 0),
                      aSet && bSet)
                << aSet << bSet;
            // Swapping the two sprites must not change the answer.
            EXPECT_EQ(sb->PreciseCollision(0, {2, 2, 4, 4}, 2, 2, 1, 1, 0, sa, 0, {0, 0, 2, 2}, 0, 0, 1, 1, 0),
                      aSet && bSet);
        }
}

TEST_F(SpriteCollision, TinyAnglesTurnOnlyTheSpriteAgainstSpriteTest) {
    // 2 x 1001, column 0 solid. Room pixel (1, 1000) is column 1 unturned; any turn
    // moves it left by about 1000 sin(a), just under column 1.
    Rows tall(1001, "#.");
    // The height gives the tiny angle its leverage: 1000 sin(0.00005 degrees) is about 0.0009,
    // which takes u from 1 to about 0.9991, and that falls in solid column 0.
    const CSprite* s = AddMaskedSprite({tall});
    const CSprite* dot = AddMaskedSprite({{"#"}});
    const SpriteRect box{0, 0, 1, 1000};

    EXPECT_FALSE(s->CollisionPoint(0, box, 0, 0, 1, 1, 0.00005f, 1, 1000)) << "below 0.0001: the plain mapping";
    EXPECT_TRUE(s->CollisionPoint(0, box, 0, 0, 1, 1, 0.0002f, 1, 1000)) << "0.0001 and above turn";
    // The unturned column 0 is solid in this row, so the miss at x = 1 comes from the column and
    // not from the row or the box.
    EXPECT_TRUE(s->CollisionPoint(0, box, 0, 0, 1, 1, 0, 0, 1000));

    // The dot's box is a single pixel, which limits the sprite test to the same room pixel as the
    // point tests above.
    const SpriteRect dotBox{1, 1000, 1, 1000};
    EXPECT_FALSE(s->PreciseCollision(0, box, 0, 0, 1, 1, 0, dot, 0, dotBox, 1, 1000, 1, 1, 0));
    EXPECT_TRUE(s->PreciseCollision(0, box, 0, 0, 1, 1, 0.00005f, dot, 0, dotBox, 1, 1000, 1, 1, 0))
        << "any angle that is not 0 turns";
    EXPECT_TRUE(dot->PreciseCollision(0, dotBox, 1, 1000, 1, 1, 0, s, 0, box, 0, 0, 1, 1, 0.00005f))
        << "either sprite's angle";
}

TEST_F(SpriteCollision, HalfAPixelLeftRoundsDownForShapesButTruncatesForSprites) {
    // 2 x 2 solid at (10, 10) drawn twice as large: room x 9 is frame u = -0.5.
    const CSprite* s = AddMaskedSprite({{"##", "##"}});
    const CSprite* dot = AddMaskedSprite({{"#"}});
    // The drawn sprite covers 10 to 13. The box starts one pixel earlier so that room column 9 is
    // not cut off by the box and the rounding of u decides.
    const SpriteRect box{9, 9, 13, 13};
    EXPECT_FALSE(s->CollisionPoint(0, box, 10, 10, 2, 2, 0, 9, 10)) << "floor(-0.5) = -1: outside";
    EXPECT_TRUE(s->CollisionPoint(0, box, 10, 10, 2, 2, 0, 10, 10));
    EXPECT_TRUE(s->CollisionPoint(0, box, 10, 10, 2, 2, 0, 13, 13)) << "u = 1.5";
    EXPECT_FALSE(s->CollisionPoint(0, box, 10, 10, 2, 2, 0, 14, 13)) << "u = 2";
    EXPECT_TRUE(s->PreciseCollision(0, box, 10, 10, 2, 2, 0, dot, 0, {9, 10, 9, 10}, 9, 10, 1, 1, 0))
        << "-0.5 truncates to column 0";
    // Each pixel of this one-column rectangle has u = (9 - 10) / 2 = -0.5, which rounds down to -1
    // and misses, although the rectangle overlaps the box.
    EXPECT_FALSE(s->CollisionRectangle(0, box, 10, 10, 2, 2, 0, {9, 9, 9, 13}));
}

TEST_F(SpriteCollision, FramesWrapIntoTheMasks) {
    // One mask but a frame count of 5: the two counts are independent, and a sprite may share a
    // single mask between its frames.
    const CSprite* shared = AddMaskedSprite({Grid(4, 1, {{0, 0}})}, 5);
    // Mask i has just pixel i solid, so the pixel that hits tells which mask was chosen. With
    // three masks, frame 4 gives 4 - 3 = 1.
    const CSprite* perFrame = AddMaskedSprite({Grid(4, 1, {{0, 0}}), Grid(4, 1, {{1, 0}}), Grid(4, 1, {{2, 0}})});
    const SpriteRect box{0, 0, 3, 0};
    EXPECT_TRUE(shared->CollisionPoint(4, box, 0, 0, 1, 1, 0, 0, 0)) << "frame 4 of 5 uses the one mask";
    EXPECT_TRUE(perFrame->CollisionPoint(-1, box, 0, 0, 1, 1, 0, 2, 0)) << "frame -1 uses the last mask";
    EXPECT_FALSE(perFrame->CollisionPoint(-1, box, 0, 0, 1, 1, 0, 0, 0));
    EXPECT_TRUE(perFrame->CollisionPoint(4, box, 0, 0, 1, 1, 0, 1, 0));
    // Frame -2 wraps to mask 1, with pixel 1 solid, while the shared mask has pixel 0: the boxes
    // coincide but no solid pixel does. On the next line both sides use mask 1 and meet.
    EXPECT_FALSE(perFrame->PreciseCollision(-2, box, 0, 0, 1, 1, 0, shared, 9, box, 0, 0, 1, 1, 0));
    EXPECT_TRUE(perFrame->PreciseCollision(-2, box, 0, 0, 1, 1, 0, perFrame, 1, box, 0, 0, 1, 1, 0));
}

TEST_F(SpriteCollision, WithoutMasksTheBoxDecidesAndWithoutFramesNothingHits) {
    CSprite* plain = Sprite_Get(Sprite_AppendEmpty());
    plain->m_Width = plain->m_Height = 4;
    plain->m_FrameCount = 1;
    const SpriteRect box{0, 0, 3, 3};
    // The point is far outside the box and still hits. Without masks these shape tests do not
    // compare with the box, so true means no more than that no mask objects; a caller has to
    // compare the box first.
    EXPECT_TRUE(plain->CollisionPoint(0, box, 0, 0, 1, 1, 0, 50, 50));
    EXPECT_TRUE(plain->CollisionRectangle(0, box, 0, 0, 1, 1, 0, {50, 50, 60, 60}));
    EXPECT_TRUE(plain->CollisionEllipse(0, box, 0, 0, 1, 1, 0, {50, 50, 60, 60}));
    EXPECT_TRUE(plain->CollisionLine(0, box, 0, 0, 1, 1, 0, 50, 50, 60, 61));

    // Against a masked sprite, a sprite without masks is solid across its frame.
    const CSprite* masked = AddMaskedSprite({Grid(4, 4, {{3, 3}})});
    EXPECT_TRUE(masked->PreciseCollision(0, box, 0, 0, 1, 1, 0, plain, 0, box, 0, 0, 1, 1, 0));
    // The masked sprite's one solid pixel is (3, 3). The other box now ends at 2, so that pixel is
    // outside the overlap and the test misses.
    EXPECT_FALSE(masked->PreciseCollision(0, box, 0, 0, 1, 1, 0, plain, 0, {0, 0, 2, 2}, 0, 0, 1, 1, 0));
    EXPECT_FALSE(masked->PreciseCollision(0, box, 0, 0, 1, 1, 0, nullptr, 0, box, 0, 0, 1, 1, 0));

    // The explicit 0 sets the frame count to 0 but keeps the mask, whose pixel (0, 0) lies in the
    // shapes below. The misses therefore come from the frame count, which is decided before any
    // mask is read.
    CSprite* frameless = AddMaskedSprite({Grid(4, 4, {{0, 0}})}, 0);
    EXPECT_FALSE(frameless->CollisionPoint(0, box, 0, 0, 1, 1, 0, 0, 0));
    EXPECT_FALSE(frameless->CollisionRectangle(0, box, 0, 0, 1, 1, 0, box));
    EXPECT_FALSE(frameless->CollisionEllipse(0, box, 0, 0, 1, 1, 0, {-4, -4, 4, 4}));
    EXPECT_FALSE(frameless->CollisionLine(0, box, 0, 0, 1, 1, 0, 0, 0, 3, 2));
    EXPECT_FALSE(frameless->PreciseCollision(0, box, 0, 0, 1, 1, 0, masked, 0, box, 0, 0, 1, 1, 0));
    EXPECT_FALSE(masked->PreciseCollision(0, box, 0, 0, 1, 1, 0, frameless, 0, box, 0, 0, 1, 1, 0));
}

TEST_F(SpriteCollision, RectanglesUnitScaledAndTurned) {
    const CSprite* s = AddMaskedSprite({Quadrant()});
    const SpriteRect at10{10, 10, 17, 17};
    struct Case {
        const char* what;
        int32_t x, y;
        float scale, angle;
        SpriteRect box, rect;
        bool hit;
    };
    // Scaled pixels map back by (room - position) / scale: (18 - 10) / 2 = 4 is solid, (17 - 10) /
    // 2 = 3.5 falls in empty column 3. A half turn about (20, 20) sends frame pixels 4 to 7 to
    // room 16 down to 13. In the clipped case the box ends at x = 13 and the rectangle starts at
    // 14, leaving nothing to test.
    const Case cases[] = {
        {"empty quadrants only", 10, 10, 1, 0, at10, {0, 0, 13, 13}, false},
        {"inside the solid quadrant", 10, 10, 1, 0, at10, {14, 14, 30, 30}, true},
        {"one solid corner pixel", 10, 10, 1, 0, at10, {13, 13, 14, 14}, true},
        {"clipped to the box", 10, 10, 1, 0, {10, 10, 13, 17}, {14, 14, 30, 30}, false},
        {"doubled: u = 4", 10, 10, 2, 0, {10, 10, 25, 25}, {18, 18, 18, 18}, true},
        {"doubled: u = 3.5", 10, 10, 2, 0, {10, 10, 25, 25}, {17, 17, 17, 17}, false},
        {"half turn: the quadrant now lies up-left", 20, 20, 1, 180, {13, 13, 20, 20}, {13, 13, 15, 15}, true},
        {"half turn: down-right is empty", 20, 20, 1, 180, {13, 13, 20, 20}, {18, 18, 20, 20}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(s->CollisionRectangle(0, c.box, c.x, c.y, c.scale, c.scale, c.angle, c.rect), c.hit) << c.what;
}

TEST_F(SpriteCollision, EllipsesTestOnlyThePixelsInsideThem) {
    const CSprite* corner = AddMaskedSprite({Grid(8, 8, {{0, 0}})});
    const CSprite* centre = AddMaskedSprite({Grid(8, 8, {{3, 3}})});
    const SpriteRect box{0, 0, 7, 7};
    // The ellipse in {0, 0, 6, 6} has its centre at (3, 3) and radii of 3. For pixel (0, 0) the
    // sum of squares is 1 + 1 = 2, above 1, so it is outside.
    EXPECT_FALSE(corner->CollisionEllipse(0, box, 0, 0, 1, 1, 0, {0, 0, 6, 6})) << "the corner is outside";
    // The same bounds as a rectangle do hit, so the miss above is due to the ellipse's shape
    // alone.
    EXPECT_TRUE(corner->CollisionRectangle(0, box, 0, 0, 1, 1, 0, {0, 0, 6, 6}));
    EXPECT_TRUE(corner->CollisionEllipse(0, box, 0, 0, 1, 1, 0, {-3, -3, 3, 3})) << "the centre is inside";
    EXPECT_TRUE(centre->CollisionEllipse(0, box, 0, 0, 1, 1, 0, {0, 0, 6, 6}));
    // The bounds run straight through solid pixel (3, 3), but with zero width the horizontal
    // radius is 0 and the answer is a miss.
    EXPECT_FALSE(centre->CollisionEllipse(0, box, 0, 0, 1, 1, 0, {3, 0, 3, 6})) << "a flat ellipse holds no pixel";
}

TEST_F(SpriteCollision, LinesWalkTheirLongerAxis) {
    const CSprite* s = AddMaskedSprite({Grid(8, 8, {{5, 2}})});
    const SpriteRect box{0, 0, 7, 7};
    struct Case {
        const char* what;
        int32_t x1, y1, x2, y2;
        bool hit;
    };
    // The solid pixel is (5, 2). From (3, 0) to (7, 4) the line is at y = 2 when x = 5. The steep
    // line has x = 5 + 2/7 at y = 2, still column 5, and must give the same answer from either
    // end. The long line follows y = x - 3, so it enters the box at (3, 0) and then reaches (5,
    // 2).
    const Case cases[] = {
        {"diagonal past the pixel", 0, 0, 7, 7, false},
        {"shallow through it", 3, 0, 7, 4, true},
        {"steep through it", 5, 0, 6, 7, true},
        {"steep, ends reversed", 6, 7, 5, 0, true},
        {"vertical: a rectangle", 5, 0, 5, 7, true},
        {"horizontal, another row", 0, 3, 7, 3, false},
        {"long, clipped to the box", -20, -23, 10, 7, true},
    };
    for (const Case& c : cases) EXPECT_EQ(s->CollisionLine(0, box, 0, 0, 1, 1, 0, c.x1, c.y1, c.x2, c.y2), c.hit) << c.what;
}

TEST_F(SpriteCollision, AQuarterTurnLaysAColumnAlongARow) {
    // Column 0 solid; turned 90 degrees counter-clockwise on the y-down screen it points right.
    const CSprite* s = AddMaskedSprite({{"#...", "#...", "#...", "#..."}});
    const CSprite* dot = AddMaskedSprite({{"#"}});
    // Larger than the turned sprite on every side, so the mapping and not the box decides each
    // probe.
    const SpriteRect box{5, 5, 15, 15};
    // Uses the one-pixel dot as a probe for a single room pixel.
    auto hits = [&](int32_t px, int32_t py) {
        return s->PreciseCollision(0, box, 10, 10, 1, 1, 90, dot, 0, {px, py, px, py}, px, py, 1, 1, 0);
    };
    // Frame pixel (0, v) lands on room (10 + v, 10), so rows 2 and 3 of the column are met at x =
    // 12 and 13.
    EXPECT_TRUE(hits(12, 10));
    EXPECT_TRUE(hits(13, 10));
    // Without the turn this would be frame pixel (0, 2) and a hit; turned, it maps to u = -2,
    // outside the frame.
    EXPECT_FALSE(hits(10, 12));
    EXPECT_FALSE(hits(12, 12));
}

TEST_F(SpriteCollision, TheSpriteAgainstSpriteTestIsTimedWhenProfiling) {
    // The hooks below capture nothing, so what they record has to be static. Statics outlive one
    // run of the test, hence the clearing before use.
    static std::vector<std::pair<int32_t, int32_t>> entered;
    static int left = 0;
    entered.clear();
    left = 0;
    g_InstanceServices.profilerActive = [] { return true; };
    g_InstanceServices.profilerEnter = [](int32_t kind, int32_t index) { entered.push_back({kind, index}); };
    g_InstanceServices.profilerLeave = [] { ++left; };
    const CSprite* s = AddMaskedSprite({{"#"}});
    EXPECT_TRUE(s->PreciseCollision(0, {0, 0, 0, 0}, 0, 0, 1, 1, 0, s, 0, {0, 0, 0, 0}, 0, 0, 1, 1, 0));
    // A null partner is answered with false, yet the call is still entered and left once, which
    // gives the second pair in the list below.
    EXPECT_FALSE(s->PreciseCollision(0, {0, 0, 0, 0}, 0, 0, 1, 1, 0, nullptr, 0, {0, 0, 0, 0}, 0, 0, 1, 1, 0));
    EXPECT_EQ(entered, (std::vector<std::pair<int32_t, int32_t>>{{6, 3}, {6, 3}}));
    EXPECT_EQ(left, 2) << "left on every way out";
}

}  // namespace
