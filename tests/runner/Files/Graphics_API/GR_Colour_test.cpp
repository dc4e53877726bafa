// Colour conversions, the draw colour state and PNG writing: the cases that
// pin channel order, rounding and the HSV sectors, and a PNG that decodes
// back to the pixels it was written from.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "../IO/SaveAreaFixture.h"
#include "Files/Graphics_API/Graphics_Image.h"
#include "Files/Graphics/Draw_Colour.h"
#include "Files/Graphics_API/GR_Capture.h"
#include "Files/Graphics_API/GR_Colour.h"
#include "Files/Graphics_API/Graphics_Png.h"

namespace {

struct HsvCase {
    uint32_t colour;  // script colour 0x00BBGGRR
    uint8_t h, s, v;
};

TEST(GRColour, HsvOfScriptColoursAndBack) {
    const HsvCase cases[] = {
        {0x0000FF, 0, 255, 255},    // red
        {0x00FF00, 85, 255, 255},   // green: 120 degrees
        {0xFF0000, 170, 255, 255},  // blue: 240 degrees
        {0xFFFFFF, 0, 0, 255},      // white: no saturation
        {0x000000, 0, 0, 0},
        {0xFF00FF, 213, 255, 255},  // magenta: 300 degrees, blue tested before red
        {0x404080, 0, 128, 128},    // dark red with equal green and blue
    };
    for (const HsvCase& c : cases) {
        uint8_t hsv[3];
        GR_Colour_ToHSV(hsv, c.colour);
        EXPECT_EQ(hsv[0], c.h) << std::hex << c.colour;
        EXPECT_EQ(hsv[1], c.s) << std::hex << c.colour;
        EXPECT_EQ(hsv[2], c.v) << std::hex << c.colour;
    }
    // Back from HSV: the pure primaries come back exactly.
    for (uint32_t primary : {0x0000FFu, 0x00FF00u, 0xFF0000u, 0xFFFFFFu}) {
        uint8_t hsv[3];
        GR_Colour_ToHSV(hsv, primary);
        EXPECT_EQ(GR_Colour_FromHSV(hsv), primary) << std::hex << primary;
    }
    // Hue 255 is 360 degrees, which wraps to sector 0.
    const uint8_t wrapped[3] = {255, 255, 255};
    EXPECT_EQ(GR_Colour_FromHSV(wrapped), 0x0000FFu);
}

TEST(GRColour, VertexColourMergeAndTriples) {
    EXPECT_EQ(GR_Colour_ToVertex(0x123456, 0x80), 0x80563412u);
    EXPECT_EQ(GR_Colour_ToVertex(0xFF123456, 0x80), 0x80563412u);  // bits 24..31 of the colour dropped
    EXPECT_EQ(GR_Colour_WithAlpha(0xAA123456, 0x7F), 0x7F123456u);
    EXPECT_EQ(GR_Colour_FloatToByte(0.999f), 254);
    EXPECT_EQ(GR_Colour_FloatToByte(1.5f), 255);
    EXPECT_EQ(GR_Colour_FloatToByte(-0.5f), 0);
    // Halfway between 0 and 1 rounds to even (0), between 1 and 2 to 2.
    EXPECT_EQ(GR_Colour_MergeRounded(0x000000, 0x010101, 0.5), 0x000000u);
    EXPECT_EQ(GR_Colour_MergeRounded(0x010101, 0x020202, 0.5), 0x020202u);
    EXPECT_EQ(GR_Colour_Merge(0x0000FF, 0xFF0000, 0.25f), 0x4000BFu);
    // Each channel stays in 8 bits even with an amount past 1.
    EXPECT_EQ(GR_Colour_MergeRounded(0x000000, 0x0000FF, 2.0) & 0xFF00FF00u, 0u);
    uint8_t triple[3];
    GR_Colour_MakeTriple(triple, 1, 2, 3);
    EXPECT_EQ(GR_Colour_TripleToInt(triple), 0x010203u);
    GR_Colour_MakeTripleReversed(triple, 1, 2, 3);
    EXPECT_EQ(GR_Colour_TripleToInt(triple), 0x030201u);
}

TEST(DrawColour, AlphaRidesOnTheColour) {
    Draw_ResetColour();
    Draw_SetColour(0x123456);
    EXPECT_EQ(Draw_CurrentVertexColour(), 0xFF563412u);
    Draw_SetAlpha(0.999f);
    EXPECT_EQ(Draw_CurrentAlphaByte(), 254u);
    EXPECT_EQ(Draw_CurrentVertexColour(), 0xFE563412u);
    EXPECT_EQ(Draw_GetColour(), 0xFE123456u);
    Draw_SetColour(0x0000FF);  // the new colour keeps the alpha
    EXPECT_EQ(Draw_CurrentVertexColour(), 0xFEFF0000u);
    Draw_SetAlpha(7.0f);
    EXPECT_FLOAT_EQ(Draw_GetAlpha(), 1.0f);
    Draw_SetAlpha(-1.0f);
    EXPECT_EQ(Draw_CurrentVertexColour() >> 24, 0u);
    EXPECT_EQ(Draw_MakeColour(0x1FF, 2, 3), 0x0302FFu);
    Draw_ResetColour();
}

TEST_F(SaveAreaTest, PngWrittenIntoTheSaveAreaDecodesToItsPixels) {
    const uint32_t argb[6] = {0xFF0000FF, 0x80FF0000, 0x0000FF00, 0xFFFFFFFF, 0xFF000000, 0x40102030};
    const std::vector<uint8_t> rgba = GR_Pixels_ToRGBA(argb, 6);
    ASSERT_TRUE(write_png_file("shots/a.png", rgba.data(), 3, 2));
    std::ifstream file(save + "/shots/a.png", std::ios::binary);
    ASSERT_TRUE(file.good());
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<uint32_t> decoded;
    int32_t w = 0, h = 0;
    ASSERT_TRUE(Image_Decode(bytes.data(), bytes.size(), &decoded, &w, &h));
    ASSERT_EQ(w, 3);
    ASSERT_EQ(h, 2);
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(decoded[i], argb[i]) << i;
}

TEST_F(SaveAreaTest, PngWriteRefusesBadInputAndPathsOutsideTheSaveArea) {
    const uint8_t pixel[4] = {1, 2, 3, 4};
    EXPECT_FALSE(write_png_file("empty.png", pixel, 0, 1));
    EXPECT_FALSE(write_png_file(nullptr, pixel, 1, 1));
    EXPECT_FALSE(write_png_file((outside + "/x.png").c_str(), pixel, 1, 1));
    std::ifstream escaped(outside + "/x.png");
    EXPECT_FALSE(escaped.good());
}

}  // namespace
