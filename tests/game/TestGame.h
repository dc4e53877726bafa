#pragma once
// The test game (tests/game/assets/manifest.json): two sprites, a background,
// a path, a font, two sounds (one in an audio group of its own), two scripts,
// a timeline, four objects, two rooms and an extension package whose library
// is the test extension (extension/testext.c, built beside the container). Its compiled functions count their
// calls, so integration tests can see which code ran; the balls also move,
// bounce off the room's edges and the blocks, and switch rooms (TestGameCode.cpp).

#include <cstdint>

#include "TestGameAssets.h"

namespace TestGame {
// Steps a visit to a room lasts: a ball's alarm 0 then takes the game to the other room.
constexpr int32_t kRoomStay = 90;
// Balls the first room's creation code adds to the one placed in the room.
constexpr int32_t kExtraBalls = 8;
}  // namespace TestGame

// How often the compiled function of a code index ran (0 outside the table).
int32_t TestGame_CallCount(int32_t codeIndex);
// Every count back to 0.
void TestGame_ResetCalls();
