// The level title and the level slider of the play room on the real game's
// steps: the handle's idle place for each level, dragging (clamped at both
// ends, stored at once, paused or not), a still click, the restart three
// seconds after the last dragging step, the slider's and the title's drawing.

#include <cstdlib>
#include <string>

#include "PlayFixtures.h"

namespace RulesTest {
namespace {

namespace V = Tessarin::Variable;

constexpr int32_t kSliderX = 496, kSliderY = 34;  // the slider's placement in the landscape room
constexpr int32_t kTravel = 468;                  // 500-pixel sprite less the 32 pixels the handle leaves out

// floor(a / b) of whole numbers, b > 0, for negative a too.
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The idle handle of level L: floor(ystart - 0.936 L), worked in whole numbers.
double IdleY(int32_t level, int32_t ystart = kSliderY) {
    return static_cast<double>(FloorDiv(int64_t{500} * ystart - int64_t{kTravel} * level, 500));
}

class LevelSlider : public PlayFixtures {
protected:
    void SetUp() override {
        PlayFixtures::SetUp();
        EnterPlayRoom(200, 17);  // no hint callout at this level
        slider_ = InstanceOfObject(O::ObjSlider);
        ASSERT_NE(slider_, -4) << "the play room places a slider";
        ASSERT_EQ(RoomSpeed(), 50);
    }
    void TearDown() override { IO_ResetState(); }

    double HandleY() const { return Get(slider_, V::y); }
    static double Level() { return Num(Global(G::CfgLevel)); }
    // Puts the game at a level and lets the idle handle follow it.
    void AtLevel(int32_t level) {
        Global(G::CfgLevel) = level;
        Step();
    }
    // A point on the handle, 100 pixels below its top.
    int32_t GripY() const { return static_cast<int32_t>(HandleY()) + 100; }

    double slider_ = -4;
};

TEST_F(LevelSlider, IdleHandleStandsAtTheLevelClampedToTheLevels) {
    struct Case {
        double level;
        double y;
    } cases[] = {{0, 34}, {1, 33}, {15, 19}, {16, 19}, {250, -200}, {498, -433}, {499, -434},
                 {-3, 34} /* below the first level: at the foot */, {620, -434} /* beyond the last: at the top */};
    for (const Case& c : cases) {
        Global(G::CfgLevel) = c.level;
        Step();
        EXPECT_EQ(HandleY(), c.y) << "level " << c.level;
        if (c.level >= 0 && c.level <= 499) {
            EXPECT_EQ(HandleY(), IdleY(static_cast<int32_t>(c.level)));
        }
        EXPECT_EQ(Level(), c.level) << "an idle slider leaves the level alone";
    }
    EXPECT_EQ(Get(slider_, V::x), kSliderX);
}

// The handle follows the mouse within its travel; the level is the handle's
// height over the foot in 500ths of the travel, stored in every dragging step.
TEST_F(LevelSlider, DraggingSetsTheLevelAtOnceAndClampsAtBothEnds) {
    struct Case {
        int32_t dy;  // mouse movement from the press, up is negative
        double y, level;
    } cases[] = {{0, 34, 0},      {-1, 33, 1},       {-100, -66, 106}, {-467, -433, 498},
                 {-468, -434, 499}, {-700, -434, 499}, {60, 34, 0},     {-250, -216, 267}};
    AtLevel(0);
    const int32_t pressY = GripY();
    MouseDown(kSliderX + 10, pressY);
    Step();
    Global(G::GState) = 5;  // the slider drags while the game is paused as well
    for (const Case& c : cases) {
        Global(G::CfgLevel) = 321;  // overwritten by the dragging step
        IO_QueueMouseMove(kSliderX + 200, pressY + c.dy);  // off the slider sideways: the drag holds
        Step();
        EXPECT_EQ(HandleY(), c.y) << "moved " << c.dy;
        EXPECT_EQ(Level(), c.level) << "moved " << c.dy;
    }
    MouseUp(kSliderX + 200, pressY - 250);
    Step();
    IO_QueueMouseMove(kSliderX + 200, pressY - 400);
    Step();
    EXPECT_EQ(Level(), 267) << "after the release the mouse no longer moves the level";
    EXPECT_EQ(HandleY(), IdleY(267)) << "the released handle stands at the level";
}

TEST_F(LevelSlider, PressBesideTheHandleDoesNotDrag) {
    AtLevel(100);
    const double y = HandleY();
    MouseDown(kSliderX - 3, GripY());
    Step();
    IO_QueueMouseMove(kSliderX - 3, GripY() - 200);
    Step();
    EXPECT_EQ(Level(), 100);
    EXPECT_EQ(HandleY(), y);
    EXPECT_EQ(Get(slider_, V::alarm, 0), -1) << "no restart is armed";
}

// A press and release without movement derives the level from the idle
// handle, which stands up to a pixel above the exact place: 31 of the 500
// levels move one up, the first being 15, 31, 46, 62 and 78.
TEST_F(LevelSlider, StillClickMovesThirtyOneLevelsOneUp) {
    std::vector<int32_t> moved;
    for (int32_t level = 0; level < 500; ++level) {
        Global(G::CfgLevel) = level;
        IO_QueueMouseUp(1, kSliderX + 10, 300);
        Step();  // released; the idle handle follows the level
        const int32_t y = GripY();
        MouseDown(kSliderX + 10, y);
        Step();
        const double after = Level();
        if (after != level) {
            moved.push_back(level);
            EXPECT_EQ(after, level + 1) << "level " << level;
        }
    }
    IO_QueueMouseUp(1, kSliderX + 10, 300);
    Step();
    EXPECT_EQ(moved.size(), 31u);
    ASSERT_GE(moved.size(), 5u);
    EXPECT_EQ(std::vector<int32_t>(moved.begin(), moved.begin() + 5), (std::vector<int32_t>{15, 31, 46, 62, 78}));
    EXPECT_TRUE(Seen().roomGotos.empty()) << "each press re-arms the restart";
}

// The restart comes room_speed x 3 = 150 steps after the last dragging step
// (the release step drags no more): the play room is entered again.
TEST_F(LevelSlider, RestartFollowsTheLastDraggingStepBy150StepsAndAPressReArmsIt) {
    // Steps since the play room was last entered.
    const auto roomSteps = [] { return Num(Global(G::GameRoomHeartBeat)); };
    AtLevel(40);
    const int32_t pressY = GripY();
    MouseDown(kSliderX + 10, pressY);
    Step();
    IO_QueueMouseMove(kSliderX + 10, pressY - 30);
    Step();  // the last dragging step
    const double lastDrag = roomSteps();
    MouseUp(kSliderX + 10, pressY - 30);
    Step(149);
    EXPECT_EQ(roomSteps(), lastDrag + 149) << "149 steps after the last drag the room goes on";
    Step();
    EXPECT_EQ(roomSteps(), 0) << "150 steps after the last drag the play room starts again";
    EXPECT_EQ(Get(slider_, V::room), Tessarin::Room::RoomGame);
    EXPECT_EQ(Level(), 72) << "at the level dragged to";
    Step(200);
    EXPECT_EQ(roomSteps(), 200) << "one restart";

    // A fresh press before the restart fires puts it off by its own 150 steps.
    MouseDown(kSliderX + 10, GripY());
    Step();
    MouseUp(kSliderX + 10, GripY());
    Step(100);
    MouseDown(kSliderX + 10, GripY());
    Step();  // re-armed here
    const double rearmed = roomSteps();
    MouseUp(kSliderX + 10, GripY());
    Step(149);
    EXPECT_EQ(roomSteps(), rearmed + 149);
    Step();
    EXPECT_EQ(roomSteps(), 0);
}

// Drawn: the empty track at the placement, the filled part from 24 pixels
// above the handle frame's foot down to 16 above the track's foot at alpha
// 0.8, then the handle frame at the handle.
TEST_F(LevelSlider, DrawsTrackFillAndHandleInThatOrder) {
    for (int32_t level : {0, 300}) {
        Global(G::CfgLevel) = level;
        Seen().draws.clear();
        Step();
        const double y = IdleY(level);
        std::vector<DrawCall> mine;
        for (const DrawCall& d : Seen().draws)
            if (d.object == O::ObjSlider && (d.name == kDrawSprite || d.name == kDrawSpritePos || d.name == kDrawSelf))
                mine.push_back(d);
        ASSERT_EQ(mine.size(), 3u) << "level " << level;
        EXPECT_EQ(mine[0].name, kDrawSprite);
        EXPECT_EQ(mine[0].numbers, (std::vector<double>{Tessarin::Sprite::SprSliderV, 0, 496, 34}));
        EXPECT_EQ(mine[1].name, kDrawSpritePos);
        EXPECT_EQ(mine[1].numbers, (std::vector<double>{Tessarin::Sprite::SprSliderV, 1, 496, y + 476, 524, y + 476,
                                                        524, 518, 496, 518, 0.8}))
            << "level " << level;
        EXPECT_EQ(mine[2].name, kDrawSelf);
        EXPECT_EQ(HandleY(), y);
        EXPECT_EQ(Get(slider_, V::image_index), 2) << "the handle frame";
    }
}

// --- the title line ---

class LevelTitle : public PlayFixtures {
protected:
    void SetUp() override {
        PlayFixtures::SetUp();
        Global(G::TextGameLabel) = "Tessarin";
        Global(G::TextLevelLabel) = " Level ";
    }
    void TearDown() override { Global(G::IsLandscape) = 1; }
};

TEST_F(LevelTitle, ReadsLevelOneBasedWithTheTitleWhenUprightAndTheTitleAloneAfterTheGame) {
    struct Case {
        int32_t room, landscape, gstate, level;
        const char* text;
        double x, y;  // the title's placement
    } cases[] = {
        {Tessarin::Room::RoomGame, 1, 0, 0, " Level  1", 526, -4},
        {Tessarin::Room::RoomGame, 1, 0, 19, " Level  20", 526, -4},
        {Tessarin::Room::RoomGame, 1, 5, 499, " Level  500", 526, -4},
        {Tessarin::Room::RoomGameP, 0, 0, 41, "Tessarin  Level  42", 30, -4},
        {Tessarin::Room::RoomGame, 1, 6, 41, "Tessarin", 526, -4},
        {Tessarin::Room::RoomGameP, 0, 6, 41, "Tessarin", 30, -4},
    };
    for (const Case& c : cases) {
        Global(G::IsLandscape) = c.landscape;
        EnterPlayRoom(c.level, 3, c.room);
        Global(G::GState) = c.gstate;
        Seen().draws.clear();
        Step();
        // The shadow first, one pixel to the right, black; then the text in yellow; both opaque.
        std::vector<size_t> at;
        for (size_t i = 0; i < Seen().draws.size(); ++i)
            if (Seen().draws[i].name == kDrawTextExt && Seen().draws[i].text == c.text) at.push_back(i);
        ASSERT_EQ(at.size(), 2u) << c.text;
        const std::vector<DrawCall>& d = Seen().draws;
        EXPECT_EQ(d[at[0]].numbers, (std::vector<double>{c.x + 1, c.y + 4, -1, -1})) << c.text;
        EXPECT_EQ(d[at[1]].numbers, (std::vector<double>{c.x, c.y + 4, -1, -1})) << c.text;
        // The line starts right of the level slider's column, where its knob climbs with the level
        // (at level 20 it ran into the text), and below the room's top edge.
        CInstance* self = nullptr;
        CInstance* other = nullptr;
        for (CInstance* slider : Compiled::With(O::ObjSlider, self, other))
            EXPECT_GT(c.x, slider->bbox_right) << c.text;
        EXPECT_GE(c.y + 4, 0) << c.text;
        auto lastBefore = [&](size_t end, const char* name) {
            for (size_t i = end; i-- > 0;)
                if (d[i].name == name) return d[i].numbers.at(0);
            return -1.0;
        };
        EXPECT_EQ(lastBefore(at[0], kDrawSetColour), 0);
        EXPECT_EQ(lastBefore(at[0], kDrawSetAlpha), 1);
        EXPECT_EQ(lastBefore(at[0], kDrawSetHalign), 0) << "left-aligned";
        EXPECT_EQ(lastBefore(at[1], kDrawSetColour), 65535);
        EXPECT_EQ(lastBefore(at[1], kDrawSetAlpha), 1);
    }
}

}  // namespace
}  // namespace RulesTest
