// The menu screens on the real game's steps: the splash and the title and
// their timing, each screen's widgets in both layouts, the play button, the
// in-game menu's commands and the quit question's keys and clicks.

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "ContainerWriter/Writer_Manifest.h"
#include "Files/Instance/Instance_Class.h"
#include "Files/Instance/Instance_Services.h"
#include "MenuGame.h"

namespace {

using namespace MenuGame;
using Compiled::Local;
namespace S = Tessarin::Sprite;

constexpr int32_t kEscape = 27;

// Wraps the controller's id for the helpers that take an instance, here to read and set built-in
// variables such as room_speed and room_width.
Local Ctrl() { return Local(Controller()->id); }

// A fresh start on an empty save area.
void FreshStart() {
    // The file must be gone before the script runs, or its settings would be loaded. After this
    // the game counts as started for the first time, so the first main menu asks for the name
    // entry; callers that do not test this discard the request with TakeRoomChange().
    std::remove((SaveArea() + "tessarin.ini").c_str());
    Script(pfl_Script_MainCreate);
}

// Expected place of a widget: its command name, object and offset in its parent.
struct Place {
    // Offsets are relative to the parent, so one table can serve two layouts whose windows differ
    // only in position.
    const char* id;
    int32_t object;
    double x, y;
};

// A missing widget ends this helper at once, because the row could not be read. ASSERT returns
// only from the helper: the later places go unchecked, but the calling test goes on.
void ExpectPlaces(const std::vector<Place>& places) {
    for (const Place& p : places) {
        const auto row = MenuTest::WidgetById(p.id);
        ASSERT_TRUE(row.has_value()) << p.id;
        EXPECT_EQ(row->object, p.object) << p.id;
        EXPECT_EQ(row->x, p.x) << p.id;
        EXPECT_EQ(row->y, p.y) << p.id;
    }
}

// The window's rectangle.
void ExpectWindow(double x, double y, double w, double h) {
    // First() gives -4 when the room has no window, and the ASSERT keeps that value from being
    // used as an instance.
    const double window = MenuTest::First(O::obj_lightui_window);
    ASSERT_NE(window, -4);
    EXPECT_EQ(MenuTest::Get(Local(window), I::_x), x);
    EXPECT_EQ(MenuTest::Get(Local(window), I::_y), y);
    EXPECT_EQ(MenuTest::Get(Local(window), I::_w), w);
    EXPECT_EQ(MenuTest::Get(Local(window), I::_h), h);
}

// The alpha (last argument) of the draws of one sprite.
std::vector<double> AlphasOf(int32_t sprite) {
    // One entry for each draw, so callers also use the size: 1 means drawn once, empty means not
    // drawn.
    std::vector<double> alphas;
    for (const Recorded& r : DrawsOf("draw_sprite_ext"))
        if (r.Num(0) == sprite) alphas.push_back(r.Num(8));
    return alphas;
}

class MenuScreens : public MenuTest {};

// Enters the main menu of a layout (the display stays upright while `display` lives).
void EnterMainMenu(bool upright, std::optional<PortraitDisplay>* display) {
    // The display has to be upright before the room is entered. The caller owns the optional and
    // so decides how long the portrait layout lasts; for landscape it stays empty.
    if (upright) display->emplace();
    MenuTest::Enter(upright ? R::RoomMainMenuP : R::RoomMainMenu);
    // Drops the name-entry request of a first start, so that later checks see only what they
    // caused.
    MenuTest::TakeRoomChange();
}

TEST_F(MenuScreens, SplashFadesInHoldsAndFadesOutWhateverIsClicked) {
    // Its Create sees the room's own speed (40); from the room start on the game runs at 50.
    SetBuiltin(Ctrl(), V::room_speed, Local(40));
    const Local splash = Builtin(B::instance_create, 0, 0, O::ObjRoomStart);
    SetBuiltin(Ctrl(), V::room_speed, Local(50));
    // `held` and `fadingOut` keep the number of the step after which `_State` first read 1 and 2;
    // 0 means not reached yet.
    int32_t steps = 0, held = 0, fadingOut = 0;
    double firstAlpha = -1, lastAlpha = -1;
    while (steps < 400 && g_RoomChangeCode == kRoomChangeNone) {
        // Presses fall in rounds 5, 25, 45 and so on, alternating left and right, each released
        // one round later. They go on through the fades and the hold.
        if (steps % 20 == 5) {  // clicks (left and right) change nothing
            IO_QueueMouseMove(500, 300);
            IO_QueueMouseDown(steps % 40 == 5 ? 1 : 2, 500, 300);
        } else if (steps % 20 == 6) {
            IO_QueueMouseUp(steps % 40 == 6 ? 1 : 2, 500, 300);
        }
        ClearDraws();
        Step();
        ++steps;
        if (Get(splash, I::_State) == 1 && held == 0) held = steps;
        if (Get(splash, I::_State) == 2 && fadingOut == 0) fadingOut = steps;
        if (g_RoomChangeCode != kRoomChangeNone) break;  // a frame that leaves is not drawn
        // Exactly one draw is required in each frame, so a frame without the picture fails as well
        // as one that draws it twice.
        const std::vector<double> alphas = AlphasOf(S::SprEmbervalePresents);
        ASSERT_EQ(alphas.size(), 1u) << "step " << steps;
        if (steps == 1) firstAlpha = alphas[0];
        lastAlpha = alphas[0];
    }
    // The alpha rises by 0.015 a step from 0.2: 0.215 after the first step, 0.995 after 53, and
    // past 1 in the 54th, where it is held at 1.
    EXPECT_NEAR(firstAlpha, 0.215, 1e-9);
    EXPECT_EQ(held, 54) << "alpha 1 is reached in the 54th step";
    // The hold lasts until the alarm of 160 steps (four seconds at the room's own
    // speed) reads -1, one step after it ran out: 269 steps in all.
    EXPECT_EQ(fadingOut, held + 161);
    EXPECT_EQ(steps, 269);
    EXPECT_EQ(steps, fadingOut + 54) << "the 54th step of the fade-out leaves";
    EXPECT_NEAR(lastAlpha, 0.205, 1e-9) << "the last frame drawn";
    // Fading out from 1 by 0.015 a step gives 0.205 after 53 steps and 0.19 after 54. The 0.19 is
    // stored but not drawn, because that step already asks for the next room.
    EXPECT_NEAR(Get(splash, I::_Alpha), 0.19, 1e-9);
    EXPECT_EQ(TakeRoomChange(), R::RoomTitle);
}

TEST_F(MenuScreens, TitlePromptsOnceItsAlarmOf400HasRunOutAndAnyButtonReleaseLeavesForTheMainMenu) {
    Enter(R::RoomTitle);
    const double title = First(O::ObjRoomTitle);
    EXPECT_EQ(GetBuiltin(Local(title), V::sprite_index), S::SprTitle);
    int32_t prompted = 0;
    for (int32_t step = 1; step <= 420 && prompted == 0; ++step) {
        // Cleared before each step, so when the loop ends the recorded draws are those of the step
        // in which the prompt appeared.
        ClearDraws();
        Step();
        if (GetText(Local(title), I::_Msg) == "Click to Continue") prompted = step;
    }
    EXPECT_EQ(prompted, 401) << "the alarm runs out in the 400th step and reads -1 from the next";
    EXPECT_EQ(TakeRoomChange(), kRoomChangeNone) << "the title waits for a click";
    bool drawn = false;
    // Matches draw_text calls with x, y and the text. The x of 592 is the centre of a room 1024
    // wide plus 80.
    for (const Recorded& r : DrawsOf("draw_text"))
        drawn = drawn || (r.args.size() == 3 && r.args[2] == "Click to Continue" && r.Num(0) == 592);
    EXPECT_TRUE(drawn) << "the prompt's box is drawn for the point 80 right of the centre";
    // The music started exactly when its group had loaded.
    const double loaded = Num(Builtin(B::audio_group_load_progress, 1)) == 100 ? 1 : 0;
    EXPECT_EQ(Get(Local(title), I::_AudioGroupLoaded), loaded);

    // A right, then a middle, then a left release: each leaves at once.
    for (int32_t button : {2, 3, 1}) {
        // The room is entered anew for each button and released in its first step, so leaving
        // depends neither on the prompt nor on a press before the release.
        Enter(R::RoomTitle);
        IO_QueueMouseUp(button, 10, 10);
        Step();
        EXPECT_EQ(TakeRoomChange(), R::RoomMainMenu) << "button " << button;
    }
}

// The size the last surface_resize asked for.
std::vector<double> s_resized;
// Notes the width and height from the second and third arguments and reports 1 without resizing
// anything. A call with another number of arguments leaves the noted size alone.
void RecordResize(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    if (argc == 3) s_resized = {Compiled::Num(args[1]), Compiled::Num(args[2])};
    *result = ScriptValue_Real(1);
}

// The title music's group reports 100 only once the test says so.
bool s_titleGroupLoaded = false;
// Group 1 reports 40 until the flag is set; every other group reports 100, so nothing else waits
// on this test.
void TitleGroupProgress(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    const bool title = argc > 0 && Compiled::Num(args[0]) == 1;
    *result = ScriptValue_Real(title && !s_titleGroupLoaded ? 40 : 100);
}

TEST_F(MenuScreens, TheTitleMusicStartsOnceItsGroupReports100) {
    FreshStart();
    int32_t id = -1;
    ASSERT_TRUE(Code_Function_FindId("audio_group_load_progress", &id));
    // The handler table is shared by the whole process, so the original is kept to be put back.
    // The lookup above is the last ASSERT in this test: the checks after the replacement do not
    // return early, and the restoring line is reached.
    const BuiltinFunctionHandler original = g_pBuiltinFunctions[id].handler;
    Code_Function_ReplaceHandler("audio_group_load_progress", TitleGroupProgress);
    s_titleGroupLoaded = false;
    // Stops whatever is already sounding before the room is entered, so that music from earlier
    // does not influence whether the title starts its own.
    Builtin(B::audio_stop_all);
    Enter(R::RoomTitle);
    // DrawsOf() returns recorded calls by function name, so it can count started sounds too. The
    // list is emptied once below, and the count therefore covers all steps since then.
    const auto titlePlays = [] {
        int32_t n = 0;
        for (const Recorded& r : DrawsOf("audio_play_sound")) n += r.Num(0) == Tessarin::Sound::MusTitle_Thatched_Villagers;
        return n;
    };
    ClearDraws();
    Step(30);
    EXPECT_EQ(titlePlays(), 0) << "still loading";
    EXPECT_EQ(Get(Local(First(O::ObjRoomTitle)), I::_AudioGroupLoaded), 0);
    s_titleGroupLoaded = true;
    Step();
    EXPECT_GE(titlePlays(), 1) << "in the first step in which the group is loaded";
    EXPECT_EQ(Get(Local(First(O::ObjRoomTitle)), I::_AudioGroupLoaded), 1);
    Code_Function_ReplaceHandler("audio_group_load_progress", original);
    Builtin(B::audio_stop_all);
}

TEST_F(MenuScreens, APortraitDisplayGivesThePortraitTwins) {
    FreshStart();
    PortraitDisplay portrait;
    Enter(R::RoomTitleP);
    EXPECT_EQ(GetBuiltin(Local(First(O::ObjRoomTitle)), V::sprite_index), S::SprTitleP);
    Release(10, 10);
    EXPECT_EQ(TakeRoomChange(), R::RoomMainMenuP);
    Enter(R::RoomMainMenuP);
    // The guest's first start: the typed name entry opens by itself, once.
    EXPECT_EQ(TakeRoomChange(), R::RoomUsersKbP);
    // The first visit used up the first start, so the same room now makes no request of its own
    // and the one after Escape is certain to come from the key.
    Enter(R::RoomMainMenuP);
    EXPECT_EQ(TakeRoomChange(), kRoomChangeNone);
    Key(kEscape);
    EXPECT_EQ(TakeRoomChange(), R::RoomConfirm) << "the quit question has one room for both layouts";
}

TEST_F(MenuScreens, TheGuestsFirstStartOpensTheNameEntryOnce) {
    FreshStart();
    Enter(R::RoomMainMenu);
    EXPECT_EQ(TakeRoomChange(), R::RoomUsersKb);
    EXPECT_EQ(Num(Global(G::CfgFirstTimer)), 0);
    Enter(R::RoomMainMenu);
    EXPECT_EQ(TakeRoomChange(), kRoomChangeNone);
}

TEST_F(MenuScreens, MainMenuWidgetsInBothLayouts) {
    FreshStart();
    namespace Ob = Tessarin::Object;
    // Sets stand in two blocks of eight, four to a row. In landscape columns are 90 and rows 140
    // apart: SprTok5 is column 1, row 1, at 20 + 90 = 110 and 180 + 140 = 320. SprTok15 ends the
    // second block at 580 + 3 * 90 = 850.
    const std::vector<Place> landscape = {
        {"FullScreenToggle", Ob::obj_lightui_toggle, 740, 58}, {"ButtonNameChange", Ob::obj_lightui_menu_button, 235, 64},
        {"SprTok0", Ob::obj_lightui_icon_button, 20, 180},     {"SprTok5", Ob::obj_lightui_icon_button, 110, 320},
        {"SprTok8", Ob::obj_lightui_icon_button, 580, 180},    {"SprTok15", Ob::obj_lightui_icon_button, 850, 320},
        {"ButtonQuit", Ob::obj_lightui_icon_button, 35, 474},  {"ButtonSelect", Ob::obj_lightui_icon_button, 235, 474},
        {"ButtonHelp", Ob::obj_lightui_icon_button, 435, 474}, {"ButtonScores", Ob::obj_lightui_icon_button, 635, 474},
        {"ButtonLevels", Ob::obj_lightui_icon_button, 835, 474}};
    // Here the second block lies below the first instead of beside it, with columns 115 and rows
    // 105 apart: SprTok15 is at 75 + 3 * 115 = 420 and 610 + 105 = 715. The bottom icons stand 110
    // apart instead of 200.
    const std::vector<Place> portrait = {
        {"FullScreenToggle", Ob::obj_lightui_toggle, 490, 140}, {"ButtonNameChange", Ob::obj_lightui_menu_button, 235, 64},
        // The token sets centred across the 576 pixels of the window: 75 from either side.
        {"SprTok0", Ob::obj_lightui_icon_button, 75, 180},     {"SprTok5", Ob::obj_lightui_icon_button, 190, 285},
        {"SprTok8", Ob::obj_lightui_icon_button, 75, 610},     {"SprTok15", Ob::obj_lightui_icon_button, 420, 715},
        {"ButtonQuit", Ob::obj_lightui_icon_button, 35, 834},  {"ButtonSelect", Ob::obj_lightui_icon_button, 145, 834},
        {"ButtonHelp", Ob::obj_lightui_icon_button, 255, 834}, {"ButtonScores", Ob::obj_lightui_icon_button, 365, 834},
        {"ButtonLevels", Ob::obj_lightui_icon_button, 475, 834}};
    for (bool upright : {false, true}) {
        SCOPED_TRACE(upright ? "portrait" : "landscape");
        std::optional<PortraitDisplay> display;
        EnterMainMenu(upright, &display);
        ExpectWindow(32, 36, upright ? 576 : 960, upright ? 888 : 528);
        ExpectPlaces(upright ? portrait : landscape);
        // Sixteen token sets and the five icons of the bottom row.
        EXPECT_EQ(Count(O::obj_lightui_icon_button), 21);
        EXPECT_EQ(Count(O::obj_lightui_label), 6);
        EXPECT_EQ(Count(O::obj_lightui_toggle), 1);
        EXPECT_EQ(Count(O::obj_lightui_menu_button), 1);
        // The name button is as wide as its padded text and 10 more (the test font: 10 a character).
        const auto name = WidgetById("ButtonNameChange");
        EXPECT_EQ(GetText(Local(name->instance), I::_t), "  Player 1  ");
        EXPECT_EQ(Get(Local(name->instance), I::_w), 12 * kAdvance + 10);
        // Escape acts as the quit icon.
        Key(kEscape);
        EXPECT_EQ(TakeRoomChange(), R::RoomConfirm);
    }
}

// Whether the widget lies inside a scroll box, which shows only what is in its window.
bool Scrolled(double instance) {
    // Climbs from parent to parent. It ends with false at a negative id or a parent that no longer
    // exists, and after 16 levels, so a ring of parents cannot hang the test. A scroll box does
    // not count as scrolled by itself, only what lies below one.
    for (int32_t depth = 0; depth < 16 && instance >= 0; ++depth) {
        const Local parent(MenuTest::Get(Local(instance), I::_parent));
        CInstance* p = Instance_FindById(Compiled::Int(parent));
        if (p == nullptr) return false;
        if (p->object_index == O::obj_lightui_scroll_box || p->object_index == O::obj_lightui_scroll_box_dummy)
            return true;
        instance = Num(parent);
    }
    return false;
}

// A widget's rectangle in the room, as it is placed and measured after a step
// (what a scroll box holds is left out: the box clips it).
struct Box {
    std::string id;
    int32_t object;
    double left, top, right, bottom;
};
std::vector<Box> Boxes() {
    std::vector<Box> boxes;
    for (const WidgetRow& row : MenuTest::Widgets()) {
        const Local w(row.instance);
        // Hidden widgets and the contents of scroll boxes are skipped, because their rectangles
        // may lie outside the room without being seen there.
        if (MenuTest::GetBuiltin(w, V::visible) == 0 || Scrolled(row.instance)) continue;
        // A scroll box keeps its own rectangle in `_x`, `_y`; the other widgets their corner in `button_x`, `button_y`.
        const bool scroll = row.object == O::obj_lightui_scroll_box;
        const double x = scroll ? row.x : row.absX, y = scroll ? row.y : row.absY;
        // Widgets without a command name are called by their object number, so that a failure
        // message still points at something.
        boxes.push_back({row.id.empty() ? std::to_string(row.object) : row.id, row.object, x, y, x + MenuTest::Get(w, I::_w),
                         y + MenuTest::Get(w, I::_h)});
    }
    return boxes;
}

// The icon frames the art leaves undrawn, as the manifest lists them.
std::vector<int32_t> UnusedIconFrames() {
    // Returns a value, so it cannot use ASSERT. Failures are recorded without stopping, and an
    // empty list is returned, which the caller's check for a non-empty list reports as well.
    std::ifstream file(REALGAME_MANIFEST);
    const std::string json((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    Manifest m;
    std::string error;
    EXPECT_TRUE(Writer_ParseManifest(json, "", &m, &error)) << error;
    for (const ManifestSprite& s : m.sprites)
        if (s.name == "spr_lightui_icon_button") return s.unusedFrames;
    ADD_FAILURE() << "the manifest has no icon sprite";
    return {};
}

TEST_F(MenuScreens, EveryWidgetOfEveryScreenLiesInsideItsRoomAndShowsDrawnArtInBothLayouts) {
    FreshStart();
    const std::vector<int32_t> unused = UnusedIconFrames();
    EXPECT_FALSE(unused.empty()) << "the placeholder frames are listed";
    const int32_t rooms[] = {R::RoomMainMenu, R::RoomOptions, R::RoomLevels, R::RoomHelp, R::RoomScores,
                             R::RoomUsersKb, R::RoomGame, R::RoomConfirm};
    for (bool upright : {false, true}) {
        std::optional<PortraitDisplay> display;
        if (upright) display.emplace();
        // Run after the display has changed and before any room is entered, so that the game's
        // layout agrees with the display. The same call after the loops brings it back once the
        // portrait display is gone.
        Script(pfl_Script_MainSetAspectRatio);
        for (int32_t room : rooms) {
            // Relies on each portrait room's number following directly on its landscape twin's.
            // The quit question has one room for both layouts and keeps its number.
            const int32_t entered = upright && room != R::RoomConfirm ? room + 1 : room;
            SCOPED_TRACE(std::string(upright ? "portrait, room " : "landscape, room ") + std::to_string(entered));
            Enter(entered);
            TakeRoomChange();
            Step(room == R::RoomLevels ? 120 : 1);  // the level pages slide in
            const double width = GetBuiltin(Ctrl(), V::room_width), height = GetBuiltin(Ctrl(), V::room_height);
            for (const Box& b : Boxes()) {
                EXPECT_GE(b.left, 0) << b.id;
                EXPECT_GE(b.top, 0) << b.id;
                EXPECT_LE(b.right, width) << b.id << " (object " << b.object << ")";
                EXPECT_LE(b.bottom, height) << b.id;
            }
            // Icons (the hidden in-game menu's included) show frames that have art.
            for (const WidgetRow& row : Widgets()) {
                if (row.object != O::obj_lightui_icon_button) continue;
                const int32_t frame = static_cast<int32_t>(Get(Local(row.instance), I::_index));
                // The frame is searched in the manifest's list of undrawn frames, so a count of 0
                // means that the icon has art.
                EXPECT_EQ(std::count(unused.begin(), unused.end(), frame), 0)
                    << row.id << " shows the placeholder frame " << frame;
            }
            TakeRoomChange();
        }
    }
    Script(pfl_Script_MainSetAspectRatio);
}

TEST_F(MenuScreens, TheLongestNameLeavesTheFullScreenRowFreeInBothLayouts) {
    FreshStart();
    Compiled::SetElement(Global(G::CfgPlayerName), 0, std::string(24, 'W').c_str());  // shown cut to 20 and "..."
    for (bool upright : {false, true}) {
        SCOPED_TRACE(upright ? "portrait" : "landscape");
        std::optional<PortraitDisplay> display;
        EnterMainMenu(upright, &display);
        // Widgets get their corners and sizes in a step, so the rectangles are read after one.
        Step();
        std::optional<Box> name;
        for (const Box& b : Boxes())
            if (b.id == "ButtonNameChange") name = b;
        ASSERT_TRUE(name.has_value());
        for (const Box& b : Boxes()) {
            // The widgets beside it (the window and its containers hold it).
            if (b.id == "ButtonNameChange" || b.object == O::obj_lightui_window || b.object == O::obj_lightui_container)
                continue;
            // Two rectangles are apart if one ends before the other begins on at least one axis.
            // Touching edges pass: a right edge at 300 beside a left edge at 300 is no overlap.
            const bool apart = b.right <= name->left || b.left >= name->right || b.bottom <= name->top || b.top >= name->bottom;
            EXPECT_TRUE(apart) << b.id << " lies under the name button";
        }
    }
}

TEST_F(MenuScreens, TheTokenSetIconsMarkTheCurrentSetAndPreviewTheHoveredOne) {
    FreshStart();
    Enter(R::RoomMainMenu);
    TakeRoomChange();
    Step();
    const auto seven = WidgetById("SprTok7");
    const auto zero = WidgetById("SprTok0");
    EXPECT_EQ(Get(Local(zero->instance), I::_selected), 1);
    EXPECT_EQ(Get(Local(seven->instance), I::_selected), 0);
    // 40 in from the corner lies well inside the icon. Hovering changes the preview; the chosen
    // pair changes only with the click further down.
    Hover(static_cast<int32_t>(seven->absX) + 40, static_cast<int32_t>(seven->absY) + 40);
    Step();
    EXPECT_EQ(Num(Global(G::CharacterButtIndex)), 7);
    // The play button shows set 7 with its partner 6, without the play symbol.
    ClearDraws();
    Step();
    bool left7 = false, right6 = false;
    // The left token is drawn with frame 0 and the right one with frame 1, so the check covers the
    // side as well as the sprite.
    for (const Recorded& r : DrawsOf("draw_sprite_ext")) {
        left7 = left7 || (r.Num(0) == S::SprTok7 && r.Num(1) == 0);
        right6 = right6 || (r.Num(0) == S::SprTok6 && r.Num(1) == 1);
    }
    EXPECT_TRUE(left7 && right6);
    EXPECT_TRUE(AlphasOf(S::SprPlayOverlay).empty());
    // A click moves both players to the pair, and the mark follows on the next step.
    Click(static_cast<int32_t>(seven->absX) + 40, static_cast<int32_t>(seven->absY) + 40);
    Step();
    EXPECT_EQ(At(G::CfgTokenSprIndex, 0), 7);
    EXPECT_EQ(At(G::CfgTokenSprIndex, 1), 6);
    EXPECT_EQ(Get(Local(seven->instance), I::_selected), 1);
    EXPECT_EQ(Get(Local(zero->instance), I::_selected), 0);
    Script(pfl_Script_MainSetTokenSprite, 1, 0);
}

TEST_F(MenuScreens, PlayButtonFacesTheTwoSetsSkipsASetThatNamesNoSpriteAndStartsPlayOnARelease) {
    FreshStart();
    Enter(R::RoomMainMenu);
    TakeRoomChange();
    struct Case {
        double left, right;
        int32_t face;                     // frame of the face, -1 none
        int32_t leftSprite, rightSprite;  // -1 none
    };
    // The face follows from the sides that can be shown: 1 for both, 2 for the left alone, 0 for
    // the right alone. A left set of 20 suppresses everything, even a valid right set, while a
    // right set of 20 leaves the left side in place.
    const Case cases[] = {{2, 3, 1, S::SprTok2, S::SprTok3},
                          {20, 3, -1, -1, -1},  // 16 or more counts as none
                          {4, 20, 2, S::SprTok4, -1},
                          {-1, 3, 0, -1, S::SprTok3},  // below 0 names no sprite: nothing for that side
                          {5, -1, 2, S::SprTok5, -1}};
    const Local button(First(O::ObjBButton));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        SetElement(Global(G::CfgTokenSprIndex), 0, c.left);
        SetElement(Global(G::CfgTokenSprIndex), 1, c.right);
        ClearDraws();
        // Runs the button's draw event directly instead of a whole step, so the recorded draws are
        // its own and the values set above are not changed by other objects first.
        RunEvent(button, pfl_Object_ObjBButton_Draw_0);
        int32_t face = -1, left = 0, right = 0;
        for (const Recorded& r : DrawsOf("draw_sprite_ext")) {
            if (r.Num(0) == S::SprBButton) face = static_cast<int32_t>(r.Num(1));
            // For a side expected as -1 the count must be 0, so a call that passed sprite -1 would
            // fail here too.
            if (r.Num(0) == c.leftSprite && r.Num(1) == 0) ++left;
            if (r.Num(0) == c.rightSprite && r.Num(1) == 1) ++right;
        }
        EXPECT_EQ(face, c.face);
        EXPECT_EQ(left, c.leftSprite < 0 ? 0 : 1);
        EXPECT_EQ(right, c.rightSprite < 0 ? 0 : 1);
        EXPECT_EQ(AlphasOf(S::SprPlayOverlay).size(), 1u) << "the play symbol is always drawn";
    }
    Script(pfl_Script_MainSetTokenSprite, 1, 0);
    // A release over it (no press before) leaves for play in mode 0.
    Global(G::CfgMode) = 2;
    Hover(500, 300);
    ReleaseRight(500, 300);
    EXPECT_EQ(TakeRoomChange(), R::RoomGame);
    EXPECT_EQ(Num(Global(G::CfgMode)), 0);
}

TEST_F(MenuScreens, OptionsWidgetsInBothLayoutsAndTheOpponentRowOnlyWithDebug) {
    FreshStart();
    namespace Ob = Tessarin::Object;
    // One table serves both layouts, because the window measures 576 x 528 in each and only its
    // place in the room differs.
    const std::vector<Place> places = {
        {"Board0", Ob::obj_lightui_icon_button, 40, 90},    {"Board5", Ob::obj_lightui_icon_button, 470, 90},
        {"MusicSlider", Ob::obj_lightui_slider, 45, 236},   {"SoundSlider", Ob::obj_lightui_slider, 45, 336},
        {"SpeedSlider", Ob::obj_lightui_slider, 45, 436},   {"ButtonOK", Ob::obj_lightui_icon_button, 524, -36}};
    for (bool upright : {false, true}) {
        SCOPED_TRACE(upright ? "portrait" : "landscape");
        std::optional<PortraitDisplay> display;
        if (upright) display.emplace();
        Enter(upright ? R::RoomOptionsP : R::RoomOptions);
        ExpectWindow(upright ? 32 : 256, upright ? 252 : 36, 576, 528);
        ExpectPlaces(places);
        // The sliders span the window, 45 in from either side.
        for (const char* id : {"MusicSlider", "SoundSlider", "SpeedSlider"})
            EXPECT_EQ(Get(Local(WidgetById(id)->instance), I::_w), 576 - 2 * 45) << id;
        EXPECT_EQ(Count(O::obj_lightui_radio), 0);
        EXPECT_EQ(Count(O::obj_lightui_label), 4);
        Key(kEscape);
        EXPECT_EQ(TakeRoomChange(), upright ? R::RoomMainMenuP : R::RoomMainMenu);
    }
    // The opponent row is built when the room is entered, so the flag is needed only around
    // Enter(). It is lowered before the checks, which keeps it out of later tests even if one
    // fails.
    Global(G::Debug) = 1;
    SetElement(Global(G::CfgPlayerType), 1, 1);
    Enter(R::RoomOptions);
    Global(G::Debug) = 0;
    EXPECT_EQ(Count(O::obj_lightui_radio), 2);
    int32_t selected = 0;
    for (const WidgetRow& w : Widgets())
        if (w.object == O::obj_lightui_radio) {
            EXPECT_EQ(w.id, "ButtonRadioPType1");
            EXPECT_EQ(w.y, 50);
            // Remembers the x of the radio that is on. It would stay 0 if neither were selected,
            // which the check for 350 catches.
            if (Get(Local(w.instance), I::_state) == 1) selected = static_cast<int32_t>(w.x);
        }
    EXPECT_EQ(selected, 350) << "the computer radio";
    for (const WidgetRow& w : Widgets())
        if (w.object == O::obj_lightui_label) {
            // With the opponent row shown, the board colour label must not be on the screen.
            EXPECT_NE(GetText(Local(w.instance), I::_t), TextOf(Global(G::TextLabelBoardColor)));
        }
}

TEST_F(MenuScreens, InGameMenuStartsHiddenAndEachCommandRestoresTheGameState) {
    FreshStart();
    namespace Ob = Tessarin::Object;
    const std::vector<Place> places = {{"ButtonAbandon", Ob::obj_lightui_icon_button, 100, 80},
                                       {"ButtonRestart", Ob::obj_lightui_icon_button, 100, 176},
                                       {"ButtonContinue", Ob::obj_lightui_icon_button, 100, 282},
                                       {"MusicSlider", Ob::obj_lightui_slider, 45, 448},
                                       {"SoundSlider", Ob::obj_lightui_slider, 325, 448}};
    for (bool upright : {false, true}) {
        SCOPED_TRACE(upright ? "portrait" : "landscape");
        std::optional<PortraitDisplay> display;
        if (upright) display.emplace();
        Enter(upright ? R::RoomGameP : R::RoomGame);
        // The window is centred across both layouts: (1024 - 600) / 2 = 212 and (640 - 600) / 2 =
        // 20.
        ExpectWindow(upright ? 20 : 212, upright ? 214 : 34, 600, 540);
        ExpectPlaces(places);
        const double window = First(O::obj_lightui_window);
        EXPECT_EQ(GetBuiltin(Local(window), V::visible), 0);
        int32_t children = 0;
        for (const WidgetRow& w : Widgets())
            if (w.object != O::obj_lightui_window) {
                // Each widget must have the window as its direct parent, so showing or hiding the
                // window concerns all ten of them.
                ++children;
                EXPECT_EQ(Get(Local(w.instance), I::_parent), window);
            }
        EXPECT_EQ(children, 10);
    }
    // Opened as the pause control opens it; each command closes it and restores the state.
    const struct {
        const char* id;
        int32_t room;
    } commands[] = {{"ButtonContinue", kRoomChangeNone}, {"ButtonAbandon", R::RoomMainMenu}, {"ButtonRestart", R::RoomGame}};
    for (const auto& c : commands) {
        SCOPED_TRACE(c.id);
        Enter(R::RoomGame);
        const double pause = First(O::ObjButtonPause);
        ASSERT_NE(pause, -4);
        // The saved state 3 differs from the running state 5, so a command that closed the menu
        // without restoring the state would be noticed.
        Set(Local(pause), I::_gameStateSave, Local(3));
        Set(Local(pause), I::_active, Local(0));
        Global(G::GState) = 5;
        const double window = First(O::obj_lightui_window);
        SetBuiltin(Local(window), V::visible, Local(1));
        // Gives the widgets a step with the window showing before the button's corner is read for
        // the click.
        Step();
        const auto button = WidgetById(c.id);
        Hover(static_cast<int32_t>(button->absX) + 40, static_cast<int32_t>(button->absY) + 40);
        Click(static_cast<int32_t>(button->absX) + 40, static_cast<int32_t>(button->absY) + 40);
        EXPECT_EQ(Num(Global(G::GState)), 3);
        EXPECT_EQ(GetBuiltin(Local(window), V::visible), 0);
        EXPECT_EQ(Get(Local(pause), I::_active), 1);
        // Continue stays in the room, Abandon goes to the main menu, and Restart asks for the game
        // room again.
        EXPECT_EQ(TakeRoomChange(), c.room);
    }
}

TEST_F(MenuScreens, QuitQuestionKeysAndClicksOutsideItsWindow) {
    FreshStart();
    namespace Ob = Tessarin::Object;
    Enter(R::RoomConfirm);
    ExpectWindow(237, 125, 550, 350);
    ExpectPlaces({{"ButtonExit", Ob::obj_lightui_icon_button, 97, 155}, {"ButtonOK", Ob::obj_lightui_icon_button, 352, 155}});
    EXPECT_EQ(Count(O::obj_lightui_label), 2);

    Key('Y');
    // Taking the request clears it, so the game does not end and the same screen can be tried with
    // the other keys.
    EXPECT_EQ(TakeRoomChange(), kRoomChangeEndGame);
    for (int32_t key : {static_cast<int32_t>('N'), kEscape}) {
        Key(key);
        EXPECT_EQ(TakeRoomChange(), R::RoomMainMenu) << key;
    }
    // The window begins at x 237, so 236 is the nearest point outside it on the left.
    Press(236, 300);
    EXPECT_EQ(TakeRoomChange(), R::RoomMainMenu) << "left of the window";
    Release(236, 300);
    TakeRoomChange();
    Press(237, 125);
    EXPECT_EQ(TakeRoomChange(), kRoomChangeNone) << "the window's corner is inside";
    Release(237, 125);
    // 237 + 550 = 787 and 125 + 350 = 475: the far edges still belong to the window.
    PressRight(787, 475);
    EXPECT_EQ(TakeRoomChange(), kRoomChangeNone) << "the opposite corner is inside";
    ReleaseRight(787, 475);
    PressRight(900, 560);
    EXPECT_EQ(TakeRoomChange(), R::RoomMainMenu) << "a right press outside";
    ReleaseRight(900, 560);
    TakeRoomChange();
    EXPECT_EQ(GetBuiltin(Ctrl(), V::view_enabled), 0) << "the wide layout shows the whole room";

    // The tall layout shows the same room through a view in the layout's own
    // shape (640 x 960), centred on the window and as wide as it and its caption
    // plate (24 above it) with a margin: the question spans the upright window,
    // which the frame, drawn in the port's shape, fills without black bands.
    PortraitDisplay display;
    int32_t resize = -1;
    ASSERT_TRUE(Code_Function_FindId("surface_resize", &resize));
    const BuiltinFunctionHandler original = g_pBuiltinFunctions[resize].handler;
    // Replaced just for the entry into the room, where the frame's size is asked for. It is put
    // back before the checks, which use the size noted in s_resized.
    Code_Function_ReplaceHandler("surface_resize", RecordResize);
    Enter(R::RoomConfirm);
    Code_Function_ReplaceHandler("surface_resize", original);
    ExpectWindow(237, 125, 550, 350);
    EXPECT_EQ(GetBuiltin(Ctrl(), V::room_width), 1024);
    EXPECT_EQ(GetBuiltin(Ctrl(), V::view_enabled), 1);
    // Reads entry 0 of a view variable, since these are arrays with one entry for each view.
    auto view = [](Compiled::Ref variable) { return Num(Compiled::BuiltinGet(Controller(), variable, 0)); };
    EXPECT_EQ(view(V::view_visible), 1);
    EXPECT_EQ(view(V::view_xport), 0);
    EXPECT_EQ(view(V::view_yport), 0);
    EXPECT_EQ(view(V::view_wport), 640);
    EXPECT_EQ(view(V::view_hport), 960);
    const double x = view(V::view_xview), y = view(V::view_yview), w = view(V::view_wview), h = view(V::view_hview);
    // The proportions are compared by cross-multiplication: w / h = 640 / 960 holds when w * 960
    // equals h * 640.
    EXPECT_DOUBLE_EQ(w * 960, h * 640) << "the view in the port's shape, nothing stretched";
    EXPECT_DOUBLE_EQ(x + w / 2, 512);
    EXPECT_DOUBLE_EQ(y + h / 2, 300);
    // Centred on 512, the view must reach from 221 or less to 803 or more, so it is at least 582
    // wide. The next check caps it at 598, which leaves 16 to 24 on either side of the window.
    EXPECT_TRUE(x <= 237 - 16 && x + w >= 787 + 16 && y <= 125 - 24) << x << "," << y << " " << w << "x" << h;
    EXPECT_LE(w, 550 + 2 * 24) << "the question narrower than the port allows";
    EXPECT_EQ(s_resized, (std::vector<double>{640, 960})) << "the frame drawn in the port's shape";
    Key('N');
    // The answer leads back to the portrait main menu, although the question's room is shared by
    // both layouts.
    EXPECT_EQ(TakeRoomChange(), R::RoomMainMenuP);
}

}  // namespace
