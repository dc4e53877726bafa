// The script primitive: vertices collected up to the limit, the primitive
// counts that decide whether anything is drawn, textures given as slots or as
// page-entry handles (and refused otherwise), and paths drawn through it.

#include "../Code/ErrorCapture.h"
#include "DrawRecording.h"
#include "Files/Graphics/Draw_Primitive.h"
#include "Files/Path/Path_Class.h"
#include "PageEntryContainer.h"

namespace {

using DrawPrimitiveTest = DrawRecordingTest;

TEST_F(DrawPrimitiveTest, VerticesKeepTheirColoursAndTheStoreStopsAt1001) {
    Draw_SetColour(0x0000FF);
    Draw_PrimitiveBegin(GRPT_TRIANGLELIST, -1);
    Draw_AddVertex(1, 2);
    Draw_AddVertexColour(3, 4, 0x00FF00, 0.5f);
    Draw_AddVertexTexture(5, 6, 0.25f, 0.75f);
    Draw_PrimitiveEnd();
    const DrawCall call = OneDraw();
    ExpectPositions(call, GRPT_TRIANGLELIST, {{1, 2}, {3, 4}, {5, 6}}, "list");
    EXPECT_EQ(Colours(call), (std::vector<uint32_t>{0xFFFF0000u, 0x7F00FF00u, 0xFFFF0000u}));
    EXPECT_EQ(call.v[2].u, 0.25f);  // no page entry: as given
    EXPECT_EQ(call.v[2].v, 0.75f);

    Draw_PrimitiveBegin(GRPT_POINTLIST, -1);
    for (int32_t i = 0; i < 1002; ++i) Draw_AddVertex(static_cast<float>(i), 0);
    EXPECT_EQ(Draw_PrimitiveVertexCount(), 1001);
    Draw_PrimitiveEnd();
    const DrawCall points = OneDraw();
    ASSERT_EQ(points.v.size(), 1001u);
    EXPECT_EQ(points.v.back().x, 1000.0f);  // the 1002nd was dropped

    // Ending again without a begin draws the same primitive again.
    Draw_PrimitiveEnd();
    EXPECT_EQ(OneDraw().v.size(), 1001u);
}

TEST_F(DrawPrimitiveTest, TooFewVerticesForOnePrimitiveDrawNothing) {
    struct Case {
        int32_t type;
        int32_t vertices;
        bool drawn;
    };
    const Case cases[] = {{GRPT_POINTLIST, 1, true},     {GRPT_LINELIST, 1, false},     {GRPT_LINELIST, 2, true},
                          {GRPT_LINESTRIP, 1, false},    {GRPT_LINESTRIP, 2, true},     {GRPT_TRIANGLELIST, 2, false},
                          {GRPT_TRIANGLELIST, 3, true},  {GRPT_TRIANGLESTRIP, 2, false}, {GRPT_TRIANGLEFAN, 3, true},
                          {0, 6, false},                 {7, 6, false}};
    for (const Case& c : cases) {
        Draw_PrimitiveBegin(c.type, -1);
        for (int32_t i = 0; i < c.vertices; ++i) Draw_AddVertex(static_cast<float>(i), 0);
        Draw_PrimitiveEnd();
        EXPECT_EQ(Draws().size(), c.drawn ? 1u : 0u) << "type " << c.type << ", " << c.vertices << " vertices";
    }
}

TEST_F(DrawPrimitiveTest, ASlotTextureIsBoundAndADeadOneIsRefused) {
    const int32_t slot = GR_Texture_CreateBlank(16, 16, false);
    ASSERT_GE(slot, 0);
    Draw_PrimitiveBegin(GRPT_TRIANGLELIST, slot);
    for (int32_t i = 0; i < 3; ++i) Draw_AddVertexTexture(static_cast<float>(i), 0, 1, 1);
    Draw_PrimitiveEnd();
    GraphicsFlush();
    const GRHandle handle = GR_Texture_GetObject(slot)->device;
    EXPECT_FALSE(device->Lines("SetTexture 0 " + std::to_string(handle)).empty());
    Draws();

    for (int64_t texture : {int64_t{100}, int64_t{-2}, int64_t{16384}, int64_t{16385}, int64_t{1} << 40}) {
        ErrorCapture errors;
        Draw_PrimitiveBegin(GRPT_TRIANGLELIST, texture);
        EXPECT_TRUE(errors.Says("Illegal texture supplied.")) << texture;
        // The primitive keeps no texture.
        for (int32_t i = 0; i < 3; ++i) Draw_AddVertex(static_cast<float>(i), 0);
        Draw_PrimitiveEnd();
        EXPECT_EQ(Draws().size(), 1u);
    }
}

// A texture-page entry handle maps texture coordinates into the entry's
// rectangle of its page: u' = (target width * u + source x) / texture width.
TEST_F(DrawPrimitiveTest, APageEntryHandleMapsCoordinatesIntoItsRectangle) {
    const int32_t page = GR_Texture_CreateBlank(64, 32, false);
    ASSERT_GE(page, 0);
    PageEntryContainer container(TexturePageEntry{16, 8, 20, 10, 0, 0, 20, 10, 20, 10, static_cast<int16_t>(page)});
    TexturePageEntry* entry = container.entry;

    Draw_PrimitiveBegin(GRPT_TRIANGLELIST, TexturePage_Handle(entry));
    Draw_AddVertexTexture(0, 0, 0, 0);
    Draw_AddVertexTexture(1, 0, 1, 0);
    Draw_AddVertexTextureColour(1, 1, 1, 1, 0xFFFFFF, 1);
    Draw_PrimitiveEnd();
    const DrawCall call = OneDraw();
    ASSERT_EQ(call.v.size(), 3u);
    EXPECT_FLOAT_EQ(call.v[0].u, 16.0f / 64);
    EXPECT_FLOAT_EQ(call.v[0].v, 8.0f / 32);
    EXPECT_FLOAT_EQ(call.v[1].u, 36.0f / 64);
    EXPECT_FLOAT_EQ(call.v[2].v, 18.0f / 32);

    // An address inside the game data that is not an entry's whole record, and one outside it.
    for (int64_t handle : {TexturePage_Handle(entry) + 1, TexturePage_Handle(entry) + 50,
                           static_cast<int64_t>(reinterpret_cast<uintptr_t>(&call))}) {
        ErrorCapture errors;
        Draw_PrimitiveBegin(GRPT_TRIANGLELIST, handle);
        EXPECT_TRUE(errors.Says("Illegal texture supplied.")) << handle;
    }
}

TEST_F(DrawPrimitiveTest, PathsAreStripsOfOneSegmentPerFourPixels) {
    CPath path;
    path.SetClosed(false);
    path.AddPoint(10, 20, 100);
    path.AddPoint(50, 20, 100);  // 40 long: 10 segments
    Draw_Path(path, 100, 50, false);
    DrawCall call = OneDraw();
    ASSERT_EQ(call.kind, GRPT_LINESTRIP);
    ASSERT_EQ(call.v.size(), 11u);
    EXPECT_EQ(call.v[0].x, 100.0f);  // moved to start at (100, 50)
    EXPECT_EQ(call.v[0].y, 50.0f);
    EXPECT_EQ(call.v[10].x, 140.0f);
    Draw_Path(path, 5, 5, true);  // shifted by (5, 5)
    call = OneDraw();
    EXPECT_EQ(call.v[0].x, 15.0f);
    EXPECT_EQ(call.v[0].y, 25.0f);

    // A path too long for one vertex every 4 pixels still reaches its end.
    CPath longPath;
    longPath.SetClosed(false);
    longPath.AddPoint(0, 0, 100);
    longPath.AddPoint(8000, 0, 100);
    Draw_Path(longPath, 0, 0, true);
    call = OneDraw();
    ASSERT_EQ(call.v.size(), 1001u);
    EXPECT_FLOAT_EQ(call.v.back().x, 8000.0f);

    CPath shortPath;  // under 2 pixels: no segment
    shortPath.SetClosed(false);
    shortPath.AddPoint(0, 0, 100);
    shortPath.AddPoint(1, 0, 100);
    Draw_Path(shortPath, 0, 0, true);
    EXPECT_TRUE(Draws().empty());
}

}  // namespace
