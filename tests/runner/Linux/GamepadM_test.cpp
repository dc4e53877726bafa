// Game controllers over SDL, driven by SDL's virtual joysticks under the
// dummy video driver: plugging and pulling reach the pads through the window
// procedure's device change, sticks, triggers and buttons are read as
// XInput's state, the vibration reaches the pad's rumble, and bit 2 of the
// options word keeps the pads unread.

#include "Linux/GamepadM.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SdlGamepadFixture.h"

namespace {

constexpr int32_t kGpFace1 = 32769;
constexpr int32_t kGpShoulderLB = 32775;
constexpr int32_t kGpAxisLH = 32785;
constexpr int32_t kGpAxisLV = 32786;

TEST_F(SdlGamepadTest, PluggingAndPullingPostOneEventEach) {
    Gamepad_Init();
    EXPECT_TRUE(Posted().empty());
    Plug();
    Pump();
    EXPECT_EQ(Posted(), (std::vector<std::string>{"gamepad discovered 0"}));
    EXPECT_STREQ(Gamepad_Get(0)->GetDescription(), "Xbox 360 Controller (XInput STANDARD GAMEPAD)");
    XInput_Poll();
    Pump();
    EXPECT_EQ(Posted().size(), 1u) << "a present pad is announced once";

    Pull();
    Pump();
    XInput_Poll();
    EXPECT_EQ(Posted(), (std::vector<std::string>{"gamepad discovered 0", "gamepad lost 0"}));
    EXPECT_STREQ(Gamepad_Get(0)->GetDescription(), "");

    Plug();  // back in: the first free slot again, and a restart announces it once more
    Pump();
    Gamepad_AnnounceConnected();
    EXPECT_EQ(Posted(), (std::vector<std::string>{"gamepad discovered 0", "gamepad lost 0", "gamepad discovered 0",
                                                  "gamepad discovered 0"}));
}

TEST_F(SdlGamepadTest, SticksTriggersAndButtonsReadAsXInputsState) {
    Gamepad_Init();
    Plug();
    Pump();
    CGamepad* pad = Gamepad_Get(0);
    ASSERT_TRUE(pad->IsConnected());

    Axis(SDL_CONTROLLER_AXIS_LEFTY, -32768);  // pushed up (SDL's y grows downward)
    SDL_JoystickSetVirtualButton(stick_, SDL_CONTROLLER_BUTTON_A, 1);
    XInput_Poll();
    EXPECT_LT(pad->AxisValue(XInput_MapAxis(kGpAxisLV)), -0.99f);
    EXPECT_TRUE(pad->ButtonDown(XInput_MapButton(kGpFace1)));
    EXPECT_TRUE(pad->ButtonPressed(XInput_MapButton(kGpFace1)));

    pad->m_AxisDeadzone = 0.2f;
    struct Case {
        Sint16 raw;  // SDL's stick value
        float expected;
    };
    for (const Case& c : {Case{3277, 0.0f}, Case{19661, 0.5f}, Case{-19661, -0.5f}}) {
        Axis(SDL_CONTROLLER_AXIS_LEFTX, c.raw);
        XInput_Poll();
        EXPECT_NEAR(pad->AxisValue(XInput_MapAxis(kGpAxisLH)), c.expected, 1e-4) << c.raw;
    }

    // A virtual trigger axis of 1 is SDL's 16384 of 32767: the byte 128, half pressed; 0 is 127.
    struct Trigger {
        Sint16 raw;
        bool down;
    };
    for (const Trigger& t : {Trigger{1, true}, Trigger{0, false}, Trigger{32767, true}, Trigger{-32768, false}}) {
        Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, t.raw);
        XInput_Poll();
        EXPECT_EQ(pad->ButtonDown(XInput_MapButton(kGpShoulderLB)), t.down) << t.raw;
    }
    Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 1);
    XInput_Poll();
    EXPECT_FLOAT_EQ(pad->ButtonValue(XInput_MapButton(kGpShoulderLB)), 0.5f);
}

TEST_F(SdlGamepadTest, TheClampedVibrationReachesThePadsRumbleAtEachPoll) {
    Gamepad_Init();
    Plug();
    Pump();
    Gamepad_Get(0)->SetVibration(2.0f, 0.25f);
    XInput_Poll();
    XInput_Poll();
    ASSERT_GE(s_rumbles.size(), 1u);
    EXPECT_EQ(s_rumbles.back(), std::make_pair(65535, 16383));
}

TEST_F(SdlGamepadTest, WithBitTwoOfTheOptionsClearThePadsAreNeverRead) {
    g_HeaderOptions = ~kHeaderOptionGameControllers;
    Gamepad_Init();
    Plug();
    Pump();
    Gamepad_Get(0)->SetVibration(1.0f, 1.0f);
    SDL_JoystickSetVirtualButton(stick_, SDL_CONTROLLER_BUTTON_A, 1);
    XInput_Poll();
    EXPECT_TRUE(Posted().empty());
    EXPECT_FALSE(Gamepad_Get(0)->IsConnected());
    EXPECT_FALSE(Gamepad_Get(0)->ButtonDown(XInput_MapButton(kGpFace1)));
    EXPECT_TRUE(s_rumbles.empty());
}

// A second start-up (another game in the same process) takes the pads
// over; one shutdown then lets SDL's controller subsystem go.
TEST_F(SdlGamepadTest, ASecondStartUpOpensTheControllersOnce) {
    Plug();
    Gamepad_Init();
    Gamepad_Init();
    ASSERT_TRUE(Gamepad_Get(0)->IsConnected());
    Gamepad_Shutdown();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u);
}

TEST_F(SdlGamepadTest, AHeadlessRunOpensNoController) {
    g_isHeadless = true;
    Gamepad_Init();
    Plug();
    Pump();
    XInput_Poll();
    EXPECT_FALSE(XInput_IsLoaded());
    EXPECT_TRUE(Posted().empty());
}

}  // namespace
