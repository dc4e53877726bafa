#pragma once
// The Interaction family: splash and page settings (their displays have no
// back end here), message boxes and questions, input and file dialogs, the
// not-implemented message and menu built-ins, and small wrappers over the
// keyboard and mouse state of the run loop.
//
// Messages and questions are SDL message boxes; text input is the runner's
// own drawn dialog. Headless (or without a display) none is shown and each
// answers as the user cancelling it would.

#include <cstdint>
#include <string>

#include "Files/Code/Code_Value.h"

// keyboard_check: key 0 holds when no key is held, key 1 when any key is
// held, keys 2 to 255 their held state; every other code is false. Compiled
// code calls it directly.
bool Interaction_KeyboardCheck(int32_t key);

// The text a dialog shows for a value: its text form with each '#' a line
// break and each "\#" a literal '#'.
std::string Interaction_DisplayText(const ScriptValue* value);

// Registers the family in its fixed order.
void Function_Interaction_Register();

// The thirteen high-score entries (the twelve highscore_* and draw_highscore),
// in their order inside the family (Function_Interaction_HighScore.cpp).
void Interaction_RegisterHighScore();
// Releases the kept high-score display settings (shutdown, tests).
void Interaction_FreeHighScoreDisplay();
