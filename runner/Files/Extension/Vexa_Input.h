#pragma once
// Direct input built-ins and their back ends: the Num Lock state and
// synthetic key presses, the live key test, mouse-button tests over the
// frame input state, the two blocking waits, joysticks 1 and 2, and the open
// and save file dialogs. The Interaction family registers these handlers
// under its names; the mouse tests also serve the device mouse built-ins of
// the platform family.

#include <cstdint>

#include "Files/Extension/Vexa_Common.h"

// Mouse tests over buttons 1 to 3 of a device: code -1 any button, 0 no
// button, 1 to 3 that button, anything else 0. A device outside 0 to 9
// satisfies no test (so code 0 gives 1 there). The result becomes the real 0 or 1.
void Input_CheckMouseButton(ScriptValue* result, int32_t button, int32_t device);
void Input_CheckMouseButtonPressed(ScriptValue* result, int32_t button, int32_t device);
void Input_CheckMouseButtonReleased(ScriptValue* result, int32_t button, int32_t device);

// Numeric-keypad key code (97 .. 105) of the stick's direction; 101 when it does not answer.
int32_t Joystick_Direction(int32_t joystick);

// The dialogs; any argument may be null. The chosen path (valid until the
// next dialog) or null when cancelled.
const char* FileDialog_GetOpenFilename(const char* filter, const char* defaultName, const char* folder,
                                       const char* title);
const char* FileDialog_GetSaveFilename(const char* filter, const char* defaultName, const char* folder,
                                       const char* title);
// The save dialog's default extension: after the first '.' following the
// first '|' up to the next '|' ("" when there is none).
void FileDialog_DefaultExtension(const char* filter, char* out, int32_t size);

// The built-ins (registered by the Interaction family with the counts shown).
VEXA_BUILTIN(F_KeyboardGetNumlock);       // keyboard_get_numlock()
VEXA_BUILTIN(F_KeyboardSetNumlock);       // keyboard_set_numlock(on)
VEXA_BUILTIN(F_KeyboardKeyPress);         // keyboard_key_press(key)
VEXA_BUILTIN(F_KeyboardKeyRelease);       // keyboard_key_release(key)
VEXA_BUILTIN(F_KeyboardCheckDirect);      // keyboard_check_direct(key)
VEXA_BUILTIN(F_MouseCheckButton);         // mouse_check_button(button)
VEXA_BUILTIN(F_MouseCheckButtonPressed);  // mouse_check_button_pressed(button)
VEXA_BUILTIN(F_MouseCheckButtonReleased); // mouse_check_button_released(button)
VEXA_BUILTIN(F_JoystickExists);           // joystick_exists(id)
VEXA_BUILTIN(F_JoystickName);             // joystick_name(id)
VEXA_BUILTIN(F_JoystickAxes);             // joystick_axes(id)
VEXA_BUILTIN(F_JoystickButtons);          // joystick_buttons(id)
VEXA_BUILTIN(F_JoystickHasPov);           // joystick_has_pov(id)
VEXA_BUILTIN(F_JoystickCheckButton);      // joystick_check_button(id, button)
VEXA_BUILTIN(F_JoystickXpos);             // joystick_xpos(id)
VEXA_BUILTIN(F_JoystickYpos);             // joystick_ypos(id)
VEXA_BUILTIN(F_JoystickZpos);             // joystick_zpos(id)
VEXA_BUILTIN(F_JoystickRpos);             // joystick_rpos(id)
VEXA_BUILTIN(F_JoystickUpos);             // joystick_upos(id)
VEXA_BUILTIN(F_JoystickVpos);             // joystick_vpos(id)
VEXA_BUILTIN(F_JoystickPov);              // joystick_pov(id)
VEXA_BUILTIN(F_JoystickDirection);        // joystick_direction(id)
VEXA_BUILTIN(F_KeyboardWait);             // keyboard_wait()
VEXA_BUILTIN(F_MouseWait);                // mouse_wait()
