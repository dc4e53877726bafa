// The self-play soak: the real game started as `tessarin` starts it, then
// switched to play against itself (the self-play switch on, the computer on
// both sides) and given a fixed seed after its own `randomize`. Whole games
// then follow one another by themselves, frame after frame of the run loop
// on an injected clock. Every game must end within a step limit (else both
// boards are printed); the boards, scores and levels of every finished game
// are hashed, and the hash is printed and kept for the runs in other
// processes to compare (SoakHashes.cmake).

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "SelfPlayRun.h"

namespace {

using namespace ShellGame;
using namespace SelfPlayRun;
using Compiled::Local;
namespace I = Tessarin::InstanceSlot;

// The soak starts at the last level: a high-level game (Fire, dynamic Blocks,
// every strategy), then the wrap to level 0 with its preset outer ring.
constexpr int32_t kFirstLevel = 499;

int32_t FromEnvironment(const char* name, int32_t fallback) {
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::atoi(text) : fallback;
}

// FNV-1a, 64 bits.
void Mix(uint64_t& hash, const std::string& bytes) {
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 1099511628211ull;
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
