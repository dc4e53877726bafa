// The play room's pieces as drawn (the drawing built-ins recorded): a token
// mirrored for player 1, the decks' pulse and dimming, the score panels' star
// and colours, the name panels' label, the controller's Draw End.

#include "RulesGame.h"

namespace RulesTest {
namespace {

namespace V = Tessarin::Variable;

class PlayDrawing : public RulesGame {
protected:
    void SetUp() override {
        RulesGame::SetUp();
        EnterPlayRoom(3, 51);
        Global(G::CfgGameQuality) = 1;
    }
    static std::vector<DrawCall> Sprites() {
        std::vector<DrawCall> out;
        for (const DrawCall& d : Seen().draws)
            if (d.name == kDrawSpriteExt) out.push_back(d);
        return out;
    }
    static void Set(double inst, const NameRef& var, double v) { Compiled::BuiltinSet(InstanceOf(inst), var, v); }
    static double Get(double inst, const NameRef& var) { return Num(Compiled::BuiltinGet(InstanceOf(inst), var)); }
    static void DrawToken(double tok) {
        Seen().draws.clear();
        pfl_Object_ObjToken_Draw_0(InstanceOf(tok), InstanceOf(tok));
    }
    static double DrawDeck(int32_t p) {
        const double deck = Elem(G::DeckInstArr, p);
        Seen().draws.clear();
        pfl_Object_ObjDeck_Draw_0(InstanceOf(deck), InstanceOf(deck));
        return Get(deck, V::image_alpha);
    }
};

// Player 1's token faces the other way over the same area: scale -1 from x + 88;
// both are drawn 40 pixels above their position (128-pixel sprite); hidden ones not at all.
TEST_F(PlayDrawing, TokensAreMirroredForPlayerOneAndLiftedByTheSpriteHeight) {
    struct Case {
        int32_t player;
        double drawX, scale;
    } cases[] = {{0, 100, 1}, {1, 188, -1}};
    for (const Case& c : cases) {
        const double tok = Token(c.player, 0);
        Set(tok, V::visible, 1);
        Set(tok, V::x, 100);
        Set(tok, V::y, 200);
        Set(tok, V::image_xscale, 1);
        Compiled::Slot(InstanceOf(tok), I::_State) = 0;
        DrawToken(tok);
        const std::vector<DrawCall> s = Sprites();
        ASSERT_EQ(s.size(), 1u) << "player " << c.player;
        ASSERT_EQ(s[0].numbers.size(), 9u);
        EXPECT_EQ(s[0].numbers[2], c.drawX) << "player " << c.player;
        EXPECT_EQ(s[0].numbers[3], 160) << "player " << c.player;
        EXPECT_EQ(s[0].numbers[4], c.scale) << "player " << c.player;
        EXPECT_EQ(s[0].numbers[5], 1);
        EXPECT_EQ(s[0].numbers[7], 16777215);
        Set(tok, V::visible, 0);
        DrawToken(tok);
        EXPECT_TRUE(Seen().draws.empty()) << "a hidden token draws nothing";
    }
}

// The deck in play turns its pulse exactly at the bounds; the other deck is dimmed to 0.6.
TEST_F(PlayDrawing, DeckPulseTurnsAtItsBoundsAndTheOtherDeckIsDimmed) {
    Global(G::ActiveTokInst) = Token(0, 0);
    const double deck0 = Elem(G::DeckInstArr, 0), deck1 = Elem(G::DeckInstArr, 1);
    Set(deck0, V::image_alpha, 1);
    Compiled::Slot(InstanceOf(deck0), I::_alphaStep) = 0.01;
    EXPECT_NEAR(DrawDeck(0), 0.99, 1e-6) << "at exactly 1 the pulse turns down";
    EXPECT_EQ(Sprites().size(), 1u);
    Set(deck0, V::image_alpha, 0.6);
    EXPECT_NEAR(DrawDeck(0), 0.61, 1e-6) << "at exactly 0.6 the pulse turns up";
    EXPECT_NEAR(DrawDeck(0), 0.62, 1e-6);
    Set(deck1, V::image_alpha, 0.9);
    EXPECT_NEAR(DrawDeck(1), 0.6, 1e-6) << "the other player's deck is dimmed at once";
    ASSERT_EQ(Sprites().size(), 1u);
    EXPECT_NEAR(Sprites()[0].numbers[8], 0.6, 1e-6);
    Global(G::GState) = 6;
    DrawDeck(0);
    EXPECT_TRUE(Seen().draws.empty()) << "after the game no deck is drawn";
    Global(G::GState) = 0;
    Global(G::ActiveTokInst) = -4;
    DrawDeck(0);
    EXPECT_TRUE(Seen().draws.empty()) << "before a token is in play no deck is drawn";
}

// A text drawn with its drop shadow: the shadow one pixel right first, then the text.
struct ShadowText {
    std::string text;
    double x, y, colour, shadowColour;
};
std::vector<ShadowText> ShadowTexts() {
    std::vector<ShadowText> out;
    double colour = -1, shadowColour = -1;
    const std::vector<DrawCall>& d = Seen().draws;
    for (size_t i = 0; i < d.size(); ++i) {
        if (d[i].name == kDrawSetColour) colour = d[i].numbers[0];
        if (d[i].name != kDrawTextExt) continue;
        if (shadowColour < 0) {
            shadowColour = colour;
            continue;
        }
        out.push_back({d[i].text, d[i].numbers[0], d[i].numbers[1], colour, shadowColour});
        shadowColour = -1;
    }
    return out;
}

void DrawPanel(double panel, void (*draw)(CInstance*, CInstance*)) {
    Seen().draws.clear();
    draw(InstanceOf(panel), InstanceOf(panel));
}

// Only the leader's panel shows the star, red text on a yellow shadow; the other is black on white.
TEST_F(PlayDrawing, OnlyTheLeadersPanelShowsTheTurningStar) {
    const double panels[2] = {Elem(G::ScoreInstArr, 0), Elem(G::ScoreInstArr, 1)};
    const double xs[2] = {234, 672};
    // 50 steps a second: the star's frame moves every 50 div 6 = 8 steps, over its 6 frames.
    const struct {
        double s0, s1, heartBeat;
        int32_t leader;
        double frame;
    } cases[] = {{100, 50, 23, 0, 2}, {150, 400, 55, 1, 0}, {70, 70, 23, -1, 0}, {0, 0.5, 8 * 6 * 3 + 9, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.s0) + " to " + std::to_string(c.s1));
        SetSlot(panels[0], I::_MyScore, c.s0);
        SetSlot(panels[1], I::_MyScore, c.s1);
        Global(G::GameRoomHeartBeat) = c.heartBeat;
        for (int32_t p = 0; p < 2; ++p) {
            DrawPanel(panels[p], pfl_Object_ObjPlayerScore_Draw_0);
            const bool leads = p == c.leader;
            std::vector<DrawCall> stars;
            for (const DrawCall& d : Seen().draws)
                if (d.name == kDrawSprite) stars.push_back(d);
            ASSERT_EQ(stars.size(), leads ? 1u : 0u) << "panel " << p;
            if (leads) {
                EXPECT_EQ(stars[0].numbers,
                          (std::vector<double>{Tessarin::Sprite::SprPlayerScoreStar, c.frame, xs[p] + 4, 2 + 4}));
            }
            const std::vector<ShadowText> texts = ShadowTexts();
            ASSERT_EQ(texts.size(), 1u);
            EXPECT_EQ(texts[0].text, Num(Compiled::TargetSlot(int32_t(panels[p]), I::_MyScore)) == 0.5 ? "0.50"
                                                                                                        : std::to_string(int(p == 0 ? c.s0 : c.s1)));
            EXPECT_EQ(texts[0].x, xs[p] + 32);
            EXPECT_EQ(texts[0].y, 2 + 3) << "the line inside the panel";
            EXPECT_EQ(texts[0].colour, leads ? 255 : 0) << "panel " << p;
            EXPECT_EQ(texts[0].shadowColour, leads ? 65535 : 16777215) << "panel " << p;
            EXPECT_EQ(Seen().draws.front().name, kDrawSelf);
        }
    }
}

// In debug mode a panel shows the flashed message, or else the computer's last move for its player;
// only player 1's panel, and only after the game, shows the results so far.
TEST_F(PlayDrawing, DebugLinesOfTheScorePanels) {
    const double panels[2] = {Elem(G::ScoreInstArr, 0), Elem(G::ScoreInstArr, 1)};
    Global(G::Debug) = 1;
    Compiled::SetElement(Global(G::CfgPlayerType), 0, 1);
    Compiled::SetElement(Global(G::CfgPlayerType), 1, 0);
    Compiled::SetElement(Global(G::MoveMsg), 0, "best 12");
    Compiled::SetElement(Global(G::MoveMsg), 1, "never shown");
    Global(G::DebugGamesWon) = 3;
    Global(G::DebugGamesDrawn) = 1;
    Global(G::DebugGamesLost) = 2;
    auto texts = [](double panel) {
        DrawPanel(panel, pfl_Object_ObjPlayerScore_Draw_0);
        std::vector<DrawCall> out;
        for (const DrawCall& d : Seen().draws)
            if (d.name == kDrawText) out.push_back(d);
        return out;
    };
    const struct {
        const char* debugMsg;
        double state;
        int32_t panel;
        std::vector<std::pair<std::string, std::vector<double>>> lines;
    } cases[] = {
        {"", 0, 0, {{"best 12", {80, 560}}}},
        {"", 0, 1, {}},
        {"flash", 0, 0, {{"flash", {20, 24}}}},
        {"", 6, 1, {{"Stats W/D/L = 3 , 1 , 2 Total = 6", {512 - 180, 550}}}},
        {"flash", 6, 1, {{"flash", {20, 24}}, {"Stats W/D/L = 3 , 1 , 2 Total = 6", {512 - 180, 550}}}},
        {"", 6, 0, {{"best 12", {80, 560}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.debugMsg) + " state " + std::to_string(c.state) + " panel " + std::to_string(c.panel));
        Global(G::DebugMsg) = c.debugMsg;
        Global(G::GState) = c.state;
        const std::vector<DrawCall> drawn = texts(panels[c.panel]);
        ASSERT_EQ(drawn.size(), c.lines.size());
        for (size_t i = 0; i < drawn.size(); ++i) {
            EXPECT_EQ(drawn[i].text, c.lines[i].first);
            EXPECT_EQ(drawn[i].numbers, c.lines[i].second);
        }
    }
    Global(G::Debug) = 0;
    Global(G::DebugMsg) = "";
    Global(G::GState) = 0;
}

// The name panel shows the token set's name until the second turn or until the state leaves 0,
// then the player's name cut to 14 characters, and further, at a blank, to what the panel holds.
TEST_F(PlayDrawing, TheNamePanelShowsTheTokenSetUntilTheGameIsUnderWay) {
    Compiled::SetElement(Global(G::TextCharacterArr), 0, "Knights");
    Compiled::SetElement(Global(G::TextCharacterArr), 1, "Goblins");
    Compiled::SetElement(Global(G::CfgTokenSprIndex), 0, 1);
    Compiled::SetElement(Global(G::CfgPlayerName), 0, "Bartholomew Smithers");
    double panel = -4;
    CInstance* self = nullptr;
    CInstance* other = nullptr;
    for (CInstance* i : Compiled::With(O::ObjPlayerName, self, other))
        if (Num(Compiled::Slot(i, I::_Player)) == 0) panel = i->id;
    ASSERT_NE(panel, -4);
    const struct {
        double turn, state;
        const char* label;
    } cases[] = {{0, 0, "Goblins"}, {1, 0, "Goblins"}, {2, 0, "Bartholomew."}, {1, 3, "Bartholomew."}};
    for (const auto& c : cases) {
        Global(G::GameTurn) = c.turn;
        Global(G::GState) = c.state;
        DrawPanel(panel, pfl_Object_ObjPlayerName_Draw_0);
        const std::vector<ShadowText> texts = ShadowTexts();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].text, c.label) << "turn " << c.turn << " state " << c.state;
        EXPECT_EQ(texts[0].x, 2 + 8) << "clear of the panel's border";
        EXPECT_EQ(texts[0].y, 2 + 3) << "the line inside the panel";
        EXPECT_EQ(texts[0].colour, 0);
        EXPECT_EQ(texts[0].shadowColour, 16777215);
    }
}

CInstance* ControllerInstance() {
    CInstance* self = nullptr;
    CInstance* other = nullptr;
    for (CInstance* i : Compiled::With(O::ObjMain, self, other)) return i;
    return nullptr;
}

std::vector<DrawCall> DrawEnd() {
    CInstance* main = ControllerInstance();
    EXPECT_NE(main, nullptr);
    Seen().draws.clear();
    if (main != nullptr) pfl_Object_ObjMain_Draw_73(main, main);
    std::vector<DrawCall> texts;
    for (const DrawCall& d : Seen().draws)
        if (d.name == kDrawText) texts.push_back(d);
    return texts;
}

// Draw End marks each board's newly matched runs once, with the board's own player.
TEST_F(PlayDrawing, DrawEndMarksTheBoardsNewRunsOnce) {
    Global(G::TestMsg) = "";
    Global(G::DebugShowMouse) = 0;
    for (int32_t c : {10, 11, 12}) SetGridCell(1, c, 0);
    EXPECT_TRUE(DrawEnd().empty());
    ASSERT_EQ(Command_InstanceNumber(O::ObjMatchLine), 1);
    EXPECT_EQ(Num(Compiled::TargetSlot(O::ObjMatchLine, I::_X0)), 538 + 4) << "over player 1's board";
    DrawEnd();
    EXPECT_EQ(Command_InstanceNumber(O::ObjMatchLine), 1) << "a run is marked once";
}

// The test message in yellow unless it is the empty text (a number is drawn); the pointer's
// position in white, moved 60 left and 18 up in the right and lower halves of the room.
TEST_F(PlayDrawing, DrawEndOverlaysTheTestMessageAndThePointerPosition) {
    Global(G::DebugShowMouse) = 0;
    Global(G::TestMsg) = "";
    EXPECT_TRUE(DrawEnd().empty());
    Global(G::TestMsg) = "checking";
    std::vector<DrawCall> texts = DrawEnd();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "checking");
    EXPECT_EQ(texts[0].numbers, (std::vector<double>{100, 300}));
    EXPECT_EQ(Seen().draws[Seen().draws.size() - 2].numbers, (std::vector<double>{65535}));
    Global(G::TestMsg) = 7;
    texts = DrawEnd();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].numbers, (std::vector<double>{100, 300, 7}));

    Global(G::TestMsg) = "";
    Global(G::DebugShowMouse) = 1;
    const struct {
        int32_t x, y;
        double labelX, labelY;
        const char* label;
    } cases[] = {{100, 100, 100, 100, "100,100"}, {900, 500, 840, 482, "900,500"}, {511, 300, 511, 282, "511,300"},
                 {512, 299, 452, 299, "512,299"}};
    for (const auto& c : cases) {
        IO_QueueMouseMove(c.x, c.y);
        IO_Update();
        texts = DrawEnd();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].text, c.label);
        EXPECT_EQ(texts[0].numbers, (std::vector<double>{c.labelX, c.labelY})) << c.label;
        EXPECT_EQ(Seen().draws[Seen().draws.size() - 2].numbers, (std::vector<double>{16777215}));
    }
    Global(G::DebugShowMouse) = 0;
}

}  // namespace
}  // namespace RulesTest
