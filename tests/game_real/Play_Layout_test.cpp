// The layout of both play rooms: every panel (the name and score panels, the
// pause button) and every deck card lies inside the room and off both boards,
// no two of them overlap, the deck counts stand clear of them all, and a name
// too long for its panel is cut to fit inside it, clear of its rounded border.

#include <algorithm>
#include <string>
#include <vector>

#include "Files/Graphics/Graphics_Text.h"
#include "PlayFixtures.h"

namespace RulesTest {
namespace {

namespace V = Tessarin::Variable;

struct Box {
    std::string what;
    double left, top, right, bottom;
    bool Overlaps(const Box& b) const { return left < b.right && b.left < right && top < b.bottom && b.top < bottom; }
    // Grows to take in b as well.
    void Cover(const Box& b) {
        left = std::min(left, b.left);
        top = std::min(top, b.top);
        right = std::max(right, b.right);
        bottom = std::max(bottom, b.bottom);
    }
};

std::string Describe(const Box& b) {
    return b.what + " (" + std::to_string(static_cast<int>(b.left)) + "," + std::to_string(static_cast<int>(b.top)) +
           " to " + std::to_string(static_cast<int>(b.right)) + "," + std::to_string(static_cast<int>(b.bottom)) + ")";
}

struct Room {
    int32_t room, landscape;
    const char* name;
};
constexpr Room kRooms[] = {{Tessarin::Room::RoomGame, 1, "the wide room"}, {Tessarin::Room::RoomGameP, 0, "the tall room"}};

class PlayLayout : public PlayFixtures, public ::testing::WithParamInterface<Room> {
protected:
    void SetUp() override {
        PlayFixtures::SetUp();
        Global(G::IsLandscape) = GetParam().landscape;
        EnterPlayRoom(3, 17, GetParam().room);
    }
    void TearDown() override { Global(G::IsLandscape) = 1; }

    // The box an instance's sprite covers at its scale.
    static Box SpriteBox(CInstance* i, const std::string& what) {
        const double x = i->x, y = i->y;
        return {what, x, y, x + Num(Compiled::BuiltinGet(i, V::sprite_width)),
                y + Num(Compiled::BuiltinGet(i, V::sprite_height))};
    }
    static std::vector<Box> Boxes(int32_t object, const char* what) {
        std::vector<Box> boxes;
        CInstance* self = nullptr;
        CInstance* other = nullptr;
        for (CInstance* i : Compiled::With(object, self, other))
            boxes.push_back(SpriteBox(i, std::string(what) + " of player " +
                                             std::to_string(static_cast<int>(Num(Compiled::Slot(i, I::_Player))))));
        return boxes;
    }
    // The name and score panels, the pause button and the deck cards.
    static std::vector<Box> PanelsAndCards() {
        std::vector<Box> all = Boxes(O::ObjPlayerName, "the name panel");
        for (const Box& b : Boxes(O::ObjPlayerScore, "the score panel")) all.push_back(b);
        all.push_back(SpriteBox(InstanceOf(InstanceOfObject(O::ObjButtonPause)), "the pause button"));
        for (const Box& b : Boxes(O::ObjDeck, "the deck card")) all.push_back(b);
        return all;
    }
    // A board's cells with the frame drawn two pixels around them.
    static Box BoardBox(int32_t p) {
        const int32_t b = static_cast<int32_t>(Board(p));
        auto cell = [b](int32_t slot, int32_t n) { return Num(Compiled::TargetSlot(b, slot, n)); };
        return {"the board of player " + std::to_string(p), cell(I::_GridX1, 0) - 2, cell(I::_GridY1, 0) - 2,
                cell(I::_GridX2, 24) + 2, cell(I::_GridY2, 24) + 2};
    }
};

TEST_P(PlayLayout, PanelsAndDeckCardsStayInsideTheRoomOffTheBoardsAndApart) {
    const double w = Get(Board(0), V::room_width), h = Get(Board(0), V::room_height);
    const std::vector<Box> boards = {BoardBox(0), BoardBox(1)};
    // A card is its player's portrait (under the token in hand): no panel may cover it either.
    const std::vector<Box> items = PanelsAndCards();
    ASSERT_EQ(items.size(), 7u);

    for (const std::vector<Box>* group : {&boards, &items})
        for (const Box& b : *group)
            EXPECT_TRUE(b.left >= 0 && b.top >= 0 && b.right <= w && b.bottom <= h)
                << Describe(b) << " is cut by the edge of " << GetParam().name;
    for (const Box& b : items)
        for (const Box& board : boards)
            EXPECT_FALSE(b.Overlaps(board)) << Describe(b) << " lies on " << Describe(board) << " in " << GetParam().name;
    for (size_t i = 0; i < items.size(); ++i)
        for (size_t j = i + 1; j < items.size(); ++j)
            EXPECT_FALSE(items[i].Overlaps(items[j]))
                << Describe(items[i]) << " overlaps " << Describe(items[j]) << " in " << GetParam().name;
    EXPECT_FALSE(boards[0].Overlaps(boards[1]));
}

// The counts of a deck stand inside the room, off the boards, the cards and
// every panel (the pause button at the room's corner included) but the score
// panel they hang from (in the tall room the first tile starts over its foot),
// and apart from each other: four pictures (two kinds, the Block and the Fire:
// the most that a token set of each player's own deals) and five (three kinds
// of a shared set, which the upper levels deal).
TEST_P(PlayLayout, TheDeckCountsStandClearOfTheCardsPanelsAndPauseButton) {
    const double w = Get(Board(0), V::room_width), h = Get(Board(0), V::room_height);
    std::vector<Box> others = PanelsAndCards();
    others.push_back(BoardBox(0));
    others.push_back(BoardBox(1));
    ASSERT_EQ(std::count_if(others.begin(), others.end(), [](const Box& b) { return b.what == "the pause button"; }),
              1);
    const std::vector<int32_t> decks[] = {{0, 1, 4, 5}, {0, 1, 2, 4, 5}};
    for (const std::vector<int32_t>& deck : decks)
        for (int32_t p = 0; p < 2; ++p) {
            const std::string of = " of player " + std::to_string(p) + "'s deck of " + std::to_string(deck.size()) +
                                   " pictures in " + GetParam().name;
            Waiting(p, deck);
            Seen().draws.clear();
            Compiled::CallScript(pfl_Script_BoardDrawRemainingTokens, InstanceOf(Board(p)), InstanceOf(Board(p)));
            const std::vector<DrawCall> pictures = Draws(kDrawSpriteExt), texts = Draws(kDrawText),
                                        frames = Draws(kDrawRoundrect);
            ASSERT_EQ(pictures.size(), deck.size());
            ASSERT_EQ(texts.size(), deck.size());
            // A tile: its picture at its scale, its count (in the font the script
            // leaves set) and its frame where one is drawn; neighbours' counts and
            // frames stay apart.
            std::vector<Box> counts, frameBoxes, tiles;
            for (size_t k = 0; k < deck.size(); ++k) {
                const std::string tile = "tile " + std::to_string(k) + of;
                const DrawNumbers& picture = pictures[k].numbers;
                const double x = picture.at(2), y = picture.at(3), tx = texts[k].numbers.at(0),
                             ty = texts[k].numbers.at(1);
                const char* text = texts[k].text.c_str();
                counts.push_back({"the count of " + tile, tx, ty, tx + Text_StringWidth(text, -1, -1),
                                  ty + Text_StringHeight(text, -1, -1)});
                Box box{tile, std::min(x, tx), std::min(y, ty),
                        x + Num(CallByName("sprite_get_width", {picture.at(0)})) * picture.at(4),
                        y + Num(CallByName("sprite_get_height", {picture.at(0)})) * picture.at(5)};
                box.Cover(counts.back());
                if (!frames.empty()) {
                    const DrawNumbers& f = frames[2 * k].numbers;
                    frameBoxes.push_back({"the frame of " + tile, f.at(0), f.at(1), f.at(2), f.at(3)});
                    box.Cover(frameBoxes.back());
                }
                tiles.push_back(box);
            }
            for (const std::vector<Box>* row : {&counts, &frameBoxes})
                for (size_t k = 1; k < row->size(); ++k)
                    EXPECT_FALSE((*row)[k].Overlaps((*row)[k - 1]))
                        << Describe((*row)[k]) << " overlaps " << Describe((*row)[k - 1]);
            for (const Box& tile : tiles) {
                EXPECT_TRUE(tile.left >= 0 && tile.top >= 0 && tile.right <= w && tile.bottom <= h)
                    << Describe(tile) << " is cut by the room's edge";
                for (const Box& b : others)
                    if (b.what != "the score panel of player " + std::to_string(p))
                        EXPECT_FALSE(tile.Overlaps(b)) << Describe(tile) << " overlaps " << Describe(b);
            }
        }
}

// Once the game is under way a panel shows its player's name, in the small
// font the last reset left: a short one whole, a long one cut and ended with
// "." so that it ends inside the panel, and either starts clear of the border.
TEST_P(PlayLayout, ANameIsCutToFitItsPanelClearOfItsBorder) {
    Global(G::GameTurn) = 2;
    struct Case {
        const char* name;
        bool cut;
    } cases[] = {{"Ann", false},
                 {"Adabobzoe", !GetParam().landscape},
                 {"Nebuchadnezzar", true},
                 {"Bartholomew Smithers", true},  // cut at the blank
                 {"WWWWWWWWWWWWWWWW", true}};
    CInstance* self = nullptr;
    CInstance* other = nullptr;
    for (const Case& c : cases)
        for (CInstance* panel : Compiled::With(O::ObjPlayerName, self, other)) {
            const int32_t p = static_cast<int32_t>(Num(Compiled::Slot(panel, I::_Player)));
            SCOPED_TRACE(std::string(c.name) + ", player " + std::to_string(p) + ", " + GetParam().name);
            Compiled::SetElement(Global(G::CfgPlayerName), p, Local(c.name));
            Graphics_SetFont(Tessarin::Font::FontSmall);
            Seen().draws.clear();
            pfl_Object_ObjPlayerName_Draw_0(panel, panel);
            const std::vector<DrawCall> texts = Draws(kDrawTextExt, O::ObjPlayerName);
            ASSERT_EQ(texts.size(), 2u) << "the shadow, then the text";
            const std::string shown = texts[1].text;
            if (c.cut) {
                EXPECT_EQ(shown.back(), '.');
                EXPECT_NE(shown[shown.size() - 2], ' ') << "a blank before the dot";
                EXPECT_EQ(std::string(c.name).compare(0, shown.size() - 1, shown, 0, shown.size() - 1), 0) << shown;
            } else {
                EXPECT_EQ(shown, c.name);
            }
            Graphics_SetFont(Tessarin::Font::FontSmall);
            const Box box = SpriteBox(panel, "the panel");
            const double left = texts[1].numbers[0], right = left + Text_StringWidth(shown.c_str(), -1, -1);
            EXPECT_GE(left, box.left + 6) << "the name touches the panel's left border";
            EXPECT_LE(right, box.right - 12) << "\"" << shown << "\" runs into the panel's right border";
        }
}

INSTANTIATE_TEST_SUITE_P(Rooms, PlayLayout, ::testing::ValuesIn(kRooms),
                         [](const ::testing::TestParamInfo<Room>& info) {
                             return std::string(info.param.landscape ? "Wide" : "Tall");
                         });

}  // namespace
}  // namespace RulesTest
