// The graphics recorder (strips and fans unrolled into lists, list growth,
// recolouring, replay from device buffers made once) and the fixed-function
// lights on the recording device.

#include "Draw3DRecording.h"
#include "Files/Graphics/GraphicsRecorder.h"
#include "Files/Graphics/Graphics_Light.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Platform/MemoryManager.h"

namespace {

using GraphicsRecorderTest = Draw3DRecordingTest;

// Each vertex carries its own index as x, so the order of x values in a recorded list shows which
// input vertex went where. The normal is (0, 0, 1), and the default colour is opaque black with
// bit 0 clear.
std::vector<Vertex3D> Numbered(int32_t n, uint32_t colour = 0xFF000000u) {
    std::vector<Vertex3D> v;
    for (int32_t i = 0; i < n; ++i) v.push_back(Vertex3D{static_cast<float>(i), 0, 0, 0, 0, 1, colour, 0, 0});
    return v;
}

// Reads up to count, not capacity, because a grown list can hold reserved room past its last
// recorded vertex.
std::vector<float> Xs(const RecorderList& list) {
    std::vector<float> out;
    for (int32_t i = 0; i < list.count; ++i) out.push_back(list.vertices[i].x);
    return out;
}

TEST_F(GraphicsRecorderTest, StripsAndFansBecomeListsThatKeepTheirWinding) {
    struct Case {
        const char* what;
        int32_t kind;
        int32_t n;
        RecorderListKind list;
        std::vector<float> recorded;
    };
    // A strip of n vertices gives n - 2 triangles, so 5 become 9 list entries. Plain strip order
    // would make the second triangle 1, 2, 3, which faces the other way from the first; it is
    // recorded as 3, 2, 1 to keep the winding. A fan repeats vertex 0 in front of each following
    // pair. Leftover vertices that complete no triangle or line are dropped.
    const Case cases[] = {
        {"strip of 5", GRPT_TRIANGLESTRIP, 5, kRecorderTriangles, {0, 1, 2, 3, 2, 1, 2, 3, 4}},
        {"fan of 5", GRPT_TRIANGLEFAN, 5, kRecorderTriangles, {0, 1, 2, 0, 2, 3, 0, 3, 4}},
        {"list of 7: whole triangles", GRPT_TRIANGLELIST, 7, kRecorderTriangles, {0, 1, 2, 3, 4, 5}},
        {"line strip of 3", GRPT_LINESTRIP, 3, kRecorderLines, {0, 1, 1, 2}},
        {"line strip of 1", GRPT_LINESTRIP, 1, kRecorderLines, {}},
        {"line list of 3: whole lines", GRPT_LINELIST, 3, kRecorderLines, {0, 1}},
        {"strip of 2", GRPT_TRIANGLESTRIP, 2, kRecorderTriangles, {}},
        {"points", GRPT_POINTLIST, 2, kRecorderPoints, {0, 1}},
        {"unknown kind as points", 9, 3, kRecorderPoints, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        GraphicsRecorder* r = GraphicsRecorder_Create(-1, 0);
        const std::vector<Vertex3D> v = Numbered(c.n);
        GraphicsRecorder_AddPrimitive(r, c.kind, c.n, v.data());
        EXPECT_EQ(Xs(r->lists[c.list]), c.recorded) << c.what;
        int32_t total = 0;
        // Summing over the lists catches vertices that were also written to a list other than the
        // expected one.
        for (const RecorderList& list : r->lists) total += list.count;
        EXPECT_EQ(total, static_cast<int32_t>(c.recorded.size())) << c.what << ": nothing in the other lists";
        GraphicsRecorder_Destroy(r);
    }
}

TEST_F(GraphicsRecorderTest, ListsGrowByDoublingAndShrinkToTheirCount) {
    RecorderList list;
    struct Step {
        int32_t n;
        int32_t count, capacity;
    };
    // Capacity doubles when the new count does not fit: 3 + 2 = 5 exceeds 3, so it becomes 6; 5 +
    // 7 = 12 just fits the doubled 12; one more makes 13 and 24. Adding 0 changes nothing, and a
    // negative number leaves the count alone but trims the capacity from 24 to 13.
    const Step steps[] = {{3, 3, 3}, {2, 5, 6}, {0, 5, 6}, {7, 12, 12}, {1, 13, 24}, {-1, 13, 13}};
    for (const Step& s : steps) {
        ASSERT_TRUE(GraphicsRecorder_Reserve(&list, s.n)) << s.n;
        EXPECT_EQ(list.count, s.count) << "after " << s.n;
        EXPECT_EQ(list.capacity, s.capacity) << "after " << s.n;
    }
    // Past the limit nothing changes.
    EXPECT_FALSE(GraphicsRecorder_Reserve(&list, kRecorderMaxVertices));
    EXPECT_EQ(list.count, 13);
    // This list stands on its own, outside a recorder, so GraphicsRecorder_Destroy never sees it
    // and its vertices are freed here.
    MemoryManager_Free(list.vertices);
}

TEST_F(GraphicsRecorderTest, RecolouringChangesOnlyTheVerticesThatTookTheDrawColour) {
    GraphicsRecorder* r = GraphicsRecorder_Create(-1, 0xFF0000FEu);
    std::vector<Vertex3D> v = Numbered(3, 0xFF0000FEu);
    v[1].colour = 0xFF00FF01u;  // its own colour (bit 0 set)
    GraphicsRecorder_AddPrimitive(r, GRPT_TRIANGLELIST, 3, v.data());
    // The new colour has bit 0 set, yet it is stored as 0x80FFFFFE: bit 0 is cleared so the
    // vertices stay distinct from those with a colour of their own. The mark moves to the same
    // value, otherwise the next recolouring could not recognise them.
    GraphicsRecorder_Recolour(r, 0x80FFFFFFu);
    const RecorderList& t = r->lists[kRecorderTriangles];
    EXPECT_EQ(t.vertices[0].colour, 0x80FFFFFEu);
    EXPECT_EQ(t.vertices[1].colour, 0xFF00FF01u);
    EXPECT_EQ(t.vertices[2].colour, 0x80FFFFFEu);
    EXPECT_EQ(r->colourMark, 0x80FFFFFEu);
    // A recording of own colours only (mark 1) is never recoloured.
    r->colourMark = 1;
    GraphicsRecorder_Recolour(r, 0xFF112232u);
    EXPECT_EQ(t.vertices[0].colour, 0x80FFFFFEu);
    GraphicsRecorder_Destroy(r);
}

TEST_F(GraphicsRecorderTest, AReplayDrawsEachListOnceFromBuffersMadeOnlyTheFirstTime) {
    GraphicsRecorder* r = GraphicsRecorder_Create(-1, 0);
    const std::vector<Vertex3D> v = Numbered(4);
    GraphicsRecorder_AddPrimitive(r, GRPT_TRIANGLESTRIP, 4, v.data());
    GraphicsRecorder_AddPrimitive(r, GRPT_LINESTRIP, 3, v.data());
    GraphicsRecorder_AddPrimitive(r, GRPT_POINTLIST, 1, v.data());
    GRMatrix world;
    GR_Matrix_Get(kMatrixWorld, &world);
    device->ClearJournal();
    for (int32_t replay = 0; replay < 2; ++replay) {
        GraphicsRecorder_Draw(r, 10, 20, 30);
        // One buffer for each of the three lists that hold something, and none on the second
        // replay.
        EXPECT_EQ(device->Lines("CreateVertexBuffer").size(), replay == 0 ? 3u : 0u) << "replay " << replay;
        // The numbers are kind, first vertex and primitive count: a strip of 4 is 2 triangles, a
        // line strip of 3 is 2 lines, and the point is 1.
        EXPECT_EQ(device->Lines("DrawPrimitive"),
                  (std::vector<std::string>{"DrawPrimitive 4 0 2", "DrawPrimitive 2 0 2", "DrawPrimitive 1 0 1"}))
            << "replay " << replay;
        // Drawn translated, then the world matrix is as it was.
        ASSERT_EQ(device->drawnWorlds.size(), 3u);
        for (const GRMatrix& drawn : device->drawnWorlds) {
            // The translation sits in the fourth row of the matrix, so x is read from m[3][0] and
            // z from m[3][2].
            EXPECT_EQ(drawn.m[3][0], world.m[3][0] + 10);
            EXPECT_EQ(drawn.m[3][2], world.m[3][2] + 30);
        }
        EXPECT_EQ(device->transforms[GRT_WORLD].m[3][0], world.m[3][0]);
        // The device keeps appending to these, so without clearing them the second round would
        // find 6 worlds instead of 3.
        device->drawnWorlds.clear();
        device->drawnVertices.clear();
        device->ClearJournal();
    }
    // Recording more (or recolouring) makes the buffers again at the next replay.
    GraphicsRecorder_AddPrimitive(r, GRPT_POINTLIST, 1, v.data());
    // The new point touches one list, but the buffers of all three are made again.
    GraphicsRecorder_Draw(r, 0, 0, 0);
    EXPECT_EQ(device->Lines("CreateVertexBuffer").size(), 3u);
    GraphicsRecorder_Destroy(r);
    EXPECT_EQ(device->Counts().buffers, 0) << "destroying releases the buffers";
}

TEST_F(GraphicsRecorderTest, LightsReachTheDeviceSlotsWithTheirColoursAndAttenuation) {
    Light_SetAmbient(0x0000FF);  // red as a script colour
    // 16711680 is 0xFF0000: the script's red, held in the low byte, has moved to the device's red
    // byte.
    EXPECT_EQ(device->Lines("SetRenderState 139"), std::vector<std::string>{"SetRenderState 139 16711680"});
    EXPECT_EQ(device->material.ambient.r, 1.0f);
    EXPECT_EQ(device->material.diffuse.b, 1.0f);
    EXPECT_EQ(device->material.power, 1.0f);

    Light_DefinePoint(9, 1, 2, 3, 0, 0x00FF00);  // slot 9 AND 7 = 1
    const GRLight& point = device->lights[1];
    EXPECT_EQ(point.type, GRLIGHT_POINT);
    EXPECT_EQ(point.attenuation0, 1.0f);
    EXPECT_EQ(point.attenuation1, 0.0f) << "no distance term for range 0";
    EXPECT_EQ(point.diffuse.g, 1.0f);
    Light_DefinePoint(2, 1, 2, 3, 50, 0x0000FF);
    // The distance term is the reciprocal of the range, here 1 / 50 = 0.02; range 0 above skips
    // the division.
    EXPECT_FLOAT_EQ(device->lights[2].attenuation1, 1.0f / 50);
    EXPECT_EQ(device->lights[2].diffuse.r, 1.0f) << "the script colour's red is the light's red";

    // Unlike Light_DefinePoint, this takes a colour already in device order, so the low byte is
    // blue. Its top byte is 0xFF, but the light's alpha stays 0.
    Light_DefineDirection(3, 0, 0, 1, 0xFF0000FFu);  // device colour: blue
    EXPECT_EQ(device->lights[3].type, GRLIGHT_DIRECTIONAL);
    EXPECT_EQ(device->lights[3].diffuse.b, 1.0f);
    EXPECT_EQ(device->lights[3].diffuse.r, 0.0f);
    EXPECT_EQ(device->lights[3].diffuse.a, 0.0f);
    EXPECT_EQ(device->lights[3].direction[2], 1.0f);

    // The slot is masked as in the definitions: 11 AND 7 = 3.
    Light_Enable(11, true);
    EXPECT_TRUE(device->lightsOn[3]);
    Light_Enable(3, false);
    EXPECT_FALSE(device->lightsOn[3]);
}

}  // namespace
