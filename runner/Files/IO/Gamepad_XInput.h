#pragma once
// The controller library behind the gamepad table, in XInput's terms: four
// user slots whose state is a 16-bit button word, two trigger bytes and four
// signed 16-bit stick values (y growing upward). The platform fills
// g_GamepadLibrary (Linux: SDL game controllers, Linux/GamepadM.h); without
// a library no pad ever connects.
//
// Pad values made from a state: buttons 0 to 15 are the bits of the word
// (1.0 set, 0.0 clear), except 10 and 11, which carry the left and right
// trigger as trigger / 256; axes 0 to 3 are left x, left y, right x and
// right y, each raw value x 2^-15.
//
// Scan and poll do nothing unless the library is loaded and bit 2 of the
// game header's options word is set. Main thread only.

#include <cstdint>

// XInput's button word.
constexpr uint16_t kXInputPadUp = 0x0001;
constexpr uint16_t kXInputPadDown = 0x0002;
constexpr uint16_t kXInputPadLeft = 0x0004;
constexpr uint16_t kXInputPadRight = 0x0008;
constexpr uint16_t kXInputStart = 0x0010;
constexpr uint16_t kXInputBack = 0x0020;
constexpr uint16_t kXInputLeftThumb = 0x0040;
constexpr uint16_t kXInputRightThumb = 0x0080;
constexpr uint16_t kXInputLeftShoulder = 0x0100;
constexpr uint16_t kXInputRightShoulder = 0x0200;
constexpr uint16_t kXInputA = 0x1000;
constexpr uint16_t kXInputB = 0x2000;
constexpr uint16_t kXInputX = 0x4000;
constexpr uint16_t kXInputY = 0x8000;

constexpr int32_t kXInputLeftTriggerButton = 10;
constexpr int32_t kXInputRightTriggerButton = 11;

// XInput's device subtypes that have a description.
constexpr int32_t kXInputSubtypeGamepad = 1;

// One reading of a pad.
struct XInputState {
    uint16_t buttons;
    uint8_t leftTrigger, rightTrigger;
    int16_t thumbLX, thumbLY, thumbRX, thumbRY;
};

// The platform's controller library. A null hook: the answer on its line.
struct GamepadLibrary {
    bool (*load)();    // opens the library; false (or null): no gamepad support
    void (*unload)();  // closes what load opened
    // Before a scan: the library takes in devices that came and went.
    void (*refreshDevices)();
    // Before a poll: the library reads its devices anew.
    void (*update)();
    // The state of slot 0 .. 3; false when no controller answers there.
    bool (*getState)(int32_t pad, XInputState* state);
    // The device subtype of slot 0 .. 3; false when unknown.
    bool (*getSubtype)(int32_t pad, int32_t* subtype);
    // Motor speeds 0 .. 65535.
    void (*setVibration)(int32_t pad, uint16_t left, uint16_t right);
};
extern GamepadLibrary g_GamepadLibrary;

void XInput_Load();
void XInput_Unload();
bool XInput_IsLoaded();
// "!!!!! xinput1_3.dll not found. Gamepad support disabled", once per run,
// when no library is loaded; the gamepad built-ins call it.
void XInput_WarnMissing();
// Every slot's presence (start-up and every device change).
void XInput_Scan();
// Every connected slot's state (every live step).
void XInput_Poll();
void XInput_ReadPad(int32_t pad, const XInputState& state);
void XInput_ReadDescription(int32_t pad);
// Script constants (gp_face1 .. gp_axisrv) to button indices and axis codes;
// codes below 32768 pass unchanged, other codes from 32768 up give 0.
int32_t XInput_MapButton(int32_t code);
int32_t XInput_MapAxis(int32_t code);
// The index 0 .. 15 of the lowest set bit, 0 when none.
int32_t XInput_LowestBit(uint32_t mask);
