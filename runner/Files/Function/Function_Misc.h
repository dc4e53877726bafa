#pragma once
// The Misc family: performing events by hand, the external-library front ends
// (refused on this platform), debug output, the debug overlay switch, alarms,
// variables by name, and the dates (Function_Date.h). Its window, priority
// and clipboard entries are the platform handlers of Vexa_Window.h.

#include "Files/Code/Code_Value.h"

// Bit of the debug overlay's flag word (g_OverlayFlags) that shows the frame rate and timing bars.
constexpr uint8_t kDebugOverlayShow = 2;

// show_debug_message: the value as text (a string unchanged) and a line break
// to the output console. Compiled code calls it directly.
void Misc_ShowDebugMessage(const ScriptValue* value);

// Registers the family in its fixed order; the external entries only when
// secure mode is off.
void Function_Misc_Register();
