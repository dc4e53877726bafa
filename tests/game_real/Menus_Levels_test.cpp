// The levels screen: which levels are open, the mark each shows, the pages in
// both layouts, and choosing a level.

#include <cstdio>
#include <map>

#include "MenuGame.h"

namespace {

using namespace MenuGame;
using Compiled::Local;

// Bounds the loop that clears the stored results; the tests expect one button for each level, 0 to
// 499.
constexpr int32_t kLevels = 500;

class MenuLevels : public MenuTest {
protected:
    // The settings file is removed before pfl_Script_MainCreate runs, so the script finds nothing
    // stored. The results and the high level are set after it, because the script could otherwise
    // overwrite them.
    void SetUp() override {
        MenuTest::SetUp();
        std::remove((SaveArea() + "tessarin.ini").c_str());
        Script(pfl_Script_MainCreate);
        for (int32_t i = 0; i < kLevels; ++i) Compiled::SetElement(Global(G::CfgS), i, -1);
        Global(G::CfgHighLevel) = 0;
    }
    // The level buttons by their level (0-based).
    static std::map<int32_t, WidgetRow> Buttons() {
        // Two buttons with the same `_id` would collapse into one entry, so a caller's check for
        // 500 entries also proves the ids distinct.
        std::map<int32_t, WidgetRow> buttons;
        for (const WidgetRow& w : Widgets())
            if (w.object == O::obj_lightui_level_button)
                buttons[static_cast<int32_t>(Get(Local(w.instance), I::_id))] = w;
        return buttons;
    }
};

TEST_F(MenuLevels, ANewPlayerHasLevelOneOpenWithMarkZeroAndTheRestLocked) {
    Enter(R::RoomLevels);
    const auto buttons = Buttons();
    ASSERT_EQ(buttons.size(), 500u);
    EXPECT_EQ(Count(O::obj_lightui_panel), 10);
    for (const auto& [level, w] : buttons) {
        EXPECT_EQ(Get(Local(w.instance), I::_active), level == 0 ? 1 : 0) << level;
        EXPECT_EQ(Get(Local(w.instance), I::_index), 0) << level;
        // Levels count from 0 inside and from 1 on the button: level 0 shows 1.
        EXPECT_EQ(Get(Local(w.instance), I::_t), level + 1) << level;
    }
    // Every page: x 10, 97 ... 793 and y -10, 85 ... 370.
    EXPECT_EQ(buttons.at(0).x, 10);
    EXPECT_EQ(buttons.at(0).y, -10);
    // A page has ten columns 87 apart and five rows 95 apart. Level 49 is column 9, row 4: x = 10
    // + 9 * 87 = 793, y = -10 + 4 * 95 = 370. Level 50 begins the next page at the first corner
    // again.
    EXPECT_EQ(buttons.at(49).x, 793);
    EXPECT_EQ(buttons.at(49).y, 370);
    EXPECT_EQ(buttons.at(50).x, 10);
    EXPECT_EQ(buttons.at(50).y, -10);
    const auto ok = WidgetById("ButtonOK");
    ASSERT_TRUE(ok.has_value());
    EXPECT_EQ(ok->x, 908);
    EXPECT_EQ(ok->y, -36);
}

TEST_F(MenuLevels, TheMarkIsTheFirstDecimalOfTheStoredResult) {
    Global(G::CfgHighLevel) = 499;
    // The same 150 expects mark 3 on level 0 but 0 on level 1, so the first level departs from the
    // decimal rule. A result of -1 expects 0.
    const struct {
        int32_t level;
        double result;
        double mark;
    } cases[] = {{9, 1234.2, 2}, {10, 1234, 0}, {0, 150, 3}, {1, 150, 0}, {2, 300.1, 1}, {3, 99.3, 3}, {4, -1, 0}};
    for (const auto& c : cases) Compiled::SetElement(Global(G::CfgS), c.level, c.result);
    Enter(R::RoomLevels);
    const auto buttons = Buttons();
    for (const auto& c : cases) {
        EXPECT_EQ(Get(Local(buttons.at(c.level).instance), I::_index), c.mark) << c.level;
        EXPECT_EQ(Get(Local(buttons.at(c.level).instance), I::_active), 1) << c.level;
    }
    EXPECT_EQ(Get(Local(buttons.at(499).instance), I::_active), 1) << "all 500 open";
}

TEST_F(MenuLevels, PortraitPagesHold48LevelsAndTheEleventhTwenty) {
    PortraitDisplay portrait;
    Enter(R::RoomLevelsP);
    const auto buttons = Buttons();
    ASSERT_EQ(buttons.size(), 500u);
    EXPECT_EQ(Count(O::obj_lightui_panel), 11);
    // Buttons are counted by parent panel: ten panels of 48 and one of 20 make up the 500.
    std::map<double, int32_t> perPanel;
    for (const auto& [level, w] : buttons) ++perPanel[Get(Local(w.instance), I::_parent)];
    int32_t twenty = 0;
    for (const auto& [panel, n] : perPanel) {
        EXPECT_TRUE(n == 48 || n == 20) << n;
        twenty += n == 20 ? 1 : 0;
    }
    EXPECT_EQ(twenty, 1);
    // Six columns 87 apart and rows 102 apart. The last page begins at level 480, so level 498 is
    // its place 18: column 0, row 3. Level 499 is one column further, at x = 4 + 87 = 91.
    EXPECT_EQ(buttons.at(498).x, 4);
    EXPECT_EQ(buttons.at(499).x, 91);
    EXPECT_EQ(buttons.at(499).y, 4 + 3 * 102);
    EXPECT_EQ(buttons.at(47).x, 439);
    EXPECT_EQ(buttons.at(47).y, 718);
    EXPECT_EQ(WidgetById("ButtonOK")->x, 524);
}

TEST_F(MenuLevels, ChoosingLevel37SetsLevel36AndEscapeKeepsTheLevel) {
    // The high level of 40 opens level 36. The starting level 3 differs from 36, so a kept level
    // and a chosen one can be told apart.
    Global(G::CfgHighLevel) = 40;
    Global(G::CfgLevel) = 3;
    Enter(R::RoomLevels);
    Key(27);
    EXPECT_EQ(TakeRoomChange(), R::RoomMainMenu);
    EXPECT_EQ(Num(Global(G::CfgLevel)), 3);

    Enter(R::RoomLevels);
    Step(3);  // each widget places itself from its parent's place of the step before
    const WidgetRow button = Buttons().at(36);
    const int32_t x = static_cast<int32_t>(button.absX) + 20, y = static_cast<int32_t>(button.absY) + 20;
    Hover(x, y);
    Click(x, y);
    EXPECT_EQ(Num(Global(G::CfgLevel)), 36);
    EXPECT_EQ(TakeRoomChange(), R::RoomMainMenu);
}

}  // namespace
