// The widget kit on the game's own steps: one callback per press and release
// cycle, the click sound on arming, placing and hover, paging, the slider,
// radio groups and the scroll box.

#include <functional>

#include "UiGame.h"

namespace {

using namespace UiGame;

// Drives the widgets through simulated mouse, wheel and key input, then checks their instance
// variables and two recorded traces: callback arguments and drawing or sound calls. Each test
// makes its widgets inside the window from SetUp, so their coordinates are offsets from (100, 80),
// and runs a step before using them so that their places are worked out. Both traces pile up until
// cleared, so a count covers everything since the last clear. The scroll box fixture at the end
// builds on the same window and helpers.
class UiWidgets : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        Global(G::CfgSound) = 50;  // the click sound plays
        window_ = Window(100, 80, 824, 500);
    }
    // Children of the window: their create script run by the window.
    template <typename... A>
    Local Make(ScriptFunction create, const A&... a) {
        // Running the create script as the window makes the window the parent, which is why offset
        // (50, 100) lands at (150, 180).
        return RunIn(window_, create, a...);
    }
    static int32_t Clicks() {
        int32_t n = 0;
        // The comparison adds 1 for a match and 0 otherwise, so other sounds do not count. The
        // total runs from the last ClearDraws, or from the test's start if there was none.
        for (const Recorded& r : DrawsOf("audio_play_sound")) n += r.Num(0) == Tessarin::Sound::SndButtonClick;
        return n;
    }
    void ClickAt(int32_t x, int32_t y) {
        // The hover comes first because a widget reacts to the hover state it already holds, not
        // to the mouse place at the press.
        Hover(x, y);
        Click(x, y);
    }

    Local window_;
};

// Every clickable kind at window offset (50, 100), so its face covers (150, 180) onwards.
struct ClickCase {
    const char* kind;
    // Takes the window as an argument because the test replaces window_ after each case.
    std::function<Local(const Local& window, int32_t cb)> make;
    std::vector<std::string> args;  // what one completed click calls back with
};

// A widget with a state calls back with the state after the click: the check box made with 1
// expects "0", the toggle made with 0 expects "1". The radio passes its group's id and its own
// value, here "2".
std::vector<ClickCase> ClickCases() {
    return {
        {"menu button",
         [](const Local& w, int32_t cb) { return UiTest::RunIn(w, pfl_Script_lightui_create_menu_button, 50, 100, 200, "OK", "ButtonOK", cb); },
         {"ButtonOK"}},
        {"icon button",
         [](const Local& w, int32_t cb) { return UiTest::RunIn(w, pfl_Script_lightui_create_icon_button, 50, 100, 3, "ButtonHelp", cb); },
         {"ButtonHelp"}},
        {"level button",
         [](const Local& w, int32_t cb) { return UiTest::RunIn(w, pfl_Script_lightui_create_level_button, 50, 100, 1, 0, "5", 4, cb); },
         {"4"}},
        {"check box",
         [](const Local& w, int32_t cb) { return UiTest::RunIn(w, pfl_Script_lightui_create_checkbox, 50, 100, 1, "Box", "Check", cb); },
         {"Check", "0"}},
        {"toggle",
         [](const Local& w, int32_t cb) { return UiTest::RunIn(w, pfl_Script_lightui_create_toggle, 50, 100, 0, "FullScreenToggle", cb); },
         {"FullScreenToggle", "1"}},
        {"radio",
         [](const Local& w, int32_t cb) { return UiTest::RunIn(w, pfl_Script_lightui_create_radio, 50, 100, 0, "Mode", "2", "ButtonRadio", cb); },
         {"ButtonRadio", "2"}},
    };
}

TEST_F(UiWidgets, OnePressAndReleaseCycleCallsBackOnceWithTheKindsArguments) {
    for (const ClickCase& c : ClickCases()) {
        SCOPED_TRACE(c.kind);
        const Local widget = c.make(window_, CallbackScript());
        Step();
        ClearDraws();
        Callbacks().clear();

        // Ten pixels in from the face's corner at (150, 180), which is inside all six kinds.
        ClickAt(160, 190);
        ASSERT_EQ(Callbacks().size(), 1u);
        EXPECT_EQ(Callbacks()[0], c.args);
        EXPECT_EQ(Clicks(), 1) << "arming clicks once";
        EXPECT_EQ(Get(widget, I::_pressed), 0);

        Callbacks().clear();
        ClearDraws();
        // The release tests the hover of the step before it.
        Hover(160, 190);
        // Two broken cycles follow, each with one half off the widget. The first arms it and so
        // gives the single click sound counted below; the second never arms it, so the release
        // over it does nothing.
        Press(160, 190);
        Hover(700, 500);
        Release(700, 500);  // released off the widget
        Press(700, 500);    // pressed off it, released on it
        Hover(160, 190);
        Release(160, 190);
        EXPECT_TRUE(Callbacks().empty());
        EXPECT_EQ(Clicks(), 1) << "only the press on the widget arms it";

        Set(widget, I::_cb, Local(-4));
        ClickAt(160, 190);
        // Cut to an integer, -0.5 would become 0, so this case holds the widget to testing the
        // sign of the value as it stands.
        Set(widget, I::_cb, Local(-0.5));
        ClickAt(160, 190);
        EXPECT_TRUE(Callbacks().empty()) << "a negative callback calls nothing";

        Set(widget, I::_cb, Local(CallbackScript()));
        // The callback is valid again here, so the silence can come from _active alone. An
        // inactive widget does not even arm, hence no click sound.
        Set(widget, I::_active, Local(0));
        ClearDraws();
        ClickAt(160, 190);
        EXPECT_TRUE(Callbacks().empty()) << "an inactive widget";
        EXPECT_EQ(Clicks(), 0);

        Set(widget, I::_active, Local(1));
        SetBuiltin(window_, V::visible, Local(0));
        // The widget takes its visibility from the window during a step, so the change on the
        // window needs one before it shows here.
        Step();
        EXPECT_EQ(GetBuiltin(widget, V::visible), 0) << "visibility flows down from the window";
        ClickAt(160, 190);
        EXPECT_TRUE(Callbacks().empty()) << "a hidden widget";
        SetBuiltin(window_, V::visible, Local(1));
        // Every case uses the same spot, so the old widget has to go before the next is made
        // there; otherwise one click could reach both.
        DestroyAll();
        Step();
        window_ = Window(100, 80, 824, 500);
    }
}

TEST_F(UiWidgets, ACheckBoxClickedTwiceReturnsToItsStateAndCallsBackEachTime) {
    // Made with state 1, so the two clicks give 0 and then 1, and each call carries the state just
    // reached.
    const Local box = Make(pfl_Script_lightui_create_checkbox, 50, 100, 1, "Box", "Check", CallbackScript());
    Step();
    ClickAt(160, 190);
    ClickAt(160, 190);
    ASSERT_EQ(Callbacks().size(), 2u);
    EXPECT_EQ(Callbacks()[0][1], "0");
    EXPECT_EQ(Callbacks()[1][1], "1");
    EXPECT_EQ(Get(box, I::_state), 1);
}

TEST_F(UiWidgets, PositionsCentreByRoundingAndHoverEdgesCountAsInside) {
    Set(window_, I::_w, Local(300));
    const struct {
        double x, w, expected;
    } cases[] = {{-4, 100, 200}, {-4, 101, 200}, {-4, 99, 200}, {-3, 100, 97}, {20, 100, 120}};
    for (const auto& c : cases) {
        const Local box = Make(pfl_Script_lightui_create_container, c.x, 10, c.w, 50);
        Step();
        EXPECT_EQ(Get(box, I::button_x), c.expected) << c.x << " " << c.w;
        EXPECT_EQ(Get(box, I::button_y), 90);
    }
    // Centring on y, and the hover edges of a check box at (150, 180), 48 by 48.
    const Local centred = Make(pfl_Script_lightui_create_container, 0, -4, 10, 100);
    const Local check = Make(pfl_Script_lightui_create_checkbox, 50, 100, 1, "", "C", -4);
    Step();
    // The window is 500 high, so a height of 100 centres at (500 - 100) / 2 = 200 below its top at
    // 80.
    EXPECT_EQ(Get(centred, I::button_y), 80 + 200);
    const struct {
        int32_t x, y;
        double hover;
    } edges[] = {{150, 180, 1}, {198, 228, 1}, {199, 200, 0}, {170, 229, 0}, {149, 200, 0}, {170, 179, 0}};
    for (const auto& e : edges) {
        Hover(e.x, e.y);
        EXPECT_EQ(Get(check, I::_hover), e.hover) << e.x << "," << e.y;
    }
}

TEST_F(UiWidgets, PanelContainerPagesOnlyOnPressAndReleaseOnOneArrowWithinItsPages) {
    const Local pages = Make(pfl_Script_lightui_create_panel_container);
    Local panel[3];
    // Run by the container, not the window, so the panels become its pages, numbered from 0 in the
    // order they are made.
    for (Local& p : panel) p = RunIn(pages, pfl_Script_lightui_create_panel);
    Step(2);
    EXPECT_EQ(Get(pages, I::_x), 130);
    EXPECT_EQ(Get(pages, I::_y), 130);
    EXPECT_EQ(Get(pages, I::_w), 762);
    EXPECT_EQ(Get(pages, I::_h), 350);
    EXPECT_EQ(Get(pages, I::nav_previous_x), 78);
    EXPECT_EQ(Get(pages, I::nav_previous_y), 278);
    EXPECT_EQ(Get(pages, I::nav_next_x), 890);
    EXPECT_EQ(Get(pages, I::nav_next_y), 278);
    EXPECT_EQ(Get(panel[2], I::_index), 2);
    EXPECT_EQ(GetBuiltin(panel[0], V::visible), 1);
    EXPECT_EQ(GetBuiltin(panel[1], V::visible), 0);

    // Points about 20 pixels inside the arrows, whose corners were checked above as (78, 278) and
    // (890, 278).
    const int32_t prev[2] = {100, 300}, next[2] = {910, 300};
    ClickAt(prev[0], prev[1]);
    EXPECT_EQ(Get(pages, I::_current_panel), 0) << "not before the first page";
    ClickAt(next[0], next[1]);
    EXPECT_EQ(Get(pages, I::_current_panel), 1);
    // The click changes the page number at once, but the panels take their visibility from it in a
    // step.
    Step();
    EXPECT_EQ(GetBuiltin(panel[1], V::visible), 1);
    EXPECT_EQ(GetBuiltin(panel[0], V::visible), 0);
    // Three panels end at index 2: the first of these clicks goes from 1 to 2 and the second must
    // be ignored.
    ClickAt(next[0], next[1]);
    ClickAt(next[0], next[1]);
    EXPECT_EQ(Get(pages, I::_current_panel), 2) << "not past the last page";
    Hover(prev[0], prev[1]);
    Press(prev[0], prev[1]);
    Hover(next[0], next[1]);
    Release(next[0], next[1]);
    EXPECT_EQ(Get(pages, I::_current_panel), 2) << "a press on one arrow and a release on the other";
    Hover(prev[0], prev[1]);
    Press(prev[0], prev[1]);
    Hover(500, 500);
    Release(500, 500);
    EXPECT_EQ(Get(pages, I::_current_panel), 2) << "released elsewhere";
    // The release drops the pressed mark even away from the arrow, so a later release over it
    // cannot turn a page on the strength of this press.
    EXPECT_EQ(Get(pages, I::_prev_pressed), 0);
    EXPECT_EQ(Clicks(), 0) << "the arrows are silent";
}

TEST_F(UiWidgets, SliderTurnsTheHandlePlaceIntoAWholeValueAndCallsBackOnChange) {
    const struct {
        // Values are rounded and then held to 0 to 100: 57.5 becomes 58, 150 becomes 100 and -3
        // becomes 0.
        double given, stored;
    } made[] = {{57.5, 58}, {150, 100}, {-3, 0}, {42, 42}};
    for (const auto& m : made)
        EXPECT_EQ(Get(Make(pfl_Script_lightui_create_slider, 400, 300, 300, m.given, "S", -4), I::_value), m.stored)
            << m.given;
    DestroyAll();
    window_ = Window(100, 80, 824, 500);
    const Local slider = Make(pfl_Script_lightui_create_slider, 50, 100, 300, 0, "MusicSlider", CallbackScript());
    Step();
    const double left = Get(slider, I::slider_min_x);
    EXPECT_EQ(left, 150);
    // The handle's left edge travels the width less the handle's own 60 pixels: 300 - 60 = 240.
    EXPECT_EQ(Get(slider, I::slider_range), 240);
    ClearDraws();
    // Grab at the handle's centre and let go with its left edge 120 pixels in.
    Hover(160, 200);
    Press(160, 200);
    // While held, the handle centres on the mouse and does not keep the grab offset. The mouse at
    // 300 puts its left edge at 300 - 30 = 270, and (270 - 150) / 240 gives 50.
    MouseTo(150 + 120 + 30, 200);
    Step();
    Release(150 + 120 + 30, 200);
    ASSERT_EQ(Callbacks().size(), 1u);
    EXPECT_EQ(Callbacks()[0], (std::vector<std::string>{"MusicSlider", "50"}));
    EXPECT_EQ(Clicks(), 0) << "the slider is silent";
    // The handle already centres on 300, so this press and release read 50 again.
    Hover(300, 200);
    Press(300, 200);
    Release(300, 200);
    EXPECT_EQ(Callbacks().size(), 1u) << "no change, no call";
    Press(300, 200);
    // Far past the end, the left edge stops at 150 + 240 = 390. The handle then covers 390 to 450,
    // which is why the next grab is at 400.
    MouseTo(2000, 200);
    Step();
    Release(2000, 200);
    EXPECT_EQ(Get(slider, I::_value), 100);
    Hover(400, 200);
    Press(400, 200);
    MouseTo(0, 200);
    Step();
    Release(0, 200);
    EXPECT_EQ(Get(slider, I::_value), 0);
    EXPECT_EQ(Callbacks().size(), 3u);
}

TEST_F(UiWidgets, RadioGroupsGoByIdAcrossWindows) {
    const Local first = Make(pfl_Script_lightui_create_radio, 50, 100, 1, "", 1, "Group", CallbackScript());
    const Local otherGroup = Make(pfl_Script_lightui_create_radio, 50, 200, 1, "", 1, "Other", -4);
    // Replacing the window shows that the group is found by its id and not through a shared
    // parent.
    window_ = Window(100, 80, 824, 500);  // the first window goes; its widgets stay
    const Local second = Make(pfl_Script_lightui_create_radio, 50, 100, 1, "", 2, "Group", CallbackScript());
    EXPECT_EQ(Get(first, I::_state), 0) << "a radio made selected clears its group in any window";
    EXPECT_EQ(Get(otherGroup, I::_state), 1);
    EXPECT_EQ(Get(second, I::_state), 1);
    const Local third = Make(pfl_Script_lightui_create_radio, 50, 200, 0, "", 3, "Group", CallbackScript());
    EXPECT_EQ(Get(second, I::_state), 1) << "made unselected, it clears nothing";
    Step();
    // The third radio lies at (150, 280), the same place as otherGroup. The callback of -4 on
    // otherGroup keeps it from adding a call to the count.
    ClickAt(160, 290);
    ASSERT_EQ(Callbacks().size(), 1u);
    EXPECT_EQ(Callbacks()[0], (std::vector<std::string>{"Group", "3"}));
    EXPECT_EQ(Get(third, I::_state), 1);
    EXPECT_EQ(Get(second, I::_state), 0);
    ClickAt(160, 290);
    EXPECT_EQ(Callbacks().size(), 2u) << "clicking the selected radio calls back again";
    EXPECT_EQ(Get(third, I::_state), 1);
}

TEST_F(UiWidgets, AToggleSlidesOneFrameAStepTowardsItsState) {
    const Local toggle = Make(pfl_Script_lightui_create_toggle, 50, 100, 0, "T", CallbackScript());
    std::vector<double> frames;
    for (int32_t k = 0; k < 7; ++k) {
        Step();
        frames.push_back(Get(toggle, I::_frame));
    }
    // The frame starts at 0 and climbs to 6, the resting frame for off, then stays there; frame 0
    // is the resting frame for on.
    EXPECT_EQ(frames, (std::vector<double>{1, 2, 3, 4, 5, 6, 6}));
    ClickAt(160, 190);
    EXPECT_EQ(Get(toggle, I::_state), 1);
    EXPECT_EQ(Get(toggle, I::_frame), 5) << "the release's own step moves it already";
    Step(2);
    EXPECT_EQ(Get(toggle, I::_frame), 3) << "towards frame 0, on, one frame a step";
}

TEST_F(UiWidgets, ASliderValueWrittenDirectlyReturnsToTheHandleAtTheNextRelease) {
    const Local slider = Make(pfl_Script_lightui_create_slider, 50, 100, 300, 25, "SoundSlider", CallbackScript());
    Step();
    // 25 of 100 over a travel of 240 pixels is 60.
    EXPECT_EQ(Get(slider, I::slider_x), 150 + 60) << "placed from its value at the first step";
    Set(slider, I::_value, Local(80));
    Step();
    EXPECT_EQ(Get(slider, I::slider_x), 210) << "the handle does not move";
    Hover(700, 500);
    // Well away from the slider. The release still works out the value from the handle, (210 -
    // 150) / 240 = 25, and as that differs from the written 80 it calls back.
    Press(700, 500);
    Release(700, 500);
    ASSERT_EQ(Callbacks().size(), 1u) << "any left release reads the handle";
    EXPECT_EQ(Callbacks()[0][1], "25");
}

// Adds a scroll box with six rows to the window. The box puts a wrapper between itself and each
// row, so the helpers reach a row's visibility through the row's parent.
class UiScrollBox : public UiWidgets {
protected:
    // A box at window offset (10, 20), 200 by 300, sections of 100, holding six
    // containers 100 high one under the other: box at (110, 100), bar from x 310.
    void Fill(double height = 300) {
        box_ = Make(pfl_Script_lightui_create_scroll_box, 10, 20, 200, height, 100);
        // Rows are appended, so a test that fills a second box has to empty rows_ first or the
        // helpers would look at the old ones.
        for (int32_t k = 0; k < 6; ++k) rows_.push_back(RunIn(box_, pfl_Script_lightui_create_container, 0, k * 100, 150, 100));
        Step(2);
    }
    double Section() { return Get(box_, I::_scroll_step_current); }
    double Wrapper(int32_t k) { return Get(rows_[k], I::_parent); }
    bool Shown(int32_t k) { return GetBuiltin(Local(Wrapper(k)), V::visible) == 1; }

    Local box_;
    std::vector<Local> rows_;
};

TEST_F(UiScrollBox, ChildrenAreWrappedAndTheWheelTheBarAndTheKeysMoveTheSection) {
    Fill();
    const Local wrapper(Wrapper(0));
    EXPECT_EQ(Get(wrapper, I::_parent), Compiled::Num(box_));
    EXPECT_EQ(ElementOf(wrapper, I::_children, 0), Compiled::Num(rows_[0]));
    EXPECT_EQ(ElementOf(box_, I::_children, 5), Wrapper(5));
    // Six rows make 600 pixels of content; less the 300 in view, that leaves three sections of
    // 100.
    EXPECT_EQ(Get(box_, I::sections_scrollable), 3);
    EXPECT_TRUE(Shown(0) && Shown(2));
    EXPECT_FALSE(Shown(3));

    Hover(200, 200);
    IO_QueueWheelDown();
    Step(3);
    EXPECT_EQ(Section(), 1);
    EXPECT_FALSE(Shown(0)) << "wholly above the box";
    EXPECT_TRUE(Shown(3));
    // Two turns up from section 1: the first reaches 0 and the second must not go below it.
    IO_QueueWheelUp();
    Step();
    IO_QueueWheelUp();
    Step(3);
    EXPECT_EQ(Section(), 0) << "the handle is clamped before it becomes a section";

    // The bar: grabbed and dragged to its bottom gives the last section.
    Hover(320, 110);
    Press(320, 110);
    MouseTo(320, 600);
    Step(2);
    Release(320, 600);
    EXPECT_EQ(Section(), 3);
    EXPECT_EQ(Clicks(), 0) << "the bar is silent";
    Step();
    // Three sections of 100 pixels, moved upwards.
    EXPECT_EQ(Get(wrapper, I::_y_offset), -300);

    // Releasing Down shows earlier content, Up later; neither stops at an end.
    for (int32_t k = 0; k < 5; ++k) {
        IO_QueueKeyDown(40, false);
        Step();
        IO_QueueKeyUp(40);
        Step();
    }
    EXPECT_EQ(Section(), -2);
    IO_QueueKeyDown(38, false);
    Step();
    IO_QueueKeyUp(38);
    Step();
    EXPECT_EQ(Section(), -1);
}

TEST_F(UiScrollBox, ABoxNoTallerThanItsHandleStaysAtItsFirstSection) {
    // The content is still 600 high, so there is something to scroll, but the handle has no room
    // to travel. Neither the wheel nor a drag may then move the section.
    for (const double height : {100.0, 50.0}) {
        SCOPED_TRACE(height);
        Fill(height);
        Hover(200, 120);
        IO_QueueWheelDown();
        Step(3);
        EXPECT_EQ(Section(), 0);
        Press(315, 120);
        MouseTo(315, 500);
        Step(2);
        Release(315, 500);
        EXPECT_EQ(Section(), 0);
        EXPECT_EQ(Get(box_, I::slider_y), Get(box_, I::_y)) << "the handle at the top";
        DestroyAll();
        rows_.clear();
        window_ = Window(100, 80, 824, 500);
    }
}

}  // namespace
