#pragma once
// Test fixture: SDL's virtual joysticks under the dummy video driver as the
// gamepad table's controllers. Plug() attaches a virtual game controller,
// Pull() takes it away, Pump() hands the window's events over as the run
// loop's message pump does; the pads' rumble calls are kept in s_rumbles and
// the posted System Events are read back by Posted().

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "../Files/Sound/PostedEvents.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/IO/Gamepad_Class.h"
#include "Files/IO/Gamepad_XInput.h"
#include "Files/Runner/GameHeader.h"
#include "Linux/GamepadM.h"
#include "Platform/MemoryManager.h"
#include "Platform/Switches.h"

inline std::vector<std::pair<int, int>> s_rumbles;

inline int Rumble(void*, Uint16 low, Uint16 high) {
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
