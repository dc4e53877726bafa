// The play room's score effects on the real game: the floating bonus label
// (its tiers, flight, fall, fade and life), the match line's shaded band and
// the pixel dust's specks, with the drawing built-ins recorded.

#include <cmath>

#include "Files/Code/Code_Error.h"
#include "RulesGame.h"

namespace RulesTest {
namespace {

namespace V = Tessarin::Variable;
namespace B = Tessarin::Builtin;

inline constexpr char kDrawEllipse[] = "draw_ellipse", kDrawTextTransformedColour[] = "draw_text_transformed_colour",
                      kDrawLine[] = "draw_line", kDrawPointColour[] = "draw_point_colour";

// The drawing built-ins the effects call beyond those the rules' harness records.
void RecordEffectDrawing() {
    struct Redirect {
        NameRef& ref;
        const char* name;
        BuiltinFunctionHandler handler;
        int32_t count;
    } redirects[] = {{B::draw_ellipse, kDrawEllipse, RecordDraw<kDrawEllipse>, 5},
                     {B::draw_text_transformed_colour, kDrawTextTransformedColour, RecordDraw<kDrawTextTransformedColour>, 11},
                     {B::draw_line, kDrawLine, RecordDraw<kDrawLine>, 4},
                     {B::draw_point_colour, kDrawPointColour, RecordDraw<kDrawPointColour>, 3}};
    for (Redirect& r : redirects) RecordBuiltin(r.ref, r.name, r.handler, r.count);
}

// Errors raised while a check runs are held back and noted instead of ending the program.
class HeldErrors {
public:
    HeldErrors() {
        g_ErrorsSuppressed = true;
        g_SuppressedError = false;
    }
    ~HeldErrors() {
        g_ErrorsSuppressed = false;
        g_SuppressedError = false;
    }
    static bool Raised() { return g_SuppressedError; }
};

// The colour a DrawSetColorExt of `percent` makes: each channel scaled, clamped and truncated.
double Shaded(double colour, double percent) {
    const int32_t c = static_cast<int32_t>(colour);
    double out = 0;
    for (int32_t shift : {0, 8, 16}) {
        const double channel = std::clamp(((c >> shift) & 255) * (1 + percent / 100), 0.0, 255.0);
        out += std::floor(channel) * (1 << shift);
    }
    return out;
}

class Effects : public RulesGame {
protected:
    static void SetUpTestSuite() {
        RulesGame::SetUpTestSuite();
        RecordEffectDrawing();
    }
    void SetUp() override {
        RulesGame::SetUp();
        EnterPlayRoom(3, 51);
        // Board colours with one strong channel each, so that a shade tells the players apart.
        Compiled::SetElement(Global(G::PlayerDkBoardC), 0, 0x0000C8);
        Compiled::SetElement(Global(G::PlayerDkBoardC), 1, 0xC80000);
        Seen().draws.clear();
    }
    void TearDown() override { Random_ScriptDraws(nullptr, 0); }

    static double Create(double x, double y, int32_t object) {
        return Num(CallByName("instance_create", {x, y, double(object)}));
    }
    static double Get(double inst, const NameRef& var, int32_t index = kArrayNoIndex) {
        return Num(Compiled::BuiltinGet(InstanceOf(inst), var, index));
    }
    static void Set(double inst, const NameRef& var, double v, int32_t index = kArrayNoIndex) {
        Compiled::BuiltinSet(InstanceOf(inst), var, v, index);
    }
    static bool Alive(double inst) {
        const CInstance* i = InstanceOf(inst);
        return i != nullptr && !i->m_Marked;
    }
    static std::string Text(double inst, int32_t slot) {
        const Local v = Compiled::TargetSlot(static_cast<int32_t>(inst), slot);
        return v.m_Value.Kind() == VALUE_STRING && v.m_Value.str != nullptr ? v.m_Value.str->text : "";
    }
    static double Element(double inst, int32_t slot, int32_t i) {
        return Num(Compiled::Element(Compiled::TargetSlot(static_cast<int32_t>(inst), slot), i));
    }
    static double Height() { return Get(Board(0), V::room_height); }
    static std::vector<DrawCall> Draws(const char* name) {
        std::vector<DrawCall> out;
        for (const DrawCall& d : Seen().draws)
            if (d.name == name) out.push_back(d);
        return out;
    }
    static void ScriptDraws(std::initializer_list<int64_t> draws) {
        const std::vector<int64_t> v(draws);
        Random_ScriptDraws(v.data(), static_cast<int32_t>(v.size()));
    }

    // A label as the score rules leave it: created at (x, y), then its change and player set.
    static double Bonus(double x, double y, double bonus, double player) {
        const double id = Create(x, y, O::ObjBonus);
        SetSlot(id, I::_bonus, bonus);
        SetSlot(id, I::_Player, player);
        return id;
    }
    static void StepBonus(double id) { pfl_Object_ObjBonus_Step_0(InstanceOf(id), InstanceOf(id)); }
    static void DrawBonus(double id) {
        Seen().draws.clear();
        pfl_Object_ObjBonus_Draw_0(InstanceOf(id), InstanceOf(id));
    }
    // Where a gain of the player flies to: three quarters into the player's panel.
    static void PanelTarget(int32_t player, double* a, double* b) {
        const double panel = Elem(G::ScoreInstArr, player);
        *a = Get(panel, V::x) + std::trunc(Get(panel, V::sprite_width) * 3 / 4);
        *b = Get(panel, V::y) + std::trunc(Get(panel, V::sprite_height) * 3 / 4);
    }
    static double DistanceToPoint(double inst, double x, double y) {
        Local px(x), py(y), result;
        ScriptValue* args[] = {px.Ptr(), py.Ptr()};
        VM_CallBuiltin(InstanceOf(inst), InstanceOf(inst), result.Ptr(), 2, B::distance_to_point.id, args);
        return Num(result);
    }
};

// --- the bonus label ---

// Each tier's text, colours and speed (1 % faster after its first step); the
// tiers' edges are tested on both sides. A label starting in the room's top
// third goes at half speed.
TEST_F(Effects, BonusTiersPickTextColoursAndSpeed) {
    const double low = Height() / 2, high = 40;
    struct Case {
        double bonus, y;
        const char* text;
        double color1, color2, speed;
    } cases[] = {{-100, low, "-100", 12632256, 16711680, 3},   {-1, low, "-1", 12632256, 16711680, 3},
                 {1, low, "+1", 16777215, 4210752, 2},         {99, low, "+99", 16777215, 4210752, 2},
                 {100, low, "+100", 65535, 255, 3},           {101, low, "+101", 4235519, 255, 2},
                 {150, low, "+150", 4235519, 255, 2},         {151, low, "+151", 16711935, 255, 1.5},
                 {250, low, "+250", 16711935, 255, 1.5},      {251, low, "+251", 701660, 255, 1},
                 {500, low, "+500", 701660, 255, 1},          {100, high, "+100", 65535, 255, 1.5},
                 {-100, high, "-100", 12632256, 16711680, 1.5}};
    for (const Case& c : cases) {
        const double id = Bonus(300, c.y, c.bonus, 0);
        StepBonus(id);
        const std::string what = std::string(c.text) + " at y " + std::to_string(c.y);
        EXPECT_EQ(Text(id, I::_bonusStr), c.text) << what;
        EXPECT_EQ(Slot(id, I::_color1), c.color1) << what;
        EXPECT_EQ(Slot(id, I::_color2), c.color2) << what;
        EXPECT_NEAR(Slot(id, I::_ySpd), c.speed * 1.01, 1e-9) << what;
        StepBonus(id);
        EXPECT_NEAR(Slot(id, I::_ySpd), c.speed * 1.01 * 1.01, 1e-9) << what << ": the label accelerates";
        EXPECT_EQ(Text(id, I::_bonusStr), c.text) << "the text is built once";
        Compiled::Call(B::instance_destroy, InstanceOf(id), InstanceOf(id));
    }
}

// A gain flies, accelerating, to its player's panel and vanishes on arrival,
// long before its eight seconds are up; its depth keeps falling by its y.
TEST_F(Effects, AGainFliesToItsPlayersPanelAndVanishesThere) {
    for (int32_t player : {0, 1}) {
        double a = 0, b = 0;
        PanelTarget(player, &a, &b);
        const double id = Bonus(500, 400, 150, player);
        double distance = DistanceToPoint(id, a, b);
        EXPECT_GT(distance, 100) << "player " << player;
        int32_t steps = 0, arrived = -1;
        while (Alive(id) && steps < 400) {
            const double depth = Get(id, V::depth), y = Get(id, V::y);
            Step();
            ++steps;
            if (!Alive(id)) break;
            EXPECT_NEAR(Get(id, V::depth), depth - y, 1) << "step " << steps;
            const double now = DistanceToPoint(id, a, b);
            if (distance >= 10) EXPECT_LT(now, distance) << "player " << player << ", step " << steps;
            else if (arrived < 0) arrived = steps;
            distance = now;
        }
        EXPECT_FALSE(Alive(id)) << "player " << player;
        EXPECT_EQ(steps, arrived + 1) << "player " << player << ": gone in the step after it arrived";
        EXPECT_LT(steps, 200) << "player " << player;
    }
}

// A loss falls straight down at its accelerating speed; once its y passes
// 20 pixels above the bottom it is gone in the next step.
TEST_F(Effects, ALossFallsAndVanishesNearTheBottom) {
    const double x = 500, y0 = 300;
    const double id = Bonus(x, y0, -100, 1);
    double y = y0, speed = 3;
    int32_t steps = 0;
    while (y <= Height() - 20) {
        Step();
        ++steps;
        speed *= 1.01;
        y += speed;
        ASSERT_TRUE(Alive(id)) << "step " << steps;
        EXPECT_NEAR(Get(id, V::y), y, 1e-3) << "step " << steps;
        EXPECT_EQ(Get(id, V::x), x);
    }
    Step();
    EXPECT_FALSE(Alive(id)) << "gone in the step after it passed the line";
}

// Rooms run at 50 steps a second: the label fades (0.002 a step) in its last
// 100 steps, or all along when its panel's target point lies higher than the
// label is tall (the landscape room's panels at the top edge); faded out, it
// goes in the next step. It lasts 400 steps: one without a change shows
// nothing and lives its eight seconds all the same.
TEST_F(Effects, ALabelFadesInItsLastTwoSecondsAndLastsEightSeconds) {
    ASSERT_EQ(RoomSpeed(), 50);
    const double panel = Elem(G::ScoreInstArr, 0), panelY = Get(panel, V::y);
    struct Case {
        double panelY, alarm, alpha;
    } cases[] = {{300, 101, 1}, {300, 100, 0.998}, {300, 150, 1}, {panelY, 150, 0.998}, {panelY, 390, 0.998}};
    for (const Case& c : cases) {
        Set(panel, V::y, c.panelY);
        const double loss = Bonus(500, 100, -100, 0);
        Set(loss, V::alarm, c.alarm, 0);
        Step();
        EXPECT_EQ(Get(loss, V::alarm, 0), c.alarm - 1);
        EXPECT_NEAR(Get(loss, V::image_alpha), c.alpha, 1e-6) << "panel at " << c.panelY << ", alarm " << c.alarm;
        Compiled::Call(B::instance_destroy, InstanceOf(loss), InstanceOf(loss));
    }
    Set(panel, V::y, panelY);
    const double loss = Bonus(500, 100, -100, 0);
    Set(loss, V::image_alpha, 0.001);
    Step();
    EXPECT_EQ(Get(loss, V::image_alpha), 0);
    EXPECT_EQ(Get(loss, V::alarm, 0), 1) << "faded out: it goes in the next step";

    const double idle = Bonus(500, 300, 0, 0);
    EXPECT_EQ(Get(idle, V::alarm, 0), 400);
    Step(399);
    ASSERT_TRUE(Alive(idle)) << "399 steps";
    EXPECT_EQ(Get(idle, V::x), 500);
    EXPECT_EQ(Get(idle, V::y), 300);
    EXPECT_EQ(Slot(idle, I::_ySpd), 1) << "no change: nothing built";
    Step();
    EXPECT_FALSE(Alive(idle)) << "gone in its 400th step";
}

// The label over an ellipse in the player's dark board colour at 35 %, centred,
// the ellipse 0.2 fainter than the text; nothing while paused or after the game.
TEST_F(Effects, BonusDrawsItsLabelOverAnEllipseInThePlayersShade) {
    for (int32_t player : {0, 1}) {
        const double id = Bonus(300, 350, 100, player);
        StepBonus(id);
        Set(id, V::image_alpha, 0.75);
        DrawBonus(id);
        const double w = Slot(id, I::_wBy2), h = Slot(id, I::_hBy2);
        EXPECT_GT(w, 2);
        EXPECT_GT(h, 2);
        const double x = Get(id, V::x), y = Get(id, V::y);
        const std::vector<DrawCall> ellipse = Draws(kDrawEllipse), text = Draws(kDrawTextTransformedColour);
        ASSERT_EQ(ellipse.size(), 1u);
        EXPECT_EQ(ellipse[0].numbers, (std::vector<double>{x - w, y - h, x + w, y + h, 0}));
        ASSERT_EQ(text.size(), 1u);
        EXPECT_EQ(text[0].text, "+100");
        EXPECT_EQ(text[0].numbers, (std::vector<double>{x, y, 1, 1, 0, 65535, 65535, 255, 255, 0.75}));
        const std::vector<DrawCall> colour = Draws(kDrawSetColour);
        ASSERT_EQ(colour.size(), 1u);
        EXPECT_EQ(colour[0].numbers[0], Shaded(Elem(G::PlayerDkBoardC, player), -65)) << "player " << player;
        // Alpha: the label's, the ellipse's, then the default again; centred while drawing.
        std::vector<double> alphas, aligns;
        for (const DrawCall& d : Seen().draws) {
            if (d.name == kDrawSetAlpha) alphas.push_back(d.numbers[0]);
            if (d.name == kDrawSetHalign || d.name == kDrawSetValign) aligns.push_back(d.numbers[0]);
        }
        ASSERT_EQ(alphas.size(), 3u);
        EXPECT_EQ(alphas[0], 0.75);
        EXPECT_NEAR(alphas[1], 0.55, 1e-9);
        EXPECT_EQ(alphas[2], 1);
        EXPECT_EQ(aligns, (std::vector<double>{1, 1, 0, 0}));
        for (double state : {5.0, 6.0}) {
            Global(G::GState) = state;
            DrawBonus(id);
            EXPECT_TRUE(Seen().draws.empty()) << "game state " << state;
        }
        Global(G::GState) = 0;
    }
}

// A label whose player was never named has no board colour: it draws
// nothing and raises no error, and it neither moves nor fades.
TEST_F(Effects, ALabelWithoutAPlayerDrawsNothingAndStays) {
    const double id = Create(300, 350, O::ObjBonus);
    SetSlot(id, I::_bonus, 150);
    {
        HeldErrors held;
        Step();
        DrawBonus(id);
        EXPECT_FALSE(HeldErrors::Raised());
    }
    EXPECT_TRUE(Seen().draws.empty());
    Step(10);
    EXPECT_EQ(Get(id, V::x), 300);
    EXPECT_EQ(Get(id, V::y), 350);
    EXPECT_EQ(Get(id, V::image_alpha), 1);
}

// --- the match line ---

// The half thickness is rounded and made odd: 3, 4 and 2.6 give bands of 7, 11
// and 7 lines, one pixel apart across the run; a vertical run is thickened
// sideways, any other up and down.
TEST_F(Effects, MatchLineBandWidthFollowsItsRoundedOddThickness) {
    struct Case {
        double thick;
        int32_t lines;
        double x1;
    } cases[] = {{3, 7, 300}, {4, 11, 300}, {2.6, 7, 300}, {1, 3, 300}, {2, 7, 300}, {4, 11, 100}, {3, 7, 100}};
    for (const Case& c : cases) {
        const double id = Create(0, 0, O::ObjMatchLine);
        SetSlot(id, I::_X0, 100);
        SetSlot(id, I::_Y0, 200);
        SetSlot(id, I::_X1, c.x1);
        SetSlot(id, I::_Y1, 260);
        SetSlot(id, I::_Thick, c.thick);
        Seen().draws.clear();
        pfl_Object_ObjMatchLine_Draw_0(InstanceOf(id), InstanceOf(id));
        const std::vector<DrawCall> lines = Draws(kDrawLine);
        ASSERT_EQ(lines.size(), static_cast<size_t>(c.lines)) << "thickness " << c.thick;
        const double half = (c.lines - 1) / 2;
        for (size_t k = 0; k < lines.size(); ++k) {
            const double i = static_cast<double>(k) - half;
            const std::vector<double> expect = c.x1 != 100 ? std::vector<double>{100, 200 + i, c.x1, 260 + i}
                                                           : std::vector<double>{100 + i, 200, 100 + i, 260};
            EXPECT_EQ(lines[k].numbers, expect) << "thickness " << c.thick << ", line " << k;
        }
        EXPECT_EQ(Slot(id, I::_Thick), (c.lines - 1) / 2) << "kept rounded and odd";
        Compiled::Call(B::instance_destroy, InstanceOf(id), InstanceOf(id));
    }
}

// Light centre lines, dark and fainter edges; the line fades by 1/250 a
// drawn frame, not while paused; the alpha is 1 again afterwards.
TEST_F(Effects, MatchLineShadesItsBandAndFadesWhileDrawn) {
    const double dark = 0x306090, light = 0xA0D0F0;
    const double id = Create(0, 0, O::ObjMatchLine);
    SetSlot(id, I::_X0, 50);
    SetSlot(id, I::_X1, 250);
    SetSlot(id, I::_Thick, 5);
    SetSlot(id, I::_DkColor, dark);
    SetSlot(id, I::_LtColor, light);
    SetSlot(id, I::_Alpha, 0.5);
    ASSERT_NEAR(Slot(id, I::_AlphaInc), 1.0 / 250, 1e-12);
    pfl_Object_ObjMatchLine_Draw_0(InstanceOf(id), InstanceOf(id));
    const double alpha = 0.5 - 1.0 / 250;
    EXPECT_NEAR(Slot(id, I::_Alpha), alpha, 1e-12);
    struct Shade {
        double alpha, colour;
    } byDistance[] = {{alpha, Shaded(light, 10)}, {alpha, Shaded(light, -40)}, {alpha, Shaded(dark, 50)},
                      {alpha - 0.15, Shaded(dark, 25)}, {alpha - 0.25, dark}, {alpha - 0.25, dark}};
    std::vector<double> alphas, colours;
    for (const DrawCall& d : Seen().draws) {
        if (d.name == kDrawSetAlpha) alphas.push_back(d.numbers[0]);
        if (d.name == kDrawSetColour) colours.push_back(d.numbers[0]);
    }
    ASSERT_EQ(colours.size(), 11u);
    ASSERT_EQ(alphas.size(), 12u);
    for (int32_t i = -5; i <= 5; ++i) {
        const Shade& s = byDistance[std::abs(i)];
        EXPECT_NEAR(alphas[i + 5], s.alpha, 1e-9) << "line " << i;
        EXPECT_EQ(colours[i + 5], s.colour) << "line " << i;
    }
    EXPECT_EQ(alphas.back(), 1);
    EXPECT_NE(Shaded(light, 10), light) << "the shades differ from the plain colours";

    Global(G::GState) = 5;
    Seen().draws.clear();
    pfl_Object_ObjMatchLine_Draw_0(InstanceOf(id), InstanceOf(id));
    EXPECT_TRUE(Seen().draws.empty());
    EXPECT_NEAR(Slot(id, I::_Alpha), alpha, 1e-12) << "no fade while paused";
    Global(G::GState) = 6;
    pfl_Object_ObjMatchLine_Draw_0(InstanceOf(id), InstanceOf(id));
    EXPECT_NEAR(Slot(id, I::_Alpha), alpha - 1.0 / 250, 1e-12) << "after the game it still shows and fades";
    Global(G::GState) = 0;
    SetSlot(id, I::_Alpha, 0.001);
    pfl_Object_ObjMatchLine_Draw_0(InstanceOf(id), InstanceOf(id));
    EXPECT_EQ(Slot(id, I::_Alpha), 0) << "clamped at 0";
}

// A run scored on a board is marked by a line the rules create; it draws as
// an 11-line band across the run's row.
TEST_F(Effects, AScoredRunIsDrawnAsABandAcrossItsRow) {
    for (int32_t c : {10, 11, 12}) SetGridCell(0, c, 0);
    Script(pfl_Script_BoardDrawMatchLines, {0.0}, InstanceOf(Board(0)));
    CInstance* self = nullptr;
    CInstance* other = nullptr;
    double line = -1;
    for (CInstance* i : Compiled::With(O::ObjMatchLine, self, other)) line = i->id;
    ASSERT_GT(line, 0);
    Seen().draws.clear();
    pfl_Object_ObjMatchLine_Draw_0(InstanceOf(line), InstanceOf(line));
    const std::vector<DrawCall> lines = Draws(kDrawLine);
    ASSERT_EQ(lines.size(), 11u);
    const double y = Slot(line, I::_Y0);
    EXPECT_EQ(lines.front().numbers[1], y - 5);
    EXPECT_EQ(lines.back().numbers[1], y + 5);
    EXPECT_EQ(lines[5].numbers, (std::vector<double>{Slot(line, I::_X0), y, Slot(line, I::_X1), y}));
}

// --- the pixel dust ---

// Its starting values; the specks stay in their box while it lives its
// twelve seconds (600 steps); the end of the game ends it too.
TEST_F(Effects, PixelDustStartsRedWithTwentySpecksAndLivesTwelveSeconds) {
    const double id = Create(200, 150, O::ObjPixelDust);
    EXPECT_EQ(Slot(id, I::_width), 10);
    EXPECT_EQ(Slot(id, I::_height), 10);
    EXPECT_EQ(Slot(id, I::_color1), 255);
    EXPECT_EQ(Slot(id, I::_ArrSize), 20);
    EXPECT_EQ(Get(id, V::depth), -110000);
    EXPECT_EQ(Get(id, V::alarm, 0), 600);
    SetSlot(id, I::_startFlag, 1);
    Step(599);
    ASSERT_TRUE(Alive(id));
    // Every speck has stayed in its box all along.
    for (int32_t i = 0; i < 20; ++i) {
        for (int32_t slot : {I::_ArrX, I::_ArrY}) {
            EXPECT_GE(Element(id, slot, i), 0) << i;
            EXPECT_LE(Element(id, slot, i), 10) << i;
        }
    }
    Step();
    EXPECT_FALSE(Alive(id));
    // The end of the game takes the dust with it.
    const double other = Create(200, 150, O::ObjPixelDust);
    pfl_Object_ObjPixelDust_Other_3(InstanceOf(other), InstanceOf(other));
    EXPECT_FALSE(Alive(other));
}

// Without a start request the specks start at the box's corner: the arrays
// not written yet read as offset 0 (no array error), and the first step's
// jitter grows them; a speck at an edge stays inside.
TEST_F(Effects, PixelDustWithoutAStartRequestWandersFromTheCorner) {
    const double x = 200, y = 150;
    const double id = Create(x, y, O::ObjPixelDust);
    SetSlot(id, I::_ArrSize, 3);
    HeldErrors held;
    Seen().draws.clear();
    pfl_Object_ObjPixelDust_Draw_0(InstanceOf(id), InstanceOf(id));
    std::vector<DrawCall> points = Draws(kDrawPointColour);
    ASSERT_EQ(points.size(), 9u);
    EXPECT_EQ(Draws(kDrawSelf).size(), 1u);
    for (size_t k = 0; k < points.size(); k += 3) {
        EXPECT_EQ(points[k].numbers, (std::vector<double>{x, y, 255}));
        EXPECT_EQ(points[k + 1].numbers, (std::vector<double>{x + 1, y + 1, 255}));
        EXPECT_EQ(points[k + 2].numbers, (std::vector<double>{x, y + 1, 255}));
    }
    // choose(-1, 0, 1) by index: each speck's x, then its y.
    ScriptDraws({0, 2, 1, 1, 2, 0});
    pfl_Object_ObjPixelDust_Step_0(InstanceOf(id), InstanceOf(id));
    EXPECT_FALSE(HeldErrors::Raised());
    const double offsets[3][2] = {{0, 1}, {0, 0}, {1, 0}};
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Element(id, I::_ArrX, i), offsets[i][0]) << i;
        EXPECT_EQ(Element(id, I::_ArrY, i), offsets[i][1]) << i;
    }
}

// A start request scatters the specks over the whole box (both ends taken),
// then the same step jitters them, clamped at 0 and at the box's size; the
// +1 points reach one pixel beyond the box.
TEST_F(Effects, PixelDustScattersOnRequestAndKeepsItsSpecksInTheBox) {
    const double x = 200, y = 150;
    const double id = Create(x, y, O::ObjPixelDust);
    SetSlot(id, I::_ArrSize, 2);
    SetSlot(id, I::_startFlag, 1);
    // irandom: speck 0 at (10, 0), speck 1 at (0, 10); then choose: +1, -1 for
    // speck 0 and -1, +1 for speck 1, all pushing out of the box.
    ScriptDraws({10, 0, 0, 10, 2, 0, 0, 2, 1});
    pfl_Object_ObjPixelDust_Step_0(InstanceOf(id), InstanceOf(id));
    EXPECT_EQ(Slot(id, I::_startFlag), 0);
    EXPECT_EQ(Random_ScriptedDrawsLeft(), 1) << "two draws per speck to scatter, two to jitter";
    const double at[2][2] = {{10, 0}, {0, 10}};
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(Element(id, I::_ArrX, i), at[i][0]) << i;
        EXPECT_EQ(Element(id, I::_ArrY, i), at[i][1]) << i;
    }
    Seen().draws.clear();
    pfl_Object_ObjPixelDust_Draw_0(InstanceOf(id), InstanceOf(id));
    const std::vector<DrawCall> points = Draws(kDrawPointColour);
    ASSERT_EQ(points.size(), 6u);
    EXPECT_EQ(points[1].numbers, (std::vector<double>{x + 11, y + 1, 255}));
    EXPECT_EQ(points[4].numbers, (std::vector<double>{x + 1, y + 11, 255}));
    // The next step scatters no more: two draws per speck.
    ScriptDraws({1, 1, 1, 1, 1});
    pfl_Object_ObjPixelDust_Step_0(InstanceOf(id), InstanceOf(id));
    EXPECT_EQ(Random_ScriptedDrawsLeft(), 1);
    EXPECT_EQ(Element(id, I::_ArrX, 0), 10);
}

}  // namespace
}  // namespace RulesTest
