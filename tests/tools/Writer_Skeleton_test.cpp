// Skeleton sprites through the container writer: a manifest's skeleton files
// become a kind 2 SPRT record that the runner's record reader and skeleton
// reader take; skeletons the runner would refuse stop the build; bytes changed
// after writing fail the output check; and thousands of mutations of the
// record are refused by the runner's readers or read whole, never past their
// bounds (the sanitizers watch).

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>

#include "BytecodeGame.h"
#include "ContainerMutate.h"
#include "Files/Animation/Skeleton_Scramble.h"
#include "Files/Animation/Skeleton_Services.h"
#include "Files/Animation/Skeleton_Sprite.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Record.h"
#include "Files/Sprite/Sprite_Services.h"
#include "SkeletonFixture.h"

namespace fs = std::filesystem;

namespace {

// Each test gets its own temporary folder with a set of good skeleton files, builds a small
// bytecode game around one sprite entry, and then works on the finished container in memory. The
// tests find the sprite record through the SPRT chunk and address its fields by fixed distances
// from the record's start. One test follows the good record into the runner's readers, one feeds
// faulty source files to the build, and two alter a good container, by chosen words or at random.
// Every altered container starts as a fresh copy of a good build, so changes never add up.
class WriterSkeleton : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the folder's final name over the X characters, so the pattern has to be a
        // writable array and not a pointer to a literal.
        char pattern[] = "/tmp/tessarin_skeleton_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        SkeletonFixture_WriteFiles(folder, "skeleton");
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string Manifest(const std::string& sprite) const {
        // The sprite text is spliced in after other members of the manifest, hence the leading
        // comma. It must be one complete JSON object.
        return BytecodeManifest(15, ", \"sprites\": [" + sprite + "]");
    }
    bool Build(const std::string& sprite, WriterOutput* out, std::string* error) const {
        return BuildBytecodeGame(Manifest(sprite), kBytecodeIdleCode, out, error);
    }

    // The first sprite record's offset in the container.
    static uint32_t Record(const std::vector<uint8_t>& container) {
        // The chunk body starts with a 32-bit count followed by the record offsets, so the first
        // offset sits 4 bytes in. Offsets count from the container's start, not from the chunk's.
        return ContainerU32(container, FindChunk(container, "SPRT").offset + 4);
    }

    fs::path folder;
};

TEST_F(WriterSkeleton, AKindTwoRecordCarriesTheSkeletonTheRunnerReads) {
    WriterOutput out;
    std::string error;
    ASSERT_TRUE(Build(SkeletonFixture_ManifestSprite("sprSkeleton", folder), &out, &error)) << error;
    std::vector<uint8_t>& c = out.container;
    const uint32_t r = Record(c);
    // The word at +56 is the frame count of an ordinary sprite; -1 there marks a record without
    // frames, and the kind at +64 then tells what follows.
    EXPECT_EQ(static_cast<int32_t>(ContainerU32(c, r + 56)), -1);
    EXPECT_EQ(ContainerU32(c, r + 64), 2u);
    const std::vector<uint8_t> png = SkeletonPagePng();
    // These are the five words from +72 to +88 in stored order: JSON length, atlas length, page
    // length, page width, page height. The text lengths leave out the terminating zero.
    const uint32_t expected[5] = {static_cast<uint32_t>(std::strlen(kSkeletonJson)),
                                  static_cast<uint32_t>(std::strlen(kSkeletonAtlas)),
                                  static_cast<uint32_t>(png.size()), kSkeletonPageWidth, kSkeletonPageHeight};
    for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(ContainerU32(c, r + 72 + 4 * i), expected[i]) << i;

    // The runner's record reader hands the data on as it stands.
    const ChunkSpan sprt = FindChunk(c, "SPRT");
    const ByteView container{c.data(), c.size()};
    const ByteView body{c.data() + sprt.offset, sprt.length};
    SpriteRecord record;
    // A null result means the record was accepted. This has to be an ASSERT, because the lines
    // below read through the pointers the call fills in.
    ASSERT_EQ(SpriteRecord_Parse(container, body, r, &record), nullptr);
    ASSERT_EQ(record.kind, kSpriteKindSkeleton);
    // The texts are stored scrambled; unscrambled they are the files.
    std::vector<uint8_t> json(record.kindData, record.kindData + expected[0]);
    // The three parts lie back to back without padding: JSON at 0, atlas at the JSON length, PNG
    // at the sum of both lengths.
    std::vector<uint8_t> atlas(record.kindData + expected[0], record.kindData + expected[0] + expected[1]);
    // If scrambling and unscrambling both did nothing, the comparisons below would still hold;
    // this line rules that out.
    EXPECT_NE(std::string(json.begin(), json.end()), kSkeletonJson);
    // Only the copies are unscrambled, each text on its own. The record must keep its scrambled
    // bytes, because LoadFromData below takes them in that form.
    Skeleton_Unscramble(json.data(), json.size());
    Skeleton_Unscramble(atlas.data(), atlas.size());
    EXPECT_EQ(std::string(json.begin(), json.end()), kSkeletonJson);
    EXPECT_EQ(std::string(atlas.begin(), atlas.end()), kSkeletonAtlas);
    // The page is compared without unscrambling, since it is stored as plain PNG bytes.
    EXPECT_TRUE(std::equal(png.begin(), png.end(), record.kindData + expected[0] + expected[1]));

    CSkeletonSprite sprite;
    EXPECT_TRUE(sprite.LoadFromData(record.kindData, record.skeletonValues[0], record.skeletonValues[1],
                                    record.skeletonValues[2], record.skeletonValues[3], record.skeletonValues[4]));
    sprite.Free();
    GR_Texture_FreeAll();
}

TEST_F(WriterSkeleton, SkeletonsTheRunnerWouldRefuseStopTheBuild) {
    std::string bad = kSkeletonJson;
    // Both index lists are 18 characters long. The second triangle changes from 2, 3, 0 to 2, 3,
    // 9, which stays valid JSON but points past the mesh's vertices.
    bad.replace(bad.find("[0, 1, 2, 2, 3, 0]"), 18, "[0, 1, 2, 2, 3, 9]");
    SkeletonFixture_WriteFile(folder / "bad.json", bad);
    // The atlas text is the good one, so the fault lies in the JSON alone.
    SkeletonFixture_WriteFile(folder / "bad.atlas", kSkeletonAtlas);
    SkeletonFixture_WriteFile(folder / "notpng.png", "not a picture");
    // This is a JSON fragment without its braces, so that a case can add a page of its own behind
    // two good files.
    const std::string files = "\"json\": \"" + (folder / "skeleton.json").string() + "\", \"atlas\": \"" +
                              (folder / "skeleton.atlas").string() + "\"";
    struct Case {
        const char* why;
        std::string sprite;
        const char* message;
    };
    // The last case names a.png and p.png, which this test never writes; the expected message
    // shows that the combination is refused before a missing file is reported.
    const Case cases[] = {
        {"a triangle past its mesh", SkeletonFixture_ManifestSprite("sprBad", folder, "bad"),
         "sprite sprBad: mesh strip has a triangle outside its vertices"},
        {"a missing atlas", SkeletonFixture_ManifestSprite("sprLost", folder, "lost"), "sprite sprLost: cannot read"},
        {"a page that is no picture",
         "{\"name\": \"sprPage\", \"skeleton\": {" + files + ", \"page\": \"" + (folder / "notpng.png").string() + "\"}}",
         "sprite sprPage: "},
        {"frames beside a skeleton",
         "{\"name\": \"sprBoth\", \"frames\": [\"a.png\"], \"skeleton\": {" + files + ", \"page\": \"p.png\"}}",
         "a skeleton sprite has no frames"},
    };
    for (const Case& c : cases) {
        WriterOutput out;
        std::string error;
        EXPECT_FALSE(Build(c.sprite, &out, &error)) << c.why;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.why << ": " << error;
        // A failed build must hand back no bytes at all, not a partly written container.
        EXPECT_TRUE(out.container.empty()) << c.why;
    }
}

TEST_F(WriterSkeleton, TheOutputCheckRefusesChangedSkeletonRecords) {
    WriterOutput out;
    std::string error;
    ASSERT_TRUE(Build(SkeletonFixture_ManifestSprite("sprSkeleton", folder), &out, &error)) << error;
    // The unchanged container has to pass first, otherwise the refusals below would prove nothing
    // about the changed words.
    ASSERT_TRUE(Writer_CheckContainer(out.container, out.audioGroupFiles, kBytecodeIdleCodeEntries, &error)) << error;
    const uint32_t r = Record(out.container);
    struct Case {
        const char* why;
        uint32_t at, value;
        const char* message;
    };
    // Each case overwrites one 32-bit word. Page width is the fourth value, at 72 + 4 * 3 = 84,
    // and the JSON starts at 72 + 4 * 5 = 92. The XOR flips a single bit, so the word is sure to
    // differ. A frame count of -2 is refused although -1 is the regular mark.
    const Case cases[] = {
        {"kind 3", r + 64, 3, "sprite sprSkeleton: frame-less sprites of kind 3 are not written by this tool"},
        {"kind 1 over skeleton data", r + 64, 1, "sprite sprSkeleton: its vector data is refused"},
        {"a JSON length past the chunk", r + 72, 1u << 20, "its skeleton data runs into the next record"},
        {"page width 0", r + 84, 0, "its page size is out of range"},
        {"a scrambled byte changed", r + 92, ContainerU32(out.container, r + 92) ^ 0x40u, "sprite sprSkeleton: bad JSON"},
        {"frame count -2", r + 56, static_cast<uint32_t>(-2), "its frame count is negative"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = out.container;
        ContainerPutU32(bytes, c.at, c.value);
        // The string is shared by all cases; a message left from the case before could otherwise
        // satisfy the search below.
        error.clear();
        EXPECT_FALSE(Writer_CheckContainer(bytes, out.audioGroupFiles, kBytecodeIdleCodeEntries, &error)) << c.why;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.why << ": " << error;
    }
}

TEST_F(WriterSkeleton, MutatedRecordsAreRefusedOrReadWhole) {
    WriterOutput out;
    std::string error;
    ASSERT_TRUE(Build(SkeletonFixture_ManifestSprite("sprSkeleton", folder), &out, &error)) << error;
    const ChunkSpan sprt = FindChunk(out.container, "SPRT");
    const uint32_t r = Record(out.container);
    // The record's fixed part and values, and the scrambled texts.
    const Ranges favoured = {{r + 56, r + 92}, {r + 92, sprt.offset + sprt.length}};
    Skeleton_Install();
    // The fixed seed gives the same sequence on every run, so a failing round can be reproduced.
    std::mt19937 random(2);
    // The two counts need not add up to kRounds: a record that parses but yields no skeleton is
    // counted in neither.
    int32_t refused = 0, read = 0;
    constexpr int32_t kRounds = 2000;
    for (int32_t i = 0; i < kRounds; ++i) {
        std::vector<uint8_t> bytes = Mutate(out.container, random, favoured);
        const ByteView container{bytes.data(), bytes.size()};
        // The chunk is looked up again because a mutation may have changed the framing, so the
        // offsets of the good container no longer count.
        const ChunkSpan span = FindChunk(bytes, "SPRT");
        const ByteView body{bytes.data() + span.offset, span.length};
        SpriteRecord record;
        // The length test comes first, so no record offset is read when the chunk is gone or
        // empty.
        if (span.length == 0 || SpriteRecord_Parse(container, body, ContainerU32(bytes, span.offset + 4), &record) != nullptr) {
            ++refused;
            continue;
        }
        auto sprite = std::make_unique<CSprite>();
        sprite->LoadFromChunk(record);
        if (sprite->m_Kind == SPRITE_KIND_SKELETON && sprite->m_pSkeleton != nullptr) {
            ++read;
            // Posing and hit testing walk the loaded data, so an index that slipped through
            // loading would show up here. The pose holds a pointer to the sprite's skeleton and
            // must end, with this block, before the sprite is released.
            CSkeletonInstance pose(sprite->m_pSkeleton);
            pose.SetPose(3, 50, 50, 1, 1, 45, nullptr);
            pose.CollidePoint(4, 50, 50, 1, 1, 0, 60, 30);
        }
        // The sprite goes before the textures, and both go in each round, so nothing piles up over
        // the 2000 rounds.
        sprite.reset();
        GR_Texture_FreeAll();
    }
    Sprite_ResetServices();
    Instance_Services_Reset();
    // Both outcomes must occur: if every mutation were refused, the posing code above would never
    // run.
    EXPECT_GT(refused, 0);
    EXPECT_GT(read, 0) << "mutations outside what is checked still read";
    EXPECT_LT(read, kRounds);
}

}  // namespace
