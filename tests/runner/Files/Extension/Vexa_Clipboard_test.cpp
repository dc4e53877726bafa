// The clipboard round-trips through the desktop's clipboard. Needs a display
// (the test suite runs under a virtual one when there is none).

#include <gtest/gtest.h>

#include <string>

#include "Files/Extension/Vexa_Window.h"
#include "Linux/Graphics_DisplayM.h"
#include "Linux/MessageBoxM.h"
#include "Platform/Switches.h"

namespace {

// Calls the clipboard handlers directly, as a script call would, and checks that a text set by one
// is seen by the others. The helpers wrap the handlers and free the string values they make. The
// global g_isHeadless decides between the desktop's clipboard and a text kept by the run, so the
// tests that change it save it first and put it back.
double HasText() {
    ScriptValue result = ScriptValue_Undefined();
    F_ClipboardHasText(&result, nullptr, nullptr, 0, nullptr);
    return result.real;
}

std::string GetText() {
    ScriptValue result = ScriptValue_Undefined();
    F_ClipboardGetText(&result, nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(result.Kind(), VALUE_STRING);
    const char* t = ScriptValue_GetText(&result);
    std::string text = t != nullptr ? t : "";
    // The text was copied into a std::string above, because the pointer belongs to the value freed
    // here.
    ScriptValue_Free(&result);
    return text;
}

// Takes a raw value so that a test can pass something that is not a text; a string argument stays
// the caller's to free.
ScriptValue SetText(ScriptValue arg) {
    ScriptValue result = ScriptValue_Undefined();
    F_ClipboardSetText(&result, nullptr, nullptr, 1, &arg);
    return result;
}

ScriptValue SetText(const char* text) {
    ScriptValue arg = ScriptValue_Undefined();
    ScriptValue_InitString(&arg, text);
    ScriptValue result = SetText(arg);
    ScriptValue_Free(&arg);
    return result;
}

TEST(Clipboard, TextRoundTripsAndAnEmptyTextEmptiesIt) {
    if (g_isHeadless || !Platform_HasDisplay()) GTEST_SKIP() << "needs a display (run under xvfb-run)";
    // C3 A9 is one letter in two UTF-8 bytes, so the round trip covers more than ASCII.
    EXPECT_EQ(SetText("Tessarin \xC3\xA9t\xC3\xA9 #1").Kind(), VALUE_UNDEFINED) << "a text leaves the result alone";
    EXPECT_EQ(HasText(), 1.0);
    EXPECT_EQ(GetText(), "Tessarin \xC3\xA9t\xC3\xA9 #1");

    EXPECT_EQ(SetText(ScriptValue_Real(5)).real, 0.0) << "not a text: 0, clipboard untouched";
    EXPECT_EQ(GetText(), "Tessarin \xC3\xA9t\xC3\xA9 #1");

    SetText("");
    EXPECT_EQ(HasText(), 0.0);
    EXPECT_EQ(GetText(), "");

    GR_Display_Shutdown();
}

// Headless (even with a display and video running) the run keeps its own
// clipboard: what a script set reads back, and the desktop's is not touched.
TEST(Clipboard, HeadlessTheRunKeepsItsOwnText) {
    const bool headless = g_isHeadless;
    g_isHeadless = true;
    // Starts from an empty text, whatever an earlier test in the same process left there.
    SetText("");
    EXPECT_EQ(HasText(), 0.0);
    EXPECT_EQ(SetText(ScriptValue_Real(3)).real, 0.0) << "not a text: 0, clipboard untouched";
    EXPECT_EQ(HasText(), 0.0);
    SetText("row 3");
    EXPECT_EQ(HasText(), 1.0);
    EXPECT_EQ(GetText(), "row 3");
    SetText("");
    EXPECT_EQ(HasText(), 0.0);
    EXPECT_EQ(GetText(), "");
    g_isHeadless = headless;
}

TEST(Clipboard, WithoutADisplayItReadsEmpty) {
    const bool headless = g_isHeadless;
    g_isHeadless = true;
    if (Platform_HasDisplay()) {
        // GTEST_SKIP returns from the test at once, so the flag has to be restored before it.
        g_isHeadless = headless;
        GTEST_SKIP() << "a display is there (the video subsystem may already run)";
    }
    EXPECT_EQ(HasText(), 0.0);
    EXPECT_EQ(GetText(), "");
    EXPECT_EQ(SetText("x").Kind(), VALUE_UNDEFINED);
    g_isHeadless = headless;
}

}  // namespace
