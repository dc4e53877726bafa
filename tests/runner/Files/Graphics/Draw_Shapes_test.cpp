// The shapes' exact vertex lists on the recording device: primitive kinds,
// positions with the pixel offset where each shape takes it, vertex colours
// with the current alpha, and the shapes that draw nothing.

#include <cmath>

#include "DrawRecording.h"

namespace {

constexpr uint32_t kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000;
constexpr uint32_t kRedV = 0xFFFF0000u, kGreenV = 0xFF00FF00u, kBlueV = 0xFF0000FFu;

using DrawShapesTest = DrawRecordingTest;

TEST_F(DrawShapesTest, PointsLinesAndBandsTakeTheOffsetOnEveryCoordinate) {
    Draw_SetColour(kRed);
    Draw_Point(3, 4);
    DrawCall call = OneDraw();
    ExpectPositions(call, GRPT_POINTLIST, {{4, 5}}, "point");
    EXPECT_EQ(Colours(call), (std::vector<uint32_t>{kRedV}));

    Draw_PointColour(3, 4, kBlue);
    EXPECT_EQ(Colours(OneDraw()), (std::vector<uint32_t>{kBlueV}));

    Draw_Line(1, 2, 3, 4);
    ExpectPositions(OneDraw(), GRPT_LINELIST, {{2, 3}, {4, 5}}, "line");
    Draw_LineColour(1, 2, 3, 4, kGreen, kBlue);
    EXPECT_EQ(Colours(OneDraw()), (std::vector<uint32_t>{kGreenV, kBlueV}));

    // A band 4 wide along x: corners half the width to each side of the offset line.
    Draw_LineWidth(0, 0, 10, 0, 4);
    ExpectPositions(OneDraw(), GRPT_TRIANGLEFAN, {{1, 3}, {11, 3}, {11, -1}, {1, -1}}, "band along x");
    // Along y the normal turns: (X - ny, Y + nx) with nx = 0, ny = 2.
    Draw_LineWidthColour(0, 0, 0, 10, 4, kGreen, kBlue);
    call = OneDraw();
    ExpectPositions(call, GRPT_TRIANGLEFAN, {{-1, 1}, {-1, 11}, {3, 11}, {3, 1}}, "band along y");
    EXPECT_EQ(Colours(call), (std::vector<uint32_t>{kGreenV, kBlueV, kBlueV, kGreenV}));

    // A band of length 0 draws nothing.
    Draw_LineWidth(5, 5, 5, 5, 3);
    Draw_LineWidthColour(5, 5, 5, 5, 3, kRed, kRed);
    EXPECT_TRUE(Draws().empty());
}

TEST_F(DrawShapesTest, TrianglesTakeNoOffsetAndCloseTheirOutline) {
    Draw_SetColour(kRed);
    Draw_Triangle(0, 0, 10, 0, 0, 10, false);
    ExpectPositions(OneDraw(), GRPT_TRIANGLELIST, {{0, 0}, {10, 0}, {0, 10}}, "filled");
    Draw_TriangleColour(0, 0, 10, 0, 0, 10, kRed, kGreen, kBlue, true);
    const DrawCall call = OneDraw();
    ExpectPositions(call, GRPT_LINESTRIP, {{0, 0}, {10, 0}, {0, 10}, {0, 0}}, "outline");
    EXPECT_EQ(Colours(call), (std::vector<uint32_t>{kRedV, kGreenV, kBlueV, kRedV}));
}

TEST_F(DrawShapesTest, OneColourRectanglesSortTheirCornersAndCoverThePixelsInclusively) {
    // (10, 10) to (5, 5) is drawn as (5, 5) to (10, 10): 6 x 6 pixels.
    Draw_Rectangle(10, 10, 5, 5, false);
    ExpectPositions(OneDraw(), GRPT_TRIANGLELIST, {{5, 5}, {11, 5}, {11, 11}, {11, 11}, {5, 11}, {5, 5}}, "filled");
    // Outlined: the offset on every corner, then the corners again as points.
    Draw_Rectangle(10, 10, 5, 5, true);
    const std::vector<DrawCall> draws = Draws();
    ASSERT_EQ(draws.size(), 2u);
    ExpectPositions(draws[0], GRPT_LINESTRIP, {{6, 6}, {11, 6}, {11, 11}, {6, 11}, {6, 6}}, "outline");
    ExpectPositions(draws[1], GRPT_POINTLIST, {{6, 6}, {11, 6}, {11, 11}, {6, 11}}, "corners");
}

TEST_F(DrawShapesTest, FourColourRectanglesMoveWholeFarEdgesByAHundredth) {
    struct Case {
        float x1, y1, x2, y2;
        float left, top, right, bottom;
        const char* what;
    };
    const Case cases[] = {
        {0, 0, 20, 10, 0, 0, 21.01f, 11.01f, "whole edges: offset, then 0.01"},
        {0, 0, 19.5f, 9.5f, 0, 0, 20.5f, 10.5f, "fractional edges: offset only"},
        {20, 10, 0, 0, 1, 1, 20.01f, 10.01f, "reversed: the offset edge is swapped to the near side"},
    };
    for (const Case& c : cases) {
        Draw_RectangleColour(c.x1, c.y1, c.x2, c.y2, kRed, kGreen, kBlue, 0xFFFFFF, false);
        const DrawCall call = OneDraw();
        ExpectPositions(call, GRPT_TRIANGLEFAN,
                        {{c.left, c.top}, {c.right, c.top}, {c.right, c.bottom}, {c.left, c.bottom}, {c.left, c.top}},
                        c.what);
        EXPECT_EQ(Colours(call), (std::vector<uint32_t>{kRedV, kGreenV, kBlueV, 0xFFFFFFFFu, kRedV})) << c.what;
    }
    Draw_RectangleColour(0, 0, 20, 10, kRed, kRed, kRed, kRed, true);
    EXPECT_EQ(OneDraw().kind, GRPT_LINESTRIP);
}

TEST_F(DrawShapesTest, EllipsesFollowTheCircleTablesAroundTheOffsetBox) {
    Draw_EllipseColour(0, 0, 20, 10, kRed, kBlue, true);
    DrawCall call = OneDraw();
    // Centre (11, 6), radii 10 and 5; 24 segments, the last vertex back at the first.
    ASSERT_EQ(call.kind, GRPT_LINESTRIP);
    ASSERT_EQ(call.v.size(), 25u);
    EXPECT_NEAR(call.v[0].x, 21, 1e-4);
    EXPECT_NEAR(call.v[0].y, 6, 1e-4);
    EXPECT_NEAR(call.v[6].x, 11, 1e-4);  // a quarter turn: straight down on screen
    EXPECT_NEAR(call.v[6].y, 11, 1e-4);
    EXPECT_NEAR(call.v[12].x, 1, 1e-4);
    EXPECT_NEAR(call.v[24].x, 21, 1e-4);
    EXPECT_NEAR(call.v[24].y, 6, 1e-4);
    for (const DrawnVertex& v : call.v) EXPECT_EQ(v.colour, kBlueV);  // an outline has only the edge colour

    Draw_CircleColour(10, 10, 5, kRed, kBlue, false);
    call = OneDraw();
    ASSERT_EQ(call.kind, GRPT_TRIANGLELIST);
    ASSERT_EQ(call.v.size(), 72u);
    for (size_t i = 0; i < call.v.size(); i += 3) {
        EXPECT_NEAR(call.v[i].x, 11, 1e-4);  // the centre moved by the offset, the radius did not
        EXPECT_NEAR(call.v[i].y, 11, 1e-4);
        EXPECT_EQ(call.v[i].colour, kRedV);
        EXPECT_EQ(call.v[i + 1].colour, kBlueV);
        EXPECT_NEAR(std::hypot(call.v[i + 1].x - 11, call.v[i + 1].y - 11), 5, 1e-4);
        // Each triangle's second edge point is the next one's first.
        if (i + 3 < call.v.size()) {
            EXPECT_EQ(call.v[i + 2].x, call.v[i + 4].x);
        }
    }
}

TEST_F(DrawShapesTest, CirclePrecisionIsClampedToMultiplesOfFour) {
    const int32_t cases[][2] = {{30, 28}, {2, 4}, {27, 24}, {3, 4}, {100, 64}, {64, 64}, {-5, 4}, {8, 8}};
    for (const auto& c : cases) {
        Draw_SetCirclePrecision(c[0]);
        EXPECT_EQ(Draw_GetCirclePrecision(), c[1]) << c[0];
    }
    Draw_SetCirclePrecision(8);
    Draw_Circle(0, 0, 1, true);
    EXPECT_EQ(OneDraw().v.size(), 9u);
    EXPECT_NEAR(Draw_CircleCos(2), 0, 1e-6);
    EXPECT_NEAR(Draw_CircleSin(2), 1, 1e-6);
}

TEST_F(DrawShapesTest, RoundRectanglesSpanExactlyTheOffsetBoxWithQuarterArcsAtTheCorners) {
    Draw_SetCirclePrecision(8);
    Draw_SetColour(kRed);
    // Whole far edges move by 0.01 first, then the offset: the box is (1, 1) to (21.01, 11.01).
    Draw_RoundRect(20, 10, 0, 0, 10, 10, false);
    DrawCall call = OneDraw();
    ASSERT_EQ(call.kind, GRPT_TRIANGLEFAN);
    ASSERT_EQ(call.v.size(), 14u);  // centre, four arcs of three points, the first edge point again
    const float cx = 11.005f, cy = 6.005f, dx = 5.005f, dy = 0.005f;
    const XY want[] = {{cx, cy},
                       {cx + dx + 5, cy + dy}, {0, 0}, {cx + dx, cy + dy + 5},   // bottom right
                       {cx - dx, cy + dy + 5}, {0, 0}, {cx - dx - 5, cy + dy},   // bottom left
                       {cx - dx - 5, cy - dy}, {0, 0}, {cx - dx, cy - dy - 5},   // top left
                       {cx + dx, cy - dy - 5}, {0, 0}, {cx + dx + 5, cy - dy},   // top right
                       {cx + dx + 5, cy + dy}};
    for (size_t i = 0; i < call.v.size(); ++i) {
        if (want[i].x == 0) continue;  // the 45-degree points
        EXPECT_NEAR(call.v[i].x, want[i].x, 1e-3) << i;
        EXPECT_NEAR(call.v[i].y, want[i].y, 1e-3) << i;
    }
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const DrawnVertex& v : call.v)
        minX = std::fmin(minX, v.x), maxX = std::fmax(maxX, v.x), minY = std::fmin(minY, v.y), maxY = std::fmax(maxY, v.y);
    EXPECT_NEAR(minX, 1, 1e-3);
    EXPECT_NEAR(maxX, 21.01, 1e-3);
    EXPECT_NEAR(minY, 1, 1e-3);
    EXPECT_NEAR(maxY, 11.01, 1e-3);

    // Outlined: a strip whose first vertex is the first edge point, not the centre.
    Draw_RoundRectColour(0, 0, 20, 10, 10, 10, kRed, kBlue, true);
    call = OneDraw();
    ASSERT_EQ(call.kind, GRPT_LINESTRIP);
    ASSERT_EQ(call.v.size(), 14u);
    EXPECT_EQ(call.v[0].x, call.v[1].x);
    EXPECT_EQ(call.v[0].y, call.v[1].y);
    for (const DrawnVertex& v : call.v) EXPECT_EQ(v.colour, kBlueV);

    // Corners larger than the box are limited to it: the arcs meet in the middle.
    Draw_RoundRect(0, 0, 20, 10, 100, 100, false);
    call = OneDraw();
    EXPECT_NEAR(call.v[1].x, 21.01, 1e-3);
    EXPECT_NEAR(call.v[3].x, 11.005, 1e-3);  // dx = 0: the bottom arcs share their end
    EXPECT_NEAR(call.v[3].y, 11.01, 1e-3);
}

TEST_F(DrawShapesTest, ArrowHeadsAreCutToTheLineLength) {
    Draw_SetColour(kRed);
    Draw_Arrow(0, 0, 20, 0, 50);  // a head of 50 on a line of 20: 20 long
    const std::vector<DrawCall> draws = Draws();
    ASSERT_EQ(draws.size(), 2u);
    ExpectPositions(draws[0], GRPT_LINELIST, {{1, 1}, {21, 1}}, "shaft");
    ExpectPositions(draws[1], GRPT_TRIANGLELIST, {{0, 20.0f / 3}, {20, 0}, {0, -20.0f / 3}}, "head");
    EXPECT_EQ(Colours(draws[1]), (std::vector<uint32_t>{kRedV, kRedV, kRedV}));
    Draw_Arrow(0, 0, 20, 0, 6);
    ExpectPositions(Draws().at(1), GRPT_TRIANGLELIST, {{14, 2}, {20, 0}, {14, -2}}, "short head");
    Draw_Arrow(4, 4, 4, 4, 10);
    EXPECT_TRUE(Draws().empty());
}

TEST_F(DrawShapesTest, ButtonsBevelLightOverShadeWhenUpAndFillTheFaceInside) {
    Draw_SetColour(kRed);
    Draw_SetAlpha(0.5f);
    for (bool up : {true, false}) {
        Draw_Button(0, 0, 10, 10, up);
        const DrawCall call = OneDraw();  // bevels and face share one triangle list
        ExpectPositions(call, GRPT_TRIANGLELIST,
                        {{0, 0}, {10, 0}, {0, 10}, {0, 10}, {10, 0}, {10, 10},
                         {2, 2}, {9, 2}, {9, 9}, {9, 9}, {2, 9}, {2, 2}},
                        up ? "up" : "down");
        const uint32_t light = 0x7FFFFFFFu, shade = 0x7F808080u;
        EXPECT_EQ(call.v[0].colour, up ? light : shade);
        EXPECT_EQ(call.v[3].colour, up ? shade : light);
        EXPECT_EQ(call.v[6].colour, 0x7FFF0000u);
    }
}

TEST_F(DrawShapesTest, HealthBarsShrinkTowardTheirDirectionInTheBlendedColour) {
    constexpr uint32_t kBack = 0x202020, kMin = 0x0000FF, kMid = 0x00FFFF, kMax = 0x00FF00;
    // The bar is the last filled draw; its rectangle and colour tell amount and direction.
    auto bar = [this](float amount, int32_t direction) {
        Draw_HealthBar(0, 0, 99, 9, amount, kBack, kMin, kMid, kMax, direction, false, false);
        return OneDraw();
    };
    struct Case {
        int32_t direction;
        float left, top, right, bottom;
    };
    // Amount 50 of a 99 x 9 box (far edges offset, whole ones then 0.01 further).
    for (const Case& c : {Case{0, 0, 0, 50.5f, 10.01f}, Case{1, 49.5f, 0, 100.01f, 10.01f},
                          Case{2, 0, 0, 100.01f, 5.5f}, Case{3, 0, 4.5f, 100.01f, 10.01f},
                          Case{7, 0, 0, 50.5f, 10.01f}}) {
        const DrawCall call = bar(50, c.direction);
        ExpectPositions(call, GRPT_TRIANGLEFAN,
                        {{c.left, c.top}, {c.right, c.top}, {c.right, c.bottom}, {c.left, c.bottom}, {c.left, c.top}},
                        "direction");
        EXPECT_EQ(call.v[0].colour, 0xFF000000u | GR_SwapRedBlue(kMid)) << c.direction;
    }
    EXPECT_EQ(bar(150, 0).v[0].colour, 0xFF000000u | GR_SwapRedBlue(kMax));  // clamped to 100
    EXPECT_EQ(bar(25, 0).v[0].colour, 0xFF000000u | GR_SwapRedBlue(0x0080FF));  // half way from min to mid
    EXPECT_EQ(bar(75, 0).v[0].colour, 0xFF000000u | GR_SwapRedBlue(0x00FF80));  // half way from mid to max

    // Amount 0 with back and border: the back and its border only.
    Draw_HealthBar(0, 0, 99, 9, 0, kBack, kMin, kMid, kMax, 0, true, true);
    std::vector<DrawCall> draws = Draws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].kind, GRPT_TRIANGLEFAN);
    EXPECT_EQ(draws[0].v[0].colour, 0xFF202020u);
    EXPECT_EQ(draws[1].kind, GRPT_LINESTRIP);
    EXPECT_EQ(draws[1].v[0].colour, 0xFF000000u);
    // A border without a back outlines the bar alone.
    Draw_HealthBar(0, 0, 99, 9, 50, kBack, kMin, kMid, kMax, 0, false, true);
    draws = Draws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_NEAR(draws[1].v[1].x, 50.5, 1e-4);
}

TEST_F(DrawShapesTest, ShapesCarryTheCurrentAlphaAndDepth) {
    Draw_SetAlpha(0.5f);
    g_GRTransform.drawDepth = 7.0f;
    Draw_PointColour(0, 0, kRed);
    Draw_Rectangle(0, 0, 1, 1, false);
    Draw_Ellipse(0, 0, 4, 4, false);
    for (const DrawCall& call : Draws())
        for (const DrawnVertex& v : call.v) {
            EXPECT_EQ(v.colour >> 24, 127u);
            EXPECT_EQ(v.z, 7.0f);
        }
}

TEST_F(DrawShapesTest, ClearsFlushFirstAndCarryTheAlphaByte) {
    g_GRDisplay.sceneDepth = 1;  // inside a frame
    Draw_Point(0, 0);
    Draw_Clear(0xFF123456u);
    Draw_ClearAlpha(0xAB123456u, 0.5f);  // the colour's own top byte is replaced
    const std::vector<std::string>& j = device->journal;
    std::vector<std::string> seen;
    for (const std::string& line : j)
        if (line.rfind("DrawPrimitive", 0) == 0 || line.rfind("Clear", 0) == 0) seen.push_back(line);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].rfind("DrawPrimitive 1", 0), 0u);
    EXPECT_EQ(seen[1], "Clear 7 FF563412 1 0");
    EXPECT_EQ(seen[2], "Clear 7 7F563412 1 0");
}

}  // namespace
