// Mutated containers through both passes: no crash, no read outside the
// block (the sanitizers watch), bounded time. Each mutant lives in a vector of
// exactly its size, so any read past its end is caught.

#include <chrono>
#include <random>

#include "Files/Option/DebugData.h"
#include "LoaderFixture.h"
#include "WholeContainer.h"

namespace {

// Touches the first and last byte the loader says a page may span.
uint32_t s_touched = 0;
int32_t TouchPage(const uint8_t* data, uint64_t length, int32_t, bool) {
    if (data != nullptr && length > 0) s_touched += data[0] + data[length - 1] + 1u;
    return 1;
}

uint32_t Interesting(std::mt19937& random, uint32_t size) {
    const uint32_t values[] = {0, 1, 3, 4, 7, 8, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu, size, size - 1, size + 1,
                               size / 2, 0xFFFF, 0x8000};
    return values[random() % (sizeof values / sizeof values[0])];
}

std::vector<uint8_t> Mutate(const std::vector<uint8_t>& original, std::mt19937& random) {
    std::vector<uint8_t> bytes = original;
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits; ++e) {
        const size_t at = random() % bytes.size();
        switch (random() % 5) {
            case 0:  // one random byte
                bytes[at] = static_cast<uint8_t>(random());
                break;
            case 1:  // a word that is often a length or an offset
                if (at + 4 <= bytes.size()) {
                    const uint32_t value = Interesting(random, static_cast<uint32_t>(bytes.size()));
                    memcpy(&bytes[at], &value, 4);
                }
                break;
            case 2:  // a bit flip
                bytes[at] ^= static_cast<uint8_t>(1u << (random() % 8));
                break;
            case 3:  // cut the tail, keeping the FORM length honest half of the time
                bytes.resize(std::max<size_t>(at, 1));
                if (bytes.size() >= 8 && random() % 2 == 0) {
                    const uint32_t form = static_cast<uint32_t>(bytes.size() - 8);
                    memcpy(&bytes[4], &form, 4);
                }
                break;
            case 4:  // the word at a chunk-length position
                if (at + 4 <= bytes.size()) {
                    const uint32_t value = static_cast<uint32_t>(random() % (bytes.size() * 2 + 1));
                    memcpy(&bytes[at], &value, 4);
                }
                break;
        }
    }
    return bytes;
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
        std::vector<uint8_t> bytes = Mutate(original, random);
        trace.text.clear();
        // Exactly sized heap copy: a read one byte past the end is a sanitizer report.
        std::unique_ptr<uint8_t[]> block(new uint8_t[bytes.size()]);
        memcpy(block.get(), bytes.data(), bytes.size());
        const uint32_t size = static_cast<uint32_t>(bytes.size());
        const bool first = GameData_ScanHeaderChunks(block.get(), size);
        const bool full = GameData_ProcessChunks(block.get(), size);
        accepted += first && full;
    }
    EXPECT_GE(iterations, 500);
    EXPECT_GT(s_touched, 0u);
    // Some mutants still load (a flipped bit in a name), most are refused.
    EXPECT_GT(accepted, 0);
    EXPECT_LT(accepted, iterations);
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
