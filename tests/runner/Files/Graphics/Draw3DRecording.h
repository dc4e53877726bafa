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
        std::vector<Draw3DCall> out;
        for (const RawDraw& raw : RawDraws()) {
            Draw3DCall call{raw.kind, std::vector<Vertex3D>(raw.bytes.size() / sizeof(Vertex3D))};
            if (!call.v.empty()) std::memcpy(call.v.data(), raw.bytes.data(), call.v.size() * sizeof(Vertex3D));
            out.push_back(call);
        }
        return out;
    }
};
