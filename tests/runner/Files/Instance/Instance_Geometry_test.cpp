// Instance geometry and motion: bounding boxes at scale and angle, the two
// motion forms, direction wrapping, friction and gravity, alarms and paths.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "InstanceFixture.h"

// A straight path between two points: length, and the point at a fraction (clamped).
class CPath {
public:
    // Start and end point. The length and the point in between are worked out by the callbacks
    // that PathTest installs, so this type carries no logic of its own.
    float x0, y0, x1, y1;
};

namespace {

// Gives each test a newly spawned instance and adds sprite 2 to the fake sprites. The base fixture
// is set up first, and the sprite is in place before the instance is spawned.
class GeometryTest : public InstanceTest {
protected:
    void SetUp() override {
        InstanceTest::SetUp();
        // Sprite 2 differs from the centred 16 x 16 sprite in having its origin at the top-left
        // corner and precise collision set, so a box made from it shows which sprite was used.
        InstanceSpriteInfo corner = Sprite16(1);
        corner.originX = corner.originY = 0;
        corner.precise = 1;
        FakeSprites()[2] = corner;
        inst_ = Spawn(kObjectOther);
    }
    CInstance* inst_ = nullptr;
};

// One instance state and the box expected from it. Right and bottom are inclusive: a 16 pixel
// sprite with its corner at 100 covers 100 to 115, not 116.
struct BoxCase {
    const char* what;
    float x, y, xscale, yscale, angle;
    int32_t sprite, mask;
    int32_t left, top, right, bottom;
};

TEST_F(GeometryTest, BoundingBoxFollowsSpritePositionScaleAndAngle) {
    // Worked rows: at double size the centred sprite reaches 16 pixels each way, giving 100 - 16 =
    // 84 and 100 + 16 - 1 = 115. At 45 degrees the half diagonal is 8 * sqrt(2) = 11.31, giving
    // -11 and, one less on the inclusive side, 10. A negative scale flips the box over the origin,
    // so a corner sprite at 100 covers 84 to 99.
    const BoxCase cases[] = {
        {"centred origin, half-pixel position", 10.5f, 20.5f, 1, 1, 0, 0, -1, 2, 12, 17, 27},
        {"double size", 100, 100, 2, 2, 0, 0, -1, 84, 84, 115, 115},
        {"corner origin", 100, 100, 1, 1, 0, 2, -1, 100, 100, 115, 115},
        {"mirrored about the origin", 100, 100, -1, 1, 0, 2, -1, 84, 100, 99, 115},
        {"flipped vertically", 100, 100, 1, -1, 0, 2, -1, 100, 84, 115, 99},
        {"quarter turn", 100, 100, 1, 1, 90, 0, -1, 92, 92, 107, 107},
        {"eighth turn", 0, 0, 1, 1, 45, 0, -1, -11, -11, 10, 10},
        {"mask decides over the sprite", 100, 100, 1, 1, 0, 0, 2, 100, 100, 115, 115},
        {"no sprite: the truncated position", 10.7f, -3.7f, 1, 1, 0, 99, -1, 10, -3, 10, -3},
    };
    for (const BoxCase& c : cases) {
        // Every input is set again for each row, because all rows share one instance and would
        // otherwise inherit the previous row's scale, angle or mask.
        inst_->SetPosition(c.x, c.y);
        inst_->SetImageXScale(c.xscale);
        inst_->SetImageYScale(c.yscale);
        inst_->SetImageAngle(c.angle);
        inst_->sprite_index = c.sprite;
        inst_->SetMaskIndex(c.mask);
        Compute_BoundingBox(inst_);
        EXPECT_EQ(inst_->bbox_left, c.left) << c.what;
        EXPECT_EQ(inst_->bbox_top, c.top) << c.what;
        EXPECT_EQ(inst_->bbox_right, c.right) << c.what;
        EXPECT_EQ(inst_->bbox_bottom, c.bottom) << c.what;
        EXPECT_FALSE(inst_->m_BBoxDirty);
    }
    // This relies on the last row of the table, which leaves sprite 99 and mask -1 behind. Keep
    // that row last when adding others. Switching to mask 2 then brings in a precise sprite.
    EXPECT_FALSE(inst_->m_Precise) << "no collision sprite";
    inst_->SetMaskIndex(2);
    Instance_UpdateBoundingBox(inst_);
    EXPECT_TRUE(inst_->m_Precise);
}

TEST_F(GeometryTest, OnlyChangesMakeTheBoxDirty) {
    inst_->SetPosition(5, 5);
    Compute_BoundingBox(inst_);
    // These calls pass the values the instance already holds, so the clean flag must survive them.
    // A change in y alone is enough to set it, and so is a change of speed.
    inst_->SetPosition(5, 5);
    inst_->SetImageXScale(1);
    inst_->SetImageAngle(0);
    inst_->SetMaskIndex(-1);
    EXPECT_FALSE(inst_->m_BBoxDirty);
    inst_->SetPosition(5, 6);
    EXPECT_TRUE(inst_->m_BBoxDirty);
    Compute_BoundingBox(inst_);
    inst_->SetSpeed(1);
    EXPECT_TRUE(inst_->m_BBoxDirty);
}

TEST_F(GeometryTest, SpeedsAndDirectionStayInStep) {
    inst_->SetHSpeed(3);
    inst_->SetVSpeed(-4);
    // Directions run counterclockwise while y grows downwards, so the angle comes from (3, 4) with
    // vspeed negated: atan2(4, 3) is 53.13 degrees, and the length is 5.
    EXPECT_NEAR(inst_->direction, 53.130102, 1e-4) << "up and right";
    EXPECT_EQ(inst_->speed, 5.0f);

    inst_->SetDirection(90);
    inst_->SetSpeed(2);
    // The comparison is exact on purpose. A cosine of 90 degrees computed in radians leaves about
    // 6e-17, which would show here if it were not cleared.
    EXPECT_EQ(inst_->hspeed, 0.0f);
    EXPECT_EQ(inst_->vspeed, -2.0f);

    inst_->SetHSpeed(0);
    inst_->SetVSpeed(3);
    EXPECT_EQ(inst_->direction, 270.0f);
    // With both components at zero there is no angle left to derive, and direction falls back to 0
    // rather than keeping 270.
    inst_->SetVSpeed(0);
    EXPECT_EQ(inst_->direction, 0.0f);
    EXPECT_EQ(inst_->speed, 0.0f);

    inst_->SetHSpeed(-1);
    inst_->SetVSpeed(-1);
    EXPECT_NEAR(inst_->direction, 135.0, 1e-4);
    EXPECT_NEAR(inst_->speed, std::sqrt(2.0), 1e-6);
}

TEST_F(GeometryTest, DirectionWrapsIntoRangeForEveryInput) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        // -720.5 needs three turns added: -720.5 + 1080 = 359.5. 360 itself maps to 0, since the
        // range excludes its upper end. 1e300 is finite as a double but too large for a float, and
        // is expected to give 0 as the infinities do.
        double in, out;
    } cases[] = {{-90, 270}, {720, 0}, {360, 0}, {45, 45}, {-720.5, 359.5}, {inf, 0}, {-inf, 0}, {1e300, 0}};
    for (const Case& c : cases) {
        inst_->SetDirection(c.in);
        EXPECT_EQ(inst_->direction, static_cast<float>(c.out)) << c.in;
    }
    // At 1e30 neighbouring floats lie about 7.6e22 apart, so subtracting 360 repeatedly would
    // change nothing and loop forever. Rounding also blurs the exact remainder, so only the range
    // is checked.
    for (double huge : {1e30, -1e30, 3.0e38, 16777216.0 * 360.0 + 7.0}) {
        inst_->SetDirection(huge);  // must return, and land in range
        EXPECT_GE(inst_->direction, 0.0f) << huge;
        EXPECT_LT(inst_->direction, 360.0f) << huge;
    }
    // NaN has no place in the range and is passed through instead of being turned into an angle.
    inst_->SetDirection(std::nan(""));
    EXPECT_TRUE(std::isnan(inst_->direction));
}

TEST_F(GeometryTest, FrictionAndGravity) {
    inst_->SetDirection(0);
    inst_->SetSpeed(0.5f);
    inst_->friction = 1.0f;
    // 0.5 - 1.0 would be -0.5, so the result is held at zero. Direction is 0 here, which makes
    // hspeed follow speed one for one.
    inst_->ApplyFrictionGravity();
    EXPECT_EQ(inst_->speed, 0.0f) << "friction stops, it never reverses";
    EXPECT_EQ(inst_->hspeed, 0.0f);

    inst_->SetSpeed(2.0f);
    inst_->friction = -1.0f;
    inst_->ApplyFrictionGravity();
    EXPECT_EQ(inst_->speed, 3.0f) << "negative friction speeds up";
    EXPECT_EQ(inst_->hspeed, 3.0f);

    // Friction is cleared first, or the -1 from above would add its own speed. Each call then adds
    // 1 to vspeed, and direction and speed are derived again from the components.
    inst_->friction = 0.0f;
    inst_->SetSpeed(0.0f);
    inst_->gravity = 1.0f;
    inst_->ApplyFrictionGravity();
    inst_->ApplyFrictionGravity();
    EXPECT_NEAR(inst_->vspeed, 2.0f, 1e-6) << "gravity 270 pulls down";
    EXPECT_EQ(inst_->direction, 270.0f);
    EXPECT_NEAR(inst_->speed, 2.0f, 1e-6);
}

// Valid alarm indices are 0 to 11. Reading outside them gives -1, the same as an idle alarm, and
// writing outside them leaves all entries alone. Path positions are clamped to 0 to 1 instead.
TEST_F(GeometryTest, AlarmsOutsideTheTwelveAreIgnored) {
    EXPECT_EQ(inst_->GetAlarm(12), -1);
    EXPECT_EQ(inst_->GetAlarm(-1), -1);
    inst_->SetAlarm(-1, 5);
    inst_->SetAlarm(12, 5);
    for (int32_t a : inst_->alarm) EXPECT_EQ(a, -1);
    inst_->SetAlarm(11, 5);
    EXPECT_EQ(inst_->GetAlarm(11), 5);
    inst_->SetPathPosition(1.5f);
    EXPECT_EQ(inst_->path_position, 1.0f);
    inst_->SetPathPositionPrevious(-0.5f);
    EXPECT_EQ(inst_->path_positionprevious, 0.0f);
}

// --- paths ---

class PathTest : public GeometryTest {
protected:
    // Installs path callbacks that know a single path, index 3, and answer null for any other
    // index.
    void SetUp() override {
        GeometryTest::SetUp();
        g_InstanceServices.pathGet = [](int32_t index) -> CPath* { return index == 3 ? &Line() : nullptr; };
        g_InstanceServices.pathGetLength = [](CPath* p) {
            return std::hypot(static_cast<double>(p->x1 - p->x0), static_cast<double>(p->y1 - p->y0));
        };
        g_InstanceServices.pathGetPosition = [](CPath* p, double f, double* x, double* y, double* speed) {
            // The fraction is clamped, so a position beyond either end yields that end point.
            f = std::fmin(std::fmax(f, 0.0), 1.0);
            *x = p->x0 + (p->x1 - p->x0) * f;
            *y = p->y0 + (p->y1 - p->y0) * f;
            *speed = 100.0;
        };
        // The line is a static that outlives a test, so it is set again for each one: 100 long,
        // flat, to the right. With a path speed of 10 a step covers 10 pixels.
        Line() = CPath{0, 0, 100, 0};
    }
    static CPath& Line() {
        static CPath line;
        return line;
    }
    // Steps until the path reports its end (or a limit), returning the steps taken.
    int32_t StepsToEnd(int32_t limit = 100) {
        // The limit turns a path that never reports its end into a -1 that fails the test, instead
        // of a hang.
        for (int32_t i = 1; i <= limit; ++i)
            if (inst_->AdvancePath()) return i;
        return -1;
    }
};

TEST_F(PathTest, StartingPlacesTheInstanceOrKeepsItsPosition) {
    inst_->SetPosition(40, 40);
    // Arguments after the index are speed, scale, orientation, whether to keep the current
    // position, and the end action.
    inst_->StartPath(3, 10, 1, 0, false, 0);
    EXPECT_EQ(inst_->x, 0.0f) << "absolute: moved to the path's start";
    inst_->AdvancePath();
    EXPECT_EQ(inst_->x, 10.0f);
    EXPECT_EQ(inst_->speed, 0.0f);
    EXPECT_EQ(inst_->hspeed, 0.0f);
    EXPECT_EQ(inst_->direction, 0.0f) << "shows the direction of travel";

    inst_->SetPosition(5, 5);
    inst_->StartPath(3, 10, 1, 0, true, 0);
    inst_->AdvancePath();
    EXPECT_EQ(inst_->x, 15.0f);
    EXPECT_EQ(inst_->y, 5.0f);

    inst_->SetPosition(0, 0);
    inst_->StartPath(3, 10, 1, 90, true, 0);
    inst_->AdvancePath();
    EXPECT_NEAR(inst_->x, 0.0f, 1e-5);
    EXPECT_NEAR(inst_->y, -10.0f, 1e-5) << "orientation 90 turns the path upwards";

    // Both refused starts leave no path attached, and advancing without a path reports no end.
    inst_->StartPath(8, 10, 1, 0, true, 0);
    EXPECT_EQ(inst_->path_index, -1) << "no such path";
    inst_->StartPath(3, 10, -1, 0, true, 0);
    EXPECT_EQ(inst_->path_index, -1) << "negative scale";
    EXPECT_EQ(inst_->path_speed, 10.0f);
    EXPECT_FALSE(inst_->AdvancePath());
}

TEST_F(PathTest, StopBackwardsEndsAtTheEndPoint) {
    // A negative speed begins at position 1, x = 100. Steps of a quarter go 0.75, 0.5, 0.25, 0, so
    // the end comes on the fourth. Stopping then places the instance at position 1 even though it
    // was travelling towards 0.
    inst_->StartPath(3, -25, 1, 0, false, 0);
    EXPECT_EQ(inst_->x, 100.0f);
    EXPECT_EQ(StepsToEnd(), 4);
    EXPECT_EQ(inst_->path_position, 1.0f);
    EXPECT_EQ(inst_->path_index, -1);
    EXPECT_EQ(inst_->x, 100.0f);
}

TEST_F(PathTest, RestartReturnsToTheStartWhileContinueCarriesOn) {
    inst_->StartPath(3, 50, 1, 0, false, 1);
    EXPECT_EQ(StepsToEnd(), 2);
    EXPECT_EQ(inst_->x, 0.0f);
    inst_->AdvancePath();
    EXPECT_EQ(inst_->x, 50.0f);

    // End action 2 keeps x at 100 and moves the path's start there, so the next half of the line
    // ends at 100 + 50 = 150. Action 1 above jumps back to 0 instead.
    inst_->StartPath(3, 50, 1, 0, false, 2);
    EXPECT_EQ(StepsToEnd(), 2);
    EXPECT_EQ(inst_->x, 100.0f);
    EXPECT_EQ(inst_->m_PathStartX, 100.0f) << "shifted by the path's displacement";
    inst_->AdvancePath();
    EXPECT_EQ(inst_->x, 150.0f);
}

TEST_F(PathTest, ReverseTurnsAtBothEnds) {
    inst_->StartPath(3, 50, 1, 0, false, 3);
    // Positions go 0.5 then 1, where the sign of path_speed flips. The way back takes the same two
    // steps and flips it again.
    EXPECT_EQ(StepsToEnd(), 2);
    EXPECT_EQ(inst_->x, 100.0f);
    EXPECT_EQ(inst_->path_speed, -50.0f);
    // Running backwards it meets exactly 0, which is the start end.
    EXPECT_EQ(StepsToEnd(), 2);
    EXPECT_EQ(inst_->path_position, 0.0f);
    EXPECT_EQ(inst_->path_speed, 50.0f);
    EXPECT_EQ(inst_->x, 0.0f);
}

}  // namespace
