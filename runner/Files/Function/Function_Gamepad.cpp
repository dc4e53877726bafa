/*
 * Gives scripts their gamepad functions: support and connection queries, thresholds and dead
 * zones, button and axis readings, vibration and colour. A call that names a pad usually stores a
 * default result first, looks the pad up from its first argument, and overwrites the default if
 * the pad exists, so a bad pad number ends quietly. Button and axis readings, vibration and colour
 * look the pad up through QueriedPad, which also gives the missing library warning and demands a
 * second argument. Script button and axis numbers are mapped before they reach the pad. The
 * settings live in the CGamepad objects, and registering the functions ends by initialising the
 * pads.
 */
#include "Files/Function/Function_Gamepad.h"

#include "Files/Code/Code_Arguments.h"
#include "Files/Code/Code_Error.h"
#include "Files/Function/Function_Builtin.h"
#include "Files/IO/Gamepad_Class.h"
#include "Files/IO/Gamepad_XInput.h"
#include "Platform/Console.h"

namespace {

// The pad that the first argument names, or null (no argument, outside the table).
CGamepad* PadArgument(int32_t argc, const ScriptValue* args) {
    // The count is tested first, so args[0] is not read when the script passed nothing.
    return argc >= 1 ? Gamepad_Get(Arg_GetInt32(args, 0)) : nullptr;
}

// The pad of a button or axis query: the missing library is said once first.
CGamepad* QueriedPad(int32_t argc, const ScriptValue* args) {
    // Comes before the count check, so a call with too few arguments still triggers the warning.
    XInput_WarnMissing();
    // A non-null answer promises that args[1] exists; callers read it without checking again. A
    // third argument is not covered.
    return argc >= 2 ? PadArgument(argc, args) : nullptr;
}

// A threshold or dead zone: 0 .. 1 is kept, anything else is refused with `error`.
void SetUnitValue(float* target, int32_t argc, const ScriptValue* args, const char* error) {
    if (argc < 2) return;
    const float value = Arg_GetFloat(args, 1);
    // Written as a negated range so that NaN, which fails both comparisons, is refused too. The
    // ends 0 and 1 are accepted; 1.5 is reported and leaves the old value in place.
    if (!(value >= 0.0f && value <= 1.0f)) {
        Error_Display(error, false);
        return;
    }
    *target = value;
}

GAME_BUILTIN(F_GamepadIsSupported) { ScriptValue_SetReal(result, XInput_IsLoaded() ? 1.0 : 0.0); }

GAME_BUILTIN(F_GamepadGetDeviceCount) { ScriptValue_SetReal(result, g_GamepadCount); }

GAME_BUILTIN(F_GamepadIsConnected) {
    // The default stands when the pad does not exist, so scripts cannot tell a bad number from an
    // unplugged pad.
    ScriptValue_SetReal(result, 0.0);
    if (CGamepad* pad = PadArgument(argc, args)) ScriptValue_SetReal(result, pad->IsConnected() ? 1.0 : 0.0);
}

GAME_BUILTIN(F_GamepadGetDescription) {
    // Set before the lookup so that a bad pad number still leaves a defined result.
    ScriptValue_SetString(result, nullptr);
    if (CGamepad* pad = PadArgument(argc, args)) ScriptValue_SetString(result, pad->GetDescription());
}

// These are named arrays because F_GamepadSetUnitValue takes its message as a template argument,
// and a string literal cannot be one.
constexpr char kThresholdRange[] = "Button threshold is outside the accepted range";
constexpr char kDeadzoneRange[] = "Axis dead zone is outside the accepted range";

// The button threshold or the axis dead zone of a pad.
template <float CGamepad::*Field>
GAME_BUILTIN(F_GamepadGetUnitValue) {
    // The member pointer picks the field at compile time, so one body serves both settings.
    ScriptValue_SetReal(result, 0.0);
    if (CGamepad* pad = PadArgument(argc, args)) ScriptValue_SetReal(result, pad->*Field);
}

// Field and message are chosen together in the constants further down, so a new setting needs a
// matching pair. The script gets 0 whether the value was taken or refused.
template <float CGamepad::*Field, const char* RangeError>
GAME_BUILTIN(F_GamepadSetUnitValue) {
    ScriptValue_SetReal(result, 0.0);
    if (CGamepad* pad = PadArgument(argc, args)) SetUnitValue(&(pad->*Field), argc, args, RangeError);
}

GAME_BUILTIN(F_GamepadButtonCount) {
    ScriptValue_SetReal(result, 0.0);
    if (CGamepad* pad = PadArgument(argc, args)) ScriptValue_SetReal(result, pad->ButtonCount());
}

GAME_BUILTIN(F_GamepadAxisCount) {
    ScriptValue_SetReal(result, 0.0);
    if (CGamepad* pad = PadArgument(argc, args)) ScriptValue_SetReal(result, pad->AxisCount());
}

// A question about one button of a pad, answered 1 or 0.
template <bool (CGamepad::*Question)(int32_t) const>
GAME_BUILTIN(F_GamepadButtonQuestion) {
    // The pressed, released and held checks share this body and differ just in the member function
    // they ask.
    ScriptValue_SetReal(result, 0.0);
    if (CGamepad* pad = QueriedPad(argc, args))
        ScriptValue_SetReal(result, (pad->*Question)(XInput_MapButton(Arg_GetInt32(args, 1))) ? 1.0 : 0.0);
}

GAME_BUILTIN(F_GamepadButtonValue) {
    ScriptValue_SetReal(result, 0.0);
    if (CGamepad* pad = QueriedPad(argc, args))
        ScriptValue_SetReal(result, pad->ButtonValue(XInput_MapButton(Arg_GetInt32(args, 1))));
}

// Axis numbers have their own mapping, XInput_MapAxis; the button mapping must not be used here.
GAME_BUILTIN(F_GamepadAxisValue) {
    ScriptValue_SetReal(result, 0.0);
    if (CGamepad* pad = QueriedPad(argc, args))
        ScriptValue_SetReal(result, pad->AxisValue(XInput_MapAxis(Arg_GetInt32(args, 1))));
}

GAME_BUILTIN(F_GamepadSetVibration) {
    ScriptValue_SetReal(result, 0.0);
    CGamepad* pad = QueriedPad(argc, args);
    // QueriedPad vouches for two arguments, so the third is checked here before it is read.
    if (pad != nullptr && argc >= 3) pad->SetVibration(Arg_GetFloat(args, 1), Arg_GetFloat(args, 2));
}

// The script's colour 0x00BBGGRR becomes the pad's 0x01RRGGBB.
GAME_BUILTIN(F_GamepadSetColour) {
    ScriptValue_SetReal(result, 0.0);
    CGamepad* pad = QueriedPad(argc, args);
    if (pad == nullptr) return;
    // Unsigned, so the right shift below brings in zeros and no sign bits.
    const auto colour = static_cast<uint32_t>(Arg_GetInt32(args, 1));
    // Red and blue trade places, green stays, and the script's top byte is dropped in favour of
    // 01. For example 0x00FF8040 (blue FF, green 80, red 40) becomes 0x014080FF.
    const uint32_t padColour =
        0x01000000u | (colour & 0xFFu) << 16 | (colour & 0xFF00u) | (colour >> 16 & 0xFFu);
    TraceConsole->Output("setting pad color to 0x%x\n", padColour);
    pad->SetColour(static_cast<int32_t>(padColour));
}

// Names for the template instantiations, so the table below reads like one of plain functions. A
// getter and its setter must point at the same field.
constexpr auto F_GamepadGetButtonThreshold = F_GamepadGetUnitValue<&CGamepad::m_ButtonThreshold>;
constexpr auto F_GamepadSetButtonThreshold = F_GamepadSetUnitValue<&CGamepad::m_ButtonThreshold, kThresholdRange>;
constexpr auto F_GamepadGetAxisDeadzone = F_GamepadGetUnitValue<&CGamepad::m_AxisDeadzone>;
constexpr auto F_GamepadSetAxisDeadzone = F_GamepadSetUnitValue<&CGamepad::m_AxisDeadzone, kDeadzoneRange>;
constexpr auto F_GamepadButtonCheck = F_GamepadButtonQuestion<&CGamepad::ButtonDown>;
constexpr auto F_GamepadButtonCheckPressed = F_GamepadButtonQuestion<&CGamepad::ButtonPressed>;
constexpr auto F_GamepadButtonCheckReleased = F_GamepadButtonQuestion<&CGamepad::ButtonReleased>;

}  // namespace

void Function_Gamepad_Register() {
    Code_Function_Add("gamepad_is_supported", F_GamepadIsSupported, 0, true);                  // () -> 1 or 0
    Code_Function_Add("gamepad_get_device_count", F_GamepadGetDeviceCount, 0, true);           // () -> pads
    Code_Function_Add("gamepad_is_connected", F_GamepadIsConnected, 1, true);                  // (pad)
    Code_Function_Add("gamepad_get_description", F_GamepadGetDescription, 1, true);            // (pad) -> text
    Code_Function_Add("gamepad_get_button_threshold", F_GamepadGetButtonThreshold, 1, true);   // (pad)
    Code_Function_Add("gamepad_set_button_threshold", F_GamepadSetButtonThreshold, 2, true);   // (pad, 0 .. 1)
    Code_Function_Add("gamepad_get_axis_deadzone", F_GamepadGetAxisDeadzone, 1, true);         // (pad)
    Code_Function_Add("gamepad_set_axis_deadzone", F_GamepadSetAxisDeadzone, 2, true);         // (pad, 0 .. 1)
    Code_Function_Add("gamepad_button_count", F_GamepadButtonCount, 1, true);                  // (pad)
    Code_Function_Add("gamepad_button_check", F_GamepadButtonCheck, 2, true);                  // (pad, button)
    Code_Function_Add("gamepad_button_check_pressed", F_GamepadButtonCheckPressed, 2, true);   // (pad, button)
    Code_Function_Add("gamepad_button_check_released", F_GamepadButtonCheckReleased, 2, true); // (pad, button)
    Code_Function_Add("gamepad_button_value", F_GamepadButtonValue, 2, true);                  // (pad, button) -> 0..1
    Code_Function_Add("gamepad_axis_count", F_GamepadAxisCount, 1, true);                      // (pad)
    Code_Function_Add("gamepad_axis_value", F_GamepadAxisValue, 2, true);                      // (pad, axis) -> -1 .. 1
    Code_Function_Add("gamepad_set_vibration", F_GamepadSetVibration, 3, true);                // (pad, left, right)
    // Both spellings lead to the same function.
    Code_Function_Add("gamepad_set_color", F_GamepadSetColour, 2, true);                       // (pad, colour)
    Code_Function_Add("gamepad_set_colour", F_GamepadSetColour, 2, true);                      // (pad, colour)
    // The pads are initialised as the last step of registration, so this function does more than
    // fill the table.
    Gamepad_Init();
}
