// Mouse, keyboard, device mouse, GUI coordinates, joysticks and virtual keys
// read the input state that the window side fills (injected here).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../Code/ErrorCapture.h"
#include "../IO/InputFixture.h"
#include "Files/Extension/Vexa_Gui.h"
#include "ConsoleLines.h"
#include "Files/Extension/Vexa_Input.h"
#include "Platform/Switches.h"
#include "Files/Variable/Variable_RunState.h"
#include "Linux/PlatformServicesM.h"
#include "Files/Run/Run_Main.h"
#include "Linux/ProcessMessagesM.h"

namespace VexaInputTest {

// Feeds made-up window input to the input handlers and checks what a script would read back. Most
// tests queue events, call Step to fold the pending state into the step's state and then query a
// handler; the direct key test and the waits look at the pending state, with no step between. GUI
// size, joystick reader, message handler and headless flag are globals, so a test or its fixture
// puts them back. The file dialogs are covered here too, through a runner that replaces the real
// dialog.
ScriptValue Real(double d) { return ScriptValue_Real(d); }

// Calls a handler with real arguments and gives its real result (NaN when it set none).
double Call(BuiltinFunctionHandler handler, std::vector<ScriptValue> args) {
    ScriptValue result = ScriptValue_Undefined();
    handler(&result, nullptr, nullptr, static_cast<int32_t>(args.size()), args.data());
    // NaN equals nothing, itself included, so an EXPECT_EQ with any number fails when the handler
    // set no real. A test that expects no result uses std::isnan.
    const double value = result.Kind() == VALUE_REAL ? result.real : NAN;
    // Frees the result alone; a string passed in as an argument remains the caller's to free.
    ScriptValue_Free(&result);
    return value;
}

std::string CallText(BuiltinFunctionHandler handler, std::vector<ScriptValue> args) {
    ScriptValue result = ScriptValue_Undefined();
    handler(&result, nullptr, nullptr, static_cast<int32_t>(args.size()), args.data());
    std::string text = result.Kind() == VALUE_STRING ? (ScriptValue_GetText(&result) ? ScriptValue_GetText(&result) : "")
                                                      : "<not a string>";
    ScriptValue_Free(&result);
    return text;
}

class PlatformInputTest : public InputTest {
protected:
    // Undoes the globals these tests set, so that a GUI size, a back buffer size or a fake
    // joystick does not reach the next test.
    void TearDown() override {
        GuiLayer_Reset();
        GuiServices_Reset();
        g_RunState = RunState{};
        Joystick_SetReader(nullptr);
        InputTest::TearDown();
    }
};

TEST_F(PlatformInputTest, MouseButtonCodesAnyNoneAndOneButtonOverTheStepState) {
    // Code 0 asks whether no button is held and -1 whether any is, so the two give opposite
    // answers here and again after the press.
    EXPECT_EQ(Call(F_MouseCheckButton, {Real(0)}), 1.0) << "no button held";
    EXPECT_EQ(Call(F_MouseCheckButton, {Real(-1)}), 0.0);
    IO_QueueMouseDown(kIOMouseRight, 5, 5);
    EXPECT_EQ(Call(F_MouseCheckButton, {Real(2)}), 0.0) << "not before the step folds it in";
    Step();
    EXPECT_EQ(Call(F_MouseCheckButton, {Real(2)}), 1.0);
    EXPECT_EQ(Call(F_MouseCheckButton, {Real(1)}), 0.0);
    EXPECT_EQ(Call(F_MouseCheckButton, {Real(-1)}), 1.0);
    EXPECT_EQ(Call(F_MouseCheckButton, {Real(0)}), 0.0);
    EXPECT_EQ(Call(F_MouseCheckButton, {Real(4)}), 0.0);
    EXPECT_EQ(Call(F_MouseCheckButtonPressed, {Real(2)}), 1.0);
    // A step without new events: the press is over, but the button is still held.
    Step();
    EXPECT_EQ(Call(F_MouseCheckButtonPressed, {Real(2)}), 0.0) << "pressed holds for one step";
    EXPECT_EQ(Call(F_MouseCheckButton, {Real(2)}), 1.0) << "held until released";
    IO_QueueMouseUp(kIOMouseRight, 5, 5);
    Step();
    EXPECT_EQ(Call(F_MouseCheckButtonReleased, {Real(2)}), 1.0);
    EXPECT_EQ(Call(F_MouseCheckButton, {Real(2)}), 0.0);
}

TEST_F(PlatformInputTest, CheckTruncatesTheButtonWhileReleasedRoundsIt) {
    IO_QueueMouseDown(kIOMouseLeft, 0, 0);
    IO_QueueMouseDown(kIOMouseRight, 0, 0);
    Step();
    IO_QueueMouseUp(kIOMouseRight, 0, 0);
    Step();
    // Left held, right released this step.
    EXPECT_EQ(Call(F_MouseCheckButton, {Real(1.7)}), 1.0) << "1.7 truncates to the left button";
    EXPECT_EQ(Call(F_MouseCheckButtonReleased, {Real(1.7)}), 1.0) << "1.7 rounds to the right button";
    // 1.2 rounds to 1, the left button, which is still held and so was not released.
    EXPECT_EQ(Call(F_MouseCheckButtonReleased, {Real(1.2)}), 0.0);
    EXPECT_EQ(Call(F_MouseCheckButtonReleased, {Real(2.5)}), 1.0) << "ties go to the even button";
}

TEST_F(PlatformInputTest, DeviceMouseBuiltinsTakeDeviceThenButton) {
    IO_QueueMouseMove(100, 40);
    IO_QueueMouseDown(kIOMouseLeft, 100, 40);
    Step();
    EXPECT_EQ(Call(F_DeviceMouseCheckButton, {Real(0), Real(1)}), 1.0);
    EXPECT_EQ(Call(F_DeviceMouseCheckButton, {Real(0), Real(2)}), 0.0) << "button 2 of device 0, not 'none' of device 2";
    // -1 works for the pressed test too: any button that went down in this step.
    EXPECT_EQ(Call(F_DeviceMouseCheckButtonPressed, {Real(0), Real(-1)}), 1.0);
    EXPECT_EQ(Call(F_DeviceMouseCheckButton, {Real(3), Real(0)}), 1.0) << "device 3 holds nothing";
    EXPECT_EQ(Call(F_DeviceMouseCheckButton, {Real(12), Real(0)}), 1.0) << "a device outside 0..9 satisfies no test";
    EXPECT_EQ(Call(F_DeviceMouseCheckButton, {Real(12), Real(1)}), 0.0);
    EXPECT_EQ(Call(F_DeviceMouseRawX, {Real(0)}), 100.0);
    EXPECT_EQ(Call(F_DeviceMouseRawY, {Real(0)}), 40.0);
    EXPECT_EQ(Call(F_DeviceMouseRawX, {Real(10)}), 0.0);
    EXPECT_EQ(Call(F_DeviceMouseX, {Real(0)}), 100.0) << "room coordinates: no view mapping installed";
}

TEST_F(PlatformInputTest, DeviceMouseToGuiFollowsTheLetterboxAndTheGuiScale) {
    g_RunState.backBufferWidth = 1280;
    g_RunState.backBufferHeight = 720;
    IO_QueueMouseMove(100, 50);
    Step();
    // The picture covers x 40 to 1240 of a window 1280 wide, so mouse x 100 becomes 100 - 40 = 60.
    // Without a GUI size there is no scaling.
    g_GuiServices.appSurfaceRect = [](int32_t* l, int32_t* t, int32_t* r, int32_t* b) {
        *l = 40;
        *t = 0;
        *r = 1240;
        *b = 720;
    };
    EXPECT_EQ(Call(F_DeviceMouseXToGui, {Real(0)}), 60.0) << "no GUI size: window x less the left edge";
    // Takes the 40-pixel border away again, so the next results show the scaling alone.
    GuiServices_Reset();
    IO_QueueMouseMove(101, 50);
    Step();
    EXPECT_EQ(Call(F_DisplaySetGuiSize, {Real(640), Real(360)}), 0.0);
    EXPECT_EQ(Call(F_DeviceMouseXToGui, {Real(0)}), 50.0) << "floor(101 * 640 / 1280)";
    // The same scaling for y: 50 * 360 / 720 = 25, with nothing to round.
    EXPECT_EQ(Call(F_DeviceMouseYToGui, {Real(0)}), 25.0);
    EXPECT_TRUE(std::isnan(Call(F_DeviceMouseXToGui, {Real(10)}))) << "no result for device 10";
}

TEST_F(PlatformInputTest, GuiSizeReadsBackAndMaximiseFallsBackToTheBackBuffer) {
    g_RunState.backBufferWidth = 800;
    g_RunState.backBufferHeight = 600;
    EXPECT_EQ(Call(F_DisplayGetGuiWidth, {}), 800.0);
    Call(F_DisplaySetGuiSize, {Real(0), Real(0)});
    EXPECT_EQ(Call(F_DisplayGetGuiWidth, {}), 0.0) << "0 is a size, not 'unset'";
    // Maximise drops the size set before, so width and height come from the back buffer again.
    // With two arguments the scales are stored and the offsets keep their "none" value.
    Call(F_DisplaySetGuiMaximise, {Real(2), Real(2)});
    EXPECT_EQ(Call(F_DisplayGetGuiWidth, {}), 800.0);
    EXPECT_EQ(Call(F_DisplayGetGuiHeight, {}), 600.0);
    EXPECT_EQ(g_GuiLayerSettings.xScale, 2.0f);
    EXPECT_EQ(g_GuiLayerSettings.xOffset, kGuiNoOffset);
    EXPECT_EQ(Call(F_DisplayGetDpiX, {}), 96.0) << "no screen: 96";
}

TEST_F(PlatformInputTest, SyntheticKeysGoThroughThePendingStateAndTheDirectTestReadsItLive) {
    EXPECT_EQ(Call(F_KeyboardCheckDirect, {Real(65)}), 0.0);
    Call(F_KeyboardKeyPress, {Real(65)});
    EXPECT_EQ(Call(F_KeyboardCheckDirect, {Real(65.9)}), 1.0) << "live: before the step, 65.9 truncated";
    // The same press is not yet in the step's state; it gets there with the next Step.
    EXPECT_FALSE(IO_KeyDown(65));
    Step();
    EXPECT_TRUE(IO_KeyPressed(65)) << "the step sees the synthetic press";
    // Release rounds its key code, with ties to the even number, while the direct test truncates:
    // 64.5 becomes 64 here, and 65.4 further down becomes 65.
    Call(F_KeyboardKeyRelease, {Real(64.5)});  // rounds to 64: not the held key
    Step();
    EXPECT_TRUE(IO_KeyDown(65));
    Call(F_KeyboardKeyRelease, {Real(65.4)});
    Step();
    EXPECT_TRUE(IO_KeyReleased(65));
    EXPECT_EQ(Call(F_KeyboardCheckDirect, {Real(65)}), 0.0);
    EXPECT_EQ(Call(F_KeyboardCheckDirect, {Real(300)}), 0.0);
}

// A fake joystick 1: centred stick, buttons 1 and 32, hat pushed right.
bool FakeStick(int32_t number, JoystickSnapshot* out) {
    // False means that no such joystick answers; the queries turn this into 0, an empty name or -1
    // for the hat.
    if (number != 1) return false;
    *out = JoystickSnapshot{};
    std::snprintf(out->name, sizeof out->name, "Test Pad");
    out->axisCount = 4;
    out->buttonCount = 32;
    out->capabilities = 1;
    // Centres the axes first; X and Y are overwritten afterwards, so the order matters.
    for (uint32_t& a : out->axes) a = 32767;
    out->axes[0] = 0;      // X full left
    out->axes[1] = 65535;  // Y full down
    // Button n is bit n - 1: bit 0 is button 1 and bit 31 is button 32. The constants are unsigned
    // because bit 31 is the sign bit of a 32-bit int.
    out->buttons = 1u | (1u << 31);
    // Hundredths of a degree, read back by the script as 90.
    out->pov = 9000;
    return true;
}

TEST_F(PlatformInputTest, JoystickQueriesConvertTheDeviceReading) {
    Joystick_SetReader(FakeStick);
    EXPECT_EQ(Call(F_JoystickExists, {Real(1)}), 1.0);
    EXPECT_EQ(Call(F_JoystickExists, {Real(2)}), 0.0);
    EXPECT_EQ(CallText(F_JoystickName, {Real(1)}), "Test Pad");
    EXPECT_EQ(CallText(F_JoystickName, {Real(2)}), "") << "a string without text";
    EXPECT_EQ(Call(F_JoystickAxes, {Real(7)}), 4.0) << "any number but 2 is joystick 1";
    EXPECT_EQ(Call(F_JoystickButtons, {Real(2)}), 0.0);
    EXPECT_EQ(Call(F_JoystickHasPov, {Real(1)}), 1.0);
    EXPECT_EQ(Call(F_JoystickCheckButton, {Real(1), Real(1)}), 1.0);
    EXPECT_EQ(Call(F_JoystickCheckButton, {Real(1), Real(32)}), 1.0);
    EXPECT_EQ(Call(F_JoystickCheckButton, {Real(1), Real(2)}), 0.0);
    // Buttons 33 and 0 have no bit in the 32-bit mask and read as not pressed; a shift by 32 or by
    // -1 would be undefined.
    EXPECT_EQ(Call(F_JoystickCheckButton, {Real(1), Real(33)}), 0.0);
    EXPECT_EQ(Call(F_JoystickCheckButton, {Real(1), Real(0)}), 0.0);
    EXPECT_EQ(Call(F_JoystickXpos, {Real(1)}), -1.0);
    EXPECT_EQ(Call(F_JoystickZpos, {Real(1)}), 0.0) << "32767 is the centre";
    // An axis is (raw - 32767) / 32767. Full left gives exactly -1, but 65535 gives 32768 / 32767,
    // slightly above 1, hence the tolerance.
    EXPECT_NEAR(Call(F_JoystickYpos, {Real(1)}), 1.00003, 1e-5);
    EXPECT_EQ(Call(F_JoystickXpos, {Real(2)}), 0.0) << "no answer: 0";
    EXPECT_EQ(Call(F_JoystickPov, {Real(1)}), 90.0);
    EXPECT_EQ(Call(F_JoystickPov, {Real(2)}), -1.0);
    EXPECT_EQ(Call(F_JoystickDirection, {Real(1)}), 97.0) << "down-left";
    EXPECT_EQ(Call(F_JoystickDirection, {Real(2.9)}), 101.0) << "2.9 truncates to 2: not answering";
}

// The codes are 96 plus the digit found at that place on a numeric keypad: 103 is 7, up and left,
// 101 is 5, the centre, and 97 is 1, down and left. An axis from 20000 to 44000 counts as centred,
// borders included, as the last two cases show.
TEST(JoystickDirection, KeypadCodesByStickZone) {
    struct Case {
        uint32_t x, y;
        int32_t code;
    };
    // Static, so that the reader lambda can use it without a capture; the loop changes it before
    // each query.
    static Case s_case{};
    const Case cases[] = {{0, 0, 103},     {32767, 0, 104},     {65535, 0, 105},     {0, 32767, 100},
                          {32767, 32767, 101}, {65535, 32767, 102}, {0, 65535, 97},     {32767, 65535, 98},
                          {65535, 65535, 99},  {20000, 44000, 101}, {19999, 44001, 97}};
    Joystick_SetReader([](int32_t, JoystickSnapshot* out) {
        *out = JoystickSnapshot{};
        out->axes[0] = s_case.x;
        out->axes[1] = s_case.y;
        return true;
    });
    for (const Case& c : cases) {
        s_case = c;
        EXPECT_EQ(Joystick_Direction(1), c.code) << c.x << ", " << c.y;
    }
    // This test has no fixture to remove the reader for it.
    Joystick_SetReader(nullptr);
}

TEST_F(PlatformInputTest, VirtualKeysTakeTheFirstFreeRecordAndCheckTheirHandles) {
    ErrorCapture errors;
    // The arguments are x, y, width, height and key, while the record stores edges: right is 10 +
    // 30 = 40 and bottom 20 + 40 = 60. Handles start at 1, so handle 1 is record 0.
    EXPECT_EQ(Call(F_VirtualKeyAdd, {Real(10), Real(20), Real(30), Real(40), Real(65)}), 1.0);
    ASSERT_NE(g_pVirtualButtons, nullptr);
    const VirtualButton& key = g_pVirtualButtons[0];
    EXPECT_EQ(key.right, 40);
    EXPECT_EQ(key.bottom, 60);
    EXPECT_EQ(key.keyCode, 65);
    EXPECT_EQ(key.flags, kVirtualButtonInUse) << "hidden until shown";
    EXPECT_EQ(Call(F_VirtualKeyShow, {Real(1)}), 0.0);
    EXPECT_EQ(key.flags, kVirtualButtonInUse | kVirtualButtonVisible);
    EXPECT_EQ(Call(F_VirtualKeyAdd, {Real(0), Real(0), Real(1), Real(1), Real(66)}), 2.0);
    Call(F_VirtualKeyHide, {Real(1)});
    EXPECT_EQ(key.flags, kVirtualButtonInUse);
    Call(F_VirtualKeyDelete, {Real(1)});
    EXPECT_EQ(key.flags, 0);
    // Record 1 is still in use and record 0 was freed, so the new key gets handle 1 again and not
    // 3. A script that kept the deleted handle would now reach the new key.
    EXPECT_EQ(Call(F_VirtualKeyAdd, {Real(0), Real(0), Real(1), Real(1), Real(67)}), 1.0) << "the freed record again";
    EXPECT_FALSE(errors.Reported());

    // Handles start at 1, so 0 refers to no record.
    Call(F_VirtualKeyShow, {Real(0)});
    EXPECT_TRUE(errors.Says("Illegal virtual key handle"));
    errors.Reset();
    ScriptValue text = ScriptValue_Undefined();
    ScriptValue_InitString(&text, "10");
    // The string "10" is refused although it reads as a number. The result 0 cannot be mistaken
    // for a key, because it is not a handle.
    EXPECT_EQ(Call(F_VirtualKeyAdd, {Real(0), text, Real(1), Real(1), Real(1)}), 0.0);
    EXPECT_TRUE(errors.Says("Illegal argument type"));
    ScriptValue_Free(&text);
    errors.Reset();
    EXPECT_EQ(Call(F_VirtualKeyAdd, {Real(0)}), 0.0);
    EXPECT_TRUE(errors.Says("Illegal argument count"));
}

TEST(FileDialogs, WithoutADialogToolOrDisplayTheAnswerIsCancelled) {
    const bool headless = g_isHeadless;
    g_isHeadless = true;  // never start a dialog nobody can answer
    EXPECT_EQ(FileDialog_GetOpenFilename("Text|*.txt", "a.txt", nullptr, nullptr), nullptr);
    EXPECT_EQ(FileDialog_GetSaveFilename(nullptr, nullptr, nullptr, nullptr), nullptr);
    g_isHeadless = headless;
    char ext[16];
    // The extension runs from the '.' to the next '|', so the second filter plays no part here.
    FileDialog_DefaultExtension("Text files|*.txt|All|*.*", ext, sizeof ext);
    EXPECT_STREQ(ext, "txt");
    FileDialog_DefaultExtension("Everything|*|Text|*.txt", ext, sizeof ext);
    EXPECT_STREQ(ext, "txt") << "the first '.' after the first '|', wherever it is";
    FileDialog_DefaultExtension("Everything|*", ext, sizeof ext);
    // The buffer held "txt" from the call before, so this also shows that it is cleared when no
    // extension is found.
    EXPECT_STREQ(ext, "");
    FileDialog_DefaultExtension("no bar.txt", ext, sizeof ext);
    // There is a '.' in this text but no '|' before it, so it does not count.
    EXPECT_STREQ(ext, "");
}

TEST(FileDialogs, ASavedNameWithoutExtensionGetsTheFiltersFirstOne) {
    // Plays the user's choice by putting the offered name into a fixed directory. The path is
    // allocated with MEM_STRDUP because the dialog functions free it later.
    FileDialog_SetRunner([](bool, const char*, const char* name, const char*, const char*) {
        return MEM_STRDUP((std::string("/home/u/dir.d/") + name).c_str());
    });
    // The directory "dir.d" has a dot of its own, so the extension check must look at the file
    // name alone; otherwise "notes" would seem to have one.
    EXPECT_STREQ(FileDialog_GetSaveFilename("Text|*.txt|All|*.*", "notes", nullptr, nullptr), "/home/u/dir.d/notes.txt");
    EXPECT_STREQ(FileDialog_GetSaveFilename("Text|*.txt", "notes.md", nullptr, nullptr), "/home/u/dir.d/notes.md");
    // The pattern "*" offers no extension, so the name stays as it is.
    EXPECT_STREQ(FileDialog_GetSaveFilename("All|*", "notes", nullptr, nullptr), "/home/u/dir.d/notes");
    EXPECT_STREQ(FileDialog_GetOpenFilename("Text|*.txt", "notes", nullptr, nullptr), "/home/u/dir.d/notes")
        << "an opened file is taken as it is";
    FileDialog_SetRunner(nullptr);
    const bool headless = g_isHeadless;
    g_isHeadless = true;
    EXPECT_EQ(FileDialog_GetOpenFilename(nullptr, nullptr, nullptr, nullptr), nullptr) << "the last path is freed";
    g_isHeadless = headless;
}

}  // namespace VexaInputTest

namespace VexaInputTest {

// The waits pump window messages until the pending state shows a new key or button.
int s_pumps = 0;

// The message handler plays the window side: it runs on each pump and, after a set number of them,
// queues the awaited event. The pump count then tells what ended the wait; ending on older input
// would leave it too low.
TEST_F(PlatformInputTest, WaitsReturnOnlyAfterANewPressArrives) {
    IO_QueueKeyDown(66, false);  // an old key: cleared when the wait starts
    IO_QueueMouseDown(kIOMouseLeft, 0, 0);
    Step();
    g_RunStatus = kRunRunning;  // a stop request ends a wait too
    s_pumps = 0;
    ProcessMessages_SetHandler([] {
        if (++s_pumps == 3) IO_QueueKeyDown(67, false);
    });
    F_KeyboardWait(nullptr, nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(s_pumps, 3) << "the earlier key did not end the wait";
    EXPECT_EQ(g_InputPending.lastKey, 67);

    s_pumps = 0;
    ProcessMessages_SetHandler([] {
        // The left button has been down since before the first wait and was never released, so the
        // wait must look for a new press and not for a held button.
        if (++s_pumps == 2) IO_QueueMouseDown(kIOMouseRight, 0, 0);
    });
    F_MouseWait(nullptr, nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(s_pumps, 2) << "the button pressed earlier in the game did not end the wait";

    s_pumps = 0;
    ProcessMessages_SetHandler([] {
        // No key is queued this time, so the change of run status is the one thing that can end
        // the wait.
        if (++s_pumps == 2) g_RunStatus = kRunStopped;
    });
    F_KeyboardWait(nullptr, nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(s_pumps, 2) << "closing the window ends the wait";
    // The handler is global and would go on changing the run status in later tests.
    ProcessMessages_SetHandler(nullptr);
    g_RunStatus = kRunStopped;
}

// Headless no key or button can come: each wait returns at once, with a line
// that says so, instead of blocking the run for good. (A wait that does pump
// is let go after a few pumps so that the test ends either way.)
TEST_F(PlatformInputTest, HeadlessWaitsReturnAtOnce) {
    struct Case {
        const char* name;
        void (*wait)(ScriptValue*, CInstance*, CInstance*, int32_t, ScriptValue*);
    } cases[] = {{"keyboard_wait", F_KeyboardWait}, {"mouse_wait", F_MouseWait}};
    ConsoleLines lines;
    tagIConsole* saved = TraceConsole;
    // The console is a local object, so the saved pointer has to go back before the test returns.
    TraceConsole = &lines;
    const bool headless = g_isHeadless;
    g_isHeadless = true;
    for (const Case& c : cases) {
        // Set anew for each case, since a wait that pumped would leave the run stopped and the
        // next one would end for that reason.
        g_RunStatus = kRunRunning;
        s_pumps = 0;
        ProcessMessages_SetHandler([] {
            if (++s_pumps == 5) g_RunStatus = kRunStopped;
        });
        c.wait(nullptr, nullptr, nullptr, 0, nullptr);
        EXPECT_EQ(s_pumps, 0) << c.name << " waited for input that cannot come";
        // The line starts with the script function's name, so each wait is counted by itself and
        // must report once.
        EXPECT_EQ(lines.Count(std::string(c.name) + ": no input can come in a headless run, not waiting"), 1) << c.name;
    }
    ProcessMessages_SetHandler(nullptr);
    g_isHeadless = headless;
    TraceConsole = saved;
    g_RunStatus = kRunStopped;
}

}  // namespace VexaInputTest
