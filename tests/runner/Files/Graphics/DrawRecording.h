#pragma once
// Test support: the drawing core on the recording device, with every draw
// call read back as its primitive kind and the position and colour of each
// vertex (plain and textured vertices alike).

#include <cstdio>
#include <cstring>
#include <vector>

#include "../Graphics_API/TextureFixture.h"
#include "Files/Graphics/Draw_Colour.h"
#include "Files/Graphics/Draw_Shapes.h"

struct DrawnVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;  // 0 for plain vertices
};

struct DrawCall {
    int32_t kind;
    std::vector<DrawnVertex> v;
};

class DrawRecordingTest : public TextureRecordingTest {
protected:
    void SetUp() override {
        TextureRecordingTest::SetUp();
        Draw_ResetColour();
        Draw_InitCirclePrecision();
    }
    void TearDown() override {
        Draw_ResetColour();
        Draw_InitCirclePrecision();
        TextureRecordingTest::TearDown();
    }

    // The draw calls since the last call (the open batch is drawn first);
    // indexed draws read as the vertices their indices pick.
    std::vector<DrawCall> Draws() {
        GraphicsFlush();
        std::vector<DrawCall> out;
        const std::vector<std::string> lines = device->Lines("Draw");
        for (size_t i = 0; i < lines.size() && i < device->drawnVertices.size(); ++i) {
            int32_t kind = 0;
            unsigned start = 0, count = 0;
            if (std::sscanf(lines[i].c_str(), "DrawPrimitive %d %u %u", &kind, &start, &count) != 3)
                std::sscanf(lines[i].c_str(), "DrawIndexedPrimitive %d %u %u", &kind, &start, &count);
            const std::vector<uint8_t>& bytes = device->drawnVertices[i];
            const uint32_t n = GR_PrimitiveVertexCount(static_cast<GRPrimitive>(kind), count);
            DrawCall call{kind, {}};
            const size_t stride = n > 0 ? bytes.size() / n : 0;
            for (uint32_t k = 0; k < n && stride >= 16; ++k) {
                DrawnVertex d{};
                std::memcpy(&d, bytes.data() + k * stride, stride >= 24 ? 24 : 16);
                call.v.push_back(d);
            }
            out.push_back(call);
        }
        device->drawnVertices.clear();
        device->ClearJournal();
        return out;
    }

    // The single draw call since the last call.
    DrawCall OneDraw() {
        std::vector<DrawCall> draws = Draws();
        EXPECT_EQ(draws.size(), 1u);
        return draws.empty() ? DrawCall{0, {}} : draws[0];
    }
};

struct XY {
    float x, y;
};

inline void ExpectPositions(const DrawCall& call, int32_t kind, const std::vector<XY>& want, const char* what) {
    EXPECT_EQ(call.kind, kind) << what;
    ASSERT_EQ(call.v.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(call.v[i].x, want[i].x, 1e-4) << what << ", vertex " << i;
        EXPECT_NEAR(call.v[i].y, want[i].y, 1e-4) << what << ", vertex " << i;
    }
}

inline std::vector<uint32_t> Colours(const DrawCall& call) {
    std::vector<uint32_t> out;
    for (const DrawnVertex& v : call.v) out.push_back(v.colour);
    return out;
}
