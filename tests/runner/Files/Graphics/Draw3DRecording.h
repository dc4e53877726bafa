#pragma once
// Test support: the 3-D drawing functions on the recording device, with every
// draw call read back as its primitive kind and its 36-byte vertices.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "DrawRecording.h"
#include "Files/Graphics/Graphics_3D.h"

struct Draw3DCall {
    int32_t kind;
    std::vector<Vertex3D> v;
};

class Draw3DRecordingTest : public DrawRecordingTest {
protected:
    void SetUp() override {
        DrawRecordingTest::SetUp();
        GR_3D_ResetState();
    }
    void TearDown() override {
        GR_3D_ResetState();
        DrawRecordingTest::TearDown();
    }

    // The draw calls since the last call (the open batch is drawn first).
    std::vector<Draw3DCall> Draws3D() {
        GraphicsFlush();
        std::vector<Draw3DCall> out;
        const std::vector<std::string> lines = device->Lines("DrawPrimitive");
        for (size_t i = 0; i < lines.size() && i < device->drawnVertices.size(); ++i) {
            int32_t kind = 0;
            unsigned start = 0, count = 0;
            std::sscanf(lines[i].c_str(), "DrawPrimitive %d %u %u", &kind, &start, &count);
            const std::vector<uint8_t>& bytes = device->drawnVertices[i];
            Draw3DCall call{kind, std::vector<Vertex3D>(bytes.size() / sizeof(Vertex3D))};
            if (!call.v.empty()) std::memcpy(call.v.data(), bytes.data(), call.v.size() * sizeof(Vertex3D));
            out.push_back(call);
        }
        device->drawnVertices.clear();
        device->ClearJournal();
        return out;
    }
};
