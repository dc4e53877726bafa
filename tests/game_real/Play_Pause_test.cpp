// The pause and play buttons on the real play room: Escape and clicks pause
// and resume, the room is dimmed while paused, the tooltip waits a second and
// a half of room steps, the presses that pause or resume are no moves of the
// token in play; the next-level button pulses and restarts the room once the
// game is over.

#include <algorithm>

#include "PlayControls.h"

namespace PlayControlsTest {
namespace {

class PauseButton : public PlayControls {
protected:
    double pause_ = -4;
    void Enter(int32_t seed) {
        EnterPlayRoom(3, seed);
        pause_ = Only(O::ObjButtonPause);
        Seen().soundsLo.clear();
    }
    // Both boards' cells, board 0 first.
    static std::vector<double> Cells() {
        std::vector<double> cells;
        for (int32_t b = 0; b < 2; ++b)
            for (int32_t c = 0; c < 25; ++c) cells.push_back(GridCell(b, c));
        return cells;
    }
    double SavedState() const { return Slot(pause_, I::_gameStateSave); }
    // The depth of the hint callout, the nearest of the play room's things until the pause button.
    static double HintDepth() {
        const double hint = Num(CallByName("instance_create", {0, 0, double(O::ObjCBT)}));
        const double depth = Get(hint, V::depth);
        Compiled::Call(Tessarin::Builtin::instance_destroy, InstanceOf(hint), InstanceOf(hint));
        return depth;
    }
    bool Active() const { return Slot(pause_, I::_active) > 0.5; }
};

// Escape pauses silently, a left or right click on the button with the click
// sound; both in one step pause once (the saved state is the running one, not
// the pause). While paused a click on the button does nothing; Escape resumes
// to the state the pause replaced, a finished game's included.
TEST_F(PauseButton, PausesOnceAndEscapeRestoresTheStateItReplaced) {
    const std::vector<int32_t> click{S::SndButtonClick}, none{};
    struct Case {
        const char* what;
        bool escape;
        int32_t button;  // 0: none
        double state;
        std::vector<int32_t> sounds;
    } cases[] = {
        {"Escape", true, 0, 0, none},
        {"a left click on the button", false, 1, 0, click},
        {"a right click on the button", false, 2, 0, click},
        {"Escape and a click in one step", true, 1, 0, click},
        {"Escape once the game is over", true, 0, 6, none},
        {"a click once the game is over", false, 1, 6, click},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Enter(61);
        Global(G::GState) = c.state;
        ASSERT_EQ(WindowsShown().second, 0u) << "the menu starts hidden";
        if (c.escape) IO_QueueKeyDown(kEscape, false);
        if (c.button != 0) {
            IO_QueueMouseMove(kOnPauseX, kOnPauseY);
            IO_QueueMouseDown(c.button, kOnPauseX, kOnPauseY);
        }
        Step();
        EXPECT_EQ(Num(Global(G::GState)), 5);
        EXPECT_EQ(SavedState(), c.state);
        EXPECT_FALSE(Active());
        const auto [windows, shown] = WindowsShown();
        EXPECT_GE(windows, 1u);
        EXPECT_EQ(shown, windows) << "the in-game menu is shown";
        EXPECT_EQ(Seen().soundsLo, c.sounds);
        IO_QueueKeyUp(kEscape);
        if (c.button != 0) IO_QueueMouseUp(c.button, kOnPauseX, kOnPauseY);
        Step();
        // Paused, the button takes no click.
        Seen().soundsLo.clear();
        Press(1, kOnPauseX, kOnPauseY);
        Release(1, kOnPauseX, kOnPauseY);
        EXPECT_EQ(Num(Global(G::GState)), 5);
        EXPECT_EQ(SavedState(), c.state);
        EXPECT_EQ(Seen().soundsLo, none);
        Key(kEscape);
        EXPECT_EQ(Num(Global(G::GState)), c.state) << "Escape resumes";
        EXPECT_TRUE(Active());
        EXPECT_EQ(WindowsShown().second, 0u) << "the menu hides again";
        EXPECT_EQ(Seen().soundsLo, none);
    }
}

// A click beside the button pauses nothing.
TEST_F(PauseButton, AClickBesideItDoesNothing) {
    Enter(62);
    Global(G::GState) = 6;
    Press(1, kPauseX + 120, kOnPauseY);
    Release(1, kPauseX + 120, kOnPauseY);
    EXPECT_EQ(Num(Global(G::GState)), 6);
    EXPECT_TRUE(Active());
    EXPECT_EQ(WindowsShown().second, 0u);
    EXPECT_TRUE(Seen().soundsLo.empty());
}

// Made with frame 12, no animation, the pause tooltip, nothing saved yet, over
// everything of the play room.
TEST_F(PauseButton, CreateSetsItsFaceAndTooltip) {
    Enter(60);
    const double made = Num(CallByName("instance_create", {200, 200, double(O::ObjButtonPause)}));
    EXPECT_EQ(Get(made, V::image_index), 12);
    EXPECT_EQ(Get(made, V::image_speed), 0);
    EXPECT_LT(Get(made, V::depth), HintDepth() - 1000) << "tokens, the callout or a bonus text cover its face or tooltip";
    EXPECT_EQ(Slot(made, I::_gameStateSave), 0);
    EXPECT_EQ(Slot(made, I::_active), 1);
    EXPECT_EQ(TextOf(Compiled::TargetSlot(static_cast<int32_t>(made), I::_tooltipText)), " Pause The Game  ");
    pfl_Object_ObjButtonParent_Other_3(InstanceOf(made), InstanceOf(made));
}

// Running, the button's face is drawn where it stands; paused, the
// whole room is dimmed (black at 0.7, alpha back to 1) above everything but
// the menu, and the face is not drawn; the depth stays after resuming.
TEST_F(PauseButton, DrawsItsFaceRunningAndDimsTheRoomPaused) {
    Enter(63);
    Draw(pfl_Object_ObjButtonPause_Draw_0, pause_);
    std::vector<DrawCall> faces = DrawsOf(kDrawSpriteExt);
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_EQ(faces[0].numbers[1], Get(pause_, V::image_index));
    EXPECT_EQ(faces[0].numbers[2], kPauseX);
    EXPECT_EQ(faces[0].numbers[3], kPauseY);
    EXPECT_TRUE(DrawsOf(kDrawRectangle).empty());

    Key(kEscape);
    Draw(pfl_Object_ObjButtonPause_Draw_0, pause_);
    EXPECT_TRUE(DrawsOf(kDrawSpriteExt).empty()) << "hidden while paused";
    const std::vector<DrawCall> dims = DrawsOf(kDrawRectangle);
    ASSERT_EQ(dims.size(), 1u);
    EXPECT_EQ(dims[0].numbers,
              (std::vector<double>{0, 0, Get(pause_, V::room_width), Get(pause_, V::room_height), 0}));
    EXPECT_EQ(DrawsOf(kDrawSetAlpha).size(), 2u);
    // In order: alpha 0.7, black, the rectangle, alpha 1.
    std::vector<std::string> order;
    std::vector<double> values;
    for (const DrawCall& d : Seen().draws) {
        order.emplace_back(d.name);
        values.push_back(d.numbers.empty() ? -1 : d.numbers[0]);
    }
    EXPECT_EQ(order, (std::vector<std::string>{kDrawSetAlpha, kDrawSetColour, kDrawRectangle, kDrawSetAlpha}));
    EXPECT_EQ(values, (std::vector<double>{0.7, 0, 0, 1}));
    // Over the nearest of the rest of the room, the hint callout (and the bonus texts beside it), under the menu.
    const double dim = Get(pause_, V::depth);
    EXPECT_LT(dim, HintDepth() - 1000) << "the callout (and a bonus text, which sinks by its y) shows through";
    EXPECT_GT(dim, Get(Instances(O::obj_lightui_window).at(0), V::depth));

    Key(kEscape);
    Draw(pfl_Object_ObjButtonPause_Draw_0, pause_);
    EXPECT_EQ(DrawsOf(kDrawSpriteExt).size(), 1u);
    EXPECT_TRUE(DrawsOf(kDrawRectangle).empty());
    EXPECT_EQ(Get(pause_, V::depth), dim) << "the depth set while paused stays";
}

// The tooltip comes after a second and a half of rest on the button: 75 steps
// at the play room's 50 steps a second; it goes as soon as the mouse leaves.
TEST_F(PauseButton, TooltipAfterASecondAndAHalfOfRest) {
    Enter(64);
    ASSERT_EQ(RoomSpeed(), 50);
    const std::string tip = TextOf(Global(G::TextTooltipPause));
    ASSERT_EQ(tip, " Pause The Game  ");
    auto tooltipDrawn = [&] {
        Draw(pfl_Object_ObjButtonPause_Draw_0, pause_);
        for (const DrawCall& d : DrawsOf(kDrawText))
            if (d.text == tip) return true;
        return false;
    };
    IO_QueueMouseMove(kOnPauseX, kOnPauseY);
    Step();  // the rest begins
    ASSERT_GT(Slot(pause_, I::_hover), 0.5);
    for (int32_t s = 1; s < 75; ++s) {
        Step();
        ASSERT_FALSE(tooltipDrawn()) << "after " << s << " steps";
    }
    Step();
    EXPECT_TRUE(tooltipDrawn()) << "after 75 steps";
    // Above the button, at the mouse's x: the box does not cover the button it explains.
    Draw(pfl_Object_ObjButtonPause_Draw_0, pause_);
    const std::vector<DrawCall> boxes = DrawsOf(kDrawRoundrectColour);
    ASSERT_EQ(boxes.size(), 2u) << "filled, then outlined";
    for (const DrawCall& d : boxes)
        EXPECT_LE(std::max(d.numbers[1], d.numbers[3]), kPauseY) << "the tooltip covers the pause button";
    IO_QueueMouseMove(kPauseX + 300, kOnPauseY);
    Step();
    EXPECT_FALSE(tooltipDrawn());
}

// The presses that pause and resume are no moves: the token in play stays at
// home through a click on the button and a click on the menu's "continue",
// and a fresh press afterwards places it.
TEST_F(PauseButton, PausingAndTheMenuTakeNoMoveFromTheTokenInPlay) {
    Enter(32);
    const double active = Num(Global(G::ActiveTokInst));
    ASSERT_NE(active, -4);
    auto untilMoving = [&] {
        for (int32_t s = 0; s < 200 && Slot(active, I::_State) != 2; ++s) Step();
        ASSERT_EQ(Slot(active, I::_State), 2);
    };
    auto atHome = [&] { return InstanceOf(active)->x == InstanceOf(active)->xstart; };
    untilMoving();
    const std::vector<double> cells = Cells();
    ASSERT_EQ(GridCell(0, 12), -1);
    Seen().soundsLo.clear();
    Press(1, kOnPauseX, kOnPauseY);
    EXPECT_EQ(Num(Global(G::GState)), 5);
    EXPECT_EQ(Seen().soundsLo, std::vector<int32_t>{S::SndButtonClick}) << "the click, and no rejection";
    EXPECT_TRUE(atHome());
    Release(1, kOnPauseX, kOnPauseY);

    // The menu's "continue" button: a press on it, then its release resumes.
    double cx = -1, cy = -1;
    {
        CInstance* self = nullptr;
        CInstance* other = nullptr;
        for (CInstance* i : Compiled::With(O::obj_lightui_icon_button, self, other))
            if (TextOf(Compiled::Slot(i, I::_id)) == "ButtonContinue") {
                cx = Num(Compiled::Slot(i, I::button_x)) + Num(Compiled::Slot(i, I::_w)) / 2;
                cy = Num(Compiled::Slot(i, I::button_y)) + Num(Compiled::Slot(i, I::_h)) / 2;
            }
    }
    ASSERT_GE(cx, 0) << "the menu has its continue button";
    IO_QueueMouseMove(static_cast<int32_t>(cx), static_cast<int32_t>(cy));
    Step();  // hovered first, as a hand would
    Press(1, static_cast<int32_t>(cx), static_cast<int32_t>(cy));
    EXPECT_EQ(Num(Global(G::GState)), 5);
    Release(1, static_cast<int32_t>(cx), static_cast<int32_t>(cy));
    EXPECT_EQ(Num(Global(G::GState)), 0) << "continue resumes";
    EXPECT_EQ(WindowsShown().second, 0u);
    EXPECT_EQ(Cells(), cells) << "no cell taken";
    untilMoving();
    EXPECT_TRUE(atHome()) << "the token waits at home";

    // And Escape, the other way back.
    Press(1, kOnPauseX, kOnPauseY);
    Release(1, kOnPauseX, kOnPauseY);
    Key(kEscape);
    EXPECT_EQ(Num(Global(G::GState)), 0);
    untilMoving();
    EXPECT_TRUE(atHome());
    EXPECT_EQ(Cells(), cells);

    // A fresh press places it.
    const Point cell = CellCentre(0, 12);
    Press(1, cell.x, cell.y);
    EXPECT_EQ(Slot(active, I::_State), 3);
    EXPECT_NE(GridCell(0, 12), -1);
}


class PlayButton : public PlayControls {
protected:
    // Clear of the next-game button the room shows once a game is over (424, 189, 174 square).
    static constexpr int32_t kX = 800, kY = 420, kOnX = kX + 40, kOnY = kY + 40;
    double play_ = -4;
    void Enter(double state, double turn) {
        EnterPlayRoom(3, 71);
        play_ = Num(CallByName("instance_create", {double(kX), double(kY), double(O::ObjButtonPlay)}));
        Global(G::GState) = state;
        Global(G::GameTurn) = turn;
        Seen().soundsLo.clear();
    }
    // One step; the room change it asked for (then taken), or -1.
    static int32_t StepTakingRoomChange() {
        DoAStep();
        const int32_t code = g_RoomChangeCode;
        if (code >= 0) Run_GotoRoom(code);
        return code >= 0 ? code : -1;
    }
    // A release of a button for one step (pressed in the step before).
    static int32_t Click(int32_t button, int32_t x, int32_t y) {
        Press(button, x, y);
        IO_QueueMouseUp(button, x, y);
        return StepTakingRoomChange();
    }
};

// While the game runs it is hidden and inert: a click over it neither restarts
// nor counts. Once the game is over (turn counter 0) every release anywhere
// counts down its two clicks and the last one restarts the room with the click
// sound; with the counter already at 0 it restarts in the first step of the
// game over; later in a game's turns only a release over it restarts.
TEST_F(PlayButton, RestartsByAReleaseOverItOrTheLastCountedRelease) {
    struct Case {
        const char* what;
        double state, turn, counter;
        std::vector<Point> releases;   // one click each, the button left and right in turn
        int32_t restartAt;             // the click that restarts (1-based), 0 none; -1 the first step
        double counterAfterFirst;
    } cases[] = {
        {"running: a click over it", 0, 0, 2, {{kOnX, kOnY}, {kOnX, kOnY}}, 0, 2},
        {"over: two clicks anywhere", 6, 0, 2, {{700, 200}, {20, 20}}, 2, 1},
        {"over: a click over it", 6, 0, 2, {{kOnX, kOnY}}, 1, 1},
        {"over later in the turns: clicks beside it", 6, 3, 2, {{700, 200}, {20, 20}, {700, 200}}, 0, 2},
        {"over later in the turns: a click over it", 6, 3, 2, {{kOnX, kOnY}}, 1, 2},
        {"over with the count run out", 6, 0, 0, {}, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Enter(c.state, c.turn);
        Compiled::Slot(InstanceOf(play_), I::_ClickCounter) = c.counter;
        int32_t restartedAt = 0;
        const int32_t first = StepTakingRoomChange();
        if (first == Tessarin::Room::RoomGame) restartedAt = -1;
        if (restartedAt == 0) {
            EXPECT_EQ(Get(play_, V::visible), c.state == 6 ? 1 : 0);
            EXPECT_EQ(Get(play_, V::depth), -40000);
        }
        for (size_t k = 0; k < c.releases.size() && restartedAt == 0; ++k) {
            const int32_t code = Click(k % 2 == 0 ? 1 : 2, c.releases[k].x, c.releases[k].y);
            if (code == Tessarin::Room::RoomGame) {
                restartedAt = static_cast<int32_t>(k) + 1;
            } else if (k == 0) {
                EXPECT_EQ(Slot(play_, I::_ClickCounter), c.counterAfterFirst);
            }
            EXPECT_EQ(code, restartedAt != 0 ? Tessarin::Room::RoomGame : -1);
        }
        EXPECT_EQ(restartedAt, c.restartAt);
        // Its click comes with the restart only (a running game's token may make sounds of its own).
        EXPECT_EQ(std::count(Seen().soundsLo.begin(), Seen().soundsLo.end(), S::SndButtonClick), restartedAt != 0 ? 1 : 0);
    }
}

// It pulses between 0.6 and 1 by 0.005 a frame, turning at each bound (the
// lower one included, which the instance holds in single precision), and is
// drawn unscaled and untinted (frame 9) at that alpha.
TEST_F(PlayButton, PulsesBetweenItsBoundsAndTurnsAtBoth) {
    Enter(6, 0);
    EXPECT_NEAR(Get(play_, V::image_alpha), 0.6, 1e-6) << "it starts at the lower bound";
    auto draw = [&] {
        Draw(pfl_Object_ObjButtonPlay_Draw_0, play_);
        return Get(play_, V::image_alpha);
    };
    int32_t up = 0, down = 0;
    double alpha = 0.6;
    while (alpha < 1 && up < 200) alpha = draw(), ++up;
    EXPECT_EQ(alpha, 1);
    EXPECT_NEAR(up, 80, 1);
    EXPECT_LT(Slot(play_, I::_alphaStep), 0) << "turned at the top";
    const std::vector<DrawCall> faces = DrawsOf(kDrawSpriteExt);
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_EQ(faces[0].numbers, (std::vector<double>{double(Tessarin::Sprite::SprButtonPlay), 9, kX, kY, 1, 1, 0,
                                                     16777215, 1}));
    while (static_cast<float>(alpha) > 0.6f && down < 200) alpha = draw(), ++down;
    EXPECT_NEAR(down, 80, 1);
    EXPECT_GT(Slot(play_, I::_alphaStep), 0) << "turned at the bottom";
    EXPECT_GT(draw(), alpha + 0.004) << "and rises again";
}

}  // namespace
}  // namespace PlayControlsTest
