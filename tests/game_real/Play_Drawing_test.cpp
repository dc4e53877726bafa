// The play room's pieces as drawn (the drawing built-ins recorded): a token
// mirrored for player 1, the decks' pulse and dimming.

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

}  // namespace
}  // namespace RulesTest
