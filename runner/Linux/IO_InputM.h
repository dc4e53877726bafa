#pragma once
// SDL keyboard, text and mouse events into the pending input state: what the
// window procedure does with key, character, button and wheel messages.
//
// Keys become Windows virtual-key codes. Letters, digits and punctuation
// follow the keyboard layout (the key's character); every other key, and a
// character key whose character has no code of its own, goes by its position
// (US layout). The keypad gives the navigation keys while Num Lock is off.
// Shift, Control and Alt go down and up as the generic code (16, 17, 18)
// followed by the side code (160/161, 162/163, 164/165).
//
// Main thread only.

#include <SDL.h>

#include <cstdint>

// The virtual-key code of an SDL key; 0 for a key without one.
int32_t IO_SdlKeyToVirtualKey(const SDL_Keysym& key);

// Feeds one event to the input state; true when it was an input event that
// was taken (keys, text, mouse, wheel, loss of keyboard focus).
bool IO_HandleSdlEvent(const SDL_Event& event);

// Makes the input layer read the system cursor through SDL (only once the
// video subsystem runs). IO_HandleSdlEvent does it on its first event.
void IO_InputM_Install();
