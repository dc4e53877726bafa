// Game controllers over SDL, driven by SDL's virtual joysticks under the
// dummy video driver: plugging and pulling reach the pads through the window
// procedure's device change, sticks, triggers and buttons are read as
// XInput's state, the vibration reaches the pad's rumble, and bit 2 of the
// options word keeps the pads unread.

#include "Linux/GamepadM.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../Files/Sound/PostedEvents.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/IO/Gamepad_Class.h"
#include "Files/IO/Gamepad_XInput.h"
#include "Files/Runner/GameHeader.h"
#include "Platform/MemoryManager.h"
#include "Platform/Switches.h"

namespace {

constexpr int32_t kGpFace1 = 32769;
constexpr int32_t kGpShoulderLB = 32775;
constexpr int32_t kGpAxisLH = 32785;
constexpr int32_t kGpAxisLV = 32786;

std::vector<std::pair<int, int>> s_rumbles;

int Rumble(void*, Uint16 low, Uint16 high) {
    s_rumbles.emplace_back(low, high);
    return 0;
}

class SdlGamepadTest : public ::testing::Test {
protected:
    void SetUp() override {
        PostedEvents_ReserveMaps(16);  // the map table outlives the test
        blocks_ = MemoryManager_BlocksInUse();
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        headless_ = g_isHeadless;
        g_isHeadless = false;
        s_rumbles.clear();
        Async_ResetForTests();
        GamepadM_Install();
        GR_Window_SetDeviceChangeHandler(XInput_Scan);
        g_HeaderOptions = kHeaderOptionGameControllers;
    }
    void TearDown() override {
        if (stick_ != nullptr) SDL_JoystickClose(stick_);
        if (device_ >= 0) SDL_JoystickDetachVirtual(device_);
        Gamepad_Shutdown();
        GR_Window_SetDeviceChangeHandler(nullptr);
        g_GamepadLibrary = GamepadLibrary{};
        g_HeaderOptions = 0;
        g_isHeadless = headless_;
        Async_ResetForTests();
        SDL_Quit();
        EXPECT_EQ(MemoryManager_BlocksInUse(), blocks_);
    }

    // A virtual game controller plugged in, its triggers at rest.
    void Plug() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Test pad";
        desc.Rumble = Rumble;
        device_ = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(device_, 0) << SDL_GetError();
        stick_ = SDL_JoystickOpen(device_);
        ASSERT_NE(stick_, nullptr);
        // A virtual axis starts in the middle of its range, which a trigger reads as half pressed.
        Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
        Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
    }
    void Pull() {
        SDL_JoystickClose(stick_);
        stick_ = nullptr;
        SDL_JoystickDetachVirtual(device_);
        device_ = -1;
    }
    void Axis(SDL_GameControllerAxis axis, Sint16 value) { SDL_JoystickSetVirtualAxis(stick_, axis, value); }
    // The window's events, as the run loop's message pump hands them over.
    static void Pump() {
        SDL_PumpEvents();
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) GR_Window_HandleSdlEvent(event);
    }
    static std::vector<std::string> Posted() {
        std::vector<std::string> out;
        for (const AsyncMapEventRecord* e : PostedEvents(ASYNC_EVENT_SYSTEM))
            out.push_back(MapText(e->mapId, "event_type") + " " + std::to_string(int(MapReal(e->mapId, "pad_index"))));
        return out;
    }

    int32_t blocks_ = 0;
    bool headless_ = false;
    int device_ = -1;
    SDL_Joystick* stick_ = nullptr;
};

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
