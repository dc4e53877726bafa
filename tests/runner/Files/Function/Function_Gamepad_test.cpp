// The Gamepad family through the registry, over SDL's virtual joysticks:
// its names and order, pad numbers outside the table, thresholds and dead
// zones out of range, vibration limits, the pad colour's layout, buttons and
// axes by their script constants, and the answers without a controller library.

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../Linux/SdlGamepadFixture.h"
#include "ConsoleLines.h"
#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Function.h"
#include "Files/Function/Function_Gamepad.h"

namespace {

// The script constants for a face button and a vertical stick axis; the tests below pair them with
// SDL's button A and left stick Y.
constexpr int32_t kGpFace1 = 32769;
constexpr int32_t kGpAxisLV = 32786;

// Each test starts with an empty function table and registers the family itself, because
// registering also brings up the pads and one test has to change the run mode before that. Virtual
// joysticks supply the input, XInput_Poll takes it over into the pads, and Call then asks the
// built-ins by name. Messages are read back from captured consoles.
class GamepadBuiltinsTest : public SdlGamepadTest {
protected:
    void SetUp() override {
        SdlGamepadTest::SetUp();
        // Anything registered earlier must go, since a test expects exactly 18 entries with the
        // family starting at index 0.
        Code_Function_Free();
        showDialogs_ = g_ShowErrorDialogs;
        // Keeps the refused values below from opening error dialogs during the run; the old
        // setting is saved first and put back in TearDown.
        g_ShowErrorDialogs = false;
    }
    void TearDown() override {
        Code_Function_Free();
        g_ShowErrorDialogs = showDialogs_;
        SdlGamepadTest::TearDown();
    }

    // The built-in called by name with real arguments; its answer as text:
    // "<n>" for a real, "'<t>'" for a string.
    static std::string Call(const char* name, std::vector<double> numbers) {
        int32_t id = -1;
        // An unknown name comes back as readable text, so the comparison fails with the name in it
        // and the table isn't indexed with -1.
        if (!Code_Function_FindId(name, &id)) return std::string("missing ") + name;
        std::vector<ScriptValue> args;
        for (double n : numbers) args.push_back(ScriptValue_Real(n));
        // The result starts undefined, so a handler that writes nothing shows up as a kind number
        // and not as a 0.
        ScriptValue result = ScriptValue_Undefined();
        // Self and other are null: these built-ins are called without any instance.
        g_pBuiltinFunctions[id].handler(&result, nullptr, nullptr, static_cast<int32_t>(args.size()), args.data());
        std::string text;
        if (result.Kind() == VALUE_REAL) {
            char number[64];
            std::snprintf(number, sizeof number, "%g", result.real + 0.0);  // -0 reads as 0
            text = number;
        } else if (result.Kind() == VALUE_STRING) {
            const char* t = ScriptValue_GetText(&result);
            text = std::string("'") + (t != nullptr ? t : "") + "'";
        } else {
            text = "kind " + std::to_string(result.Kind());
        }
        // Released once its text has been copied into the std::string, as the text pointer belongs
        // to the value.
        ScriptValue_Free(&result);
        return text;
    }

    bool showDialogs_ = false;
};

TEST_F(GamepadBuiltinsTest, EighteenNamesRegisterInOrderWithFlagOneThenThePadsExist) {
    Function_Gamepad_Register();
    const char* const names[] = {
        "gamepad_is_supported",         "gamepad_get_device_count",      "gamepad_is_connected",
        "gamepad_get_description",      "gamepad_get_button_threshold",  "gamepad_set_button_threshold",
        "gamepad_get_axis_deadzone",    "gamepad_set_axis_deadzone",     "gamepad_button_count",
        "gamepad_button_check",         "gamepad_button_check_pressed",  "gamepad_button_check_released",
        "gamepad_button_value",         "gamepad_axis_count",            "gamepad_axis_value",
        "gamepad_set_vibration",        "gamepad_set_color",             "gamepad_set_colour"};
    const int32_t counts[] = {0, 0, 1, 1, 1, 2, 1, 2, 1, 2, 2, 2, 2, 1, 2, 3, 2, 2};
    // An assertion that ends the test, because the loop below reads 18 entries of the table
    // without checking.
    ASSERT_EQ(g_BuiltinFunctionCount, 18);
    for (int32_t i = 0; i < 18; ++i) {
        EXPECT_STREQ(g_pBuiltinFunctions[i].name, names[i]);
        EXPECT_EQ(g_pBuiltinFunctions[i].argumentCount, counts[i]) << names[i];
        EXPECT_EQ(g_pBuiltinFunctions[i].flag, 1) << names[i];
    }
    // The two spellings are separate entries, 16 and 17, that share one handler.
    EXPECT_EQ(g_pBuiltinFunctions[16].handler, g_pBuiltinFunctions[17].handler) << "color and colour are one";
    // The count is the size of the pad table and not the number of pads connected: none has been
    // plugged in here.
    EXPECT_EQ(Call("gamepad_get_device_count", {}), "4");
    EXPECT_EQ(Call("gamepad_is_supported", {}), "1") << "SDL's controllers are up";
}

// One pad is plugged in and becomes pad 0; pads 1 to 3 exist but are disconnected, and -1, 4, 7
// and 9 lie outside the table. Numbers outside answer 0 or an empty text.
TEST_F(GamepadBuiltinsTest, ThePadsAnswerTheirStateAndNumbersOutsideTheTableAnswerNothing) {
    Function_Gamepad_Register();
    Plug();
    Pump();
    // Capturing starts after the pad is connected, so messages from plugging it in can't spoil the
    // check for silence.
    ScopedConsoleLines output(&OutputConsole);
    const struct {
        const char* name;
        std::vector<double> args;
        const char* answer;
    } cases[] = {
        {"gamepad_is_connected", {0}, "1"},
        {"gamepad_is_connected", {1}, "0"},
        {"gamepad_get_description", {0}, "'Xbox 360 Controller (XInput STANDARD GAMEPAD)'"},
        {"gamepad_get_description", {-1}, "''"},
        {"gamepad_get_description", {4}, "''"},
        {"gamepad_button_count", {0}, "16"},
        {"gamepad_button_count", {1}, "0"},  // a disconnected pad, though it has 16 buttons
        {"gamepad_axis_count", {0}, "4"},
        {"gamepad_axis_count", {1}, "0"},
        {"gamepad_get_button_threshold", {0}, "0.5"},
        {"gamepad_get_axis_deadzone", {0}, "0"},
        {"gamepad_is_connected", {4}, "0"},
        {"gamepad_get_button_threshold", {-1}, "0"},
        {"gamepad_button_check", {7, kGpFace1}, "0"},
        {"gamepad_axis_value", {-1, kGpAxisLV}, "0"},
        {"gamepad_set_vibration", {9, 1, 1}, "0"},
    };
    for (const auto& c : cases) EXPECT_EQ(Call(c.name, c.args), c.answer) << c.name << " " << c.args[0];
    EXPECT_EQ(output.text, "") << "numbers outside the table give no message";
}

// The limits themselves are accepted, as 1.0 shows. A value outside is not brought to the nearest
// limit: the old one stays and the error is printed once.
TEST_F(GamepadBuiltinsTest, ThresholdsAndDeadZonesOutside0To1AreRefusedAndKept) {
    Function_Gamepad_Register();
    const struct {
        const char* set;
        const char* get;
        double value;
        const char* kept;  // what the getter answers afterwards
        const char* error;  // null: accepted
    } cases[] = {
        {"gamepad_set_button_threshold", "gamepad_get_button_threshold", 1.0, "1", nullptr},
        {"gamepad_set_button_threshold", "gamepad_get_button_threshold", 1.01, "0.5",
         "ERROR!!! :: Button threshold is outside the accepted range"},
        {"gamepad_set_button_threshold", "gamepad_get_button_threshold", -0.1, "0.5",
         "ERROR!!! :: Button threshold is outside the accepted range"},
        {"gamepad_set_axis_deadzone", "gamepad_get_axis_deadzone", 0.25, "0.25", nullptr},
        {"gamepad_set_axis_deadzone", "gamepad_get_axis_deadzone", 2.0, "0",
         "ERROR!!! :: Axis dead zone is outside the accepted range"},
    };
    for (const auto& c : cases) {
        // Both values are set again for each case, so a refused value has a known one to fall back
        // on: 0.5 for the threshold and 0 for the dead zone.
        Gamepad_Get(1)->m_ButtonThreshold = 0.5f;
        Gamepad_Get(1)->m_AxisDeadzone = 0.0f;
        ScopedConsoleLines output(&OutputConsole);
        // The setter answers 0 whether it accepts or refuses, so the outcome has to be read
        // through the getter and the console.
        EXPECT_EQ(Call(c.set, {1, c.value}), "0") << c.set << " " << c.value;
        EXPECT_EQ(Call(c.get, {1}), c.kept) << c.set << " " << c.value;
        if (c.error == nullptr) EXPECT_EQ(output.text, "") << c.set << " " << c.value;
        else EXPECT_EQ(output.Count(c.error), 1) << c.set << " " << c.value << ": " << output.text;
        // Drops the reference to the last error text, so that it isn't carried into the next case.
        g_pErrorLast = ScriptString_Unref(g_pErrorLast);
    }
}

TEST_F(GamepadBuiltinsTest, VibrationIsLimitedTo0To1AndReachesThePad) {
    Function_Gamepad_Register();
    Plug();
    Pump();
    // Unlike the thresholds, strengths out of range are limited and not refused: 2 becomes 1 and
    // -1 becomes 0.
    EXPECT_EQ(Call("gamepad_set_vibration", {0, 2, -1}), "0");
    EXPECT_EQ(Gamepad_Get(0)->VibrationLeft(), 1.0f);
    EXPECT_EQ(Gamepad_Get(0)->VibrationRight(), 0.0f);
    // The call stores the strengths in the pad; the poll is what passes them on to the device.
    XInput_Poll();
    // Ends the test if no rumble arrived, since back() on an empty vector is undefined.
    ASSERT_FALSE(s_rumbles.empty());
    // Strength 1 is sent as the full 16-bit value 65535.
    EXPECT_EQ(s_rumbles.back(), std::make_pair(65535, 0));
}

// The lowest byte moves to bits 16-23 and the one from there to the bottom, while green stays:
// 0x123456 turns into 0x563412, and with bit 24 set into 0x1563412.
TEST_F(GamepadBuiltinsTest, ThePadColourSwapsRedAndBlueAndSetsBit24) {
    Function_Gamepad_Register();
    const struct {
        double colour;  // 0x00BBGGRR
        const char* line;
    } cases[] = {
        {0x0000FF, "setting pad color to 0x1ff0000"},
        {0xFF0000, "setting pad color to 0x10000ff"},
        {0x00FF00, "setting pad color to 0x100ff00"},
        {0x123456, "setting pad color to 0x1563412"},
    };
    for (const auto& c : cases) {
        ScopedConsoleLines trace(&TraceConsole);
        EXPECT_EQ(Call("gamepad_set_colour", {0, c.colour}), "0");
        EXPECT_EQ(Call("gamepad_set_color", {0, c.colour}), "0");
        // Two lines are expected, one for each spelling of the built-in.
        EXPECT_EQ(trace.Count(c.line), 2) << c.line << ": " << trace.text;
    }
}

TEST_F(GamepadBuiltinsTest, ButtonsAndAxesReadThroughTheScriptConstants) {
    Function_Gamepad_Register();
    Plug();
    Pump();
    SDL_JoystickSetVirtualButton(stick_, SDL_CONTROLLER_BUTTON_A, 1);
    // Pushing the stick up is the negative end of the axis, so the script should read close to -1.
    Axis(SDL_CONTROLLER_AXIS_LEFTY, -32768);  // pushed up
    // The pad's state changes with a poll, so a button set on the virtual joystick is seen from
    // here on.
    XInput_Poll();
    EXPECT_EQ(Call("gamepad_button_check", {0, kGpFace1}), "1");
    EXPECT_EQ(Call("gamepad_button_check_pressed", {0, kGpFace1}), "1");
    EXPECT_EQ(Call("gamepad_button_check_released", {0, kGpFace1}), "0");
    EXPECT_EQ(Call("gamepad_button_value", {0, kGpFace1}), "1");
    EXPECT_LT(std::stod(Call("gamepad_axis_value", {0, kGpAxisLV})), -0.99);
    // A second poll with the button still down makes it held in both frames, so it no longer
    // counts as newly pressed.
    XInput_Poll();
    EXPECT_EQ(Call("gamepad_button_check_pressed", {0, kGpFace1}), "0") << "only in the frame it became held";
    SDL_JoystickSetVirtualButton(stick_, SDL_CONTROLLER_BUTTON_A, 0);
    // The button was held at the last poll and is up at this one, which is what the released query
    // reports.
    XInput_Poll();
    EXPECT_EQ(Call("gamepad_button_check", {0, kGpFace1}), "0");
    EXPECT_EQ(Call("gamepad_button_check_released", {0, kGpFace1}), "1");
}

TEST_F(GamepadBuiltinsTest, WithoutAControllerLibraryQueriesWarnOnceAndAnswer0) {
    // Has to be set before registering, because that is when the controllers are opened.
    g_isHeadless = true;  // a headless run opens no controllers
    Function_Gamepad_Register();
    ScopedConsoleLines trace(&TraceConsole);
    EXPECT_EQ(Call("gamepad_is_supported", {}), "0");
    EXPECT_EQ(Call("gamepad_button_check", {0, kGpFace1}), "0");
    EXPECT_EQ(Call("gamepad_axis_value", {0, kGpAxisLV}), "0");
    EXPECT_EQ(Call("gamepad_is_connected", {0}), "0");
    // Four queries ran and the warning appears once, so a script asking in each frame doesn't
    // flood the trace.
    EXPECT_EQ(trace.Count("!!!!! xinput1_3.dll not found. Gamepad support disabled"), 1) << trace.text;
}

}  // namespace
