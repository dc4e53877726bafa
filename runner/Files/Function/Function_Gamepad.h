#pragma once
// The Gamepad family: the script built-ins over the gamepad table (pads
// 0 .. count - 1, Gamepad_Class.h). A pad number outside the table answers as
// if nothing were there (0, or a string without text) without a message.
// Button and axis arguments are the script constants (gp_face1 ..), mapped by
// XInput_MapButton and XInput_MapAxis; plain indices below 32768 pass as they
// are. The registrar adds the 18 names (flag byte 1), then sets up the pads
// (Gamepad_Init). Main thread only.

void Function_Gamepad_Register();
