// Textured quads: the vertices each form writes (positions, texture
// coordinates, colours, order), read back from the recording device.

#include <algorithm>
#include <cmath>
#include <string>

#include "Files/Background/Background_Class.h"
#include "Files/Graphics/Graphics_BackgroundDraw.h"
#include "Files/Graphics/Graphics_TextureDraw.h"
#include "Files/Runner/TexturePage.h"
#include "TextureFixture.h"

namespace {

struct V {
    float x, y, u, v;
};

class QuadTest : public TextureRecordingTest {
protected:
    void SetUp() override {
        TextureRecordingTest::SetUp();
        GR_TextureDraw_SetAlpha(1.0f);
        GR_TextureDraw_SetCornerIds(false);
        page = GR_Texture_CreateBlank(100, 50, false);  // texture 128 x 64
        entry = TexturePageEntry{8, 16, 20, 10, 3, 5, 20, 10, 32, 24, static_cast<int16_t>(page)};
    }
    std::vector<BatchVertex24> Flushed() {
        GraphicsFlush();
        EXPECT_EQ(DrawCalls(), 1u);
        return DrawCalls() == 1 ? Drawn(0) : std::vector<BatchVertex24>{};
    }
    static void Expect(const std::vector<BatchVertex24>& got, const std::vector<V>& want, const char* what) {
        ASSERT_EQ(got.size(), want.size()) << what;
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_NEAR(got[i].x, want[i].x, 1e-4) << what << " vertex " << i;
            EXPECT_NEAR(got[i].y, want[i].y, 1e-4) << what << " vertex " << i;
            EXPECT_NEAR(got[i].u, want[i].u, 1e-6) << what << " vertex " << i;
            EXPECT_NEAR(got[i].v, want[i].v, 1e-6) << what << " vertex " << i;
        }
    }
    int32_t page = -1;
    TexturePageEntry entry{};
};

TEST_F(QuadTest, ColourToArgbTruncatesAndClampsTheAlpha) {
    EXPECT_EQ(Colour_ToARGB(0x0000FF, 0.5f), 0x7FFF0000u);
    EXPECT_EQ(Colour_ToARGB(0x0000FF, 1.2f), 0xFFFF0000u);
    EXPECT_EQ(Colour_ToARGB(0x0000FF, -0.1f), 0x00FF0000u);
    EXPECT_EQ(Colour_ToARGB(0x332211, 1.0f), 0xFF112233u);
}

TEST_F(QuadTest, PlainDrawsOfASlotAndAnEntry) {
    ASSERT_TRUE(GR_Texture_Draw(page, 10, 20));
    const float u = 100.0f / 128, v = 50.0f / 64;
    Expect(Flushed(), {{10, 20, 0, 0}, {110, 20, u, 0}, {110, 70, u, v}, {110, 70, u, v}, {10, 70, 0, v}, {10, 20, 0, 0}},
           "slot");
    device->drawnVertices.clear();
    device->ClearJournal();
    // The entry's target offset (3, 5) puts its kept rectangle back in place.
    GR_TextureDraw_SetAlpha(0.5f);
    ASSERT_TRUE(GR_Texture_DrawTPE(&entry, 10, 10));
    const float u0 = 8.0f / 128, v0 = 16.0f / 64, u1 = 28.0f / 128, v1 = 26.0f / 64;
    const auto got = Flushed();
    Expect(got, {{13, 15, u0, v0}, {33, 15, u1, v0}, {33, 25, u1, v1}, {33, 25, u1, v1}, {13, 25, u0, v1}, {13, 15, u0, v0}},
           "entry");
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got[0].colour, 0x7FFFFFFFu);
    EXPECT_FALSE(GR_Texture_Draw(page + 1, 0, 0));
    entry.page = 99;
    EXPECT_FALSE(GR_Texture_DrawTPE(&entry, 0, 0));
}

TEST_F(QuadTest, ExtendedDrawsScaleAroundTheOriginAndRotateCounterClockwise) {
    ASSERT_TRUE(GR_Texture_DrawTPEExt(&entry, 3, 5, 100, 100, 2, 1, static_cast<float>(M_PI / 2), 0xFFFFFF, 1));
    // Corner (dx, dy) turned a quarter: (x + dy, y - dx).
    const auto got = Flushed();
    const float u0 = 8.0f / 128, v0 = 16.0f / 64, u1 = 28.0f / 128, v1 = 26.0f / 64;
    Expect(got, {{100, 100, u0, v0}, {100, 60, u1, v0}, {110, 60, u1, v1}, {110, 60, u1, v1}, {110, 100, u0, v1},
                 {100, 100, u0, v0}},
           "quarter turn");
    device->drawnVertices.clear();
    device->ClearJournal();
    // Angles under the threshold draw unturned.
    ASSERT_TRUE(GR_Texture_DrawExt(page, 50, 25, 100, 100, 1, 1, 0.0005f, 0xFFFFFF, 1));
    const auto flat = Flushed();
    ASSERT_EQ(flat.size(), 6u);
    EXPECT_EQ(flat[0].x, 50.0f);
    EXPECT_EQ(flat[1].y, 75.0f);
}

TEST_F(QuadTest, PartOfACroppedEntryMovesTheAnchorAndKeepsTheKeptColumns) {
    // The part (0, 0, 16, 16) of an entry whose kept rectangle starts at x 4:
    // the anchor moves 8 pixels at scale 2 and 12 columns are drawn 24 wide.
    entry.targetX = 4;
    entry.targetY = 0;
    ASSERT_TRUE(GR_Texture_DrawTPEPartExt(&entry, 0, 0, 16, 16, 10, 10, 2, 2, 0, 0xFFFFFF, 1));
    const float u0 = 8.0f / 128, u1 = 20.0f / 128, v0 = 16.0f / 64, v1 = 26.0f / 64;
    // Order TL, TR, BL, TR, BR, BL; rows cut to the 10 kept rows.
    Expect(Flushed(), {{18, 10, u0, v0}, {42, 10, u1, v0}, {18, 30, u0, v1}, {42, 10, u1, v0}, {42, 30, u1, v1},
                       {18, 30, u0, v1}},
           "part");
}

// A part that starts inside the kept rectangle and reaches past its end
// samples only the kept texels: on a packed page the texels beyond belong to
// other pictures. Entry: kept 20 x 10 at (3, 5) of a 32 x 24 image, at (8, 16)
// on the page.
TEST_F(QuadTest, PartsThatReachPastTheKeptRectangleSampleOnlyIt) {
    struct Case {
        float left, top, width, height;
        float column, row, columns, rows;  // of the kept rectangle that are drawn
    } cases[] = {
        {13, 5, 100, 10, 10, 0, 10, 10},   // starts 10 columns in, asks for 100
        {3, 10, 20, 100, 0, 5, 20, 5},     // starts 5 rows in, asks for 100
        {20, 12, 12, 12, 17, 7, 3, 3},     // the bottom-right corner, through the image's edge
        {0, 0, 32, 24, 0, 0, 20, 10},      // the whole image: the whole kept rectangle
        {5, 6, 4, 3, 2, 1, 4, 3},          // inside: as asked
    };
    const float texelW = 1.0f / 128, texelH = 1.0f / 64;
    for (const Case& c : cases) {
        for (const bool general : {false, true}) {
            device->drawnVertices.clear();
            device->ClearJournal();
            const bool drawn =
                general ? GR_Texture_DrawTPEGeneral(&entry, c.left, c.top, c.width, c.height, 0, 0, 1, 1, 0, 0xFFFFFF,
                                                    0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 1)
                        : GR_Texture_DrawTPEPartExt(&entry, c.left, c.top, c.width, c.height, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
            ASSERT_TRUE(drawn) << c.left << "," << c.top << (general ? " general" : " part");
            const auto got = Flushed();
            ASSERT_EQ(got.size(), 6u);
            float uMin = 1, uMax = 0, vMin = 1, vMax = 0, xMax = -1e9f, yMax = -1e9f, xMin = 1e9f, yMin = 1e9f;
            for (const BatchVertex24& v : got) {
                uMin = std::min(uMin, v.u), uMax = std::max(uMax, v.u);
                vMin = std::min(vMin, v.v), vMax = std::max(vMax, v.v);
                xMin = std::min(xMin, v.x), xMax = std::max(xMax, v.x);
                yMin = std::min(yMin, v.y), yMax = std::max(yMax, v.y);
            }
            const std::string what = std::to_string(c.left) + "," + std::to_string(c.top) + (general ? " general" : " part");
            EXPECT_NEAR(uMin, (8 + c.column) * texelW, 1e-6) << what;
            EXPECT_NEAR(uMax, (8 + c.column + c.columns) * texelW, 1e-6) << what;
            EXPECT_NEAR(vMin, (16 + c.row) * texelH, 1e-6) << what;
            EXPECT_NEAR(vMax, (16 + c.row + c.rows) * texelH, 1e-6) << what;
            EXPECT_NEAR(xMax - xMin, c.columns, 1e-4) << what;
            EXPECT_NEAR(yMax - yMin, c.rows, 1e-4) << what;
        }
    }
}

// A slider at 0 draws a part zero pixels wide every frame: that draws nothing
// and is no failure (the sprite draw logs every failed draw); a missing page
// still is one.
TEST_F(QuadTest, EmptyPartsDrawNothingWithoutFailing) {
    const float empty[][4] = {{3, 5, 0, 10}, {3, 5, 20, 0}, {40, 5, 8, 8}, {3, 30, 8, 8}, {0, 0, 2, 2}};
    for (const auto& part : empty) {
        EXPECT_TRUE(GR_Texture_DrawTPEPartExt(&entry, part[0], part[1], part[2], part[3], 0, 0, 1, 1, 0, 0xFFFFFF, 1))
            << part[0] << "," << part[1] << " " << part[2] << "x" << part[3];
        EXPECT_TRUE(GR_Texture_DrawTPEGeneral(&entry, part[0], part[1], part[2], part[3], 0, 0, 1, 1, 0, 0xFFFFFF,
                                              0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 1))
            << part[0] << "," << part[1] << " general";
    }
    TexturePageEntry nothingKept = entry;
    nothingKept.targetWidth = 0;
    EXPECT_TRUE(GR_Texture_DrawTPEPartExt(&nothingKept, 0, 0, 32, 24, 0, 0, 1, 1, 0, 0xFFFFFF, 1));
    GraphicsFlush();
    EXPECT_EQ(DrawCalls(), 0u);
    entry.page = 99;
    EXPECT_FALSE(GR_Texture_DrawTPEPartExt(&entry, 3, 5, 0, 10, 0, 0, 1, 1, 0, 0xFFFFFF, 1));
}

TEST_F(QuadTest, GeneralDrawsTakeFourCornerColours) {
    ASSERT_TRUE(GR_Texture_DrawGeneral(page, 10, 5, 20, 10, 0, 0, 1, 1, 0.005f, 0x0000FF, 0x00FF00, 0xFF0000,
                                       0xFFFFFF, 0.5f));
    const auto got = Flushed();
    const float u0 = 10.0f / 128, u1 = 30.0f / 128, v0 = 5.0f / 64, v1 = 15.0f / 64;
    Expect(got, {{0, 0, u0, v0}, {20, 0, u1, v0}, {20, 10, u1, v1}, {20, 10, u1, v1}, {0, 10, u0, v1}, {0, 0, u0, v0}},
           "general");
    ASSERT_EQ(got.size(), 6u);
    const uint32_t colours[6] = {0x7FFF0000u, 0x7F00FF00u, 0x7F0000FFu, 0x7F0000FFu, 0x7FFFFFFFu, 0x7FFF0000u};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(got[i].colour, colours[i]) << i;
}

TEST_F(QuadTest, CornerIdsMarkEachVertex) {
    GR_TextureDraw_SetCornerIds(true);
    ASSERT_TRUE(GR_Texture_DrawTPEExt(&entry, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1));
    const auto got = Flushed();
    ASSERT_EQ(got.size(), 6u);
    const uint32_t bits[6] = {0x000000, 0x000001, 0x010000, 0x010000, 0x010001, 0x000000};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(got[i].colour & 0x010001u, bits[i]) << i;
}

TEST_F(QuadTest, SlotTilesAreFansOfTheirOwnAndEntryTilesShareOneRequest) {
    // A 100 x 50 picture tiled across a 250-wide region from x 30: cells at -70, 30, 130, 230.
    ASSERT_TRUE(GR_Texture_DrawTiled(page, 0, 0, 30, 0, 1, 1, true, false, 0, 0, 250, 50, 0xFFFFFF, 1));
    GraphicsFlush();
    const auto fans = device->Lines("DrawPrimitive");
    ASSERT_EQ(fans.size(), 4u);
    for (const auto& line : fans) EXPECT_EQ(line, "DrawPrimitive 6 0 2");
    EXPECT_EQ(Drawn(0)[0].x, -70.0f);
    EXPECT_EQ(Drawn(3)[1].x, 330.0f);

    device->drawnVertices.clear();
    device->ClearJournal();
    g_GRTransform.viewLeft = 0;
    g_GRTransform.viewTop = 0;
    g_GRTransform.viewRight = 64;
    g_GRTransform.viewBottom = 48;
    ASSERT_TRUE(GR_Texture_DrawTPETiled(&entry, 0, 0, 10, 10, 1, 1, true, true, 0xFFFFFF, 1));
    GraphicsFlush();
    ASSERT_EQ(DrawCalls(), 1u);
    // Full image 32 x 24 over a 64 x 48 view: span (63 + 32) / 32 + 2 = 4 columns, (47 + 24) / 24 + 2 = 4 rows.
    const auto tiles = Drawn(0);
    ASSERT_EQ(tiles.size(), 4u * 4u * 6u);
    // First tile: x = 0 + fmod(10, 32) - 32 = -22, plus target x 3; order BL, TL, TR, TR, BR, BL.
    EXPECT_EQ(tiles[1].x, -19.0f);
    EXPECT_EQ(tiles[1].y, -14.0f + 5.0f);
    EXPECT_EQ(tiles[0].y, -9.0f + 10.0f);
    EXPECT_EQ(tiles[6 + 1].x, -19.0f + 32.0f);

    // Neither direction: exactly one quad; a negative scale draws nothing.
    device->drawnVertices.clear();
    device->ClearJournal();
    ASSERT_TRUE(GR_Texture_DrawTPETiled(&entry, 0, 0, 10, 10, 1, 1, false, false, 0xFFFFFF, 1));
    EXPECT_FALSE(GR_Texture_DrawTPETiled(&entry, 0, 0, 10, 10, -1, 1, true, true, 0xFFFFFF, 1));
    GraphicsFlush();
    ASSERT_EQ(DrawCalls(), 1u);
    EXPECT_EQ(Drawn(0).size(), 6u);

    // Tiles so small that one row exceeds a request: nothing is drawn (split
    // into runs of rows, a run would hold no row and never advance).
    device->ClearJournal();
    EXPECT_FALSE(GR_Texture_DrawTPETiled(&entry, 0, 0, 10, 10, 0.0001f, 1, true, true, 0xFFFFFF, 1));
    GraphicsFlush();
    EXPECT_EQ(DrawCalls(), 0u);
}

}  // namespace

namespace {

// Room backgrounds and tiles draw through the background's page entry: the
// same quads as the entry's own part and tiled draws, origin (0, 0), no turn.
TEST_F(QuadTest, BackgroundsDrawThroughTheirPageEntry) {
    CBackground background;
    background.LoadFromRecord(false, false, false, &entry);
    const auto reset = [this] {
        device->drawnVertices.clear();
        device->ClearJournal();
    };
    ASSERT_TRUE(Background_DrawPart(&background, 2, 1, 10, 6, 40, 30, 2, 1, 0xFFFFFF, 1.0f));
    const auto part = Flushed();
    reset();
    ASSERT_TRUE(GR_Texture_DrawTPEPartExt(&entry, 2, 1, 10, 6, 40, 30, 2, 1, 0.0f, 0xFFFFFF, 1.0f));
    const auto directPart = Flushed();
    ASSERT_EQ(part.size(), directPart.size());
    for (size_t i = 0; i < part.size(); ++i) {
        EXPECT_EQ(part[i].x, directPart[i].x) << i;
        EXPECT_EQ(part[i].y, directPart[i].y) << i;
        EXPECT_EQ(part[i].u, directPart[i].u) << i;
    }
    reset();
    ASSERT_TRUE(Background_DrawTiled(&background, 5, 7, 1, 1, true, false, 0, 0, 100, 50, 0xFFFFFF, 1.0f));
    const auto tiled = Flushed();
    reset();
    ASSERT_TRUE(GR_Texture_DrawTPETiled(&entry, 0, 0, 5, 7, 1, 1, true, false, 0xFFFFFF, 1.0f));
    const auto directTiled = Flushed();
    ASSERT_EQ(tiled.size(), directTiled.size());
    for (size_t i = 0; i < tiled.size(); ++i) EXPECT_EQ(tiled[i].x, directTiled[i].x) << i;
    EXPECT_FALSE(Background_DrawPart(nullptr, 0, 0, 1, 1, 0, 0, 1, 1, 0xFFFFFF, 1.0f));
    EXPECT_FALSE(Background_DrawTiled(nullptr, 0, 0, 1, 1, true, true, 0, 0, 1, 1, 0xFFFFFF, 1.0f));
}

TEST_F(QuadTest, TheSplashCoversItsFractionsOfTheWindow) {
    GR_Texture_DrawSplash(page, 0.25f, 0.0f, 0.75f, 1.0f, 200, 100);
    ASSERT_EQ(DrawCalls(), 1u);  // drawn at once
    EXPECT_EQ(device->Lines("DrawPrimitive")[0], "DrawPrimitive 6 0 2");
    Expect(Drawn(0), {{50, 0, 0, 0}, {150, 0, 100.0f / 128, 0}, {150, 100, 100.0f / 128, 50.0f / 64}, {50, 100, 0, 50.0f / 64}},
           "splash");
}

TEST_F(QuadTest, GlyphCoverageBecomesTheAlphaOfWhitePixels) {
    const uint8_t coverage[2] = {0x00, 0x80};
    const int32_t glyph = GR_Texture_CreateFromAlpha(2, 1, coverage);
    ASSERT_TRUE(GR_Texture_Exists(glyph));
    EXPECT_EQ(GR_Texture_GetSlot(glyph)->width, 2);
    EXPECT_EQ(device->Lines("UpdateTexture").back().substr(0, 14), "UpdateTexture ");
    EXPECT_EQ(GR_Texture_CreateFromAlpha(0, 1, coverage), -1);
}

}  // namespace
