#pragma once
// Self-play over the real game of ShellGame.h: the game switched to play
// against itself (the self-play switch on, the computer on both sides) from a
// level with a fixed seed after its own `randomize`, then whole games left to
// follow one another by themselves, frame after frame (HeadlessFrames.h).
// Each game is watched by a step limit; a game that does not end within it
// fails with both boards printed.

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "ShellGame.h"

namespace SelfPlayRun {

using Board = std::array<int32_t, 25>;

constexpr int32_t kStepLimit = 8000;  // one game's watchdog, in steps (a whole game takes about 2500)
constexpr int32_t kDeckPositions = 29;

// One finished game: the level it was played at and the one it left, its
// steps, the kinds in play, the panels' scores and both boards.
struct Game {
    int32_t level = -1, nextLevel = -1, steps = 0, kinds = 0;
    double scores[2] = {0, 0};
    Board boards[2]{};
    std::string Record() const;  // a line of the numbers, then the boards
};

Board ReadBoard(int32_t player);
int32_t Blanks(const Board& b);
// Both boards side by side, a row a line: '.' blank, else the cell's code.
std::string BoardsText(const Board& a, const Board& b);

// Plays `games` games from the level with the seed. `staged` runs in the
// first step of each game, after the level set-up. Stops with a failure at a
// game that does not end within the step limit or does not start by itself,
// at a fatal error, and fails (without stopping) on an "ERROR!!! ::" line.
std::vector<Game> SelfPlay(int32_t level, int32_t seed, int32_t games, const std::function<void()>& staged = {});

// Every game scored as the grader recounts its boards, each leaving the level
// one up (499 wraps to 0) and each starting where the last one left it.
void ExpectSound(const std::vector<Game>& played);

}  // namespace SelfPlayRun
