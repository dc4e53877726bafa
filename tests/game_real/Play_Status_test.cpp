// The status bar on the real play room: made by DisplayStatus, closed by its
// time-out, a pause or an allowed press, never left flagged by a room change;
// drawn as a pulsing box with the message and the counting total, clear of
// the pause button in both rooms.

#include "Files/Graphics/Graphics_Text.h"
#include "PlayControls.h"

namespace PlayControlsTest {
namespace {

class StatusBar : public PlayControls {
protected:
    void SetUp() override {
        PlayControls::SetUp();
        EnterPlayRoom(3, 81);
    }
    // DisplayStatus with its eight arguments; the bar made, or -4.
    static double Show(const char* text, double box, double colour, double timeout, double alpha0, double alpha1,
                       double alphaStep, double interrupt) {
        Script(pfl_Script_DisplayStatus, {text, box, colour, timeout, alpha0, alpha1, alphaStep, interrupt},
               InstanceOf(Board(0)));
        const std::vector<double> bars = Instances(O::ObjDisplayStatus);
        return bars.empty() ? -4 : bars.back();
    }
    static bool Shown() { return !Instances(O::ObjDisplayStatus).empty(); }
};

TEST_F(StatusBar, AnEmptyMessageMakesNothingAndAMessageRaisesTheFlag) {
    EXPECT_EQ(Show("", 0, 65535, 100, 0.5, 0.5, 0, 0), -4);
    EXPECT_EQ(Num(Global(G::StatusDisplaying)), 0);
    const double bar = Show("Well played ", 0x102030, 0x00FF00, 100, 0.3, 0.7, 0.02, 1);
    ASSERT_NE(bar, -4);
    EXPECT_EQ(Num(Global(G::StatusDisplaying)), 1);
    EXPECT_EQ(TextOf(Compiled::TargetSlot(static_cast<int32_t>(bar), I::_text)), "Well played ");
    EXPECT_EQ(Slot(bar, I::_bColor), 0x102030);
    EXPECT_EQ(Slot(bar, I::_fColor), 0x00FF00);
    EXPECT_EQ(Slot(bar, I::_timeout), 100);
    EXPECT_EQ(Slot(bar, I::_alpha0), 0.3);
    EXPECT_NEAR(Slot(bar, I::_alpha1), 0.69, 1e-12);
    EXPECT_EQ(Slot(bar, I::_alphaStep), 0.02);
    EXPECT_EQ(Slot(bar, I::_interrupt), 1);
    EXPECT_EQ(Get(bar, V::depth), -110000);
}

// How the bar closes, counted in steps after it is made (the first step starts
// the time-out): by its time-out, a second in the fast test mode, at the step
// after a pause begins or after an allowed press; never by a time-out of 0,
// and a press does nothing unless allowed. The flag goes with the bar.
TEST_F(StatusBar, ClosesByTimeoutPauseOrAllowedPress) {
    enum Action { kNone, kPause, kPress };
    struct Case {
        const char* what;
        double timeout, testFast, interrupt;
        Action action;  // in the first step
        int32_t closesAfter;  // steps; 0: still shown after 300
    } cases[] = {
        {"time-out of 30", 30, 0, 0, kNone, 30},
        {"time-out of 1", 1, 0, 0, kNone, 1},
        {"fast test mode: a second", 500, 1, 0, kNone, 50},
        {"a pause", 500, 0, 0, kPause, 2},
        {"an allowed press", 500, 0, 1, kPress, 2},
        {"a press not allowed", 500, 0, 0, kPress, 0},
        {"time-out of 0", 0, 0, 0, kNone, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EnterPlayRoom(3, 81);
        Global(G::TestFast) = c.testFast;
        Global(G::GState) = 6;  // the tokens keep still
        ASSERT_NE(Show("Hello ", 0, 65535, c.timeout, 0.5, 0.5, 0, c.interrupt), -4);
        if (c.action == kPause) Global(G::GState) = 5;
        // The press lands beside the next-game button that the finished game shows mid-room.
        if (c.action == kPress) {
            IO_QueueMouseMove(800, 500);
            IO_QueueMouseDown(2, 800, 500);
        }
        const int32_t limit = c.closesAfter == 0 ? 300 : c.closesAfter;
        for (int32_t s = 1; s <= limit; ++s) {
            Step();
            if (s == 1 && c.action == kPress) IO_QueueMouseUp(2, 800, 500);
            const bool expectShown = c.closesAfter == 0 || s < c.closesAfter;
            ASSERT_EQ(Shown(), expectShown) << "after " << s << " steps";
            ASSERT_EQ(Num(Global(G::StatusDisplaying)), expectShown ? 1 : 0) << "after " << s << " steps";
        }
        Global(G::TestFast) = 0;
    }
}

// A room change (the level slider's restart, a new game) removes the bar
// without its Destroy event; the flag must go with it, or every later game
// would ignore the early press of the token in play.
TEST_F(StatusBar, ARoomChangeTakesTheFlagAndEarlyPressesWorkAtOnce) {
    ASSERT_NE(Show("Hello ", 0, 65535, 100000, 0.5, 0.5, 0, 0), -4);
    Step();
    ASSERT_EQ(Num(Global(G::StatusDisplaying)), 1);
    EnterPlayRoom(3, 32);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(Num(Global(G::StatusDisplaying)), 0);
    // The token in play rises out of its deck; a press in that pause is taken at once.
    double active = -4;
    for (int32_t s = 0; s < 100; ++s) {
        active = Num(Global(G::ActiveTokInst));
        if (active != -4 && Slot(active, I::_State) == 1 && Get(active, V::visible) > 0.5) break;
        Step();
    }
    ASSERT_NE(active, -4);
    ASSERT_EQ(Slot(active, I::_State), 1);
    ASSERT_EQ(GridCell(0, 12), -1);
    const Point cell = CellCentre(0, 12);
    Press(1, cell.x, cell.y);
    for (int32_t s = 0; s < 3 && Slot(active, I::_State) < 3; ++s) Step();
    EXPECT_EQ(Slot(active, I::_State), 3) << "the early press placed the token";
    EXPECT_NE(GridCell(0, 12), -1);
    Release(1, cell.x, cell.y);
}

// Draw End: the box (10 px in from the room's right side and the pause
// button's, 2 above the bottom, 98 high) in the box colour at the pulsing
// alpha, which turns at both bounds (the upper one 0.69, held by the instance
// in single precision); the instance itself is moved out of the room.
TEST_F(StatusBar, TheBoxPulsesBetweenItsBounds) {
    const double bar = Show("Hi ", 0x102030, 65535, 1000, 0.3, 0.7, 0.1, 0);
    const double w = Get(bar, V::room_width), h = Get(bar, V::room_height);
    const double expected[] = {0.6, 0.69, 0.59, 0.49, 0.39, 0.3, 0.4, 0.5};
    for (double alpha : expected) {
        Draw(pfl_Object_ObjDisplayStatus_Draw_73, bar);
        EXPECT_NEAR(Get(bar, V::image_alpha), alpha, 1e-6);
        const std::vector<DrawCall> alphas = DrawsOf(kDrawSetAlpha);
        ASSERT_FALSE(alphas.empty());
        EXPECT_NEAR(alphas[0].numbers[0], alpha, 1e-6) << "the box's alpha";
    }
    EXPECT_EQ(Seen().draws[0].name, kDrawSetColour);
    EXPECT_EQ(Seen().draws[0].numbers[0], 0x102030);
    const std::vector<DrawCall> boxes = DrawsOf(kDrawRectangle);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].numbers, (std::vector<double>{kPauseX + 80 + 10, h - 100, w - 10, h - 2, 0}));
    EXPECT_EQ(Get(bar, V::x), -99999);
}

// The message and the total in the large font, centred in the box 50 px above
// the bottom over a shadow 2 px to the right: a total up to four seconds of steps
// (200 at the play room's 50) is shown at once, a larger one counts up from 0
// by one a frame and stops at the total.
TEST_F(StatusBar, TheTotalIsShownOrCountsUp) {
    const double bar = Show("Total ", 0, 65535, 1000, 0.5, 0.5, 0, 0);
    const double w = Get(bar, V::room_width), h = Get(bar, V::room_height);
    auto drawn = [&] {
        Draw(pfl_Object_ObjDisplayStatus_Draw_73, bar);
        const std::vector<DrawCall> texts = DrawsOf(kDrawTextExt);
        EXPECT_EQ(texts.size(), 2u);
        if (texts.size() != 2u) return std::string();
        EXPECT_EQ(texts[0].text, texts[1].text);
        const double centre = std::floor((kPauseX + 90 + w - 10) / 2);  // the box starts right of the pause button
        EXPECT_EQ(texts[0].numbers[0], centre + 2) << "the shadow";
        EXPECT_NEAR(texts[0].numbers[1], h - 50, 1e-6);
        EXPECT_EQ(texts[1].numbers[0], centre);
        EXPECT_EQ(texts[1].numbers[1], h - 50);
        EXPECT_EQ(DrawsOf(kDrawSetFont).size() >= 1 ? DrawsOf(kDrawSetFont)[0].numbers[0] : -1,
                  Tessarin::Font::FontLarge);
        return texts[1].text;
    };
    Global(G::CfgTotScr) = 200;
    EXPECT_EQ(drawn(), "Total 200");
    EXPECT_EQ(drawn(), "Total 200");
    Global(G::CfgTotScr) = 201;
    EXPECT_EQ(drawn(), "Total 1");
    EXPECT_EQ(drawn(), "Total 2");
    Compiled::SetTargetSlot(static_cast<int32_t>(bar), I::_score, Local(200).m_Value);
    EXPECT_EQ(drawn(), "Total 201");
    EXPECT_EQ(drawn(), "Total 201") << "it stops at the total";
}

// The longest results keep clear of the pause button, which stays in use under
// the bar: in the wide room the bar stands beside it, in the tall one, where
// they do not fit beside it, above it; the text stays inside the bar.
TEST_F(StatusBar, TheLongestResultsKeepClearOfThePauseButtonInBothRooms) {
    struct Box {
        double left, top, right, bottom;
        bool Overlaps(const Box& b) const { return left < b.right && b.left < right && top < b.bottom && b.top < bottom; }
        bool Holds(const Box& b) const { return left <= b.left && top <= b.top && b.right <= right && b.bottom <= bottom; }
    };
    const char* results[] = {"Victorious! Advancing To Level  322#NEW Total Score  ",
                             "Defeated! Moving Back To Level  321#Total Score  ", "The Game Is a Tie At Level 1#Total Score  "};
    for (const int32_t room : {Tessarin::Room::RoomGame, Tessarin::Room::RoomGameP}) {
        Global(G::IsLandscape) = room == Tessarin::Room::RoomGame ? 1 : 0;
        EnterPlayRoom(3, 81, room);
        Global(G::GState) = 6;
        Global(G::CfgTotScr) = 123456;
        const double pause = Only(O::ObjButtonPause);
        const Box button{Get(pause, V::x), Get(pause, V::y), Get(pause, V::x) + 80, Get(pause, V::y) + 80};
        for (const char* result : results) {
            SCOPED_TRACE(std::string(result) + " in room " + std::to_string(room));
            const double bar = Show(result, 0, 65535, 1000, 0.8, 0.8, 0, 0);
            SetSlot(bar, I::_scoreStep, 0);  // the whole total at once
            Draw(pfl_Object_ObjDisplayStatus_Draw_73, bar);
            const std::vector<DrawCall> boxes = DrawsOf(kDrawRectangle), texts = DrawsOf(kDrawTextExt);
            ASSERT_EQ(boxes.size(), 1u);
            ASSERT_EQ(texts.size(), 2u);
            const Box drawn{boxes[0].numbers[0], boxes[0].numbers[1], boxes[0].numbers[2], boxes[0].numbers[3]};
            EXPECT_FALSE(drawn.Overlaps(button)) << "the bar covers the pause button";
            EXPECT_TRUE((Box{0, 0, Get(bar, V::room_width), Get(bar, V::room_height)}).Holds(drawn));
            Graphics_SetFont(Tessarin::Font::FontLarge);
            const double w = Text_StringWidth(texts[1].text.c_str(), -1, -1), h = Text_StringHeight(texts[1].text.c_str(), -1, -1);
            const double x = texts[1].numbers[0], y = texts[1].numbers[1];  // centred and middled there
            const Box text{x - w / 2, y - h / 2, x + w / 2, y + h / 2};
            EXPECT_TRUE(drawn.Holds(text)) << texts[1].text << " runs out of its bar";
            EXPECT_FALSE(text.Overlaps(button)) << texts[1].text << " runs over the pause button";
            Compiled::Call(Tessarin::Builtin::instance_destroy, InstanceOf(bar), InstanceOf(bar));
        }
    }
    Global(G::IsLandscape) = 1;
}

}  // namespace
}  // namespace PlayControlsTest
