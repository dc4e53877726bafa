// Vector sprites through the container writer: a manifest's ".vxs" file
// becomes a kind 1 SPRT record that the runner's record reader and vector
// reader take; data the runner would refuse stops the build; bytes changed
// after writing fail the output check; and thousands of mutations of the
// record are refused by the runner's readers or read whole, never past their
// bounds (the sanitizers watch).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "BytecodeGame.h"
#include "ContainerMutate.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Record.h"
#include "Files/Sprite/Sprite_Services.h"
#include "Files/Sprite/Sprite_Vector.h"
#include "VectorFixture.h"

namespace fs = std::filesystem;

namespace {

// Each test gets a fresh folder holding art.vxs, the standard fixture's bytes. Sprite writes one
// sprite's JSON, Build puts it into a manifest and runs the writer, and Record finds that sprite
// in the finished container, so a test only has to say what differs from the good case.
class WriterVector : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
        // array and is copied into folder only afterwards.
        char pattern[] = "/tmp/tessarin_vector_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        Write("art.vxs", VectorFixture_Standard().Bytes());
        SpriteVector_Install();
    }
    // googletest also calls this after a failed ASSERT in SetUp, when folder may still be the
    // empty path.
    void TearDown() override {
        Sprite_ResetServices();
        fs::remove_all(folder);
    }

    // The stream is a temporary, so it is flushed and closed before the function returns and the
    // writer can open the file at once.
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                              static_cast<std::streamsize>(bytes.size()));
    }
    std::string Sprite(const std::string& name, const std::string& file) const {
        return "{\"name\": \"" + name + "\", \"origin\": [3, 4], \"vector\": \"" + (folder / file).string() + "\"}";
    }
    // The text starts with a comma because it continues the manifest's object after the members
    // already there.
    bool Build(const std::string& sprite, WriterOutput* out, std::string* error) const {
        return BuildBytecodeGame(BytecodeManifest(15, ", \"sprites\": [" + sprite + "]"), kBytecodeIdleCode, out, error);
    }
    // The second word of the SPRT data is the first record's position. It counts from the start of
    // the container, not of the chunk, so the tests index the container with it directly. The
    // manifests here name a single sprite, so the first record is the one wanted.
    static uint32_t Record(const std::vector<uint8_t>& container) {
        return ContainerU32(container, FindChunk(container, "SPRT").offset + 4);
    }

    fs::path folder;
};

TEST_F(WriterVector, AKindOneRecordCarriesTheDataTheRunnerReads) {
    WriterOutput out;
    std::string error;
    ASSERT_TRUE(Build(Sprite("sprVector", "art.vxs"), &out, &error)) << error;
    std::vector<uint8_t>& c = out.container;
    ASSERT_TRUE(Writer_CheckContainer(c, out.audioGroupFiles, kBytecodeIdleCodeEntries, &error)) << error;
    const uint32_t r = Record(c);
    EXPECT_EQ(static_cast<int32_t>(ContainerU32(c, r + 56)), -1);
    EXPECT_EQ(ContainerU32(c, r + 64), 1u);
    EXPECT_EQ(ContainerU32(c, r + 4), 32u);  // width: the bounds' right
    EXPECT_EQ(ContainerU32(c, r + 16), 32u);  // box right
    const std::vector<uint8_t> file = VectorFixture_Standard().Bytes();
    // The vector file is expected unchanged 72 bytes into the record. This bound has to be an
    // ASSERT: the std::equal below would otherwise read past the container.
    ASSERT_LE(r + 72 + file.size(), c.size());
    EXPECT_TRUE(std::equal(file.begin(), file.end(), c.begin() + r + 72));

    const ChunkSpan sprt = FindChunk(c, "SPRT");
    SpriteRecord record;
    // A null result means the record was taken. The parser gets both the whole container and the
    // SPRT span, because r counts from the start of the container.
    ASSERT_EQ(SpriteRecord_Parse(ByteView{c.data(), c.size()}, ByteView{c.data() + sprt.offset, sprt.length}, r,
                                 &record),
              nullptr);
    CSprite sprite;
    ASSERT_TRUE(sprite.LoadFromChunk(record));
    EXPECT_EQ(sprite.m_Kind, SPRITE_KIND_VECTOR);
    EXPECT_EQ(sprite.m_FrameCount, 3);
    EXPECT_EQ(sprite.m_OriginX, 3);
    ASSERT_NE(sprite.m_pVectorData, nullptr);
    EXPECT_EQ(sprite.m_pVectorData->items.size(), 5u);
}

TEST_F(WriterVector, DataTheRunnerWouldRefuseStopsTheBuild) {
    VxFile bad = VectorFixture_Standard();
    bad.items[1].batches[0].triangles[1] = 7;
    Write("bad.vxs", bad.Bytes());
    // Four bytes only, so the data ends after its first word.
    Write("short.vxs", {1, 0, 0, 0});
    struct Case {
        const char* why;
        std::string sprite;
        const char* message;
    };
    // The cut file's case pins only the sprite's name, not the reason given after it. lost.vxs is
    // never written, which makes it the missing file.
    const Case cases[] = {
        {"a triangle past its vertices", Sprite("sprBad", "bad.vxs"),
         "a fill triangle runs past the end or past its vertices"},
        {"a cut file", Sprite("sprShort", "short.vxs"), "sprite sprShort: "},
        {"a missing file", Sprite("sprLost", "lost.vxs"), "sprite sprLost: cannot read"},
        {"frames beside vector data",
         "{\"name\": \"sprBoth\", \"frames\": [\"a.png\"], \"vector\": \"" + (folder / "art.vxs").string() + "\"}",
         "a vector sprite has no frames"},
    };
    for (const Case& c : cases) {
        WriterOutput out;
        std::string error;
        EXPECT_FALSE(Build(c.sprite, &out, &error)) << c.why;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.why << ": " << error;
        // A refused build must leave no partly written container behind.
        EXPECT_TRUE(out.container.empty()) << c.why;
    }
}

TEST_F(WriterVector, TheOutputCheckRefusesChangedVectorRecords) {
    WriterOutput out;
    std::string error;
    ASSERT_TRUE(Build(Sprite("sprVector", "art.vxs"), &out, &error)) << error;
    const uint32_t r = Record(out.container);
    // Slot 2 of the data is the item count.
    struct Case {
        const char* why;
        uint32_t at, value;
    };
    // Slot 2 is 2 * 4 = 8 bytes into the data, which itself starts 72 bytes into the record, so r
    // + 80 is changed. 0xFFFFFFFF is -1 when read as a signed count.
    const Case cases[] = {{"an item count past the data", r + 72 + 8, 0x10000}, {"a negative item count", r + 72 + 8, 0xFFFFFFFFu}};
    for (const Case& c : cases) {
        // Each case changes its own copy, so one case's damage can't cause the next one's refusal.
        std::vector<uint8_t> bytes = out.container;
        ContainerPutU32(bytes, c.at, c.value);
        error.clear();
        EXPECT_FALSE(Writer_CheckContainer(bytes, out.audioGroupFiles, kBytecodeIdleCodeEntries, &error)) << c.why;
        EXPECT_NE(error.find("sprite sprVector: its vector data is refused: the item count"), std::string::npos)
            << c.why << ": " << error;
    }
}

TEST_F(WriterVector, MutatedRecordsAreRefusedOrReadWhole) {
    WriterOutput out;
    std::string error;
    ASSERT_TRUE(Build(Sprite("sprVector", "art.vxs"), &out, &error)) << error;
    const ChunkSpan sprt = FindChunk(out.container, "SPRT");
    const uint32_t r = Record(out.container);
    // Two favoured spans: the last 16 bytes of the record's head, which include the kind, and
    // everything from the vector data to the end of the chunk.
    const Ranges favoured = {{r + 56, r + 72}, {r + 72, sprt.offset + sprt.length}};
    // A fixed seed, so that a failing round comes up again on the next run.
    std::mt19937 random(69);
    int32_t refused = 0, read = 0;
    constexpr int32_t kRounds = 2000;
    for (int32_t i = 0; i < kRounds; ++i) {
        std::vector<uint8_t> bytes = Mutate(out.container, random, favoured);
        // The chunk is looked up again because a mutation may have changed its header. The zero
        // length test has to come first: it keeps the parser and the offset read away from an
        // empty span.
        const ChunkSpan span = FindChunk(bytes, "SPRT");
        SpriteRecord record;
        if (span.length == 0 || SpriteRecord_Parse(ByteView{bytes.data(), bytes.size()},
                                                   ByteView{bytes.data() + span.offset, span.length},
                                                   ContainerU32(bytes, span.offset + 4), &record) != nullptr) {
            ++refused;
            continue;
        }
        CSprite sprite;
        // The result is not looked at; the state the sprite is left in decides below. A record
        // that now reads as another kind counts as refused too.
        sprite.LoadFromChunk(record);
        if (sprite.m_Kind == SPRITE_KIND_VECTOR && sprite.m_pVectorData != nullptr) {
            ++read;
            EXPECT_EQ(sprite.m_FrameCount, sprite.m_pVectorData->frames.frameCount);
        } else {
            ++refused;
        }
    }
    // Both counts must rise, or the loop would have exercised only one of the two outcomes.
    EXPECT_GT(refused, 0);
    EXPECT_GT(read, 0) << "mutations outside what is checked still read";
}

}  // namespace
