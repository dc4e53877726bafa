// The self-play soak: the real game started as `tessarin` starts it, then
// switched to play against itself (the self-play switch on, the computer on
// both sides) and given a fixed seed after its own `randomize`. Whole games
// then follow one another by themselves, frame after frame of the run loop
// on an injected clock. Every game must end within a step limit (else both
// boards are printed); the boards, scores and levels of every finished game
// are hashed, and the hash is printed and kept for the runs in other
// processes to compare (SoakHashes.cmake).

#include <array>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "HeadlessFrames.h"
#include "Platform/Random.h"
#include "RulesGrader.h"

namespace {

using namespace ShellGame;
using namespace HeadlessFrames;
using Compiled::Local;
namespace I = Tessarin::InstanceSlot;
namespace R = Tessarin::Room;
using Board = std::array<int32_t, 25>;

constexpr int32_t kStepLimit = 8000;  // one game's watchdog, in steps (a whole game takes about 2500)
constexpr int32_t kDeckPositions = 29;
// The soak starts at the last level: a high-level game (Fire, dynamic Blocks,
// every strategy), then the wrap to level 0 with its preset outer ring.
constexpr int32_t kFirstLevel = 499;

int32_t FromEnvironment(const char* name, int32_t fallback) {
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::atoi(text) : fallback;
}

Board ReadBoard(int32_t player) {
    Board cells{};
    const int32_t board = Compiled::Int(Compiled::Element(Global(G::BoardInstArr), player));
    const Local grid = Compiled::TargetSlot(board, I::_Grid);
    for (int32_t c = 0; c < 25; ++c) cells[c] = Compiled::Int(Builtin(B::ds_grid_get, grid, c % 5, c / 5));
    return cells;
}
double Score(int32_t player) {
    return Num(Compiled::TargetSlot(Compiled::Int(Compiled::Element(Global(G::ScoreInstArr), player)), I::_MyScore));
}
int32_t Blanks(const Board& b) { return static_cast<int32_t>(std::count(b.begin(), b.end(), -1)); }

// Both boards side by side, a row a line: '.' blank, else the cell's code.
std::string BoardsText(const Board& a, const Board& b) {
    std::string text;
    for (int32_t y = 0; y < 5; ++y) {
        for (const Board* board : {&a, &b}) {
            for (int32_t x = 0; x < 5; ++x) {
                const int32_t code = (*board)[x + 5 * y];
                char cell[8];
                std::snprintf(cell, sizeof cell, "%3s", code == -1 ? "." : std::to_string(code).c_str());
                text += cell;
            }
            text += "   ";
        }
        text += "\n";
    }
    return text;
}

// FNV-1a, 64 bits.
void Mix(uint64_t& hash, const std::string& bytes) {
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
}

struct Game {
    int32_t level = -1, nextLevel = -1, steps = 0, kinds = 0;
    double scores[2] = {0, 0};
    Board boards[2]{};
    std::string Record() const {
        char line[128];
        std::snprintf(line, sizeof line, "level %d next %d scores %.1f %.1f\n", level, nextLevel, scores[0], scores[1]);
        return line + BoardsText(boards[0], boards[1]);
    }
};

// Switches the running game to self-play from the level with the seed and
// lets `games` games chain by themselves. `staged` runs in the first step of
// each game (after the level set-up). Fails at a game that does not end
// within the step limit or does not start within its restart time.
std::vector<Game> SelfPlay(int32_t level, int32_t seed, int32_t games, const std::function<void()>& staged = {}) {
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
    const size_t outputAt = Output().text.size();
    // The restart is due five seconds after the end; the status box and the
    // room change take a few frames more.
    const int32_t restartLimit = 5 * 50 + 10;
    Game game;
    bool inGame = false;
    int32_t waiting = 0;
    while (static_cast<int32_t>(played.size()) < games) {
        Frame();
        if (g_ErrorQuitting) {
            ADD_FAILURE() << "a fatal error:\n" << Output().text.substr(outputAt);
            return played;
        }
        const bool over = Num(Global(G::GState)) == 6;
        if (!inGame) {
            if (++waiting > restartLimit) {
                ADD_FAILURE() << "game " << played.size() << " did not start by itself";
                return played;
            }
            if (RoomIndex() == R::RoomGame && !over) {  // entered: the boards set the level up in the first step
                inGame = true;
                waiting = 0;
                game = Game{};
                game.level = Compiled::Int(Global(G::CfgLevel));
                Frame();
                ++game.steps;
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
    EXPECT_EQ(errors.find("ERROR!!! ::"), std::string::npos) << errors.substr(errors.find("ERROR!!! ::"), 400);
    return played;
}

// Every finished game: scores as the grader recounts the boards, the level one up (499 wraps to 0).
void ExpectSound(const std::vector<Game>& played) {
    for (size_t g = 0; g < played.size(); ++g) {
        const Game& game = played[g];
        SCOPED_TRACE("game " + std::to_string(g) + ":\n" + game.Record());
        for (int32_t p = 0; p < 2; ++p)
            EXPECT_EQ(game.scores[p], RulesTest::GraderBoard(game.boards[p], game.kinds, false, 100)) << "player " << p;
        EXPECT_EQ(game.nextLevel, (game.level + 1) % 500);
        if (g > 0) {
            EXPECT_EQ(game.level, played[g - 1].nextLevel) << "each game starts at the level the last one set";
        }
    }
}

TEST(SelfPlaySoak, GamesChainByThemselvesEachEndsWithinTheStepLimitAndTheRunIsHashed) {
    const int32_t seed = FromEnvironment("TESSARIN_SOAK_SEED", 1);
    const int32_t games = FromEnvironment("TESSARIN_SOAK_GAMES", 4);
    const char* hashFile = std::getenv("TESSARIN_SOAK_HASH_FILE");
    if (hashFile != nullptr) std::remove(hashFile);
    const std::string ini = ReadFile(SaveArea() + "tessarin.ini");

    const std::vector<Game> played = SelfPlay(kFirstLevel, seed, games);
    ASSERT_EQ(static_cast<int32_t>(played.size()), games);
    ExpectSound(played);
    EXPECT_EQ(ReadFile(SaveArea() + "tessarin.ini"), ini) << "self-play does not save the settings";

    uint64_t hash = 14695981039346656037ull;
    for (size_t g = 0; g < played.size(); ++g) {
        Mix(hash, played[g].Record());
        std::printf("game %zu in %d steps: %s", g, played[g].steps, played[g].Record().c_str());
    }
    char line[96];
    std::snprintf(line, sizeof line, "soak seed %d games %d hash %016" PRIx64 "\n", seed, games, hash);
    std::printf("%s", line);
    if (hashFile != nullptr && !::testing::Test::HasFailure()) WriteFile(hashFile, line);
}

// With every deck cut to its first six positions the boards cannot fill: the
// game must still end (nobody has a token left) and the next one start.
TEST(SelfPlaySoak, GamesWhoseDecksRunOutWithBlanksLeftEndAndTheChainGoesOn) {
    const std::vector<Game> played = SelfPlay(3, 5, 2, [] {
        for (int32_t p = 0; p < 2; ++p)
            for (int32_t i = 6; i < kDeckPositions; ++i) {
                const int32_t token = Compiled::Int(Compiled::Element(Global(G::TokInstArr), p * 32000 + i));
                Compiled::SetTargetSlot(token, I::_State, Local(6).m_Value);
            }
    });
    ASSERT_EQ(played.size(), 2u);
    for (const Game& game : played) {
        EXPECT_GT(Blanks(game.boards[0]) + Blanks(game.boards[1]), 0) << game.Record();
        EXPECT_LT(game.steps, kStepLimit);
    }
    ExpectSound(played);
}

}  // namespace
