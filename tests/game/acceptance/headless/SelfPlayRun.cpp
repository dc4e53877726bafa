// Self-play over the real game: see SelfPlayRun.h.

#include "SelfPlayRun.h"

#include <algorithm>
#include <cstdio>

#include "HeadlessFrames.h"
#include "Platform/Random.h"
#include "RulesGrader.h"

namespace SelfPlayRun {

using namespace ShellGame;
using namespace HeadlessFrames;
using Compiled::Local;
namespace I = Tessarin::InstanceSlot;
namespace R = Tessarin::Room;

// Goes from the player's entry in BoardInstArr to the board instance, and through its _Grid slot
// to the grid itself. Cell c is column c % 5 of row c / 5, so cells[7] is column 2 of row 1, the
// same x + 5 * y order that BoardsText prints.
Board ReadBoard(int32_t player) {
    Board cells{};
    const int32_t board = Compiled::Int(Compiled::Element(Global(G::BoardInstArr), player));
    const Local grid = Compiled::TargetSlot(board, I::_Grid);
    for (int32_t c = 0; c < 25; ++c) cells[c] = Compiled::Int(Builtin(B::ds_grid_get, grid, c % 5, c / 5));
    return cells;
}
namespace {

double Score(int32_t player) {
    return Num(Compiled::TargetSlot(Compiled::Int(Compiled::Element(Global(G::ScoreInstArr), player)), I::_MyScore));
}
}  // namespace

int32_t Blanks(const Board& b) { return static_cast<int32_t>(std::count(b.begin(), b.end(), -1)); }

std::string BoardsText(const Board& a, const Board& b) {
    std::string text;
    for (int32_t y = 0; y < 5; ++y) {
        for (const Board* board : {&a, &b}) {
            for (int32_t x = 0; x < 5; ++x) {
                const int32_t code = (*board)[x + 5 * y];
                char cell[8];
                // The width of three keeps the columns in line for codes of up to three
                // characters. The to_string temporary lives until the whole call is done, so its
                // c_str() is still valid here.
                std::snprintf(cell, sizeof cell, "%3s", code == -1 ? "." : std::to_string(code).c_str());
                text += cell;
            }
            text += "   ";
        }
        text += "\n";
    }
    return text;
}

// Steps and kinds are left out. The soak test hashes this text, so any change to its format
// changes the hash.
std::string Game::Record() const {
    char line[128];
    std::snprintf(line, sizeof line, "level %d next %d scores %.1f %.1f\n", level, nextLevel, scores[0], scores[1]);
    return line + BoardsText(boards[0], boards[1]);
}

std::vector<Game> SelfPlay(int32_t level, int32_t seed, int32_t games, const std::function<void()>& staged) {
    std::vector<Game> played;
    Global(G::Test) = 1;
    Compiled::SetElement(Global(G::CfgPlayerType), 0, 1);
    Compiled::SetElement(Global(G::CfgPlayerType), 1, 1);
    Script(pfl_Script_MainSetGameLevel, level);
    Random_SetSeed(seed);  // after the game's own randomize at its start
    Script(pfl_Script_RoomGoto, R::RoomGame);

    // The drawing's trace (no graphics device: every sprite fails to draw) is
    // kept only to be searched for errors.
    ScopedConsoleLines trace(&TraceConsole);
    // Only output written from here on is searched or printed, so earlier lines of the process
    // cannot fail this run.
    const size_t outputAt = Output().text.size();
    // The restart is due five seconds after the end; the status box and the
    // room change take a few frames more.
    const int32_t restartLimit = 5 * 50 + 10;
    Game game;
    bool inGame = false;
    int32_t waiting = 0;
    // Two states alternate here: waiting for a game to start, and stepping one until it is over.
    // The early returns hand back only the finished games, so a caller sees the failure as a short
    // vector too.
    while (static_cast<int32_t>(played.size()) < games) {
        Frame();
        if (g_ErrorQuitting) {
            ADD_FAILURE() << "a fatal error:\n" << Output().text.substr(outputAt);
            return played;
        }
        // State 6 counts as the end of a game. It also keeps a finished game that still stands in
        // its room from being taken for a new one.
        const bool over = Num(Global(G::GState)) == 6;
        if (!inGame) {
            // The limit is 260 frames, and the first game's start is held to it as well.
            if (++waiting > restartLimit) {
                ADD_FAILURE() << "game " << played.size() << " did not start by itself";
                return played;
            }
            if (RoomIndex() == R::RoomGame && !over) {  // entered: the boards set the level up in the first step
                inGame = true;
                waiting = 0;
                game = Game{};
                // Read now because the same global gives nextLevel once the game is over.
                game.level = Compiled::Int(Global(G::CfgLevel));
                Frame();
                ++game.steps;
                // Runs after the extra frame above, so it finds the boards already set up.
                if (staged) staged();
            }
            continue;
        }
        if (!over) {
            if (++game.steps > kStepLimit) {
                ADD_FAILURE() << "game " << played.size() << " at level " << game.level << " did not end within "
                              << kStepLimit << " steps; the boards:\n"
                              << BoardsText(ReadBoard(0), ReadBoard(1));
                return played;
            }
            continue;
        }
        inGame = false;
        game.nextLevel = Compiled::Int(Global(G::CfgLevel));
        game.kinds = Compiled::Int(Global(G::GAME_ACTIVE_TOKENS));
        for (int32_t p = 0; p < 2; ++p) {
            game.scores[p] = Score(p);
            game.boards[p] = ReadBoard(p);
        }
        played.push_back(game);
    }
    const std::string errors = trace.text + Output().text.substr(outputAt);
    // The message is evaluated only when the check fails, so substr is not called with npos, which
    // would throw.
    EXPECT_EQ(errors.find("ERROR!!! ::"), std::string::npos) << errors.substr(errors.find("ERROR!!! ::"), 400);
    return played;
}

void ExpectSound(const std::vector<Game>& played) {
    for (size_t g = 0; g < played.size(); ++g) {
        const Game& game = played[g];
        SCOPED_TRACE("game " + std::to_string(g) + ":\n" + game.Record());
        for (int32_t p = 0; p < 2; ++p)
            EXPECT_EQ(game.scores[p], RulesTest::GraderBoard(game.boards[p], game.kinds, false, 100)) << "player " << p;
        EXPECT_EQ(game.nextLevel, (game.level + 1) % 500);
        // Game 0 has no predecessor to compare with.
        if (g > 0) {
            EXPECT_EQ(game.level, played[g - 1].nextLevel) << "each game starts at the level the last one set";
        }
    }
}

}  // namespace SelfPlayRun
