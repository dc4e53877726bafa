#pragma once
// Test support: the recording device with texture slots, the batcher and the
// render-target stack at their start, and helpers that read back what the
// draw calls drew.

#include <cstring>
#include <vector>

#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics_API/GR_Batch.h"
#include "Files/Graphics_API/GR_Texture.h"
#include "Files/Graphics_API/Graphics_Png.h"
#include "RecordingDeviceFixture.h"

class TextureRecordingTest : public RecordingDeviceTest {
protected:
    void SetUp() override {
        RecordingDeviceTest::SetUp();
        GRTexture_ResetState();
        GR_Batch_ResetState();
        GR_Texture_ClearSlots();
    }
    void TearDown() override {
        GraphicsFlush();
        GR_Texture_FreeAll();
        GR_VertexBuffer_FreeAll();
        GRTexture_ResetState();
        RecordingDeviceTest::TearDown();
    }

    // The textured vertices of draw call n.
    std::vector<BatchVertex24> Drawn(size_t n) const {
        const std::vector<uint8_t>& bytes = device->drawnVertices.at(n);
        std::vector<BatchVertex24> out(bytes.size() / sizeof(BatchVertex24));
        if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * sizeof(BatchVertex24));
        return out;
    }
    size_t DrawCalls() const {
        return device->Lines("DrawPrimitive").size() + device->Lines("DrawIndexedPrimitive").size();
    }
};
