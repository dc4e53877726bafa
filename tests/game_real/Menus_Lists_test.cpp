// The list screens: the help text's lines and colours, the high-score table's
// order and texts read from a settings file fixture, and the typed name entry
// (stored names offered, the typed name handed on trimmed, nothing left
// behind by a visit).

#include <algorithm>
#include <cstdio>
#include <map>
#include <tuple>

#include "MenuGame.h"
#include "SettingsText.h"

namespace {

using namespace MenuGame;
using Compiled::Local;

// A player section as the settings file holds it.
std::string PlayerSection(int n, const std::string& name, int level, double score) {
    // The text is cut at 255 characters, so names must stay short. %g keeps six significant
    // digits: 99999 is written as it is, while 1000000 would become 1e+06.
    char text[256];
    std::snprintf(text, sizeof text, "[Player%d]\r\nCfgPlayerName0=\"%s\"\r\nCfgHighLevel=\"%d\"\r\nCfgTotScr=\"%g\"\r\n", n,
                  name.c_str(), level, score);
    return text;
}

// The labels of the room: text and colour by their place (y, then x) in their parent.
struct Label {
    // The fields stand in sorting order, y before x, and the brace initialisers in Labels() and in
    // the help test rely on that order.
    double y, x;
    std::string text;
    double colour;
};
// Turns the room's label widgets into rows in reading order, so that tests can compare them by
// index whatever order Widgets() returns them in. Two labels at the same place would have no fixed
// order between them.
std::vector<Label> Labels() {
    std::vector<Label> labels;
    for (const WidgetRow& w : MenuTest::Widgets())
        if (w.object == O::obj_lightui_label)
            labels.push_back({w.y, w.x, MenuTest::GetText(Local(w.instance), I::_t), MenuTest::Get(Local(w.instance), I::_color)});
    std::sort(labels.begin(), labels.end(),
              [](const Label& a, const Label& b) { return std::tie(a.y, a.x) < std::tie(b.y, b.x); });
    return labels;
}

class MenuLists : public MenuTest {
protected:
    // The file is removed before the script runs, so that the script starts without stored
    // players. CfgFirstTimer is cleared after it, because a first start makes the main menu ask
    // for the name entry by itself, which would disturb the checks on room changes.
    void SetUp() override {
        MenuTest::SetUp();
        std::remove((SaveArea() + kIni).c_str());
        Script(pfl_Script_MainCreate);
        Global(G::CfgFirstTimer) = 0;
    }
};

TEST_F(MenuLists, HelpLinesTakeOneRowEachAndANumberColoursTheNextLineOnly) {
    // The help text is a global, so the original is kept and put back right after the room is
    // entered. That comes before the first ASSERT, which could leave the test early with the
    // fixture still in place.
    const Local saved = Local(Global(G::TextHelpArr));
    Local lines;
    // Eight items give five labels. 65535 colours "Rules" and 255 colours "Tips"; the lines after
    // them fall back to 16777215. The empty text still takes a row, and the closing 7 has no line
    // after it, so it yields no label.
    const Local items[] = {Local(65535), Local("Rules"), Local("play"), Local(""), Local(255), Local("Tips"),
                           Local("last"), Local(7)};
    for (int32_t i = 0; i < 8; ++i) Compiled::SetElement(lines, i, items[i]);
    Global(G::TextHelpArr) = lines;
    Enter(R::RoomHelp);
    Global(G::TextHelpArr) = saved;
    const std::vector<Label> labels = Labels();
    const std::vector<Label> expected = {
        {0, 8, "Rules", 65535}, {36, 8, "play", 16777215}, {72, 8, "", 16777215}, {108, 8, "Tips", 255}, {144, 8, "last", 16777215}};
    ASSERT_EQ(labels.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(labels[i].y, expected[i].y) << i;
        EXPECT_EQ(labels[i].x, expected[i].x) << i;
        EXPECT_EQ(labels[i].text, expected[i].text) << i;
        EXPECT_EQ(labels[i].colour, expected[i].colour) << i;
    }
    EXPECT_EQ(Get(Local(First(O::obj_lightui_window)), I::_x), 256);
    EXPECT_EQ(WidgetById("ButtonOK")->x, 524);
    EXPECT_EQ(WidgetById("ButtonOK")->y, -36);
    EXPECT_EQ(Get(Local(First(O::obj_lightui_scroll_box)), I::_h), 388);
    Step(2);
    Key(27);
    EXPECT_EQ(TakeRoomChange(), R::RoomMainMenu);
}

TEST_F(MenuLists, HighScoresOrderByScoreThenLevelAndNeverListTheGuest) {
    // The guest's 99999 would lead the table if it were listed. Ann and Bo tie at 5000, so their
    // levels, 12 and 40, decide. "Old", with level 500, is expected to be missing too, although
    // 9999 beats the other scores.
    WriteFile(SaveArea() + kIni, PlayerSection(0, "Player 1", 3, 99999) + PlayerSection(1, "Ann", 12, 5000) +
                                     PlayerSection(2, "Bo", 40, 5000) + PlayerSection(3, "Cy", 6, 573) +
                                     PlayerSection(4, "Di", 122, 5) + PlayerSection(5, "Ed", 41, 57) +
                                     PlayerSection(6, "Old", 500, 9999));
    Enter(R::RoomScores);
    std::vector<Label> rows;
    // Labels above y 10 and those at x 295 and 380 are dropped. Three are left for each player:
    // place with name, level and score.
    for (const Label& l : Labels())
        if (l.y >= 10 && l.x != 295 && l.x != 380) rows.push_back(l);
    // The level shown is the stored one plus 1, so Bo's 40 reads 41. Each missing digit is padded
    // with two blanks, up to three digits for the level and four for the score: 7 gets four
    // blanks, 573 gets two.
    const std::vector<std::vector<std::string>> expected = {{" 1. Bo", "  41", "5000"},
                                                            {" 2. Ann", "  13", "5000"},
                                                            {" 3. Cy", "    7", "  573"},
                                                            {" 4. Ed", "  42", "    57"},
                                                            {" 5. Di", "123", "      5"}};
    // Must stop the test on a wrong count, since the checks below index three labels for each
    // expected row.
    ASSERT_EQ(rows.size(), expected.size() * 3);
    for (size_t r = 0; r < expected.size(); ++r)
        for (size_t c = 0; c < 3; ++c) EXPECT_EQ(rows[r * 3 + c].text, expected[r][c]) << r << "," << c;
    // Indexes 0, 3 and 12 are the first labels of places 1, 2 and 5. Rows are 60 apart from y 10,
    // so place 5 lies at 4 * 60 + 10 = 250.
    EXPECT_EQ(rows[0].colour, Num(Builtin(B::make_colour_rgb, 220, 180, 10)));
    EXPECT_EQ(rows[3].colour, 12632256);
    EXPECT_EQ(rows[12].colour, 16777215);
    EXPECT_EQ(rows[12].y, 4 * 60 + 10);
    EXPECT_EQ(Count(O::obj_lightui_icon_button), 4) << "three medals and the OK icon";
    EXPECT_EQ(WidgetById("ButtonOK")->y, -36);
    EXPECT_EQ(Get(Local(First(O::obj_lightui_scroll_box)), I::_h), 358);
    Step(2);
}

// Numbers that are none, or negative, read as 0, with a warning each.
TEST_F(MenuLists, HighScoresReadDamagedNumbersAsZero) {
    // Four damaged forms: no number at all, a negative score, a negative level, and 1e400, which
    // is too large for a double.
    WriteFile(SaveArea() + kIni, PlayerSection(1, "Ann", 12, 5000) +
                                     "[Player2]\r\nCfgPlayerName0=\"Bo\"\r\nCfgHighLevel=\"nan\"\r\nCfgTotScr=\"-50\"\r\n" +
                                     "[Player3]\r\nCfgPlayerName0=\"Cy\"\r\nCfgHighLevel=\"-4\"\r\nCfgTotScr=\"1e400\"\r\n");
    // Marks the end of the output so far, so that a warning printed earlier cannot satisfy the
    // search below.
    const size_t outputAt = Output().text.size();
    Enter(R::RoomScores);
    std::vector<std::string> rows;
    for (const Label& l : Labels())
        if (l.y >= 10 && l.x != 295 && l.x != 380) rows.push_back(l.text);
    // Bo and Cy both come down to score 0 and level 0, shown as 1, so they tie. Cy, stored after
    // Bo, is expected first.
    EXPECT_EQ(rows, (std::vector<std::string>{" 1. Ann", "  13", "5000", " 2. Cy", "    1", "      0", " 3. Bo", "    1",
                                              "      0"}));
    const std::string output = Output().text.substr(outputAt);
    for (const char* bad : {"[Player2] CfgHighLevel=\"nan\"", "[Player2] CfgTotScr=\"-50\"", "[Player3] CfgHighLevel=\"-4\"",
                            "[Player3] CfgTotScr=\"1e400\""})
        EXPECT_NE(output.find(bad), std::string::npos) << bad << "\n" << output;
}

TEST_F(MenuLists, HighScoresOfThreeEqualPlayersFollowTheQueuesTieRule) {
    // With score and level equal, the order is neither that of the sections nor its reverse. Ann
    // is listed although she sits in Player0, so that section alone does not mark the guest.
    WriteFile(SaveArea() + kIni,
              PlayerSection(0, "Ann", 9, 700) + PlayerSection(1, "Bo", 9, 700) + PlayerSection(2, "Cy", 9, 700));
    Enter(R::RoomScores);
    std::vector<std::string> names;
    for (const Label& l : Labels())
        if (l.x == 70) names.push_back(l.text);
    EXPECT_EQ(names, (std::vector<std::string>{" 1. Ann", " 2. Cy", " 3. Bo"}));
}

TEST_F(MenuLists, TypedNameEntryListsTheStoredNamesAndHandsOnTheTypedNameTrimmed) {
    // The current name is "Bo", so the stored "BO" is left out. "player 1" differs from the
    // guest's "Player 1" in case and stays. Ann is stored twice and is offered twice.
    WriteFile(SaveArea() + kIni, PlayerSection(0, "Player 1", 0, 0) + PlayerSection(1, "Ann", 0, 0) +
                                     PlayerSection(2, "BO", 0, 0) + PlayerSection(3, "player 1", 0, 0) +
                                     PlayerSection(4, "Ann", 0, 0));
    Compiled::SetElement(Global(G::CfgPlayerName), 0, Local("Bo"));
    EnterNameEntry(R::RoomUsersKb);
    // Keyed by y, so comparing the maps also checks the order on the screen: sections 4, 3 and 1
    // from top to bottom, 75 apart.
    std::map<double, std::string> buttons;
    for (const WidgetRow& w : Widgets())
        if (w.object == O::obj_lightui_menu_button) buttons[w.y] = w.id;
    // Section 19 first; the guest test counts case, the current-name test does not.
    EXPECT_EQ(buttons, (std::map<double, std::string>{{50, "Ann"}, {125, "player 1"}, {200, "Ann"}}));
    const Local box = Global(G::InputBoxNameInst);
    EXPECT_EQ(GetBuiltin(box, V::x), 409);
    EXPECT_EQ(GetBuiltin(box, V::y), 95);
    EXPECT_EQ(GetText(box, I::InputBoxText), "Bo");
    EXPECT_EQ(Get(box, I::InputBoxCursorPosition), 2);
    EXPECT_EQ(Get(box, I::InputBoxActive), 1);

    // Typed with blanks around it; Escape (on its release) keeps the text.
    Run(pfl_Script_inputbox_set_text, box, Local("  Zed "));
    // Press and release are queued separately here, unlike in Key(), so that the step between them
    // can be checked.
    IO_QueueKeyDown(27, false);
    Step();
    EXPECT_EQ(TakeRoomChange(), kRoomChangeNone) << "Escape acts on its release";
    IO_QueueKeyUp(27);
    Step();
    EXPECT_EQ(TakeRoomChange(), R::RoomMainMenu);
    // The main menu is what takes the name over: the typed "  Zed " becomes the player "Zed" only
    // after this room is entered.
    Enter(R::RoomMainMenu);
    EXPECT_EQ(Text(Global(G::NewPlayerName)), "Zed");
    EXPECT_EQ(TextAt(G::CfgPlayerName, 0), "Zed");

    // Enter keeps the text too, and picking nothing leaves the current name: no switch.
    EnterNameEntry(R::RoomUsersKb);
    Key(13);
    EXPECT_EQ(TakeRoomChange(), R::RoomMainMenu);
    Enter(R::RoomMainMenu);
    EXPECT_EQ(TakeRoomChange(), kRoomChangeNone);
    EXPECT_EQ(TextAt(G::CfgPlayerName, 0), "Zed");
}

TEST_F(MenuLists, TheKeyboardSwitchButtonsKeepTheChoiceAndTheFooterLinkDoesNothing) {
    // `keyboard` is the value CfgKeyboard must hold after the click and `next` is the room asked
    // for: 0 goes with the on-screen keyboard, 1 with typing.
    struct Case {
        int32_t room;
        int32_t button;
        int32_t x, y;  // over the button
        double keyboard;
        int32_t next;
    };
    const Case cases[] = {{R::RoomUsersKb, O::ObjButtonKbScreen, 500, 560, 0, R::RoomUsersVkb},
                          {R::RoomUsersVkb, O::ObjButtonKb, 440, 560, 1, R::RoomUsersKb}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.room);
        EnterNameEntry(c.room);
        ASSERT_NE(First(c.button), -4);
        Hover(c.x, c.y);
        ReleaseRight(c.x, c.y);  // a release alone, of either button, counts
        EXPECT_EQ(Num(Global(G::CfgKeyboard)), c.keyboard);
        EXPECT_EQ(TakeRoomChange(), c.next);
        // The pointer has to rest on the button during the 100 steps; the `_hover` check below
        // proves that it did, so a missing tooltip is not due to a pointer that moved away.
        MouseTo(c.x, c.y);
        // The tooltip flag never rises: the empty Alarm 0 replaces the parent's.
        Step(100);
        EXPECT_EQ(Get(Local(First(c.button)), I::_tooltipShow), 0);
        EXPECT_EQ(Get(Local(First(c.button)), I::_hover), 1);
    }
    Enter(R::RoomHelp);
    ClearDraws();
    Hover(400, 560);
    Click(400, 560);
    EXPECT_EQ(TakeRoomChange(), kRoomChangeNone);
    // Looks at the first argument of every recorded draw, whichever function drew it.
    for (const Recorded& r : Draws()) EXPECT_NE(r.Num(0), Tessarin::Sprite::SprEmbervale) << r.name;
}

// A switch of keyboard takes what was typed along, both ways (the on-screen
// keyboard's 14-character limit aside), and the current player stays.
TEST_F(MenuLists, WhatWasTypedGoesAlongToTheOtherKeyboardAndBack) {
    // The current name differs from what is typed, so the last check can show that switching
    // keyboards did not adopt the typed text.
    Compiled::SetElement(Global(G::CfgPlayerName), 0, Local("Bo"));
    EnterNameEntry(R::RoomUsersKb);
    Run(pfl_Script_inputbox_set_text, Global(G::InputBoxNameInst), Local("Ann Lee"));
    Hover(500, 560);
    ReleaseRight(500, 560);  // over the on-screen keyboard's button
    ASSERT_EQ(TakeRoomChange(), R::RoomUsersVkb);
    Enter(R::RoomUsersVkb);
    const Local vkb(First(O::ObjRoomUsersVkb));
    EXPECT_EQ(GetText(vkb, I::_KeyString), "Ann Lee");

    // Sets the on-screen keyboard's text directly instead of clicking its keys. The new text has
    // nine characters, which is the cursor position expected after the way back.
    Set(vkb, I::_KeyString, Local("Ann Leeds"));
    Hover(440, 560);
    ReleaseRight(440, 560);  // over the typed entry's button
    ASSERT_EQ(TakeRoomChange(), R::RoomUsersKb);
    Enter(R::RoomUsersKb);
    const Local box = Global(G::InputBoxNameInst);
    EXPECT_EQ(GetText(box, I::InputBoxText), "Ann Leeds");
    EXPECT_EQ(Get(box, I::InputBoxCursorPosition), 9) << "typing goes on at the end";
    EXPECT_EQ(TextAt(G::CfgPlayerName, 0), "Bo");
}

TEST_F(MenuLists, VisitsToTheNameEntryLeaveNoBoxNorStackBehind) {
    // The id given to a new stack is the probe, and the stack is destroyed at once so that the
    // probe holds no place itself. If visits left stacks behind, their ids would still be taken
    // and the second probe would get another id.
    const double before = Num(Builtin(B::ds_stack_create));
    Builtin(B::ds_stack_destroy, before);
    for (int i = 0; i < 30; ++i) {
        EnterNameEntry(R::RoomUsersKb);
        Step();
        Enter(R::RoomMainMenu);
        // Clears any request the menu made, so that it does not carry over into the next visit.
        TakeRoomChange();
    }
    EXPECT_EQ(Count(O::objInputBoxNoSurface), 0);
    const double after = Num(Builtin(B::ds_stack_create));
    Builtin(B::ds_stack_destroy, after);
    EXPECT_EQ(after, before);
}

}  // namespace
