// Paths: the computed polyline, length, time and positions of straight and
// smooth paths, the transformations about the centre, the table, and the
// PATH reader over synthetic containers.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "../Code/ErrorCapture.h"
#include "../Runner/ChunkLoad.h"
#include "../Runner/ContainerBuilder.h"
#include "ConsoleLines.h"
#include "Files/Path/Path_Class.h"
#include "Files/Path/Path_Main.h"
#include "Platform/Console.h"

namespace {

CPath Straight(std::vector<PathPoint> points, bool closed) {
    CPath path;
    path.SetClosed(closed);
    for (const PathPoint& p : points) path.AddPoint(p.x, p.y, p.speed);
    return path;
}

TEST(PathShape, StraightLengthsAndPositions) {
    CPath open = Straight({{0, 0, 100}, {300, 400, 100}}, false);
    EXPECT_FLOAT_EQ(open.GetLength(), 500);
    PathPoint half = open.GetPosition(0.5);
    EXPECT_FLOAT_EQ(half.x, 150);
    EXPECT_FLOAT_EQ(half.y, 200);
    CPath closed = Straight({{0, 0, 100}, {300, 400, 100}}, true);  // back to the start
    EXPECT_FLOAT_EQ(closed.GetLength(), 1000);
    half = closed.GetPosition(0.5);
    EXPECT_FLOAT_EQ(half.x, 300);
    EXPECT_FLOAT_EQ(half.y, 400);
    PathPoint quarter = closed.GetPosition(0.75);
    EXPECT_FLOAT_EQ(quarter.x, 150);
    EXPECT_FLOAT_EQ(quarter.y, 200);
    // Before the start and past the end: the end points.
    EXPECT_FLOAT_EQ(open.GetPosition(-1).x, 0);
    EXPECT_FLOAT_EQ(open.GetPosition(7).y, 400);
    // Three points, fractions landing in the second segment.
    CPath bent = Straight({{0, 0, 100}, {100, 0, 100}, {100, 300, 100}}, false);
    PathPoint p = bent.GetPosition(0.5);  // 200 along: 100 down the second leg
    EXPECT_FLOAT_EQ(p.x, 100);
    EXPECT_FLOAT_EQ(p.y, 100);
}

TEST(PathShape, SpeedsWeightTheTimeAndInterpolate) {
    CPath path = Straight({{0, 0, 100}, {300, 0, 50}}, false);
    EXPECT_FLOAT_EQ(path.GetTime(), 400);  // 300 / 0.75
    EXPECT_FLOAT_EQ(path.GetPosition(0.5).speed, 75);
    CPath empty;
    PathPoint none = empty.GetPosition(0.3);
    EXPECT_EQ(none.x, 0);
    EXPECT_EQ(none.y, 0);
    EXPECT_EQ(none.speed, 100);
}

TEST(PathShape, SmoothPathsSubdivide) {
    CPath open = Straight({{0, 0, 100}, {100, 0, 100}}, false);
    open.SetKind(kPathKindSmooth);
    ASSERT_EQ(open.GetComputed().size(), 2u);  // two points, no pieces
    EXPECT_FLOAT_EQ(open.GetLength(), 100);

    // Three points open: one piece from (50,0) over (100,0) to (100,50).
    CPath corner = Straight({{0, 0, 100}, {100, 0, 100}, {100, 100, 100}}, false);
    corner.SetKind(kPathKindSmooth);
    corner.SetPrecision(1);
    const auto& c = corner.GetComputed();
    ASSERT_EQ(c.size(), 3u);  // first point, the one midpoint, last point
    EXPECT_FLOAT_EQ(c[1].x, 87.5f);  // (50 + 200 + 100) / 4
    EXPECT_FLOAT_EQ(c[1].y, 12.5f);  // (0 + 0 + 50) / 4
    corner.SetPrecision(4);
    EXPECT_EQ(corner.GetComputed().size(), 2u + 15u);  // a long piece splits fully: 15 midpoints
    const float smoothLength = corner.GetLength();
    EXPECT_LT(smoothLength, 200);  // the corner is cut
    EXPECT_GT(smoothLength, 150);

    // Two points closed: two pieces, ending on the first computed point again.
    CPath loop = Straight({{0, 0, 100}, {100, 0, 100}}, true);
    loop.SetKind(kPathKindSmooth);
    loop.SetPrecision(1);
    const auto& l = loop.GetComputed();
    ASSERT_EQ(l.size(), 3u);
    EXPECT_FLOAT_EQ(l[0].x, 75);  // the piece (50,0) (100,0) (50,0)
    EXPECT_FLOAT_EQ(l[1].x, 25);  // the piece (50,0) (0,0) (50,0)
    EXPECT_EQ(l.back().x, l.front().x);
    EXPECT_EQ(l.back().y, l.front().y);
}

TEST(PathShape, SettersClampAndPointsOutsideReadAsDefaults) {
    CPath path = Straight({{1, 2, 3}}, true);
    path.SetPrecision(12);
    EXPECT_EQ(path.GetPrecision(), 8);
    path.SetPrecision(-1);
    EXPECT_EQ(path.GetPrecision(), 0);
    path.SetKind(2);
    EXPECT_EQ(path.GetKind(), 0);
    path.SetKind(-1);
    EXPECT_EQ(path.GetKind(), 0);
    const PathPoint outside = path.GetPoint(99);
    EXPECT_EQ(outside.x, 0);
    EXPECT_EQ(outside.speed, 1);
    path.InsertPoint(1, 5, 5, 5);  // the count appends
    path.InsertPoint(3, 9, 9, 9);  // past the count: nothing
    path.InsertPoint(-1, 9, 9, 9);
    ASSERT_EQ(path.GetCount(), 2);
    EXPECT_EQ(path.GetPoint(1).x, 5);
    path.InsertPoint(0, 7, 7, 7);
    EXPECT_EQ(path.GetPoint(0).x, 7);
    path.ChangePoint(5, 0, 0, 0);
    path.DeletePoint(2);
    EXPECT_EQ(path.GetCount(), 2);
    EXPECT_EQ(path.GetPoint(1).x, 1);
}

TEST(PathShape, TransformsTurnAboutTheBoxCentre) {
    CPath path = Straight({{0, 0, 100}, {100, 0, 100}, {100, 50, 100}}, false);  // centre (50, 25)
    path.Mirror();
    EXPECT_FLOAT_EQ(path.GetPoint(0).x, 100);
    EXPECT_FLOAT_EQ(path.GetPoint(2).x, 0);
    path.Mirror();
    path.Flip();
    EXPECT_FLOAT_EQ(path.GetPoint(0).y, 50);
    path.Flip();
    path.Rotate(90);  // (0,0) is (-50,-25) from the centre: to (-25, 50)
    EXPECT_NEAR(path.GetPoint(0).x, 25, 1e-3);
    EXPECT_NEAR(path.GetPoint(0).y, 75, 1e-3);
    path.Rotate(-90);
    path.Scale(2, 3);  // (100, 50) is (50, 25) from the centre: to (100, 75)
    EXPECT_NEAR(path.GetPoint(2).x, 150, 1e-3);
    EXPECT_NEAR(path.GetPoint(2).y, 100, 1e-3);
    path.Shift(1, -1);
    EXPECT_NEAR(path.GetPoint(2).x, 151, 1e-3);
    path.Reverse();
    EXPECT_NEAR(path.GetPoint(0).x, 151, 1e-3);
    path.Append(&path);
    EXPECT_EQ(path.GetCount(), 6);
}

// --- the table and the reader ---

class PathTable : public ::testing::Test {
protected:
    void TearDown() override {
        Path_Init();
        ForgetChunkContainer();
    }
    bool Load(std::vector<uint8_t>& bytes) { return LoadChunk(bytes, "PATH", Path_Load); }
};

void Record(ContainerBuilder& b, const char* label, const char* name, uint32_t kind, uint32_t closed,
            uint32_t precision, std::vector<PathPoint> points) {
    b.Label(label).Ref(name).U32(kind).U32(closed).U32(precision).U32(static_cast<uint32_t>(points.size()));
    for (const PathPoint& p : points) b.Bytes(&p, sizeof p);
}

TEST_F(PathTable, ReaderFillsSlotsAndRefusesRecordsPastTheEnd) {
    ContainerBuilder b;
    b.Begin("PATH").U32(3).Ref("a").U32(0).Ref("b");
    Record(b, "a", "pth_line", 0, 0, 4, {{0, 0, 100}, {300, 400, 100}});
    Record(b, "b", "pth_round", 1, 1, 99, {{0, 0, 100}, {100, 0, 100}, {100, 100, 100}});
    b.End().Text("pth_line", "pth_line").Text("pth_round", "pth_round");
    std::vector<uint8_t> bytes = b.Finish();
    ASSERT_TRUE(Load(bytes));
    ASSERT_EQ(Path_Count(), 3);
    EXPECT_FALSE(Path_Exists(1));
    EXPECT_STREQ(Path_GetName(1), "<undefined>");
    EXPECT_EQ(Path_Find("pth_round"), 2);
    EXPECT_FLOAT_EQ(Path_Get(0)->GetLength(), 500);
    EXPECT_FALSE(Path_Get(0)->GetClosed());
    EXPECT_EQ(Path_Get(2)->GetKind(), 1);
    EXPECT_EQ(Path_Get(2)->GetPrecision(), 8);  // a stored precision is clamped too

    // A point count past the end: refused, and the table is untouched.
    ContainerBuilder bad;
    bad.Begin("PATH").U32(1).Ref("a");
    Record(bad, "a", "x", 0, 0, 4, {{1, 1, 1}});
    bad.End().Text("x", "x");
    std::vector<uint8_t> broken = bad.Finish();
    const size_t countAt = bad.Offset("a") + 16;
    const uint32_t huge = 0x10000000;
    std::memcpy(&broken[countAt], &huge, 4);
    ScopedConsoleLines trace(&TraceConsole);
    EXPECT_FALSE(Load(broken));
    EXPECT_EQ(trace.Starting("Bad game data: PATH").size(), 1u);
    EXPECT_EQ(Path_Count(), 3);
}

TEST_F(PathTable, AddDuplicateAssignDelete) {
    const int32_t a = Path_Add();
    EXPECT_STREQ(Path_GetName(a), "__newpath0");
    Path_Get(a)->AddPoint(5, 6, 100);
    const int32_t copy = Path_Duplicate(a);
    EXPECT_EQ(copy, 1);
    EXPECT_STREQ(Path_GetName(copy), "__newpath1");
    EXPECT_EQ(Path_Get(copy)->GetPoint(0).y, 6);
    EXPECT_EQ(Path_Duplicate(7), -1);
    ErrorCapture errors;
    EXPECT_FALSE(Path_Assign(a, a));
    EXPECT_TRUE(errors.Says("ERROR: Can not assign a path to itself!")) << errors.Report();
    EXPECT_TRUE(Path_Delete(a));
    EXPECT_FALSE(Path_Exists(a));
    EXPECT_EQ(Path_Find("__newpath0"), -1);
    EXPECT_TRUE(Path_Assign(a, copy));  // an empty slot gets a new path
    EXPECT_EQ(Path_Get(a)->GetCount(), 1);
    EXPECT_FALSE(Path_Assign(9, copy));
}

}  // namespace
