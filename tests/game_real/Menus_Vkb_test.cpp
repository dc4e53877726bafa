// Name entry on the on-screen keyboard: the slide-in, keys typed by mouse
// clicks hit-tested in the Draw, the one-shot and locked shift, the repeating
// backspace, the length limit, the symbol pages and the "Go" key (which asks
// first when the new name would take the last stored player's place).

#include <cstdio>
#include <optional>

#include "MenuGame.h"
#include "SettingsText.h"

namespace {

using namespace MenuGame;
using Compiled::Local;

class MenuVkb : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        Compiled::SetElement(Global(G::CfgPlayerName), 0, Local("Bo"));
        EnterNameEntry(R::RoomUsersVkb);
        vkb_ = Local(First(O::ObjRoomUsersVkb));
        Step(26);  // the keyboard is in place
        kw_ = Num(Global(G::display_w)) / 10;
        kh_ = Get(vkb_, I::key_h);
        ry_ = Get(vkb_, I::ry);
    }
    std::string Typed() const { return GetText(vkb_, I::_KeyString); }
    void SetTyped(const char* text) { Set(vkb_, I::_KeyString, Local(text)); }
    // The middle of a key slot: column (in key widths) and row (0 to 3).
    int32_t X(double column) const { return static_cast<int32_t>(column * kw_ + kw_ / 2); }
    int32_t Y(int32_t row) const { return static_cast<int32_t>(ry_ + row * kh_ + kh_ / 2); }
    void Tap(int32_t x, int32_t y) {
        Press(x, y);
        Release(x, y);
    }
    int32_t ShiftX() const { return static_cast<int32_t>(kw_ * 0.75); }
    int32_t BackX() const { return static_cast<int32_t>(Num(Global(G::display_w)) - kw_ * 0.75); }

    Local vkb_;
    double kw_ = 0, kh_ = 0, ry_ = 0;
};

TEST_F(MenuVkb, SlidesInWithin26StepsAndStartsWithTheCurrentName) {
    EXPECT_EQ(Typed(), "Bo");
    EXPECT_EQ(Get(vkb_, I::to), 0);
    EXPECT_EQ(Get(vkb_, I::y_offset), Num(Global(G::display_h)));
    EXPECT_EQ(Num(Global(G::display_w)), 1024);
    EXPECT_NEAR(ry_, 100.4, 1e-9);
    EnterNameEntry(R::RoomUsersVkb);
    Step(25);
    EXPECT_EQ(Get(Local(First(O::ObjRoomUsersVkb)), I::to), 1) << "still sliding after 25 steps";
}

// The digits of the top letter row stand in the keys' corners: full size on
// the wide landscape keys, half size on the narrow portrait ones (where a
// digit as large as the letter sat over it).
TEST_F(MenuVkb, TheTopRowsDigitsAreSmallOnNarrowKeys) {
    for (const bool upright : {false, true}) {
        SCOPED_TRACE(upright ? "portrait" : "landscape");
        std::optional<PortraitDisplay> portrait;
        if (upright) portrait.emplace();
        EnterNameEntry(upright ? R::RoomUsersVkbP : R::RoomUsersVkb);
        Step(26);
        ClearDraws();
        Step();
        const std::vector<Recorded> digits = DrawsOf("draw_text_transformed_colour");
        ASSERT_EQ(digits.size(), 10u);
        EXPECT_EQ(digits[0].args[2], "1");
        for (const Recorded& d : digits) {
            EXPECT_EQ(d.Num(3), upright ? 0.5 : 1) << d.args[2];
            EXPECT_EQ(d.Num(4), upright ? 0.5 : 1) << d.args[2];
        }
    }
}

TEST_F(MenuVkb, LettersShiftOneShotAndLockedAndTheLengthLimit) {
    Tap(X(0), Y(0));  // q
    EXPECT_EQ(Typed(), "Boq");
    Tap(ShiftX(), Y(2));
    EXPECT_EQ(Get(vkb_, I::mayus), 1);
    Tap(X(1), Y(0));  // w, raised, and the shift ends
    EXPECT_EQ(Typed(), "BoqW");
    EXPECT_EQ(Get(vkb_, I::mayus), 0);
    Tap(ShiftX(), Y(2));
    Tap(ShiftX(), Y(2));
    EXPECT_EQ(Get(vkb_, I::mayus), 0) << "a second click turns it off";

    // Held on the shift key past 60 busy steps: locked, and the release leaves it locked.
    Press(ShiftX(), Y(2));
    Step(61);
    EXPECT_EQ(Get(vkb_, I::mayus), 2);
    Release(ShiftX(), Y(2));
    EXPECT_EQ(Get(vkb_, I::mayus), 2);
    Tap(X(2), Y(0));
    Tap(X(2), Y(0));
    EXPECT_EQ(Typed(), "BoqWEE");
    EXPECT_EQ(Get(vkb_, I::mayus), 2);

    SetTyped("abcdefghijklmn");
    Tap(X(0), Y(0));
    EXPECT_EQ(Typed(), "abcdefghijklmn") << "never more than 14 characters";
}

TEST_F(MenuVkb, BackspaceDeletesOnceThenEvery8StepsWhileHeld) {
    SetTyped("abcdefgh");
    Press(BackX(), Y(2));
    Step();
    EXPECT_EQ(Typed(), "abcdefg");
    Step(7);
    EXPECT_EQ(Typed(), "abcdefg");
    Step();
    EXPECT_EQ(Typed(), "abcdef");
    Step(8);
    EXPECT_EQ(Typed(), "abcde");
    Release(BackX(), Y(2));
    Step(20);
    EXPECT_EQ(Typed(), "abcde") << "the repetition ends with the release";
    SetTyped("");
    Tap(BackX(), Y(2));
    Step(3);
    EXPECT_EQ(Typed(), "");
}

TEST_F(MenuVkb, SymbolPagesAndTheHashKey) {
    SetTyped("");
    Tap(X(0.25), Y(3));  // "?123"
    EXPECT_EQ(Get(vkb_, I::shown_keys), 1);
    Tap(X(1), Y(1));  // the # key
    EXPECT_EQ(Typed(), "\\#");
    Tap(ShiftX(), Y(2));  // "=\<"
    EXPECT_EQ(Get(vkb_, I::shown_keys), 2);
    Tap(ShiftX(), Y(2));
    EXPECT_EQ(Get(vkb_, I::shown_keys), 1);
    Tap(X(0.25), Y(3));  // "ABC"
    EXPECT_EQ(Get(vkb_, I::shown_keys), 0);
}

TEST_F(MenuVkb, AQuickClickOnGoStaysAHeldOneLeavesAndTheNameIsStoredTrimmed) {
    const int32_t goX = BackX(), goY = Y(3);
    Tap(goX, goY);
    EXPECT_EQ(TakeRoomChange(), kRoomChangeNone);
    SetTyped("  Al ");
    Press(goX, goY);
    Step();
    EXPECT_EQ(TakeRoomChange(), R::RoomMainMenu);
    Release(goX, goY);
    TakeRoomChange();
    Global(G::CfgFirstTimer) = 0;
    Enter(R::RoomMainMenu);
    EXPECT_EQ(TextAt(G::CfgPlayerName, 0), "Al");
}

TEST_F(MenuVkb, GoWithEveryPlaceTakenAsksAndNoComesBackToTheKeyboard) {
    SettingsText::Sections players;
    for (int n = 0; n < 20; ++n) players["Player" + std::to_string(n)] = {{"CfgPlayerName0", "P" + std::to_string(n)}};
    const std::string file = SettingsText::Write("Player0", players);
    WriteFile(SaveArea() + "tessarin.ini", file);
    Global(G::CfgFileIO) = 1;
    SetTyped("Newcomer");
    const int32_t goX = BackX(), goY = Y(3);
    Press(goX, goY);
    Step();
    Release(goX, goY);
    EXPECT_EQ(TakeRoomChange(), kRoomChangeNone) << "the screen stays to ask";
    const std::optional<WidgetRow> no = WidgetById("ButtonKeep");
    ASSERT_TRUE(no.has_value());
    Step();  // the answers take their places
    EXPECT_EQ(WindowHidesWhatItHolds(), "") << "the question and its answers are drawn over their window";
    const std::optional<WidgetRow> placed = WidgetById("ButtonKeep");
    Hover(static_cast<int32_t>(placed->absX) + 40, static_cast<int32_t>(placed->absY) + 40);
    Click(static_cast<int32_t>(placed->absX) + 40, static_cast<int32_t>(placed->absY) + 40);
    EXPECT_EQ(TakeRoomChange(), R::RoomUsersVkb);
    EXPECT_EQ(ReadFile(SaveArea() + "tessarin.ini"), file) << "every player stays";
}

}  // namespace
