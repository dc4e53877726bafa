// The controller library's four slots read into the gamepad table: presence
// (scan), state and vibration (poll), descriptions, and the script
// constants' button and axis indices.

#include "Files/IO/Gamepad_XInput.h"

#include "Files/IO/Gamepad_Class.h"
#include "Files/Runner/GameHeader.h"
#include "Platform/Console.h"

// Connects a platform-filled table of library hooks to the gamepad table. Scan and poll both
// return at once unless loading succeeded and the header option is set. A scan settles which slots
// are connected; a poll reads just those, turns each raw state into button and axis floats, and
// sends the pad's vibration back out. Either path marks a slot that stops answering as
// disconnected. The mapping functions use none of this state; they turn script constants into
// indices for the same button and axis layout.
GamepadLibrary g_GamepadLibrary{};

namespace {

constexpr int32_t kFirstScriptConstant = 32768;
// Raw -32768 becomes exactly -1.0, while 32767 stops just short of 1.0.
constexpr float kStickScale = 1.0f / 32768.0f;
// A fully pulled trigger, 255, gives 255 / 256 = 0.99609375, so trigger buttons stay below 1.0.
constexpr float kTriggerScale = 1.0f / 256.0f;
// The casts in XInput_ReadPad truncate: strength 0.5 gives 32767. Strengths have to lie in 0 to 1
// for the product to fit 16 bits.
constexpr float kMotorFull = 65535.0f;

bool s_loaded = false;
bool s_warned = false;

bool Active() { return s_loaded && (g_HeaderOptions & kHeaderOptionGameControllers) != 0; }

// Zeroes the state before asking, so the caller holds defined values even on failure. A null hook
// counts as an empty slot.
bool GetState(int32_t pad, XInputState* state) {
    *state = XInputState{};
    return g_GamepadLibrary.getState != nullptr && g_GamepadLibrary.getState(pad, state);
}

void Lost(CGamepad* pad) {
    pad->SetDescription("");
    pad->SetConnected(false);
}

}  // namespace

void XInput_Load() {
    if (s_loaded) return;  // a second start-up without a shutdown keeps the library it has
    // A failed load leaves the flag false, so a later call tries again.
    s_loaded = g_GamepadLibrary.load != nullptr && g_GamepadLibrary.load();
}

void XInput_Unload() {
    if (s_loaded && g_GamepadLibrary.unload != nullptr) g_GamepadLibrary.unload();
    s_loaded = false;
}

bool XInput_IsLoaded() { return s_loaded; }

void XInput_WarnMissing() {
    // XInput_Unload does not reset s_warned, so a reload cannot bring the message back.
    if (s_loaded || s_warned) return;
    s_warned = true;
    TraceConsole->Output("!!!!! xinput1_3.dll not found. Gamepad support disabled\n");
}

void XInput_Scan() {
    if (!Active()) return;
    // Has to come before the slots are queried, or the answers would describe the old set of
    // devices.
    if (g_GamepadLibrary.refreshDevices != nullptr) g_GamepadLibrary.refreshDevices();
    for (int32_t i = 0; i < kGamepadCount; ++i) {
        CGamepad* pad = Gamepad_Get(i);
        if (pad == nullptr) continue;
        XInputState state;
        if (GetState(i, &state)) {
            // A pad that was already connected keeps its description; the subtype is read for new
            // arrivals only.
            if (pad->IsConnected()) continue;
            pad->SetConnected(true);
            XInput_ReadDescription(i);
        } else {
            if (pad->IsConnected()) pad->SetDescription("");
            pad->SetConnected(false);  // posts only on a change
        }
    }
}

void XInput_Poll() {
    if (!Active()) return;
    if (g_GamepadLibrary.update != nullptr) g_GamepadLibrary.update();
    // A pad plugged in while the game runs is found by the next device-change scan.
    for (int32_t i = 0; i < kGamepadCount; ++i) {
        CGamepad* pad = Gamepad_Get(i);
        if (pad == nullptr || !pad->IsConnected()) continue;
        XInputState state;
        // One failed read disconnects the pad. Later polls then skip the slot until a scan finds
        // it again.
        if (GetState(i, &state)) XInput_ReadPad(i, state);
        else Lost(pad);
    }
}

void XInput_ReadPad(int32_t index, const XInputState& state) {
    CGamepad* pad = Gamepad_Get(index);
    if (pad == nullptr) return;
    float buttons[kGamepadButtons];
    // Bit b becomes button b: a word of 0x1001 sets buttons 0 and 12.
    for (int32_t b = 0; b < kGamepadButtons; ++b) buttons[b] = ((state.buttons >> b) & 1u) != 0 ? 1.0f : 0.0f;
    // Written after the loop, because the loop has already filled entries 10 and 11 from the
    // word's bits. A half-pulled trigger, 128, gives 0.5.
    buttons[kXInputLeftTriggerButton] = static_cast<float>(state.leftTrigger) * kTriggerScale;
    buttons[kXInputRightTriggerButton] = static_cast<float>(state.rightTrigger) * kTriggerScale;
    // The order has to match the indices XInput_MapAxis returns. Y keeps its upward sign here; the
    // mapping carries the negation.
    const float axes[kGamepadAxes] = {
        static_cast<float>(state.thumbLX) * kStickScale, static_cast<float>(state.thumbLY) * kStickScale,
        static_cast<float>(state.thumbRX) * kStickScale, static_cast<float>(state.thumbRY) * kStickScale};
    pad->Update(buttons, axes);
    // The vibration goes out at every poll, as the motors' speeds.
    if (g_GamepadLibrary.setVibration != nullptr)
        g_GamepadLibrary.setVibration(index, static_cast<uint16_t>(pad->VibrationLeft() * kMotorFull),
                                      static_cast<uint16_t>(pad->VibrationRight() * kMotorFull));
}

void XInput_ReadDescription(int32_t index) {
    CGamepad* pad = Gamepad_Get(index);
    int32_t subtype = 0;
    // Without a known subtype the old description stays.
    if (pad == nullptr || g_GamepadLibrary.getSubtype == nullptr || !g_GamepadLibrary.getSubtype(index, &subtype))
        return;
    const char* text = nullptr;
    switch (subtype) {
        case kXInputSubtypeGamepad: text = "Xbox 360 Controller (XInput STANDARD GAMEPAD)"; break;
        case 2: text = "Xbox 360 Controller (XInput WHEEL)"; break;
        case 3: text = "Xbox 360 Controller (XInput ARCADE STICK)"; break;
        case 4: text = "Xbox 360 Controller (XInput FLIGHT STICK)"; break;
        case 5: text = "Xbox 360 Controller (XInput DANCE PAD)"; break;
        case 6: text = "Xbox 360 Controller (XInput GUITAR)"; break;
        case 8: text = "Xbox 360 Controller (XInput DRUM KIT)"; break;
        default: return;  // the description stays as it was
    }
    pad->SetDescription(text);
}

// For example 0x1000 gives 12. A result of 0 means either bit 0 or no bit among the low 16.
int32_t XInput_LowestBit(uint32_t mask) {
    for (int32_t bit = 0; bit < 16; ++bit)
        if ((mask >> bit) & 1u) return bit;
    return 0;
}

int32_t XInput_MapButton(int32_t code) {
    if (code < kFirstScriptConstant) return code;
    switch (code) {
        case 32769: return XInput_LowestBit(kXInputA);               // gp_face1
        case 32770: return XInput_LowestBit(kXInputB);               // gp_face2
        case 32771: return XInput_LowestBit(kXInputX);               // gp_face3
        case 32772: return XInput_LowestBit(kXInputY);               // gp_face4
        case 32773: return XInput_LowestBit(kXInputLeftShoulder);    // gp_shoulderl
        case 32774: return XInput_LowestBit(kXInputRightShoulder);   // gp_shoulderr
        // The triggers are not bits of the word, so their indices are returned directly.
        case 32775: return kXInputLeftTriggerButton;                 // gp_shoulderlb
        case 32776: return kXInputRightTriggerButton;                // gp_shoulderrb
        case 32777: return XInput_LowestBit(kXInputBack);            // gp_select
        case 32778: return XInput_LowestBit(kXInputStart);           // gp_start
        case 32779: return XInput_LowestBit(kXInputLeftThumb);       // gp_stickl
        case 32780: return XInput_LowestBit(kXInputRightThumb);      // gp_stickr
        case 32781: return XInput_LowestBit(kXInputPadUp);           // gp_padu
        case 32782: return XInput_LowestBit(kXInputPadDown);         // gp_padd
        case 32783: return XInput_LowestBit(kXInputPadLeft);         // gp_padl
        case 32784: return XInput_LowestBit(kXInputPadRight);        // gp_padr
        default: return 0;
    }
}

// Vertical axes come back with the negate flag ORed into the index, so a caller has to separate
// the two before indexing an axis array.
int32_t XInput_MapAxis(int32_t code) {
    if (code < kFirstScriptConstant) return code;
    switch (code) {
        case 32786: return kGamepadAxisNegate | 1;  // gp_axislv: y grows upward, scripts' downward
        case 32787: return 2;                       // gp_axisrh
        case 32788: return kGamepadAxisNegate | 3;  // gp_axisrv
        default: return 0;                          // gp_axislh among them: axis 0
    }
}
