// Global built-in variables over the room and the run state.

#include <utility>

#include "VariableFixture.h"

namespace {

// The event hook is a plain function without a context argument, so the list it fills is a
// function-local static that the tests can reach too. It outlives each test.
std::vector<std::pair<int32_t, int32_t>>& PerformedEvents() {
    static std::vector<std::pair<int32_t, int32_t>> events;
    return events;
}
void RecordEvent(int32_t type, int32_t number) { PerformedEvents().emplace_back(type, number); }
// Rooms 0 to 5 exist for these tests, which makes 7 a missing room below.
bool RoomsUpToFive(int32_t index) { return index >= 0 && index <= 5; }

class GlobalVariableTest : public VariableTest {
protected:
    void SetUp() override {
        VariableTest::SetUp();
        // Events recorded by an earlier test would upset the counts, so the list is emptied before
        // the recording hook goes in.
        PerformedEvents().clear();
        g_VariableServices.eventPerformAll = RecordEvent;
        g_VariableServices.roomExists = RoomsUpToFive;
    }
};

// Each pair is the event type and number in the order the hook receives them, so it compares
// directly with a recorded entry.
constexpr std::pair<int32_t, int32_t> kNoMoreLives{7, 6};
constexpr std::pair<int32_t, int32_t> kNoMoreHealth{7, 9};

TEST_F(GlobalVariableTest, RunStateDefaults) {
    EXPECT_EQ(Global("score"), 0.0);
    EXPECT_EQ(Global("lives"), -1.0);
    EXPECT_EQ(Global("health"), 100.0);
    EXPECT_EQ(Global("show_score"), 1.0);
    EXPECT_EQ(Global("show_lives"), 0.0);
    EXPECT_EQ(Global("cursor_sprite"), -1.0);
    EXPECT_EQ(Global("async_load"), -1.0);
    EXPECT_EQ(Global("application_surface"), -17899859.0) << "no application surface";
    EXPECT_EQ(Global("webgl_enabled"), 1.0);
    EXPECT_EQ(Global("secure_mode"), 0.0);
    EXPECT_EQ(Global("transition_steps"), 0.0);
    EXPECT_EQ(Text("caption_health"), "Health: ");
    EXPECT_EQ(Text("caption_score"), "");
    // Once a surface is set, its number is returned as it stands instead of the large negative
    // marker.
    g_RunState.applicationSurface = 3;
    EXPECT_EQ(Global("application_surface"), 3.0);
}

TEST_F(GlobalVariableTest, RunningOutOfLivesPerformsTheEventOnce) {
    struct LivesCase {
        double before, after;
        bool performs;
    };
    // The event fires only when lives go from above zero to zero or below after rounding. 3 to 0.4
    // fires because 0.4 is stored as 0, while 0 to -1 and -1 to 0 do not, since there were no
    // lives left to lose.
    const LivesCase cases[] = {{1, 0, true}, {0, -1, false}, {3, 0.4, true}, {-1, 0, false}, {2, 1, false}};
    for (const LivesCase& c : cases) {
        // The starting value goes straight into the run state, bypassing the setter, so that
        // preparing a case cannot perform an event.
        g_RunState.lives = static_cast<int32_t>(c.before);
        PerformedEvents().clear();
        ASSERT_TRUE(WriteGlobal("lives", c.after));
        EXPECT_EQ(PerformedEvents().size(), c.performs ? 1u : 0u) << c.before << " -> " << c.after;
        if (c.performs) {
            EXPECT_EQ(PerformedEvents()[0], kNoMoreLives);
        }
    }
    EXPECT_EQ(Global("lives"), 1.0);
}

TEST_F(GlobalVariableTest, HealthIsStoredUnroundedAndRunsOutAtZero) {
    g_RunState.health = 5.0;
    // Health is compared without rounding, so 0.4 still counts as some health and nothing fires.
    // The same 0.4 written to lives would be 0 and would perform the event.
    ASSERT_TRUE(WriteGlobal("health", 0.4));
    EXPECT_TRUE(PerformedEvents().empty());
    EXPECT_EQ(Global("health"), 0.4);
    ASSERT_TRUE(WriteGlobal("health", 0.0));
    ASSERT_EQ(PerformedEvents().size(), 1u);
    EXPECT_EQ(PerformedEvents()[0], kNoMoreHealth);
    ASSERT_TRUE(WriteGlobal("health", -3.0));
    EXPECT_EQ(PerformedEvents().size(), 1u) << "already out";
}

TEST_F(GlobalVariableTest, RoomSpeedBelowOneIsRefused) {
    room_.m_Speed = 30;
    // The check applies to the rounded speed: 0.4 becomes 0 and is refused with the room
    // unchanged, while 0.6 becomes 1 and is accepted.
    ASSERT_FALSE(WriteGlobal("room_speed", 0.4));
    EXPECT_EQ(room_.m_Speed, 30);
    EXPECT_NE(LastReport().find("Trying to set the room speed to a value <= 0."), std::string::npos) << LastReport();
    EXPECT_EQ(g_RoomChangeCode, kRoomChangeNone) << "not fatal";
    // Cleared so that the empty report at the end speaks for the two accepted writes alone.
    ClearErrors();
    ASSERT_TRUE(WriteGlobal("room_speed", 0.6));
    EXPECT_EQ(Global("room_speed"), 1.0);
    // Halves round to the even neighbour, so 2.5 becomes 2.
    ASSERT_TRUE(WriteGlobal("room_speed", 2.5));
    EXPECT_EQ(Global("room_speed"), 2.0);
    EXPECT_EQ(LastReport(), "");
}

TEST_F(GlobalVariableTest, RoomAsksForAChange) {
    g_RunState.roomIndex = 1;
    g_RunState.transitionKind = 4;
    // The write only records a request: 3.4 rounds to 3 and goes into the change code, and the
    // pending transition kind is reset to 0.
    ASSERT_TRUE(WriteGlobal("room", 3.4));
    EXPECT_EQ(g_RoomChangeCode, 3);
    EXPECT_EQ(g_RunState.transitionKind, 0);
    EXPECT_EQ(Global("room"), 1.0) << "the change happens at the end of the frame";
    EXPECT_EQ(LastReport(), "");

    // A missing room still counts as a handled write and returns true. The failure shows in the
    // report and in the change code, which becomes the quit code instead of 7.
    ASSERT_TRUE(WriteGlobal("room", 7.0));
    EXPECT_NE(LastReport().find("Unexisting room number: 7"), std::string::npos) << LastReport();
    EXPECT_EQ(g_RoomChangeCode, kRoomChangeQuit);
}

TEST_F(GlobalVariableTest, RoomSettings) {
    // Both sizes are halves and go to the even neighbour: 640.5 falls to 640 and 481.5 rises to
    // 482.
    ASSERT_TRUE(WriteGlobal("room_width", 640.5));
    ASSERT_TRUE(WriteGlobal("room_height", 481.5));
    EXPECT_EQ(room_.m_Width, 640);
    EXPECT_EQ(room_.m_Height, 482);
    ASSERT_TRUE(WriteGlobal("room_persistent", 0.6));
    EXPECT_EQ(Global("room_persistent"), 1.0);
    // 0.5 rounds to 0, so it switches persistence off where 0.6 switched it on.
    ASSERT_TRUE(WriteGlobal("room_persistent", 0.5));
    EXPECT_EQ(Global("room_persistent"), 0.0);
}

TEST_F(GlobalVariableTest, RoomCaptionKeepsACopyOfAString) {
    ASSERT_TRUE(WriteText("room_caption", "Board"));
    EXPECT_STREQ(room_.m_pCaption, "Board");
    EXPECT_EQ(Text("room_caption"), "Board");
    // A number leaves the room with a null caption, and the getter turns that null into an empty
    // string.
    ASSERT_TRUE(WriteGlobal("room_caption", 5.0));
    EXPECT_EQ(room_.m_pCaption, nullptr);
    EXPECT_EQ(Text("room_caption"), "");
}

TEST_F(GlobalVariableTest, TransitionKindAlwaysEndsAtZeroAndSaysSo) {
    TraceCapture trace;
    const std::string line =
        "BUG: Room transitions don't function well - setting to 0 - look at Variable_BuiltIn SV_TransitionKind() .\n";
    // Each write logs the line once, whatever the value, so two writes must leave exactly two
    // copies.
    ASSERT_TRUE(WriteGlobal("transition_kind", 3.0));
    ASSERT_TRUE(WriteGlobal("transition_kind", 5.0));
    EXPECT_EQ(Global("transition_kind"), 0.0);
    EXPECT_EQ(trace.Text(), line + line);
}

TEST_F(GlobalVariableTest, ShowScoreAlwaysPutsTheCaptionsInUse) {
    // Even switching the score off marks the captions as in use; the flag records the write, not
    // its value.
    ASSERT_TRUE(WriteGlobal("show_score", 0.0));
    EXPECT_EQ(g_RunState.captionInUse, 1);
    EXPECT_EQ(Global("show_score"), 0.0);
    // Flags read back as exactly 0 or 1, so 1.5 reads as 1.
    ASSERT_TRUE(WriteGlobal("show_health", 1.5));
    EXPECT_EQ(Global("show_health"), 1.0);
}

TEST_F(GlobalVariableTest, CaptionsShareTheirStrings) {
    ScriptValue v = ScriptValue_Undefined();
    ScriptValue_SetString(&v, "Points: ");
    // The record pointer is kept to watch its reference count: one for v, a second once the
    // caption holds it, and a third while out does. No text is copied on the way.
    ScriptString* record = v.str;
    ASSERT_TRUE(Variable_SetValue(nullptr, Id("caption_score"), kArrayNoIndex, &v));
    EXPECT_EQ(g_RunState.captionScore, record);
    EXPECT_EQ(record->refCount, 2);
    ScriptValue out = ScriptValue_Undefined();
    ASSERT_TRUE(Variable_GetValue(nullptr, Id("caption_score"), kArrayNoIndex, &out));
    EXPECT_EQ(out.str, record);
    EXPECT_EQ(record->refCount, 3);
    ScriptValue_Free(&out);
    // Writing the held string again keeps it alive.
    ASSERT_TRUE(Variable_SetValue(nullptr, Id("caption_score"), kArrayNoIndex, &v));
    // Freeing out brought the count from 3 to 2, and storing the same record again must leave it
    // there, neither adding a reference nor losing one.
    EXPECT_EQ(record->refCount, 2);
    ScriptValue_Free(&v);
    // With v freed, the caption holds the remaining reference and the text is still readable.
    EXPECT_EQ(Text("caption_score"), "Points: ");
}

TEST_F(GlobalVariableTest, CaptionOfANumberHoldsNoText) {
    ASSERT_TRUE(WriteGlobal("caption_health", 12.0));
    EXPECT_EQ(g_RunState.captionHealth, nullptr);
    EXPECT_EQ(Text("caption_health"), "");
    // This value carries a pointer but is not a string. The address 0x10 is not meant to be read,
    // so the setter has to go by the kind and never follow the pointer.
    ScriptValue v = ScriptValue_Ptr(reinterpret_cast<void*>(0x10));
    ASSERT_TRUE(Variable_SetValue(nullptr, Id("caption_lives"), kArrayNoIndex, &v));
    EXPECT_EQ(Text("caption_lives"), "");
}

TEST_F(GlobalVariableTest, InstanceCensus) {
    CInstance* a = Spawn();
    CInstance* b = Spawn();
    EXPECT_EQ(Global("instance_count"), 2.0);
    // Indices follow the order of spawning. With two instances, 2 is the first index past the end,
    // and it answers -4 like the other unusable ones.
    EXPECT_EQ(Global("instance_id", 0), a->id);
    EXPECT_EQ(Global("instance_id", 1), b->id);
    for (int32_t index : {kArrayNoIndex, 2, -1}) EXPECT_EQ(Global("instance_id", index), -4.0) << index;
}

TEST_F(GlobalVariableTest, FrameFiguresAreRead) {
    g_RunState.fps = 59;
    g_RunState.fpsReal = 61.3f;
    g_RunState.deltaTime = 16667;
    g_RunState.displayAA = 2 | 4 | 8;
    EXPECT_EQ(Global("fps"), 59.0);
    // The figure is stored in single precision, and 61.3f widened to double is not the double
    // 61.3, so the expected value is widened the same way.
    EXPECT_EQ(Global("fps_real"), static_cast<double>(61.3f));
    EXPECT_EQ(Global("delta_time"), 16667.0);
    EXPECT_EQ(Global("display_aa"), 14.0);
    for (const char* name : {"fps", "fps_real", "delta_time", "instance_count", "async_load", "room_first"})
        EXPECT_FALSE(WriteGlobal(name, 1.0)) << name;
}

TEST_F(GlobalVariableTest, OutsideARoomSettingsReadZero) {
    // Without a room the getters still succeed with 0, -1, -4 or empty text, and a write to a room
    // setting is accepted without effect instead of failing.
    g_pRunRoom = nullptr;
    EXPECT_EQ(Global("room_width"), 0.0);
    EXPECT_EQ(Global("instance_count"), 0.0);
    EXPECT_EQ(Global("instance_id", 0), -4.0);
    EXPECT_TRUE(WriteGlobal("room_width", 10.0));
    EXPECT_EQ(Text("room_caption"), "");
    EXPECT_EQ(Global("room_first"), -1.0) << "no room order";
}

TEST_F(GlobalVariableTest, ResetGlobalsEndsTheRun) {
    g_RunState.gameId = 77;
    g_RunState.applicationSurface = 5;
    // The reset is not a return to the starting defaults: the health caption, "Health: " at the
    // start of a run, is now null. The surface reads as absent again.
    RunState_ResetGlobals();
    EXPECT_EQ(g_RunState.captionHealth, nullptr);
    EXPECT_EQ(Global("game_id"), 0.0);
    EXPECT_EQ(Global("application_surface"), -17899859.0);
}

}  // namespace
