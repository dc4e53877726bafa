// The action library through the registry: the relative flag around events,
// movement patterns, alarms, comparisons, dice, lives, the particle slots,
// the high-score box, full screen, refused web pages, and the 136 entries.

#include "Files/Function/Function_Action.h"

#include "../Code/ErrorCapture.h"
#include "../Run/StepDriver.h"
#include "BuiltinByName.h"
#include "Files/Function/Function_Game.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/Particle/Particle_Main.h"
#include "Files/Particle/Particle_System.h"
#include "Files/Variable/Variable_RunState.h"
#include "Linux/MessageBoxM.h"
#include "MessageBoxCapture.h"
#include "Platform/Random.h"

namespace {

// Tests run against a started game with one controlled instance, which Build returns and which is
// passed as self to nearly every action.
class ActionTest : public StepTest {
protected:
    static void SetUpTestSuite() {
        RegisterOnce("instance_create", Function_Game_Register);
        RegisterOnce("action_set_relative", Function_Action_Register);
    }
    void TearDown() override {
        // Particle systems made by an action are not tied to the instance and would outlive the
        // test. The particle test finds its system by scanning the slots, so a leftover could be
        // mistaken for its own.
        Particle_FreeAll();
        StepTest::TearDown();
    }
    // Object 0 with the box sprite: other event 6 (no more lives) runs code 6,
    // user event 0 runs code 1; object 1 a wall.
    CInstance* Build() {
        // A fixed seed makes the random choices of moves and dice the same on every run, so a
        // failure can be repeated.
        Random_SetSeed(7);
        CObject* base = AddObject(-1, {{EVENT_OTHER, 6, 6}, {EVENT_OTHER, 10, 1}});
        CObject* wall = AddObject();
        base->m_SpriteIndex = wall->m_SpriteIndex = 0;
        LoadRooms({Room({InstanceRec{.x = 100, .y = 100, .object = 0, .id = 100001}}), Room({})});
        StartGame();
        // Starting the game may already run code. Dropping those records lets a test count just
        // the events that it causes itself.
        CodeRuns().clear();
        return Instance_FindById(100001);
    }
    ErrorCapture errors;
    // The step runs as a windowed game does: a refused argument's report
    // opens the error box when there is a display.
    MessageBoxCapture boxes;
};

TEST_F(ActionTest, TheRelativeFlagIsClearedForAnEventAndRestoredAfterIt) {
    CInstance* self = Build();
    RealByName("action_set_relative", {1}, self);
    // Starts at a value the flag does not take, so the test also fails when the event runs no code
    // at all.
    int seenInside = -1;
    // The hook looks at the flag while the event is running, the one moment when it should differ
    // from the caller's value.
    OnCodeRun() = [&](int32_t, CInstance*, CInstance*) { seenInside = g_RunState.actionRelative; };
    Event_Perform(self, self, EVENT_OTHER, 10);
    EXPECT_EQ(seenInside, 0) << "the event starts with the flag clear";
    EXPECT_EQ(g_RunState.actionRelative, 1) << "and the caller's value comes back";

    // Relative moves add to the current values; absolute ones set them.
    RealByName("action_move_to", {5, -5}, self);
    // The instance starts at (100, 100), so a relative move by (5, -5) ends at (105, 95). The same
    // call with the flag off, at the end of this test, puts x at 5.
    EXPECT_FLOAT_EQ(self->x, 105);
    EXPECT_FLOAT_EQ(self->y, 95);
    // Alarm 0 is off, which is stored as -1, and alarm 1 is running at 5. Adding 3 blindly would
    // give 2 for the first; the expected value is 3, because an alarm that is off has no time left
    // to add to. The second becomes 5 + 3 = 8.
    self->SetAlarm(0, -1);
    self->SetAlarm(1, 5);
    RealByName("action_set_alarm", {3, 0}, self);
    RealByName("action_set_alarm", {3, 1}, self);
    EXPECT_EQ(self->GetAlarm(0), 3) << "an alarm that is off is set";
    EXPECT_EQ(self->GetAlarm(1), 8);
    RealByName("action_set_relative", {0}, self);
    RealByName("action_set_alarm", {3, 1}, self);
    EXPECT_EQ(self->GetAlarm(1), 3);
    RealByName("action_move_to", {5, -5}, self);
    EXPECT_FLOAT_EQ(self->x, 5);
}

TEST_F(ActionTest, MovePatternsChooseAmongTheirCells) {
    CInstance* self = Build();
    // Gives the instance a motion first, so that "nothing changes" can be told apart from "was set
    // to zero".
    self->SetDirection(90);
    self->SetSpeed(3);
    // A pattern is nine characters, one for each cell, where 1 marks a cell to choose from. With
    // none marked, the speed argument 7 is ignored and the old speed 3 stays.
    RealByName("action_move", {"000000000", 7}, self);
    EXPECT_FLOAT_EQ(self->speed, 3) << "nothing chosen: nothing changes";
    RealByName("action_move", {"000010000", 7}, self);
    EXPECT_FLOAT_EQ(self->speed, 0) << "the middle cell stops";
    // Counting from 0, cell 5 is direction 0. The pair used in the loop below is cell 0, which is
    // 225, and cell 8, which is 45; the middle one, cell 4, is the stop.
    RealByName("action_move", {"000001000", 4}, self);
    EXPECT_FLOAT_EQ(self->direction, 0);
    EXPECT_FLOAT_EQ(self->speed, 4);
    // Either direction is right on each turn, so the loop checks that no third one appears. It
    // does not ask that both turn up.
    for (int i = 0; i < 20; ++i) {
        RealByName("action_move", {"100000001", 2}, self);
        EXPECT_TRUE(self->direction == 225 || self->direction == 45) << self->direction;
    }
    EXPECT_FALSE(errors.Reported());
    // Eight characters instead of nine: the length is checked and the pattern refused with a
    // report. That is why the check for no reports stands before this call.
    RealByName("action_move", {"00001000", 2}, self);
    EXPECT_TRUE(errors.Says("Wrong argument to action_move().")) << errors.Report();
}

TEST_F(ActionTest, ConditionsCompareLikeKindsAndRollDice) {
    CInstance* self = Build();
    // Operation 0 is equal, 1 less and 2 greater, while 3 and 4 both hold for equal values. Texts
    // are ordered by their bytes taken as unsigned: the accented letter starts with 0xC3, or 195,
    // and so comes after z, which is 122. Read as signed, that byte would be -61 and the answer
    // would turn round.
    struct Case {
        Val a, b;
        int operation;
        double result;
    } cases[] = {{1, 2, 1, 1}, {1, 2, 2, 0}, {2, 2, 3, 1}, {2, 2, 4, 1}, {2, 2, 0, 1}, {"abc", "abd", 1, 1},
                 {"b", "a", 2, 1}, {"same", "same", 0, 1}, {"\xC3\xA9", "z", 2, 1}};
    for (Case& c : cases)
        EXPECT_EQ(RealByName("action_if_variable", {c.a, c.b, c.operation}, self), c.result)
            << Show(c.a.p()) << " " << Show(c.b.p()) << " op " << c.operation;
    // Whole-number kinds compare by value, not by their bits read as reals.
    struct Whole {
        // Raw values keep their integer or boolean kind, whereas a plain number in a Val becomes a
        // real. The cases are picked to expose short cuts: 1 << 40 cut to 32 bits is 0 and no
        // longer greater than 5, and the bits of a 64-bit -1 read as a real are NaN, which is less
        // than nothing.
        ScriptValue a, b;
        int operation;
        double result;
    } wholes[] = {{ScriptValue_Int32(-3), ScriptValue_Int32(2), 1, 1}, {ScriptValue_Int32(7), ScriptValue_Int32(7), 0, 1},
                  {ScriptValue_Int64(1LL << 40), ScriptValue_Int64(5), 2, 1}, {ScriptValue_Int64(-1), ScriptValue_Int64(1), 1, 1},
                  {ScriptValue_Bool(true), ScriptValue_Bool(false), 2, 1}};
    for (const Whole& w : wholes)
        EXPECT_EQ(RealByName("action_if_variable", {Val(w.a), Val(w.b), w.operation}, self), w.result)
            << w.a.kind << " op " << w.operation;
    // Everything up to here compared like with like. This check has to come before the next call,
    // which is meant to report.
    EXPECT_FALSE(errors.Reported()) << errors.Report();
    // A number and a text are not converted to each other: 1 against "1" gives 0 and a report,
    // even though they look the same.
    EXPECT_EQ(RealByName("action_if_variable", {1, "1", 0}, self), 0);
    EXPECT_TRUE(errors.Says("Cannot compare arguments.")) << errors.Report();
    // With half a side the roll cannot miss. It is repeated because a single roll could succeed by
    // luck.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(RealByName("action_if_dice", {0.5}, self), 1);
    // The value is taken through CallByName since a text must come back as a text, not as a real.
    Val kept = CallByName("action_if", {"kept"}, self);
    EXPECT_EQ(Show(kept.p()), "kept") << "action_if gives back its value";
}

TEST_F(ActionTest, LosingTheLastLifeRunsTheEventOnce) {
    CInstance* self = Build();
    g_RunState.lives = 3;
    // Code 6 is the "no more lives" event. It runs when the count goes from above zero to zero or
    // less, here from 3 to 0. The next call goes from 0 to -1, crosses nothing and so must not run
    // it again.
    RealByName("action_set_life", {0}, self);
    EXPECT_EQ(Count(6), 1);
    RealByName("action_set_life", {-1}, self);
    EXPECT_EQ(Count(6), 1) << "already out of lives";
    RealByName("action_set_relative", {1}, self);
    RealByName("action_set_life", {2}, self);
    // The -1 was really stored and not held at zero: adding 2 with the relative flag on gives 1.
    EXPECT_EQ(g_RunState.lives, 1);
    // The second argument is the same operation code as in action_if_variable: 1 life is equal to
    // 1 (code 0), and less than 2 (code 1).
    EXPECT_EQ(RealByName("action_if_life", {1, 0}, self), 1);
    EXPECT_EQ(RealByName("action_if_life", {2, 1}, self), 1);
}

TEST_F(ActionTest, ParticleSlotsMakeWhatTheyNeedAndRefuseEmitting) {
    CInstance* self = Build();
    // Slot 0 has no emitter yet. This is an error worth a report, unlike a slot number out of
    // range, which is passed over silently at the end of the test.
    RealByName("action_partemit_burst", {0, 0, 5}, self);
    EXPECT_TRUE(errors.Says("The particle emitter must first be created.")) << errors.Report();
    errors.Reset();
    RealByName("action_parttype_life", {2, 10, 20}, self);  // before any system: made on the spot
    RealByName("action_partemit_create", {1, 0, 0, 10, 0, 10}, self);
    RealByName("action_partemit_burst", {1, 2, 7}, self);
    EXPECT_FALSE(errors.Reported()) << errors.Report();
    // None of the actions used here returns the id of the system it made on demand, so the test
    // looks for it among all slots.
    int32_t system = -1;
    for (int32_t id = 0; id < Particle_SystemSlotCount(); ++id)
        if (Particle_SystemExists(id)) system = id;
    // Has to stop the test here, because the lines below use the id to fetch the system and read
    // through the result.
    ASSERT_GE(system, 0);
    // The burst of 7 is there at once, without a game step in between.
    EXPECT_EQ(Particle_SystemGet(system)->count, 7);
    // Slots outside 0 .. 15 do nothing.
    RealByName("action_partemit_create", {16, 0, 0, 10, 0, 10}, self);
    RealByName("action_parttype_life", {-1, 10, 20}, self);
    RealByName("action_partemit_burst", {99, 2, 7}, self);
    // Still 7: neither the calls with bad slots nor slot 99's burst added to the system that
    // exists.
    EXPECT_EQ(Particle_SystemGet(system)->count, 7);
    EXPECT_FALSE(errors.Reported()) << errors.Report();
}

// A built-in is registered as a plain function pointer and cannot carry captured variables, so the
// recorder below leaves the box corners in a global.
double g_box[4];
void CaptureBox(ScriptValue*, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    for (int32_t i = 0; i < 4 && i < argc; ++i) g_box[i] = args[i].real;
}

TEST_F(ActionTest, HighScoresShowInTheMiddleOfTheRoomAndFullScreenToggles) {
    CInstance* self = Build();
    int32_t id = -1;
    // A recorder takes the name only when it is free. If the real built-in is present, its drawing
    // could not be observed this way and the test is skipped.
    if (!Code_Function_FindId("draw_highscore", &id)) Code_Function_Add("draw_highscore", CaptureBox, 4, false);
    else GTEST_SKIP() << "the real draw_highscore is registered here";
    RealByName("action_highscore_show", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, self);
    // The corners (220, 140) and (420, 340) put the centre at (320, 240), in a box 200 wide and
    // 200 high.
    EXPECT_EQ(g_box[0], 220);
    EXPECT_EQ(g_box[1], 140);
    EXPECT_EQ(g_box[2], 420);
    EXPECT_EQ(g_box[3], 340);

    // The starting mode is not assumed: argument 0 switches to the opposite of whatever it was.
    // Argument 1 asks for a window, whatever came before.
    const bool before = GR_Window_GetFullscreen();
    RealByName("action_fullscreen", {0}, self);
    EXPECT_EQ(GR_Window_GetFullscreen(), !before);
    RealByName("action_fullscreen", {1}, self);
    EXPECT_FALSE(GR_Window_GetFullscreen());
}

TEST_F(ActionTest, OnlyWebAddressesAreOpened) {
    CInstance* self = Build();
    // None of the four is a web address: two have another scheme, one is a bare path and one is
    // shell text. Each must end in the report, and the reset before each call keeps one refusal
    // from vouching for the next.
    for (const char* url : {"file:///etc/passwd", "/etc/passwd", "javascript:alert(1)", "; rm -rf ~"}) {
        errors.Reset();
        RealByName("action_webpage", {url}, self);
        EXPECT_TRUE(errors.Says("Failed to open the webpage.")) << url;
    }
    // Boxes open only where there is a display, so on a machine without one the reports above are
    // the whole test. Resetting the reports does not empty the list of boxes, which is why all
    // four are still there to count.
    if (Platform_HasDisplay()) {
        ASSERT_EQ(boxes.Boxes().size(), 4u) << "one error box a refused page";
        EXPECT_EQ(boxes.Boxes()[0].title, "Code Error");
        EXPECT_TRUE(boxes.Showed("Failed to open the webpage."));
    }
}

TEST_F(ActionTest, TheLibraryIsRegisteredInItsFixedOrder) {
    // As in the other families, the number is the argument count and the position in the list
    // decides the id. A new action placed in the middle would move the ids of all actions after
    // it.
    const std::vector<std::pair<const char*, int32_t>> order = {
        {"action_path_old", 3}, {"action_set_sprite", 2}, {"action_draw_font", 1}, {"action_draw_font_old", 6},
        {"action_fill_color", 1}, {"action_fill_colour", 1}, {"action_line_color", 1}, {"action_line_colour", 1},
        {"action_highscore", 0}, {"action_set_relative", 1}, {"action_move", 2}, {"action_set_motion", 2},
        {"action_set_hspeed", 1}, {"action_set_vspeed", 1}, {"action_set_gravity", 2}, {"action_set_friction", 1},
        {"action_move_point", 3}, {"action_move_to", 2}, {"action_move_start", 0}, {"action_move_random", 2},
        {"action_snap", 2}, {"action_wrap", 1}, {"action_reverse_xdir", 0}, {"action_reverse_ydir", 0},
        {"action_move_contact", 3}, {"action_bounce", 2}, {"action_path", 4}, {"action_path_end", 0},
        {"action_path_position", 1}, {"action_path_speed", 1}, {"action_linear_step", 4}, {"action_potential_step", 4},
        {"action_kill_object", 0}, {"action_create_object", 3}, {"action_create_object_motion", 5},
        {"action_create_object_random", 6}, {"action_change_object", 2}, {"action_kill_position", 2},
        {"action_sprite_set", 3}, {"action_sprite_transform", 4}, {"action_sprite_color", 2},
        {"action_sprite_colour", 2}, {"action_sound", 2}, {"action_end_sound", 1}, {"action_if_sound", 1},
        {"action_another_room", 1}, {"action_current_room", 0}, {"action_previous_room", 0}, {"action_next_room", 0},
        {"action_if_previous_room", 0}, {"action_if_next_room", 0}, {"action_set_alarm", 2}, {"action_sleep", 2},
        {"action_set_timeline", 2}, {"action_set_timeline_position", 1}, {"action_set_timeline_speed", 1},
        {"action_timeline_set", 4}, {"action_timeline_start", 0}, {"action_timeline_pause", 0},
        {"action_timeline_stop", 0}, {"action_message", 1}, {"action_show_info", 0}, {"action_show_video", 3},
        {"action_end_game", 0}, {"action_restart_game", 0}, {"action_save_game", 1}, {"action_load_game", 1},
        {"action_replace_sprite", 3}, {"action_replace_sound", 2}, {"action_replace_background", 2},
        {"action_if_empty", 3}, {"action_if_collision", 3}, {"action_if", 1}, {"action_if_number", 3},
        {"action_if_object", 3}, {"action_if_question", 1}, {"action_if_dice", 1}, {"action_if_mouse", 1},
        {"action_if_aligned", 2}, {"action_execute_script", 6}, {"action_inherited", 0}, {"action_if_variable", 3},
        {"action_draw_variable", 3}, {"action_set_score", 1}, {"action_if_score", 2}, {"action_draw_score", 3},
        {"action_highscore_show", 11}, {"action_highscore_clear", 0}, {"action_set_life", 1}, {"action_if_life", 2},
        {"action_draw_life", 3}, {"action_draw_life_images", 3}, {"action_set_health", 1}, {"action_if_health", 2},
        {"action_draw_health", 6}, {"action_set_caption", 6}, {"action_partsyst_create", 1},
        {"action_partsyst_destroy", 0}, {"action_partsyst_clear", 0}, {"action_parttype_create_old", 6},
        {"action_parttype_create", 6}, {"action_parttype_color", 6}, {"action_parttype_colour", 6},
        {"action_parttype_life", 3}, {"action_parttype_speed", 6}, {"action_parttype_gravity", 3},
        {"action_parttype_secondary", 5}, {"action_partemit_create", 6}, {"action_partemit_destroy", 1},
        {"action_partemit_burst", 3}, {"action_partemit_stream", 3}, {"action_cd_play", 2}, {"action_cd_stop", 0},
        {"action_cd_pause", 0}, {"action_cd_resume", 0}, {"action_cd_present", 0}, {"action_cd_playing", 0},
        {"action_set_cursor", 2}, {"action_webpage", 1}, {"action_draw_sprite", 4}, {"action_draw_background", 4},
        {"action_draw_text", 3}, {"action_draw_text_transformed", 6}, {"action_draw_rectangle", 5},
        {"action_draw_gradient_hor", 6}, {"action_draw_gradient_vert", 6}, {"action_draw_ellipse", 5},
        {"action_draw_ellipse_gradient", 6}, {"action_draw_line", 4}, {"action_draw_arrow", 5}, {"action_color", 1},
        {"action_colour", 1}, {"action_font", 2}, {"action_fullscreen", 1}, {"action_snapshot", 1},
        {"action_effect", 6}};
    // Guards the list itself: the order check can only compare the rows it is given, so a row lost
    // from the end would otherwise go unnoticed.
    EXPECT_EQ(order.size(), 136u);
    ExpectRegisteredInOrder(order);
}

}  // namespace
