// What the kit's and the helpers' drawing code asks of the drawing built-ins,
// recorded call by call: the panel's shadow pieces, bars, labels, justified
// text, the tooltip's side, the on-screen keys, and the easing curves.

#include <algorithm>

#include "UiGame.h"

namespace {

using namespace UiGame;
namespace Spr = Tessarin::Sprite;

// Adds nothing to UiTest but a name for this group of tests. The indices given to Num and args are
// the built-ins' argument positions, from 0. For draw_sprite_part, 1 is the frame, 2 and 3 the
// left and top in the sprite, 4 and 5 the size, 6 and 7 the place drawn at. For draw_sprite_ext, 1
// is the frame, 2 and 3 the place, 4 the x scale and 7 the colour.
class UiDrawing : public UiTest {};

// The corners are 60 wide, so the shadow has the width less 120 to fill: 200 leaves one piece of
// 80, 301 leaves 181 as 90, 90 and 1. A width of 120 leaves nothing and 100 leaves -20; both must
// draw no piece at all.
TEST_F(UiDrawing, WindowPanelShadowRunsInPiecesOf90ToTheRightCorner) {
    const struct {
        double width;
        std::vector<double> pieces;
    } cases[] = {{200, {80}}, {300, {90, 90}}, {301, {90, 90, 1}}, {120, {}}, {100, {}}};
    const double sh = Compiled::Num(Builtin(Tessarin::Builtin::sprite_get_height, Spr::spr_lightui_window));
    for (const auto& c : cases) {
        ClearDraws();
        Run(pfl_Script_lightui_draw_window_panel, Spr::spr_lightui_window, 1, 60, 10, 20, c.width, 200);
        std::vector<double> pieces;
        // Where the next piece has to start: first behind the left corner at 70, then moved on by
        // the width of each piece, so that a gap or an overlap between two pieces fails.
        double nextX = 10 + 60;
        for (const Recorded& r : DrawsOf("draw_sprite_part")) {
            EXPECT_EQ(r.Num(1), 0) << "every piece from frame 0";
            // The panel's other parts come through the same built-in. A shadow piece is told apart
            // by its source row, as it is cut from the sprite's last six rows.
            if (r.Num(3) != sh - 6) continue;
            pieces.push_back(r.Num(4));
            EXPECT_EQ(r.Num(6), nextX);
            EXPECT_EQ(r.Num(7), 20 + 200 - 6);
            nextX += r.Num(4);
        }
        EXPECT_EQ(pieces, c.pieces) << c.width;
        const std::vector<Recorded> colours = DrawsOf("draw_set_colour");
        ASSERT_FALSE(colours.empty());
        EXPECT_EQ(colours.back().Num(0), 0x3D4860) << "the inside colour stays set";
    }
}

// The flat middle of a panel meets its corners: its white stops at the
// corners' last white row (the sprite's seventh row from the bottom; the six
// below are the shadow), its dark inside ten rows higher, where the corners'
// frame begins. A rectangle holds both its edges.
TEST_F(UiDrawing, WindowPanelMiddleEndsWhereItsCornersDo) {
    // The height is asked for only to write the expected rows as sprite rows. It cancels out
    // below, so another sprite height alone does not change the expected numbers.
    const double sh = Compiled::Num(Builtin(Tessarin::Builtin::sprite_get_height, Spr::spr_lightui_window));
    ClearDraws();
    Run(pfl_Script_lightui_draw_window_panel, Spr::spr_lightui_window, 0, 60, 10, 20, 300, 200);
    // -1 lies above every row expected here, so a colour in which no rectangle is drawn keeps it
    // and fails the comparison.
    double colour = -1, whiteBottom = -1, darkBottom = -1;
    for (const Recorded& r : Draws()) {
        if (r.name == "draw_set_colour") colour = r.Num(0);
        if (r.name != "draw_rectangle") continue;
        // A rectangle is sorted by the last colour set before it, so the order of the recorded
        // calls matters. Whatever is not pure white counts as dark.
        double& bottom = colour == 0xFFFFFF ? whiteBottom : darkBottom;
        // The lowest edge of each colour is kept, however many rectangles make up the middle and
        // in whatever order they are drawn.
        bottom = std::max(bottom, r.Num(3));
    }
    const double cornerTop = 20 + 200 - 60;  // where the bottom corners are drawn, from the sprite's row sh - 60
    // With the corners' top at 160 this is 160 + 53 = 213, and the dark inside ends at 160 + 43 =
    // 203. The panel's last row is 219, which leaves rows 214 to 219 to the shadow.
    EXPECT_EQ(whiteBottom, cornerTop + (sh - 7) - (sh - 60));
    EXPECT_EQ(darkBottom, cornerTop + (sh - 17) - (sh - 60));
}

// The order is left cap, right cap, middle. With caps of 35 a bar 100 wide at x 10 has its right
// cap at 75 and a middle of 30 starting at 45. The vertical bar does the same with caps of 20: its
// lower cap is at y 300 and its middle is 260 high.
TEST_F(UiDrawing, BarsDrawTwoCapsAndTheMiddleOnce) {
    Run(pfl_Script_lightui_draw_sprite_repeat_x, Spr::spr_lightui_menu_button, 0, 10, 20, 100, 35);
    const std::vector<Recorded> parts = DrawsOf("draw_sprite_part");
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[1].Num(2), 800 - 35) << "the right cap from the sprite's right end";
    EXPECT_EQ(parts[1].Num(6), 10 + 100 - 35);
    EXPECT_EQ(parts[2].Num(2), 35);
    EXPECT_EQ(parts[2].Num(4), 30);
    EXPECT_EQ(parts[2].Num(6), 45);
    ClearDraws();
    Run(pfl_Script_lightui_draw_sprite_repeat_y, Spr::spr_lightui_scrollbar_vertical, 0, 10, 20, 300, 20);
    const std::vector<Recorded> column = DrawsOf("draw_sprite_part");
    ASSERT_EQ(column.size(), 3u);
    EXPECT_EQ(column[1].Num(3), 1024 - 20);
    EXPECT_EQ(column[1].Num(7), 20 + 300 - 20);
    EXPECT_EQ(column[2].Num(5), 300 - 40);
}

// A label learns its width only when it is drawn, and its position is worked out again in a later
// step. The order step, draw, step is therefore part of the test.
TEST_F(UiDrawing, LabelsMeasureTheirTextAndAlignTheirEnds) {
    const Local window = Window(100, 80, 400, 300);
    const Local number = RunIn(window, pfl_Script_lightui_create_label, 10, 10, 1234);
    const Local right = RunIn(window, pfl_Script_lightui_create_label_right_align, 400, 50, "twelve chars");
    // The -4 asks for centring instead of giving an x. In the 400 wide window the label first sits
    // at offset 200, being 0 wide; once its ten characters are measured as 100 it moves to (400 -
    // 100) / 2 = 150.
    const Local centred = RunIn(window, pfl_Script_lightui_create_label, -4, 100, "ten chars!");
    Step();
    EXPECT_EQ(Get(centred, I::button_x), 100 + 200) << "0 wide until it is drawn";
    ClearDraws();
    for (const Local& l : {number, right, centred}) RunEvent(l, pfl_Object_obj_lightui_label_Draw_0);
    RunEvent(right, pfl_Object_obj_lightui_label_right_align_Draw_0);
    const std::vector<Recorded> texts = DrawsOf("draw_text");
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0].args[2], "1234");
    // The window's 100 plus the label's 400 puts the right end at 500, and twelve characters of 10
    // each go to the left of it.
    EXPECT_EQ(texts[3].Num(0), 500 - 120) << "the right end at its position";
    Step();
    EXPECT_EQ(Get(centred, I::button_x), 100 + 150) << "centred from its measured width";
}

// Three words of 20 leave 40 of the 100 for two gaps, so the words of the full line start at 0, 40
// and 80. A fourth word would need 80 + 3 * 8 = 104 even with the smallest gaps, so it wraps. The
// last line keeps the plain gap of 8, which puts its second word at 28.
TEST_F(UiDrawing, JustifiedLinesReachBothEdgesAndParagraphEndsAreRagged) {
    const Local list = Run(pfl_Script_justify_create_words_list, "aa bb cc dd ee", 0);
    EXPECT_EQ(Compiled::Num(Builtin(Tessarin::Builtin::array_height_2d, list)), 6);
    Run(pfl_Script_justify_draw_text, list, 0, 100, 0, 0, 0, 8, 40);
    const std::vector<Recorded> words = DrawsOf("draw_text");
    const struct {
        double x, y;
        const char* word;
    } expected[] = {{0, 0, "aa"}, {40, 0, "bb"}, {80, 0, "cc"}, {0, 40, "dd"}, {28, 40, "ee"}};
    ASSERT_EQ(words.size(), 5u);
    for (size_t k = 0; k < 5; ++k) {
        EXPECT_EQ(words[k].Num(0), expected[k].x) << k;
        EXPECT_EQ(words[k].Num(1), expected[k].y) << k;
        EXPECT_EQ(words[k].args[2], expected[k].word);
    }
    EXPECT_EQ(words[2].Num(0) + 2 * kAdvance, 100) << "the last word of a full line ends at x2";

    ClearDraws();
    const Local broken = Run(pfl_Script_justify_create_words_list, "a#b", 0);
    // Five words gave 6 rows above; two words with a # between them give 4, so the break takes a
    // row of its own.
    EXPECT_EQ(Compiled::Num(Builtin(Tessarin::Builtin::array_height_2d, broken)), 4);
    Run(pfl_Script_justify_draw_text, broken, 0, 100, 0, 0, 0, 8, 40);
    const std::vector<Recorded> lines = DrawsOf("draw_text");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].Num(0), 0);
    EXPECT_EQ(lines[1].Num(1), 40 + 8) << "a line height and a gap lower";

    ClearDraws();
    // This call is one argument short of those above. The script reports that by drawing the
    // message as its only text, and none of the words.
    Run(pfl_Script_justify_draw_text, broken, 7, 100, 9, 0, 0, 8);
    ASSERT_EQ(DrawsOf("draw_text").size(), 1u);
    EXPECT_EQ(DrawsOf("draw_text")[0].args[2], "[justify_draw_text] Error. Invalid arguments!");
}

// The text is 50 wide and the box 55: at x 500 it reaches left to 445, at x 10 it reaches right to
// 65, since on the left it would leave the room.
TEST_F(UiDrawing, TooltipGoesRightOfAPointNearTheLeftEdgeAndLeftOtherwise) {
    for (const double x : {500.0, 10.0}) {
        ClearDraws();
        Run(pfl_Script_DrawTooltip, x, 300, "hello", 0, 0, 53970, 12632256, 0.8);
        const std::vector<Recorded> boxes = DrawsOf("draw_roundrect_color");
        ASSERT_EQ(boxes.size(), 2u);
        const double w = 5 + 5 * kAdvance;
        EXPECT_EQ(boxes[0].Num(2), x < 100 ? x + w : x - w) << x;
        EXPECT_EQ(boxes[0].Num(6), 0) << "filled first";
        EXPECT_EQ(boxes[1].Num(6), 1) << "then outlined";
        EXPECT_EQ(boxes[1].Num(0), x - 1);
        bool rightAligned = false;
        for (const Recorded& r : Draws()) {
            // Alignment 2 is the right one. The search stops at the first text, because only what
            // is set before it has an effect on it; the reset that follows must not count.
            if (r.name == "draw_set_halign" && r.Num(0) == 2) rightAligned = true;
            if (r.name == "draw_text") break;
        }
        EXPECT_EQ(rightAligned, x > 100) << "the text's right end at x when the box is on the left";
        EXPECT_EQ(DrawsOf("draw_text").at(0).Num(1), 300 - 2);
        // The default state comes back.
        const std::vector<Recorded>& all = Draws();
        ASSERT_GE(all.size(), 4u);
        EXPECT_EQ(all[all.size() - 4].name, "draw_set_font");
        EXPECT_EQ(all[all.size() - 1].name, "draw_set_alpha");
        EXPECT_EQ(all[all.size() - 1].Num(0), 1);
    }
}

// The result is -1 for idle, 1 in the step of the press, 0 while held and 2 in the step of the
// release. The script keeps what it needs in the calling instance, so these slots must be filled
// before the first call.
TEST_F(UiDrawing, KeyButtonReportsPressHeldReleaseAndTypesItsLabel) {
    CInstance* self = Controller();
    // What the keyboard screen keeps in the caller.
    Compiled::Slot(self, I::_KeyString) = "";
    Compiled::Slot(self, I::ease_fase) = 1;
    Compiled::Slot(self, I::highlight_a) = 0;
    Compiled::Slot(self, I::highlight_b) = 0;
    Compiled::Slot(self, I::global_dpi) = 1;
    const auto key = [&](const char* label, double kind) {
        return Compiled::Num(Run(pfl_Script_key_button, 300, 300, 60, 80, label, 0, 0, kind));
    };
    Hover(330, 340);
    EXPECT_EQ(key("A", 1), -1) << "inside, the button idle";
    IO_QueueMouseDown(1, 330, 340);
    Step();
    EXPECT_EQ(key("A", 1), 1);
    Step();
    EXPECT_EQ(key("A", 1), 0);
    IO_QueueMouseUp(1, 330, 340);
    Step();
    ClearDraws();
    EXPECT_EQ(key("A", 1), 2);
    EXPECT_EQ(TextOf(Compiled::Slot(self, I::_KeyString)), "A");
    EXPECT_EQ(DrawsOf("draw_sprite_ext").size(), 1u) << "the preview bubble";
    ClearDraws();
    // No step has passed since the release, so each key called at this place still sees it and
    // reports 2. The calls with the space, B and SHIFT all rely on that.
    EXPECT_EQ(key(" ", 1), 2);
    EXPECT_TRUE(DrawsOf("draw_sprite_ext").empty()) << "the space key shows no bubble";
    EXPECT_EQ(key("B", 0), 2);
    EXPECT_EQ(TextOf(Compiled::Slot(self, I::_KeyString)), "A ") << "a control key types nothing";
    ClearDraws();
    key("SHIFT", 0);
    ASSERT_EQ(DrawsOf("draw_sprite_ext").size(), 1u);
    EXPECT_EQ(DrawsOf("draw_sprite_ext")[0].Num(0), Spr::special_keys_spr);
    EXPECT_EQ(DrawsOf("draw_sprite_ext")[0].Num(4), 0.9375);

    IO_QueueMouseDown(1, 330, 340);
    Step();
    MouseTo(500, 500);
    Step();
    IO_QueueMouseUp(1, 500, 500);
    Step();
    // The press began inside, but only a release inside counts: nothing is reported and the typed
    // text stays as it was.
    EXPECT_EQ(key("A", 1), -1) << "released outside";
    EXPECT_EQ(TextOf(Compiled::Slot(self, I::_KeyString)), "A ");
    Hover(300, 340);
    EXPECT_EQ(Compiled::Num(Run(pfl_Script_in_rectangle, 300, 300, 360, 380)), 0) << "an edge is outside";
}

// The values fit a power of kind + 1: 2.9 is cut to 2 and gives 0.5^3 = 0.125. A negative kind
// mirrors the curve as 1 - f(1 - t), so -3 gives 1 - 0.5^4 = 0.9375. Kind 6 starts at 2^-10
// instead of 0, and kind 15 gives 0 where its mirror gives 1.
TEST_F(UiDrawing, EasingCurves) {
    const struct {
        double t, kind, value;
    } cases[] = {{0.5, -3, 0.9375}, {0, 6, 0.0009765625}, {1, 6, 1},  {1, 7, 1},   {1, 8, 1},
                 {1, 12, 1},        {0.5, 2.9, 0.125},    {0.3, 15, 0}, {0.3, -15, 1}, {0.25, 0, 0.25}};
    for (const auto& c : cases)
        EXPECT_NEAR(Compiled::Num(Run(pfl_Script_get_ease, c.t, c.kind)), c.value, 1e-9) << c.t << " " << c.kind;
}

TEST_F(UiDrawing, RectangleFrameIsTheSameWhicheverCornersComeFirst) {
    Run(pfl_Script_draw_rectangle_width, 10, 20, 110, 70, 4);
    const std::vector<Recorded> forward = DrawsOf("draw_vertex");
    ClearDraws();
    Run(pfl_Script_draw_rectangle_width, 110, 70, 10, 20, 4);
    const std::vector<Recorded> backward = DrawsOf("draw_vertex");
    ASSERT_EQ(forward.size(), 10u);
    ASSERT_EQ(backward.size(), 10u);
    for (size_t k = 0; k < 10; ++k) EXPECT_EQ(forward[k].args, backward[k].args) << k;
    // A frame 4 wide lies 2 to each side of the rectangle's edge. The first vertex is the outer
    // top left corner, 10 - 2 and 20 - 2; the fourth is the inner top right one, 110 - 2 and 20 +
    // 2.
    EXPECT_EQ(forward[0].args, (std::vector<std::string>{"8", "18"}));
    EXPECT_EQ(forward[3].args, (std::vector<std::string>{"108", "22"}));
}

// Centres lie at 10, 30, 50, 70 and 90, each dash reaching 5 to both sides. One at 110 would stick
// out beyond the end, so the last centre allowed is 105.
TEST_F(UiDrawing, DashesAreCentredEveryDistanceUpToHalfADashBeforeTheEnd) {
    Run(pfl_Script_DrawDashedLine, 10, 50, 110, 50, 20, 5, 255);
    const std::vector<Recorded> dashes = DrawsOf("draw_line_color");
    ASSERT_EQ(dashes.size(), 5u);
    for (size_t k = 0; k < 5; ++k) {
        EXPECT_EQ(dashes[k].Num(0), 10 + 20.0 * k - 5) << k;
        EXPECT_EQ(dashes[k].Num(2), 10 + 20.0 * k + 5) << k;
        EXPECT_EQ(dashes[k].Num(4), 255);
    }
    ClearDraws();
    Run(pfl_Script_DrawDashedLine, 10, 50, 110, 50, 0, 5, 255);  // a distance of 0 would never end
    EXPECT_TRUE(DrawsOf("draw_line_color").empty());
}

// Thirty characters are 300 wide, and an end of 100 on each side makes the plate 500. It starts at
// x 150, with the text at 250. The shadow is drawn before the text, so the text lies on top of it.
TEST_F(UiDrawing, WindowCaptionPlateSpansTheTextAndTwoEnds) {
    const Local window = Script(pfl_Script_lightui_create_window, 100, 80, 600, 400, std::string(30, 'W').c_str(), 0);
    RunEvent(window, pfl_Object_obj_lightui_window_Draw_0);
    const std::vector<Recorded> parts = DrawsOf("draw_sprite_part");
    ASSERT_EQ(parts.size(), 3u) << "with _o 0 only the plate";
    EXPECT_EQ(parts[0].Num(6), 100 + (600 - 500) / 2) << "a 500 wide plate centred over the window";
    EXPECT_EQ(parts[0].Num(7), 80 - 30);
    EXPECT_EQ(parts[2].Num(2), 100) << "the middle from sprite column 100";
    EXPECT_EQ(parts[2].Num(4), 300);
    const std::vector<Recorded> texts = DrawsOf("draw_text");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1].Num(0), 150 + (500 - 300) / 2) << "the text centred on the plate";
    EXPECT_EQ(texts[0].Num(1), texts[1].Num(1) + 2) << "the shadow 2 pixels lower";

    ClearDraws();
    const Local plain = Script(pfl_Script_lightui_create_window, 100, 80, 600, 400, "");
    EXPECT_EQ(GetBuiltin(window, V::visible), -1e300) << "a new window destroys the old one";
    RunEvent(plain, pfl_Object_obj_lightui_window_Draw_0);
    EXPECT_TRUE(DrawsOf("draw_text").empty()) << "no caption";
    // Between the 60 wide corners 480 are left: five pieces of 90 and one of 30. With no caption
    // there are no plate parts among the ten.
    EXPECT_EQ(DrawsOf("draw_sprite_part").size(), 4u + 6u) << "four corners and a shadow piece per 90 of 480";
}

TEST_F(UiDrawing, IconButtonsGreyWhenInactiveAndMarkedWhenSelected) {
    const Local window = Window(100, 80, 600, 400);
    const Local icon = RunIn(window, pfl_Script_lightui_create_icon_button, 10, 10, 5, "ButtonHelp", -4);
    Step();
    ClearDraws();
    // The states are set directly and the draw event is run by hand, with no step in between that
    // could change them.
    Set(icon, I::_active, Local(0));
    RunEvent(icon, pfl_Object_obj_lightui_icon_button_Draw_0);
    std::vector<Recorded> sprites = DrawsOf("draw_sprite_ext");
    ASSERT_EQ(sprites.size(), 2u);
    EXPECT_EQ(sprites[0].Num(1), 5);
    EXPECT_EQ(sprites[0].Num(7), 0x6E6E6E);
    EXPECT_EQ(sprites[1].Num(0), Spr::spr_lightui_checkbox);
    EXPECT_EQ(sprites[1].Num(1), 2) << "the inactive mark";
    EXPECT_EQ(sprites[1].Num(3), 90 + 40) << "half-way down the button";
    ClearDraws();
    Set(icon, I::_active, Local(1));
    Set(icon, I::_selected, Local(1));
    Set(icon, I::_pressed, Local(1));
    RunEvent(icon, pfl_Object_obj_lightui_icon_button_Draw_0);
    sprites = DrawsOf("draw_sprite_ext");
    ASSERT_EQ(sprites.size(), 2u);
    // The button is marked as pressed here, yet stays at 80 + 10 = 90, as the -4 given at its
    // creation stands for no callback.
    EXPECT_EQ(sprites[0].Num(3), 90) << "a button without callback does not move down";
    EXPECT_EQ(sprites[1].Num(1), 1) << "the selected mark";
}

TEST_F(UiDrawing, MenuButtonTooltipShowsAfterASecondAndAHalfOfHovering) {
    const Local window = Window(100, 80, 600, 400);
    const Local button = RunIn(window, pfl_Script_lightui_create_menu_button, 10, 10, 200, "Play", "ButtonPlay", -4);
    const Local silent = RunIn(window, pfl_Script_lightui_create_menu_button, 10, 200, 200, "Quit", "ButtonQuit", -4);
    Set(button, I::_tooltipText, Local("Start a game"));
    const double speed = GetBuiltin(window, V::room_speed);
    Hover(150, 110);
    // One step short of a second and a half, so that the single step further down is the one that
    // must show the tooltip.
    Step(static_cast<int32_t>(speed * 1.5) - 1);
    EXPECT_EQ(Get(button, I::_tooltipShow), 0);
    EXPECT_EQ(GetBuiltin(button, V::depth), -11000) << "a hovered button with a tooltip rises";
    Step();
    EXPECT_EQ(Get(button, I::_tooltipShow), 1);
    ClearDraws();
    RunEvent(button, pfl_Object_obj_lightui_menu_button_Draw_0);
    // The box hangs above the button, at the mouse's x: it does not cover the button it explains.
    const std::vector<Recorded> boxes = DrawsOf("draw_roundrect_color");
    ASSERT_EQ(boxes.size(), 2u);
    for (const Recorded& box : boxes) {
        // The two corners of a box may come in either order, so the larger y is its bottom and the
        // smaller its top.
        EXPECT_LE(std::max(box.Num(1), box.Num(3)), Get(button, I::button_y)) << "the tooltip covers its button";
        EXPECT_GE(std::min(box.Num(1), box.Num(3)), 0) << "the tooltip leaves the room at the top";
        EXPECT_TRUE(box.Num(0) == 149 || box.Num(0) == 150) << "at the mouse's x";
    }
    // The mouse now rests on the second button, which starts at y 280. This hides the first
    // button's tooltip and gives the one without text two full seconds to show none.
    Hover(150, 300);
    Step(static_cast<int32_t>(speed * 2));
    EXPECT_EQ(Get(button, I::_tooltipShow), 0);
    EXPECT_EQ(Get(silent, I::_tooltipShow), 0) << "no text, no tooltip";

    // An icon button at the top of the room has its tooltip below it.
    const Local top = Window(300, 0, 400, 300);
    // The button is only 4 below the top of the room, which leaves no space for a box above it.
    // The box has to start at 4 + 84 = 88 or lower instead.
    const Local icon = RunIn(top, pfl_Script_lightui_create_icon_button, 10, 4, 7, "ButtonOK", -4);
    Set(icon, I::_tooltipText, Local("Return"));
    Hover(340, 40);
    Step(static_cast<int32_t>(speed * 1.5));
    ASSERT_EQ(Get(icon, I::_tooltipShow), 1);
    ClearDraws();
    RunEvent(icon, pfl_Object_obj_lightui_icon_button_Draw_0);
    const std::vector<Recorded> below = DrawsOf("draw_roundrect_color");
    ASSERT_EQ(below.size(), 2u);
    for (const Recorded& box : below)
        EXPECT_GE(std::min(box.Num(1), box.Num(3)), Get(icon, I::button_y) + 80 * 1.05) << "the tooltip covers its button";
}

}  // namespace
