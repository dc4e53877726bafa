// Services this platform does not have answer their fixed values, and the few
// that check their arguments report as the other platforms do.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../Code/ErrorCapture.h"
#include "ConsoleLines.h"
#include "Files/Code/Code_Function.h"
#include "Files/Extension/Vexa_Functions.h"

namespace {

// Calls platform built-ins by their script names and checks that services absent here give fixed
// results, report bad arguments and write the expected console lines. The fixture fills the
// function table and points TraceConsole at its own recorder for the length of a test. Call looks
// up the handler, runs it and renders the result as text, so one string comparison covers both
// kind and value. Script errors are caught separately by ErrorCapture, which a test creates before
// the calls it wants to observe.
class UnsupportedTest : public ::testing::Test {
protected:
    void SetUp() override {
        Code_Function_Free();
        PlatformFunctions_Register();
        Win8Functions_Register();
        saved_ = TraceConsole;
        TraceConsole = &trace_;
    }
    void TearDown() override {
        // The old console must return before the fixture is destroyed, because trace_ is a member
        // and the global pointer would otherwise outlive it.
        TraceConsole = saved_;
        Code_Function_Free();
    }
    // Calls the named built-in (its arguments released afterwards); the result
    // as text ("real:0", "text:IDLE", "undefined").
    static std::string Call(const char* name, std::vector<ScriptValue> args) {
        int32_t id = -1;
        EXPECT_TRUE(Code_Function_FindId(name, &id)) << name;
        // EXPECT_TRUE records a failure but carries on, and ASSERT cannot be used in a function
        // that returns a value, so this return keeps -1 from being used as an index.
        if (id < 0) return "<none>";
        ScriptValue result = ScriptValue_Undefined();
        g_pBuiltinFunctions[id].handler(&result, nullptr, nullptr, static_cast<int32_t>(args.size()), args.data());
        std::string text = "undefined";
        // The cast drops any fraction, so 0.5 would also read "real:0"; the answers compared here
        // are whole numbers.
        if (result.Kind() == VALUE_REAL) text = "real:" + std::to_string(static_cast<int>(result.real));
        if (result.Kind() == VALUE_STRING)
            text = std::string("text:") + (ScriptValue_GetText(&result) != nullptr ? ScriptValue_GetText(&result) : "");
        ScriptValue_Free(&result);
        for (ScriptValue& a : args) ScriptValue_Free(&a);
        return text;
    }
    static ScriptValue Text(const char* t) {
        ScriptValue v = ScriptValue_Undefined();
        ScriptValue_InitString(&v, t);
        return v;
    }
    ConsoleLines trace_;
    tagIConsole* saved_ = nullptr;
};

ScriptValue R(double d) { return ScriptValue_Real(d); }

TEST_F(UnsupportedTest, FixedAnswers) {
    EXPECT_EQ(Call("xboxone_get_user_count", {}), "real:-1");
    EXPECT_EQ(Call("psn_tick", {}), "real:-1");
    EXPECT_EQ(Call("facebook_status", {}), "text:IDLE");
    EXPECT_EQ(Call("facebook_user_id", {}), "text:");
    EXPECT_EQ(Call("device_ios_get_image", {}), "real:-1");
    EXPECT_EQ(Call("achievement_login_status", {}), "real:0");
    // The result starts as undefined and still is after the call, which is different from an
    // answer of 0.
    EXPECT_EQ(Call("ads_enable", {R(1), R(2), R(3)}), "undefined");
    EXPECT_EQ(Call("extension_stubfunc_string", {}), "text:");
    EXPECT_EQ(Call("os_lock_orientation", {R(0)}), "real:0");
    // None of the calls above writes a console line, unlike the phone and Windows 8 functions.
    EXPECT_TRUE(trace_.text.empty()) << trace_.text;
}

TEST_F(UnsupportedTest, AdvertisingSlotsAndArgumentChecks) {
    // These slots lie on either side of the accepted range: 4 passes below while 5 and -1 are
    // reported. Each round has its own capture, so an earlier report cannot satisfy a later check.
    for (double slot : {5.0, -1.0}) {
        ErrorCapture errors;
        Call("ads_disable", {R(slot)});
        EXPECT_TRUE(errors.Says("Illegal advertising slot number")) << slot;
    }
    {
        ErrorCapture errors;
        Call("ads_disable", {R(4)});
        EXPECT_FALSE(errors.Reported());
        EXPECT_EQ(Call("ads_get_display_width", {R(0)}), "real:0");
    }
    ErrorCapture errors;
    // The third argument is text where a number is required, which is what raises the type error.
    EXPECT_EQ(Call("Vexa_EnableAds", {R(1), R(2), Text("3"), R(4), R(5)}), "undefined");
    EXPECT_TRUE(errors.Says("Illegal argument type"));
    errors.Reset();
    // Pairs follow the event name: "k" with 1 is well formed, but the next pair starts with the
    // number 2 where a string is needed.
    Call("analytics_event_ext", {Text("e"), Text("k"), R(1), R(2), R(3)});
    EXPECT_TRUE(errors.Says("malformed analytics parameter must be string, number pair"));
    errors.Reset();
    EXPECT_EQ(Call("ads_event", {R(3)}), "undefined");
    EXPECT_TRUE(errors.Reported()) << "a string argument read with the string getter";
    errors.Reset();
    EXPECT_EQ(Call("facebook_graph_request", {Text("me"), Text("GET"), R(1), R(2)}), "real:0");
    EXPECT_FALSE(errors.Reported());
    // "k" and 1 form a full pair; the last text has no partner, so it is never checked as one.
    Call("analytics_event_ext", {Text("e"), Text("k"), R(1), Text("unpaired")});
    EXPECT_FALSE(errors.Reported()) << "an unpaired last argument is ignored";
}

TEST_F(UnsupportedTest, PhoneTilesWin8AndPushWriteTheirLines) {
    // Both calls answer 0, so only the console tells them apart: text gives the "incorrect
    // arguments" line and a number the "not supported" line.
    EXPECT_EQ(Call("winphone_tile_count", {Text("3")}), "real:0");
    EXPECT_EQ(Call("winphone_tile_count", {R(3)}), "real:0");
    EXPECT_EQ(Call("winphone_tile_background_colour", {Text("red")}), "real:0");
    {
        ErrorCapture errors;
        // Ten arguments are one more than the nine file names allowed, which gives a script error
        // as well as a console line.
        std::vector<ScriptValue> ten(10, R(0));
        ten[0] = Text("a.png");
        Call("winphone_tile_cycle_images", ten);
        EXPECT_TRUE(errors.Says("Illegal argument count"));
    }
    EXPECT_EQ(Call("win8_search_disable", {}), "real:0");
    // One line for each of the five calls, in call order. The "colour" spelling reports itself as
    // "color", since both names run the same handler.
    EXPECT_EQ(trace_.Lines(), (std::vector<std::string>{
                                  "incorrect arguments to winphone_tile_count( count )",
                                  "Windows Phone functionality not supported on this platform",
                                  "incorrect arguments to winphone_tile_background_color( color )",
                                  "incorrect arguments to winphone_tile_cycle_images( filename1, filename2, ... up to "
                                  "filename9 )",
                                  "Windows8 functionality not supported",
                              }));
}

}  // namespace
