// The Misc family through the registry: user and inherited events, alarms,
// debug output, variables by name and the external libraries.

#include "Files/Function/Function_Misc.h"

#include "../Code/ErrorCapture.h"
#include "../Extension/ExtensionLibrary.h"
#include "../Run/StepDriver.h"
#include "BuiltinByName.h"
#include "Files/Instance/VxObjectBase.h"
#include "Platform/Switches.h"

namespace {

// Fixture that builds a two-object game and runs built-ins through the registry by name, as a
// script would. Tests that need instances call Build first and then read the recorded code runs.
// Those runs and the code-run hook are shared state, so a test clears them between steps to see
// only what its last call caused.
class MiscBuiltinTest : public StepTest {
protected:
    static void SetUpTestSuite() { RegisterOnce("event_user", Function_Misc_Register); }

    // Object 0 has user event 3 (code 3); object 1, its child, overrides it (code 4).
    void Build() {
        // User event 3 is stored as subevent 13 of EVENT_OTHER, because user events start at 10.
        // The third number is the code id that shows up in Codes(), which is how a test tells the
        // parent's handler from the child's.
        CObject* parent = AddObject(-1, {{EVENT_OTHER, 13, 3}});
        AddObject(parent->m_Index, {{EVENT_OTHER, 13, 4}});
        LoadRooms({Room({InstanceRec{.object = 0, .id = 100001}, InstanceRec{.object = 1, .id = 100002}})});
        StartGame();
        // Drops whatever starting the game recorded, so the first expectation in a test sees only
        // its own calls.
        CodeRuns().clear();
    }
};

TEST_F(MiscBuiltinTest, UserEventsAndInheritedEvents) {
    Build();
    CInstance* parent = Instance_FindById(100001);
    CInstance* child = Instance_FindById(100002);
    // The hook asks for the inherited event from both handlers. For the child, code 4 leads to
    // code 3, and code 3 then asks again from object 0, which has no parent, so the chain must end
    // there instead of repeating.
    OnCodeRun() = [](int32_t code, CInstance* self, CInstance* other) {
        if (code == 4 || code == 3) CallByName("event_inherited", {}, self, other);
    };
    CallByName("event_user", {3}, parent, parent);
    EXPECT_EQ(Codes(), (std::vector<int32_t>{3})) << "other event 13; inheriting without a parent does nothing";
    CodeRuns().clear();
    CallByName("event_user", {3}, child, child);
    EXPECT_EQ(Codes(), (std::vector<int32_t>{4, 3})) << "the child's own event, then its parent's";
    CodeRuns().clear();
    // Without the hook nothing calls event_inherited any more, so each of the next two calls
    // should record exactly one code.
    OnCodeRun() = nullptr;
    // Self is the child, but the event is looked up on object 0, so the parent's code 3 runs
    // despite the override. The event_perform call below starts from the child's own object and
    // gets code 4.
    CallByName("event_perform_object", {0, EVENT_OTHER, 13}, child, child);
    EXPECT_EQ(Codes(), (std::vector<int32_t>{3}));
    CodeRuns().clear();
    CallByName("event_perform", {EVENT_OTHER, 13}, child, child);
    EXPECT_EQ(Codes(), (std::vector<int32_t>{4}));
}

TEST_F(MiscBuiltinTest, AlarmsOutsideTheTwelveAreIgnored) {
    Build();
    CInstance* self = Instance_FindById(100001);
    CallByName("alarm_set", {3, 10}, self);
    EXPECT_EQ(RealByName("alarm_get", {3}, self), 10);
    EXPECT_EQ(self->alarm[3], 10);
    // Indexes run from 0 to 11, so 12 is the first one out of range. Reading it gives -1, the same
    // value an unset alarm holds.
    CallByName("alarm_set", {12, 10}, self);
    EXPECT_EQ(RealByName("alarm_get", {12}, self), -1);
    EXPECT_EQ(RealByName("alarm_get", {-1}, self), -1);
    // Checks that the rejected write to index 12 did not land in another slot: all but alarm 3
    // must still be -1.
    for (int i = 0; i < kInstanceAlarmCount; ++i) {
        if (i != 3) {
            EXPECT_EQ(self->alarm[i], -1) << i;
        }
    }
}

TEST_F(MiscBuiltinTest, DebugMessagesGoToTheOutputConsoleWithALineBreak) {
    ScopedConsoleLines output(&OutputConsole);
    // A fractional real prints with two decimals, while the whole number 7 below prints with none.
    // The string must come through unchanged, with its percent sign not read as a format and its #
    // not turned into a line break.
    CallByName("show_debug_message", {1.5});
    CallByName("show_debug_message", {"50% done #3"});
    // Calls the C++ entry point directly, without the registry, and expects the same output.
    Val direct(7);
    Misc_ShowDebugMessage(direct.p());
    EXPECT_EQ(output.text, "1.50\n50% done #3\n7\n");
    CallByName("show_debug_overlay", {1});
    EXPECT_EQ(g_OverlayFlags & kDebugOverlayShow, kDebugOverlayShow);
    CallByName("show_debug_overlay", {0});
    EXPECT_EQ(g_OverlayFlags, 0u);
}

TEST_F(MiscBuiltinTest, GlobalVariablesByNameAndTheirIndexLimit) {
    // No game is started here, so the test supplies the global object and its variable count
    // itself. Both are reset at the end, with the pointer nulled after the free so that later code
    // cannot reach released memory.
    g_GlobalVariableCount = 4;
    g_pGlobalObject = VxObjectBase_Alloc(4, VALUE_UNSET);
    EXPECT_EQ(RealByName("variable_global_exists", {"lives"}), 0);
    CallByName("variable_global_set", {"lives", 3});
    EXPECT_EQ(RealByName("variable_global_exists", {"lives"}), 1);
    EXPECT_EQ(RealByName("variable_global_get", {"lives"}), 3);
    CallByName("variable_global_array2_set", {"grid", 1, 2, 9});
    CallByName("variable_global_array_set", {"grid", 4, 5});
    EXPECT_EQ(RealByName("variable_global_array2_get", {"grid", 0, 4}), 5) << "row 0, column 4 is element 4";
    EXPECT_EQ(RealByName("variable_global_array2_get", {"grid", 1, 2}), 9);
    {
        ErrorCapture errors;
        // Column 32000 is the first one past the limit. The call has to report the error and also
        // return undefined, not a neighbouring element.
        Val r = CallByName("variable_global_array2_get", {"grid", 1, 32000});
        EXPECT_TRUE(errors.Says("Array index >= 32000"));
        EXPECT_EQ(r.v.kind, static_cast<uint32_t>(VALUE_UNDEFINED));
    }
    // The row is -2147483648, the lowest 32-bit integer, written as a double expression. The check
    // after it accepts any outcome except reading back the 9 stored at row 1, column 2.
    Val far = CallByName("variable_global_array2_get", {"grid", -2147483647.0 - 1, 5});  // no element, no overflow
    EXPECT_NE(far.v.kind == VALUE_REAL ? far.v.real : 0, 9);
    VxObjectBase_Free(g_pGlobalObject);
    g_pGlobalObject = nullptr;
    g_GlobalVariableCount = 0;
}

TEST_F(MiscBuiltinTest, ExternalDefinitionsAreCheckedBeforeAnyLibraryIsLoaded) {
    struct Case {
        std::vector<Val> args;
        const char* error;
        double result;  // NaN: no result
    };
    const double none = std::nan("");
    // Five leading arguments (library, function, two settings and the count) are followed by one
    // type per declared argument, so a count of 17 needs 5 + 17 = 22 values. With the length
    // right, only the limit of 16 can reject it.
    std::vector<Val> seventeen = {"a.dll", "f", 0, 0, 17};
    seventeen.resize(22, Val(0));
    // The first case lacks the count, and the second declares 2 arguments but gives one type, 6
    // values where 7 are needed. The fourth has a string (type 1) among five arguments. The last
    // two are well formed, since two strings are allowed below five arguments, so they get as far
    // as the failing definition and return -1 instead of undefined.
    const std::vector<Case> cases = {
        {{"a.dll", "f", 0, 0}, "Wrong number of arguments to external_define()", none},
        {{"a.dll", "f", 0, 0, 2, 0}, "Wrong number of arguments to external_define()", none},
        {seventeen, "DLL functions can have at most 16 arguments", none},
        {{"a.dll", "f", 0, 0, 5, 0, 0, 1, 0, 0}, "DLL functions with more than 4 arguments cannot have string arguments",
         none},
        {{"a.dll", "f", 0, 0, 5, 0, 0, 0, 0, 0}, "Error defining an external function.", -1},
        {{"a.dll", "f", 0, 0, 2, 1, 1}, "Error defining an external function.", -1},
    };
    for (const Case& c : cases) {
        ErrorCapture errors;
        Val r = CallByName("external_define", c.args);
        EXPECT_TRUE(errors.Says(c.error)) << c.error << " / " << errors.Report();
        // NaN never compares equal, even to itself, so the marker has to be tested with isnan.
        if (std::isnan(c.result)) {
            EXPECT_EQ(r.v.kind, static_cast<uint32_t>(VALUE_UNDEFINED)) << c.error;
        } else {
            EXPECT_EQ(r.v.real, c.result);
        }
    }
}

// The script front ends over the test extension: each define form, the calls
// by definition id, and freeing by the name the script used.
TEST_F(MiscBuiltinTest, TheFrontEndsDefineCallAndFreeLibraryFunctions) {
    ExtensionLibrary library;
    ASSERT_TRUE(library.Open());
    const double add = RealByName("external_define2", {"testext.dll", "testext_add", 0, 0, 0});
    const double greet = RealByName("external_define1", {"testext.dll", "testext_greet", 1, 1});
    // In the general form the count 3 is followed by the types 0, 1, 0: real, string, real. The
    // call further down passes 3, "four" and 5 to match.
    const double mix = RealByName("external_define", {"testext.dll", "testext_mix", 0, 0, 3, 0, 1, 0});
    // From five arguments on, strings are not allowed, so this form takes no argument types, only
    // the library, the function and the result type.
    const double weighted = RealByName("external_define5", {"testext.dll", "testext_weighted5", 0});
    const double nothing = RealByName("external_define0", {"testext.dll", "testext_nothing", 1});
    // A failed definition returns -1. The assert stops the test here so that no call below runs
    // with a bad id.
    for (double id : {add, greet, mix, weighted, nothing}) ASSERT_GE(id, 0);

    EXPECT_EQ(RealByName("external_call2", {add, 2, 3}), 5);
    EXPECT_EQ(RealByName("external_call", {add, 2, 3}), 5);
    EXPECT_EQ(TextByName("external_call1", {greet, "Tess"}), "Hello, Tess");
    EXPECT_EQ(RealByName("external_call3", {mix, 3, "four", 5}), 345);
    EXPECT_EQ(RealByName("external_call5", {weighted, 1, 0, 0, 0, 2}), 11);
    EXPECT_EQ(TextByName("external_call0", {nothing}), "");
    EXPECT_EQ(RealByName("external_call3", {add, 2, 3, 4}), 0) << "a count other than the definition's";

    {
        ErrorCapture errors;
        EXPECT_EQ(RealByName("external_define2", {"missing.dll", "f", 0, 0, 0}), -1);
        EXPECT_TRUE(errors.Says("Error defining an external function."));
    }
    // Freeing goes by library name, not by definition id, and makes the ids defined from that
    // library unusable: the same call that gave 5 now gives 0.
    CallByName("external_free", {"testext.dll"});
    EXPECT_EQ(RealByName("external_call2", {add, 2, 3}), 0) << "freed";
    library.Close();
}

TEST_F(MiscBuiltinTest, HeadlessTheClipboardIsTheRunsOwn) {
    // Headless even where a display exists (the tests run under a virtual one).
    const bool wasHeadless = g_isHeadless;
    g_isHeadless = true;
    EXPECT_EQ(RealByName("clipboard_has_text"), 0);
    CallByName("clipboard_set_text", {"row 3"});
    EXPECT_EQ(RealByName("clipboard_has_text"), 1);
    EXPECT_EQ(TextByName("clipboard_get_text"), "row 3");
    CallByName("clipboard_set_text", {""});
    EXPECT_EQ(RealByName("clipboard_has_text"), 0);
    g_isHeadless = wasHeadless;
}

TEST_F(MiscBuiltinTest, TheFamilyIsRegisteredInItsFixedOrder) {
    // Each pair is a name and its argument count, with -1 for built-ins that accept a varying
    // number. The numbered call forms take the definition id as well, so external_call8 has 9.
    ExpectRegisteredInOrder({{"event_inherited", 0}, {"event_perform", 2}, {"event_user", 1},
                             {"event_perform_object", 3}, {"external_define", -1}, {"external_call", -1},
                             {"external_free", 1}, {"external_define0", 3}, {"external_call0", 1}});
    ExpectRegisteredInOrder({{"external_define8", 3}, {"external_call8", 9}, {"window_handle", 0},
                             {"window_device", 0}, {"show_debug_message", 1}, {"show_debug_overlay", 1},
                             {"set_program_priority", 1}, {"set_application_title", 1}, {"alarm_set", 2},
                             {"alarm_get", 1}, {"variable_global_exists", 1}});
    ExpectRegisteredInOrder({{"variable_local_array2_set", 4}, {"clipboard_has_text", 0}, {"clipboard_set_text", 1},
                             {"clipboard_get_text", 0}, {"date_current_datetime", 0}});
    ExpectRegisteredInOrder({{"date_is_today", 1}, {"date_set_timezone", 1}, {"date_get_timezone", 0}});
    // Index differences leave out one end, so 48 means 49 entries. Together the two checks put 98
    // - 48 = 50 entries ahead of the date group, so a built-in added or removed between the names
    // listed above is noticed too.
    EXPECT_EQ(IndexOf("date_get_timezone") - IndexOf("date_current_datetime"), 48) << "49 date built-ins";
    EXPECT_EQ(IndexOf("date_get_timezone") - IndexOf("event_inherited"), 98) << "99 entries, secure mode off";
}

}  // namespace
