// Mutated containers through both passes: no crash, no read outside the
// block (the sanitizers watch), bounded time. Each mutant lives in a vector of
// exactly its size, so any read past its end is caught. The test game's
// container goes through the real chunk readers (objects, rooms, sprites,
// timelines and the rest), mutated mostly where those readers look.

#include <chrono>
#include <random>

#include "ContainerMutate.h"
#include "Files/Code/Code_LinkRecord.h"
#include "Files/Object/Object_Main.h"
#include "Files/Option/DebugData.h"
#include "Files/Room/Room_Main.h"
#include "Files/Runner/GameData_Readers.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/timeline/TimeLine_Main.h"
#include "Linux/GameLinkM.h"
#include "LoaderFixture.h"
#include "WholeContainer.h"

namespace {

// Touches the first and last byte the loader says a page may span.
uint32_t s_touched = 0;
int32_t TouchPage(const uint8_t* data, uint64_t length, int32_t, bool) {
    if (data != nullptr && length > 0) s_touched += data[0] + data[length - 1] + 1u;
    return 1;
}

// Both passes over an exactly sized heap copy of a mutant (a read one byte
// past its end is a sanitizer report); `whileLoaded` runs before the copy
// goes. True when both passes took it.
template <typename Fn>
bool LoadExactCopy(const std::vector<uint8_t>& bytes, Fn whileLoaded) {
    std::unique_ptr<uint8_t[]> block(new uint8_t[bytes.size()]);
    memcpy(block.get(), bytes.data(), bytes.size());
    const uint32_t size = static_cast<uint32_t>(bytes.size());
    const bool first = GameData_ScanHeaderChunks(block.get(), size);
    const bool full = GameData_ProcessChunks(block.get(), size);
    whileLoaded();
    return first && full;
}

// The tables of the real readers, which point into the container.
void FreeReaderTables() {
    Object_Free();
    Room_Free();
    TimeLine_Free();
    Sprite_Reset();
}

using GameDataFuzz = LoaderTest;

TEST_F(GameDataFuzz, MutatedContainersNeverReadOutOfBounds) {
    const std::vector<uint8_t> original = WholeContainer();
    std::vector<uint8_t> check = original;
    ASSERT_TRUE(RunPasses(check));

    g_GameDataServices.textureCreateFromData = TouchPage;
    std::mt19937 random(20240611);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    int iterations = 0, accepted = 0;
    for (; iterations < 10000 && std::chrono::steady_clock::now() < deadline; ++iterations) {
        trace.text.clear();
        accepted += LoadExactCopy(Mutate(original, random), [] {});
    }
    EXPECT_GE(iterations, 500);
    EXPECT_GT(s_touched, 0u);
    // Some mutants still load (a flipped bit in a name), most are refused.
    EXPECT_GT(accepted, 0);
    EXPECT_LT(accepted, iterations);
}

// The bodies of the chunks with these tags.
Ranges ChunkBodies(const std::vector<uint8_t>& container, const std::vector<std::string>& tags) {
    std::vector<uint8_t> copy = container;
    const ByteView all{copy.data(), copy.size()};
    Ranges ranges;
    uint64_t at = 8;
    ChunkInfo chunk{};
    while (GameData_NextChunk(all, &at, &chunk, "test") == ChunkWalk::Chunk)
        for (const std::string& tag : tags)
            if (chunk.tag == GameData_Tag(tag.c_str()) && chunk.body.size > 0)
                ranges.push_back({chunk.body.data - copy.data(), chunk.body.data - copy.data() + chunk.body.size});
    return ranges;
}

class TestGameFuzz : public GameDataFuzz {
protected:
    void SetUp() override {
        GameDataFuzz::SetUp();
        GameData_InstallReaders();
        Game_FillLinkRecord(&game_);
        g_pGameLinkRecord = &game_;  // the rooms' creation codes name its code entries
        // A mutated code index is reported as a run-time error: no dialog (the
        // options of each load decide whether dialogs show, headless never),
        // and the reports kept off the test's output.
        m_headless = g_isHeadless;
        g_isHeadless = true;
    }
    void TearDown() override {
        FreeReaderTables();
        g_pGameLinkRecord = nullptr;
        g_isHeadless = m_headless;
        GameDataFuzz::TearDown();
    }
    GameLinkRecord game_{};
    ScopedConsoleLines errors_{&OutputConsole};
    bool m_headless = false;
};

TEST_F(TestGameFuzz, MutatedTestGameThroughTheRealReaders) {
    const std::vector<uint8_t> original(game_.container, game_.container + game_.containerSize);
    {
        std::vector<uint8_t> check = original;
        ASSERT_TRUE(RunPasses(check)) << trace.text;
        ASSERT_GT(Object_NextIndex(), 0);
        ASSERT_GT(Room_Count(), 0);
        ASSERT_GT(Sprite_Count(), 0);
        ASSERT_GT(TimeLine_Count(), 0);
    }
    // The four readers' records, and the header and page entries they rely on.
    const Ranges favoured = ChunkBodies(original, {"OBJT", "ROOM", "SPRT", "TMLN", "GEN8", "TPAG"});
    ASSERT_EQ(favoured.size(), 6u);

    // Refusal lines of each reader (the framing checks before them say "chunk <tag> ...").
    const std::vector<std::string> readers = {"Bad game data: object ", "Bad game data: room ",
                                              "Bad game data: SPRT record ", "Bad game data: timeline "};
    std::vector<int> refusals(readers.size(), 0);
    std::mt19937 random(1864);
    int accepted = 0;
    constexpr int kMutants = 3000;
    for (int i = 0; i < kMutants; ++i) {
        trace.text.clear();
        accepted += LoadExactCopy(Mutate(original, random, favoured), FreeReaderTables);
        for (size_t r = 0; r < readers.size(); ++r) refusals[r] += trace.Starting(readers[r]).empty() ? 0 : 1;
    }
    EXPECT_GT(accepted, 0);
    EXPECT_LT(accepted, kMutants);
    for (size_t r = 0; r < readers.size(); ++r) EXPECT_GT(refusals[r], 0) << readers[r];
}

TEST_F(GameDataFuzz, MutatedDebugFilesNeverReadOutOfBounds) {
    ContainerBuilder b;
    b.Begin("DBGI").U32(2).Ref("i0").Ref("i1").Label("i0").U32(2).U32(5).U32(6).Label("i1").U32(0).End();
    b.Begin("SCPT").U32(2).Ref("h0").Ref("h1").Label("h0").Ref("t0").Label("h1").Ref("t1");
    b.Text("t0", "a = 1;").Text("t1", "b = 2;").End();
    b.Begin("INST").U32(1).Zeros(8).End();
    const std::vector<uint8_t> original = b.Finish();
    std::mt19937 random(7);
    uint64_t seen = 0;
    for (int i = 0; i < 3000; ++i) {
        const std::vector<uint8_t> bytes = Mutate(original, random);
        auto* block = static_cast<uint8_t*>(MemoryManager_Alloc(bytes.size(), __FILE__, __LINE__, false));
        memcpy(block, bytes.data(), bytes.size());
        DebugData_Load(block, static_cast<uint32_t>(bytes.size()));
        for (uint32_t entry = 0; entry < 3; ++entry) {
            const uint8_t* words = nullptr;
            uint32_t count = 0;
            if (DebugData_GetEntryInfo(entry, &words, &count) && count > 0) seen += words[count * 4 - 1] + 1u;
            if (const char* text = DebugData_GetEntrySource(entry)) seen += strlen(text) + 1;
        }
    }
    DebugData_Free();
    EXPECT_GT(seen, 0u);
}

}  // namespace
