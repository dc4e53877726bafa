// The BGND reader over synthetic containers: slots, names, flags, and a
// refused chunk that leaves the table as it was.

#include <gtest/gtest.h>

#include <vector>

#include "../Runner/ChunkLoad.h"
#include "../Runner/ContainerBuilder.h"
#include "ConsoleLines.h"
#include "Files/Background/Background_Class.h"
#include "Files/Background/Background_Main.h"
#include "Platform/Console.h"

namespace {

// The background table and the loaded container outlive a single test, so both are cleared after
// each one to keep its slots from showing up in the next.
class BackgroundLoad : public ::testing::Test {
protected:
    void TearDown() override {
        Background_Reset();
        ForgetChunkContainer();
    }
    bool Load(std::vector<uint8_t>& bytes) { return LoadChunk(bytes, "BGND", Background_Load); }
};

TEST_F(BackgroundLoad, RecordsFillSlotsAndBadNamesRefuseTheChunk) {
    ContainerBuilder b;
    // The count is followed by one reference per slot. The zero in the middle is an empty slot,
    // which keeps its index, so "wall" is found at 2 and not at 1.
    b.Begin("BGND").U32(3).Ref("sky").U32(0).Ref("wall");
    // After the name come the transparent, smooth and preload flags and then the page entry, which
    // is zero here.
    b.Label("sky").Ref("n_sky").U32(1).U32(0).U32(1).U32(0);
    b.Label("wall").Ref("n_wall").U32(0).U32(1).U32(0).U32(0);
    b.End().Text("n_sky", "bg_sky").Text("n_wall", "bg_wall");
    std::vector<uint8_t> bytes = b.Finish();
    ASSERT_TRUE(Load(bytes));
    ASSERT_EQ(Background_Count(), 3);
    EXPECT_FALSE(Background_Exists(1));
    EXPECT_EQ(Background_Find("bg_wall"), 2);
    EXPECT_STREQ(Background_GetName(0), "bg_sky");
    EXPECT_STREQ(Background_GetName(1), "<undefined>");
    EXPECT_TRUE(Background_Get(0)->GetTransparent());
    EXPECT_TRUE(Background_Get(0)->GetPreload());
    EXPECT_TRUE(Background_Get(2)->GetSmooth());
    EXPECT_EQ(Background_Get(2)->GetWidth(), 0);  // no page entry: no size

    ContainerBuilder bad;
    bad.Begin("BGND").U32(1).Ref("r");
    bad.Label("r").U32(0xFFFFFF00).U32(0).U32(0).U32(0).U32(0);  // the name lies past the end
    bad.End();
    std::vector<uint8_t> broken = bad.Finish();
    ScopedConsoleLines trace(&TraceConsole);
    EXPECT_FALSE(Load(broken));
    EXPECT_EQ(trace.Starting("Bad game data: BGND").size(), 1u);
    // The broken chunk announces one record, so a count of 3 shows that the table was not resized
    // or cleared before the refusal.
    EXPECT_EQ(Background_Count(), 3);
}

}  // namespace
