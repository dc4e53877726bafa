#pragma once
// The test game (tests/game/assets/manifest.json): two sprites, a background,
// a path, a font, two sounds (one in an audio group of its own), two scripts,
// a timeline, four objects and two rooms. Its compiled functions do nothing
// but count their calls, so integration tests can see which code ran.

#include <cstdint>

#include "TestGameAssets.h"

// How often the compiled function of a code index ran (0 outside the table).
int32_t TestGame_CallCount(int32_t codeIndex);
// Every count back to 0.
void TestGame_ResetCalls();
