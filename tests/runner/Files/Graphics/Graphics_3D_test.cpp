// Immediate-mode 3-D drawing on the recording device: long primitives handed
// on in pieces that join up, vertex colours, texture values, and the shapes'
// tessellation and texture repeat.

#include <cmath>

#include "Draw3DRecording.h"
#include "Files/Graphics_API/Graphics_States.h"
#include "PageEntryContainer.h"

namespace {

using Graphics3DTest = Draw3DRecordingTest;

// Vertex i of a long primitive lies at x = i, so the pieces show which vertices they carry.
void AddNumbered(int32_t kind, int32_t n) {
    // The batch is not read back here, so a caller can look at GR_3D_VertexCount after the end and
    // before Draws3D.
    GR_3D_PrimitiveBegin(kind, -1);
    for (int32_t i = 0; i < n; ++i) GR_3D_Vertex(static_cast<float>(i), 0.0f, 0.0f);
    GR_3D_PrimitiveEnd();
}

std::vector<float> Xs(const Draw3DCall& call) {
    std::vector<float> out;
    for (const Vertex3D& v : call.v) out.push_back(v.x);
    return out;
}

// The store holds 1000 vertices at most. A piece that fills it is handed on and, for a kind whose
// triangles or lines share vertices, the next piece begins with the shared ones again: two for a
// strip, the hub and the last rim vertex for a fan, one for a line strip. So 1001 strip vertices
// leave 998, 999 and 1000 behind, a last piece of 3.
TEST_F(Graphics3DTest, LongPrimitivesAreHandedOnInPiecesThatJoinUp) {
    struct Case {
        const char* what;
        int32_t kind;
        int32_t vertices;
        int32_t leftInStore;                   // after the end: the last piece
        std::vector<size_t> drawSizes;         // strips and fans close their batch: one draw a piece
        std::vector<float> secondPieceStarts;  // x of the first vertices of the second piece
    };
    const Case cases[] = {
        // A list is handed on at 999 (whole triangles); the batch joins the pieces into one draw.
        {"triangle list", GRPT_TRIANGLELIST, 1500, 501, {1500}, {}},
        {"point list", GRPT_POINTLIST, 1001, 1, {1001}, {}},
        // A strip of even count goes on from its last two vertices.
        {"triangle strip", GRPT_TRIANGLESTRIP, 1001, 3, {1000, 3}, {998, 999, 1000}},
        {"strip two past the store", GRPT_TRIANGLESTRIP, 1002, 4, {1000, 4}, {998, 999, 1000, 1001}},
        {"triangle fan", GRPT_TRIANGLEFAN, 1001, 3, {1000, 3}, {0, 999, 1000}},
        {"line strip", GRPT_LINESTRIP, 1001, 2, {1000, 2}, {999, 1000}},
    };
    for (const Case& c : cases) {
        AddNumbered(c.kind, c.vertices);
        // The count is read after GR_3D_PrimitiveEnd, which draws the last piece but leaves it in
        // the store; a triangle list of 1500 still shows 1500 - 999 = 501.
        EXPECT_EQ(GR_3D_VertexCount(), c.leftInStore) << c.what;
        const std::vector<Draw3DCall> draws = Draws3D();
        // This has to stop the test on a mismatch, because draws[0] and draws[1] are indexed
        // below.
        ASSERT_EQ(draws.size(), c.drawSizes.size()) << c.what;
        for (size_t i = 0; i < draws.size(); ++i) EXPECT_EQ(draws[i].v.size(), c.drawSizes[i]) << c.what << " " << i;
        if (!c.secondPieceStarts.empty()) {
            EXPECT_EQ(Xs(draws[1]), c.secondPieceStarts) << c.what;
        }
        // A list joined into one draw must run 0, 1, 2 and so on across the seam, which shows that
        // no vertex was lost or sent twice there. The inner check is an ASSERT so that one slip
        // does not report a failure for each later vertex.
        if (c.drawSizes.size() == 1) {
            for (size_t i = 0; i < draws[0].v.size(); ++i) ASSERT_EQ(draws[0].v[i].x, static_cast<float>(i)) << c.what;
        }
    }
}

// 2500 vertices would fill the store more than twice, so a count of at most 1 shows that these
// kinds do not pile vertices up. Zero, a negative and two numbers above the drawable kinds are
// tried.
TEST_F(Graphics3DTest, KindsThatDrawNothingCollectNothingHowEverManyVerticesCome) {
    for (int32_t kind : {0, 7, 100, -3}) {
        AddNumbered(kind, 2500);
        EXPECT_LE(GR_3D_VertexCount(), 1) << kind;
        EXPECT_TRUE(Draws3D().empty()) << kind;
    }
}

TEST_F(Graphics3DTest, VerticesAddedAfterAnEndJoinThePrimitiveAndDrawAgain) {
    AddNumbered(GRPT_POINTLIST, 3);
    EXPECT_EQ(Draws3D().size(), 1u);
    // No GR_3D_PrimitiveBegin comes first, so the three vertices of the ended primitive are still
    // in the store. The second end draws all four, not just the new one.
    GR_3D_Vertex(3, 0, 0);
    GR_3D_PrimitiveEnd();
    const std::vector<Draw3DCall> again = Draws3D();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(Xs(again[0]), (std::vector<float>{0, 1, 2, 3}));
}

TEST_F(Graphics3DTest, OwnColoursSetBitZeroAndTheDrawColourClearsIt) {
    Draw_SetColour(0xFF0000);  // blue: 0xFF0000FF as a vertex colour
    struct Case {
        const char* what;
        void (*add)();
        uint32_t colour;
    };
    // Script colours keep red in the low byte, vertex colours keep blue there. An own colour gets
    // its bit set before the bytes are swapped, so it shows up in red: 0x0000FE becomes 0x0000FF,
    // then 0x7FFF0000 with alpha 0.5 x 255 cut to 0x7F. The draw colour loses its bit after the
    // swap, so it goes from blue: 0xFF0000FF becomes 0xFF0000FE. Alpha is clamped to 0..1 first.
    const Case cases[] = {
        {"own colour 0x0000FE at 0.5", [] { GR_3D_VertexColour(0, 0, 0, 0x0000FE, 0.5f); }, 0x7FFF0000u},
        {"alpha above 1", [] { GR_3D_VertexNormalColour(0, 0, 0, 0, 0, 1, 0x00FF00, 3.0f); }, 0xFF01FF00u},
        {"alpha below 0", [] { GR_3D_VertexTextureColour(0, 0, 0, 0, 0, 0x123456, -1.0f); }, 0x00573412u},
        {"no colour: the draw colour", [] { GR_3D_Vertex(0, 0, 0); }, 0xFF0000FEu},
        {"normal, no colour", [] { GR_3D_VertexNormal(0, 0, 0, 0, 0, 1); }, 0xFF0000FEu},
        {"texture, no colour", [] { GR_3D_VertexNormalTexture(0, 0, 0, 0, 0, 1, 0, 0); }, 0xFF0000FEu},
    };
    for (const Case& c : cases) {
        GR_3D_PrimitiveBegin(GRPT_POINTLIST, -1);
        c.add();
        GR_3D_PrimitiveEnd();
        const std::vector<Draw3DCall> draws = Draws3D();
        ASSERT_EQ(draws.size(), 1u) << c.what;
        EXPECT_EQ(draws[0].v.at(0).colour, c.colour) << c.what;
    }
}

// A texture-page entry maps (u, v) into its rectangle of the page; a number
// that names no live entry draws untextured and is never followed.
TEST_F(Graphics3DTest, APageEntryMapsCoordinatesAndAMadeUpNumberDrawsUntextured) {
    const int32_t page = GR_Texture_CreateBlank(256, 128, false);
    ASSERT_GE(page, 0);
    // The eighth number, 64, differs from the fourth, 32, so the v check below tells which height
    // scales the coordinate: with 32 it would give 0.1875 instead of 0.25. The container must
    // outlive the draws, since the entry lies in its buffer.
    PageEntryContainer container(TexturePageEntry{64, 16, 32, 32, 0, 0, 32, 64, 32, 32, static_cast<int16_t>(page)});
    TexturePageEntry* entry = container.entry;

    GR_3D_PrimitiveBegin(GRPT_POINTLIST, TexturePage_Handle(entry));
    GR_3D_VertexTexture(0, 0, 0, 0.5f, 0.25f);
    GR_3D_PrimitiveEnd();
    std::vector<Draw3DCall> draws = Draws3D();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_FLOAT_EQ(draws[0].v[0].u, 0.3125f);  // (32 x 0.5 + 64) / 256
    EXPECT_FLOAT_EQ(draws[0].v[0].v, 0.25f);    // (64 x 0.25 + 16) / 128

    // The made-up numbers are one byte past a live entry, a real address outside the container, a
    // small positive number and a negative one.
    for (int64_t made : {TexturePage_Handle(entry) + 1, static_cast<int64_t>(reinterpret_cast<uintptr_t>(&draws)),
                         int64_t{20000}, int64_t{-7}}) {
        GR_3D_PrimitiveBegin(GRPT_POINTLIST, made);
        GR_3D_VertexTexture(0, 0, 0, 0.5f, 0.25f);
        GR_3D_PrimitiveEnd();
        // The flush sends the waiting batch to the device, so its SetTexture line is in the
        // journal when the next check reads it.
        GraphicsFlush();
        EXPECT_EQ(device->Lines("SetTexture"), std::vector<std::string>{"SetTexture 0 0"}) << made << ": no texture";
        const std::vector<Draw3DCall> plain = Draws3D();
        ASSERT_EQ(plain.size(), 1u) << made;
        EXPECT_EQ(plain[0].v[0].u, 0.5f) << made << ": coordinates as given";
    }
}

TEST_F(Graphics3DTest, CylindersConesAndEllipsoidsClampTheirStepsAndStripTheirRings) {
    struct Case {
        const char* what;
        void (*draw)();
        std::vector<size_t> sizes;  // vertices of each draw, in order
    };
    // With n steps a side or band is a strip of 2 x (n + 1) vertices, the first pair being
    // repeated to close the ring, and a cap is a centre plus n + 1 rim vertices. So 3 steps give 8
    // and 5, 128 steps give 258, and 24 steps give 50 and 26. An ellipsoid of 24 steps has 12
    // bands; at the minimum of 3 it still has two.
    const Case cases[] = {
        {"cylinder, 2 steps as 3, closed", [] { GR_3D_DrawCylinder(0, 0, 0, 2, 2, 2, -1, 1, 1, true, 2); }, {5, 8, 5}},
        {"cylinder, 200 steps as 128, open", [] { GR_3D_DrawCylinder(0, 0, 0, 2, 2, 2, -1, 1, 1, false, 200); }, {258}},
        {"cone, 24 steps, closed", [] { GR_3D_DrawCone(0, 0, 0, 2, 2, 2, -1, 1, 1, true, 24); }, {50, 26}},
        {"ellipsoid, 24 steps", [] { GR_3D_DrawEllipsoid(0, 0, 0, 2, 2, 2, -1, 1, 1, 24); },
         std::vector<size_t>(12, 50)},
        {"ellipsoid, 3 steps", [] { GR_3D_DrawEllipsoid(0, 0, 0, 2, 2, 2, -1, 1, 1, 1); }, {8, 8}},
    };
    for (const Case& c : cases) {
        c.draw();
        const std::vector<Draw3DCall> draws = Draws3D();
        std::vector<size_t> sizes;
        for (const Draw3DCall& d : draws) sizes.push_back(d.v.size());
        EXPECT_EQ(sizes, c.sizes) << c.what;
    }
    // The side of a cylinder runs round the ring: its last pair closes on its first.
    GR_3D_DrawCylinder(-1, -1, 0, 1, 1, 4, -1, 1, 1, false, 8);
    const std::vector<Draw3DCall> side = Draws3D();
    ASSERT_EQ(side.size(), 1u);
    const Vertex3D& first = side[0].v.front();
    // Strip vertices come in pairs, so the second from the end is the partner of the very first:
    // index 16 of 18 for 8 steps.
    const Vertex3D& last = side[0].v[side[0].v.size() - 2];
    EXPECT_NEAR(first.x, last.x, 1e-5);
    EXPECT_NEAR(first.y, last.y, 1e-5);
    EXPECT_NEAR(std::hypot(first.nx, first.ny), 1.0f, 1e-5);
}

TEST_F(Graphics3DTest, ABlockTilesItsTextureWithRepeatOnAndPutsTheSettingBack) {
    GR_SetTextureRepeat(false);
    // The flush and the clearing keep state set before the block out of the journal examined
    // below.
    GraphicsFlush();
    device->ClearJournal();
    GR_3D_DrawBlock(0, 0, 0, 1, 1, 1, -1, 2, 3);
    // The journal is copied with no flush in between, so the draw found in it must have reached
    // the device inside GR_3D_DrawBlock, while repeat was still on.
    const std::vector<std::string> journal = device->journal;
    const std::vector<Draw3DCall> draws = Draws3D();
    ASSERT_EQ(draws.size(), 1u);
    // Six faces of two triangles each, 6 vertices a face in sequence, which the face * 6 + k
    // indexing relies on.
    ASSERT_EQ(draws[0].v.size(), 36u);
    for (size_t face = 0; face < 6; ++face) {
        float umax = 0, vmax = 0;
        for (size_t k = 0; k < 6; ++k) {
            umax = std::max(umax, draws[0].v[face * 6 + k].u);
            vmax = std::max(vmax, draws[0].v[face * 6 + k].v);
        }
        EXPECT_EQ(umax, 2.0f) << "face " << face;
        EXPECT_EQ(vmax, 3.0f) << "face " << face;
    }
    // Wrap addressing reached the device before the draw, clamping again after it.
    size_t wrap = journal.size(), draw = journal.size(), clamp = journal.size();
    // Until a draw is found, draw equals journal.size(), so i > draw cannot hold and a clamp line
    // ahead of the draw is not taken for the restored setting.
    for (size_t i = 0; i < journal.size(); ++i) {
        if (journal[i] == "SetSamplerState 0 1 1" && wrap == journal.size()) wrap = i;
        if (journal[i].rfind("DrawPrimitive", 0) == 0 && draw == journal.size()) draw = i;
        if (journal[i] == "SetSamplerState 0 1 3" && i > draw) clamp = i;
    }
    EXPECT_LT(wrap, draw);
    EXPECT_LT(draw, clamp);
    EXPECT_FALSE(GR_GetTextureRepeat());
}

TEST_F(Graphics3DTest, WallsAndFloorsOfNoLengthDrawNothingAndChangeNoState) {
    struct Case {
        const char* what;
        void (*draw)();
        size_t vertices;
        float nx, ny, nz;
    };
    // Length is measured in plan for a wall and along x for a floor: the empty wall still has
    // height 2 and the empty floor still spans 2 in y, yet neither may draw. Without that length
    // no normal can be formed.
    const Case cases[] = {
        {"wall along x", [] { GR_3D_DrawWall(0, 0, 0, 4, 0, 2, -1, 1, 1); }, 4, 0, -1, 0},
        {"wall of no length", [] { GR_3D_DrawWall(3, 3, 0, 3, 3, 2, -1, 1, 1); }, 0, 0, 0, 0},
        {"floor along x", [] { GR_3D_DrawFloor(0, 0, 0, 4, 2, 0, -1, 1, 1); }, 4, 0, 0, 1},
        {"floor of no length", [] { GR_3D_DrawFloor(3, 0, 5, 3, 2, 5, -1, 1, 1); }, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        device->ClearJournal();
        c.draw();
        if (c.vertices == 0) {
            // The whole journal must be empty, not just free of draws, so a texture or sampler
            // change would fail here too.
            EXPECT_TRUE(device->journal.empty()) << c.what;
            continue;
        }
        const std::vector<Draw3DCall> draws = Draws3D();
        ASSERT_EQ(draws.size(), 1u) << c.what;
        ASSERT_EQ(draws[0].v.size(), c.vertices) << c.what;
        EXPECT_EQ(draws[0].kind, GRPT_TRIANGLEFAN) << c.what;
        EXPECT_FLOAT_EQ(draws[0].v[0].nx, c.nx) << c.what;
        EXPECT_FLOAT_EQ(draws[0].v[0].ny, c.ny) << c.what;
        EXPECT_FLOAT_EQ(draws[0].v[0].nz, c.nz) << c.what;
    }
}

}  // namespace
