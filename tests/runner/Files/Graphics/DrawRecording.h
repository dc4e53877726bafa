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

    // One draw call as the device got it: its kind, primitive count and vertex bytes.
    struct RawDraw {
        int32_t kind;
        uint32_t primitives;
        std::vector<uint8_t> bytes;
    };
    // The draw calls since the last call (the open batch is drawn first);
    // indexed draws read as the vertices their indices pick.
    std::vector<RawDraw> RawDraws() {
        GraphicsFlush();
        std::vector<RawDraw> out;
        const std::vector<std::string> lines = device->Lines("Draw");
        for (size_t i = 0; i < lines.size() && i < device->drawnVertices.size(); ++i) {
            int32_t kind = 0;
            unsigned start = 0, count = 0;
            if (std::sscanf(lines[i].c_str(), "DrawPrimitive %d %u %u", &kind, &start, &count) != 3)
                std::sscanf(lines[i].c_str(), "DrawIndexedPrimitive %d %u %u", &kind, &start, &count);
            out.push_back(RawDraw{kind, count, device->drawnVertices[i]});
        }
        device->drawnVertices.clear();
        device->ClearJournal();
        return out;
    }
    // The same with each vertex's position, colour and (for textured vertices) coordinates.
    std::vector<DrawCall> Draws() {
        std::vector<DrawCall> out;
        for (const RawDraw& raw : RawDraws()) {
            const uint32_t n = GR_PrimitiveVertexCount(static_cast<GRPrimitive>(raw.kind), raw.primitives);
            DrawCall call{raw.kind, {}};
            const size_t stride = n > 0 ? raw.bytes.size() / n : 0;
            for (uint32_t k = 0; k < n && stride >= 16; ++k) {
                DrawnVertex d{};
                std::memcpy(&d, raw.bytes.data() + k * stride, stride >= 24 ? 24 : 16);
                call.v.push_back(d);
            }
            out.push_back(call);
        }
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
