// The hint callout of the play room on the real game's steps: its box, picture
// and justified text in both layouts, closed by a press (even in the frame
// it is made in, before it is ever drawn) or by its time-out of seven
// seconds at the rooms' 50 steps a second.

#include <algorithm>
#include <set>

#include "PlayFixtures.h"

namespace RulesTest {
namespace {

namespace V = Tessarin::Variable;

constexpr int32_t kHintLevel = 4;  // its hint shows in the level's first games

class HintCallout : public PlayFixtures {
protected:
    void TearDown() override {
        IO_ResetState();
        Global(G::IsLandscape) = 1;
    }
    static double Callout() { return InstanceOfObject(O::ObjCBT); }
    // The box's filled rounded rectangles this step (the callout is the only rounded box of the play room).
    static size_t Boxes() { return Draws(kDrawRoundrect, O::ObjCBT).size(); }
};

TEST_F(HintCallout, BoxPictureAndTextSpanTheRoomInBothLayouts) {
    struct Case {
        int32_t room, landscape;
        double left, top, right, bottom;  // the box
        double textLeft, textRight;
    } cases[] = {{Tessarin::Room::RoomGame, 1, 92, 500, 1016, 598, 176, 914},
                 {Tessarin::Room::RoomGameP, 0, 1, 860, 541, 958, 85, 530}};
    for (const Case& c : cases) {
        Global(G::IsLandscape) = c.landscape;
        Global(G::TextTrain4Count) = 4;
        EnterPlayRoom(kHintLevel, 5, c.room);
        ASSERT_NE(Callout(), -4) << "room " << c.room;
        Seen().draws.clear();
        Step();
        const std::vector<DrawCall>& d = Seen().draws;
        std::vector<DrawCall> box;
        size_t first = d.size();
        for (size_t i = 0; i < d.size(); ++i)
            if (d[i].name == kDrawRoundrect && d[i].object == O::ObjCBT) {
                if (box.empty()) first = i;
                box.push_back(d[i]);
            }
        ASSERT_EQ(box.size(), 3u) << "room " << c.room;
        EXPECT_EQ(box[0].numbers, (std::vector<double>{c.left, c.top, c.right, c.bottom, 0})) << "filled";
        EXPECT_EQ(box[1].numbers, (std::vector<double>{c.left, c.top, c.right, c.bottom, 1})) << "white outline";
        EXPECT_EQ(box[2].numbers, (std::vector<double>{c.left + 1, c.top + 1, c.right - 1, c.bottom - 1, 1}))
            << "grey outline";
        // The state each part is drawn in: black at 0.6, white, grey, then opaque yellow.
        std::vector<std::pair<std::string, double>> states;
        for (size_t i = first; i < d.size(); ++i) {
            if (d[i].name == kDrawSetAlpha || d[i].name == kDrawSetColour)
                states.emplace_back(d[i].name, d[i].numbers.at(0));
            if (d[i].name == kDrawSprite) break;
        }
        const std::vector<std::pair<std::string, double>> expected = {
            {kDrawSetColour, 16777215}, {kDrawSetColour, 8421504}, {kDrawSetAlpha, 1}, {kDrawSetColour, 65535}};
        EXPECT_EQ(states, expected);
        EXPECT_EQ(d[first - 1].name, kDrawSetColour);
        EXPECT_EQ(d[first - 1].numbers, std::vector<double>{0});
        EXPECT_EQ(d[first - 2].name, kDrawSetAlpha);
        EXPECT_EQ(d[first - 2].numbers, std::vector<double>{0.6});
        // The character picture inside the box's corner.
        std::vector<DrawCall> picture;
        for (const DrawCall& s : Draws(kDrawSprite, O::ObjCBT))
            if (s.numbers.at(0) == Tessarin::Sprite::spr_char) picture.push_back(s);
        ASSERT_EQ(picture.size(), 1u);
        EXPECT_EQ(picture[0].numbers, (std::vector<double>{Tessarin::Sprite::spr_char, 0, c.left + 2, c.top + 2}));
        // The hint's words, from 4 pixels right of the picture, the first line 2 below the top,
        // lines 40 apart.
        std::vector<DrawCall> words;
        for (const DrawCall& t : Draws(kDrawText, O::ObjCBT))
            if (t.numbers.size() == 2 && t.numbers[1] >= c.top && t.numbers[1] < c.bottom) words.push_back(t);
        ASSERT_FALSE(words.empty());
        EXPECT_EQ(words[0].numbers, (std::vector<double>{c.textLeft, c.top + 2}));
        EXPECT_EQ(words[0].text, "Use");
        double rightmost = 0;
        for (const DrawCall& t : words) {
            EXPECT_GE(t.numbers[0], c.textLeft) << t.text;
            EXPECT_LT(t.numbers[0], c.textRight) << t.text;
            const double line = (t.numbers[1] - (c.top + 2)) / 40;
            EXPECT_EQ(line, std::floor(line)) << t.text << " at " << t.numbers[1];
            rightmost = std::max(rightmost, t.numbers[0]);
        }
        EXPECT_GT(rightmost, (c.textLeft + c.textRight) / 2) << "the text runs across the box";
    }
}

// A press in the step the callout is made in closes it in that same step:
// it is never drawn.
TEST_F(HintCallout, PressInItsFirstFrameClosesItUndrawn) {
    Global(G::TextTrain4Count) = 4;
    Global(G::CfgLevel) = kHintLevel;
    Random_SetSeed(6);
    IO_ResetState();
    IO_Update();  // input from here on reaches the steps
    Run_GotoRoom(Tessarin::Room::RoomGame);
    Global(G::GState) = 0;
    MouseDown(700, 20);  // the press that comes with the room's first frame
    Seen().draws.clear();
    Step();
    EXPECT_EQ(Num(Global(G::TextTrain4Count)), 2) << "the level set up its hint";
    EXPECT_EQ(Command_InstanceNumber(O::ObjCBT), 0);
    EXPECT_EQ(Boxes(), 0u);
    for (const DrawCall& s : Draws(kDrawSprite, O::ObjCBT)) EXPECT_NE(s.numbers.at(0), Tessarin::Sprite::spr_char);
}

// Escape in the callout's first seconds: the pause menu comes above it, and
// above everything else of the play room.
TEST_F(HintCallout, ThePauseMenuIsAboveItAndEverythingElse) {
    Global(G::TextTrain4Count) = 4;
    EnterPlayRoom(kHintLevel, 8);
    ASSERT_NE(Callout(), -4);
    IO_QueueKeyDown(27, false);  // Escape
    Step();
    IO_QueueKeyUp(27);
    const std::set<double> menuObjects = {O::obj_lightui_window, O::obj_lightui_icon_button, O::obj_lightui_label,
                                          O::obj_lightui_slider};
    double menuLowest = -1e18, roomHighest = 1e18;  // the menu's top is its least depth
    size_t menuInstances = 0;
    CInstance* self = nullptr;
    CInstance* other = nullptr;
    for (CInstance* i : Compiled::With(-3, self, other)) {  // every instance
        const double depth = Num(Compiled::BuiltinGet(i, V::depth));
        if (menuObjects.count(Num(Compiled::BuiltinGet(i, V::object_index)))) {
            menuLowest = std::max(menuLowest, depth);
            ++menuInstances;
        } else {
            roomHighest = std::min(roomHighest, depth);
        }
    }
    EXPECT_GT(menuInstances, 8u);
    EXPECT_LT(menuLowest, roomHighest) << "a play room instance is drawn over the pause menu";
    EXPECT_EQ(Num(Global(G::GState)), 5) << "paused";
}

// Seven seconds at 50 steps a second: drawn 349 steps after its first step,
// gone 350 steps after it; a press closes it at once.
TEST_F(HintCallout, TimeOutClosesItAfter350StepsAndAPressAtOnce) {
    Global(G::TextTrain4Count) = 4;
    EnterPlayRoom(kHintLevel, 7);
    ASSERT_EQ(RoomSpeed(), 50);
    const double callout = Callout();
    ASSERT_NE(callout, -4);
    EXPECT_EQ(Get(callout, V::depth), -1000000) << "over everything";
    Step(348);
    Seen().draws.clear();
    Step();
    EXPECT_EQ(Boxes(), 3u) << "still drawn 349 steps after its first";
    Seen().draws.clear();
    Step();
    EXPECT_EQ(Command_InstanceNumber(O::ObjCBT), 0) << "gone 350 steps after its first";
    EXPECT_EQ(Boxes(), 0u);

    Global(G::TextTrain4Count) = 4;
    EnterPlayRoom(kHintLevel, 8);
    Step(10);
    ASSERT_EQ(Command_InstanceNumber(O::ObjCBT), 1);
    MouseDown(700, 20);
    Seen().draws.clear();
    Step();
    EXPECT_EQ(Command_InstanceNumber(O::ObjCBT), 0) << "closed by the press";
    EXPECT_EQ(Boxes(), 0u);
}

// A callout made without a hint or a time-out of its creator's: the box and
// the picture without words, closed 250 steps (its own five seconds)
// after its first step.
TEST_F(HintCallout, WithoutTextShowsBoxAndPictureAndClosesAfterFiveSeconds) {
    EnterPlayRoom(200, 9);  // no hint at this level
    ASSERT_EQ(Command_InstanceNumber(O::ObjCBT), 0);
    CallByName("instance_create", {92, 500, O::ObjCBT});
    Seen().draws.clear();
    Step();
    EXPECT_EQ(Boxes(), 3u);
    size_t pictures = 0;
    for (const DrawCall& d : Draws(kDrawSprite, O::ObjCBT)) pictures += d.numbers.at(0) == Tessarin::Sprite::spr_char;
    EXPECT_EQ(pictures, 1u);
    for (const DrawCall& t : Draws(kDrawText, O::ObjCBT))
        EXPECT_FALSE(t.numbers.size() == 2 && t.numbers[1] >= 500 && t.numbers[1] < 598) << "no words: " << t.text;
    Step(249);
    EXPECT_EQ(Command_InstanceNumber(O::ObjCBT), 1) << "249 steps after its first";
    Step();
    EXPECT_EQ(Command_InstanceNumber(O::ObjCBT), 0) << "gone 250 steps after its first";
}

}  // namespace
}  // namespace RulesTest
