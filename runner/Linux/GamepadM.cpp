/*
 * Connects the gamepad table to SDL game controllers by filling g_GamepadLibrary with the
 * functions defined here. They share s_slots, which maps a pad number to an open controller:
 * RefreshDevices fills and empties it, the state, subtype and vibration calls look pads up in it,
 * and Unload clears it. Load has to start SDL's controller subsystem before a scan can open
 * devices, and Update refreshes the values that GetState then reads.
 */
#include "Linux/GamepadM.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "Files/IO/Gamepad_Class.h"
#include "Files/IO/Gamepad_XInput.h"
#include "Platform/Switches.h"

namespace {

// Rumble lasts until the next poll sends it again; SDL caps a request at this.
constexpr Uint32 kRumbleMilliseconds = 0xFFFF;

// The index is the pad number and null marks a free slot. A slot owns its handle, so whoever
// empties it closes the controller first.
SDL_GameController* s_slots[kGamepadCount] = {};
bool s_started = false;

bool Load() {
    if (g_isHeadless) return false;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return false;
    s_started = true;
    return true;
}

// Controllers are stopped and closed before the subsystem that owns them goes down. Without a
// successful Load the subsystem is left alone, so its start and stop calls stay paired.
void Unload() {
    for (SDL_GameController*& controller : s_slots) {
        if (controller != nullptr) {
            SDL_GameControllerRumble(controller, 0, 0, 0);
            SDL_GameControllerClose(controller);
        }
        controller = nullptr;
    }
    if (s_started) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    s_started = false;
}

bool Attached(SDL_GameController* controller) {
    return controller != nullptr && SDL_GameControllerGetAttached(controller) == SDL_TRUE;
}

bool InSlot(SDL_JoystickID id) {
    for (SDL_GameController* controller : s_slots)
        if (controller != nullptr && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller)) == id)
            return true;
    return false;
}

// Pulled controllers leave their slots; new ones take the first free slot.
void RefreshDevices() {
    // Pulled controllers go first, so their slots are free for the devices found below in the same
    // scan.
    for (SDL_GameController*& controller : s_slots) {
        if (controller == nullptr || Attached(controller)) continue;
        SDL_GameControllerClose(controller);
        controller = nullptr;
    }
    const int devices = SDL_NumJoysticks();
    for (int device = 0; device < devices; ++device) {
        // SDL's device index can shift between scans; the instance id identifies one connection,
        // so it is what tells an already open controller from a new one.
        if (SDL_IsGameController(device) != SDL_TRUE || InSlot(SDL_JoystickGetDeviceInstanceID(device))) continue;
        SDL_GameController** free = std::find(std::begin(s_slots), std::end(s_slots), nullptr);
        if (free == std::end(s_slots)) break;
        *free = SDL_GameControllerOpen(device);
    }
}

void Update() { SDL_GameControllerUpdate(); }

SDL_GameController* Slot(int32_t pad) { return pad >= 0 && pad < kGamepadCount ? s_slots[pad] : nullptr; }

// Scales with rounding: 16384 gives (16384 * 255 + 16383) / 32767 = 128, and 32767 gives 255.
// Negative values count as 0.
uint8_t Trigger(Sint16 value) {
    const int32_t v = std::clamp<int32_t>(value, 0, 32767);
    return static_cast<uint8_t>((v * 255 + 16383) / 32767);
}

// Negating in 32 bits matters for -32768: it becomes 32768, which does not fit int16_t and is cut
// to 32767. The other end, 32767, becomes -32767.
int16_t Upward(Sint16 value) { return static_cast<int16_t>(std::min<int32_t>(-static_cast<int32_t>(value), 32767)); }

// False for a pad out of range, an empty slot or a pulled controller, and the caller's state is
// then left untouched.
bool GetState(int32_t pad, XInputState* state) {
    SDL_GameController* c = Slot(pad);
    if (!Attached(c)) return false;
    static constexpr struct {
        SDL_GameControllerButton button;
        uint16_t bit;
    } kButtons[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_UP, kXInputPadUp},       {SDL_CONTROLLER_BUTTON_DPAD_DOWN, kXInputPadDown},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, kXInputPadLeft},   {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, kXInputPadRight},
        {SDL_CONTROLLER_BUTTON_START, kXInputStart},         {SDL_CONTROLLER_BUTTON_BACK, kXInputBack},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, kXInputLeftThumb}, {SDL_CONTROLLER_BUTTON_RIGHTSTICK, kXInputRightThumb},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, kXInputLeftShoulder},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, kXInputRightShoulder},
        {SDL_CONTROLLER_BUTTON_A, kXInputA},                 {SDL_CONTROLLER_BUTTON_B, kXInputB},
        {SDL_CONTROLLER_BUTTON_X, kXInputX},                 {SDL_CONTROLLER_BUTTON_Y, kXInputY},
    };
    *state = XInputState{};
    for (const auto& b : kButtons)
        if (SDL_GameControllerGetButton(c, b.button) != 0) state->buttons |= b.bit;
    state->leftTrigger = Trigger(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    state->rightTrigger = Trigger(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    state->thumbLX = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
    state->thumbLY = Upward(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY));
    state->thumbRX = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTX);
    state->thumbRY = Upward(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTY));
    return true;
}

// Every SDL game controller has the standard gamepad's layout.
bool GetSubtype(int32_t pad, int32_t* subtype) {
    if (!Attached(Slot(pad))) return false;
    *subtype = kXInputSubtypeGamepad;
    return true;
}

// Strengths of 0, 0 stop the motors. Without another call SDL ends the rumble after 65,535 ms.
void SetVibration(int32_t pad, uint16_t left, uint16_t right) {
    SDL_GameController* c = Slot(pad);
    if (Attached(c)) SDL_GameControllerRumble(c, left, right, kRumbleMilliseconds);
}

}  // namespace

void GamepadM_Install() {
    g_GamepadLibrary = GamepadLibrary{Load, Unload, RefreshDevices, Update, GetState, GetSubtype, SetVibration};
}
