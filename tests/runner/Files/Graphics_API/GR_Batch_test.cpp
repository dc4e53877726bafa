// The batcher: which requests share a draw call, where the open batch is
// flushed, and how the streamed ring grows and wraps.

#include "Platform/Switches.h"
#include "TextureFixture.h"

namespace {

class BatchTest : public TextureRecordingTest {
protected:
    void SetUp() override {
        TextureRecordingTest::SetUp();
        pageA = GRTexture_Create(64, 64, false, kGRFormatARGB);
        pageB = GRTexture_Create(64, 64, false, kGRFormatARGB);
        device->ClearJournal();
    }
    void TearDown() override {
        GraphicsFlush();
        GRTexture_Free(pageA);
        GRTexture_Free(pageB);
        TextureRecordingTest::TearDown();
    }

public:
    void Quad(GRTexture* texture) {
        auto* v = static_cast<BatchVertex24*>(GR_Batch_Alloc(GRPT_TRIANGLELIST, texture, kBatchKindTextured, 6));
        ASSERT_NE(v, nullptr);
        for (int i = 0; i < 6; ++i) v[i] = BatchVertex24{float(i), 0, 0, 0xFFFFFFFFu, 0, 0};
    }
    GRTexture* pageA = nullptr;
    GRTexture* pageB = nullptr;
};

TEST_F(BatchTest, RequestsShareADrawCallUntilSomethingDiffers) {
    struct Case {
        const char* name;
        void (*between)(BatchTest*);
        size_t calls;
    };
    const Case cases[] = {
        {"nothing between", [](BatchTest*) {}, 1},
        {"blend mode changed", [](BatchTest*) { RenderStateCache::SetRenderState(kRS_SrcBlend, 2); }, 2},
        {"blend mode set to what it is",
         [](BatchTest*) {
             RenderStateCache::SetRenderState(kRS_SrcBlend, RenderStateCache::GetRenderState(kRS_SrcBlend));
         },
         1},
        {"another texture", [](BatchTest* t) { t->Quad(t->pageB); }, 3},
        {"a transform change", [](BatchTest*) { GR_Matrix_Set(kMatrixWorld, GR_Matrix_Identity()); }, 2},
    };
    for (const Case& c : cases) {
        RenderStateCache::SetRenderState(kRS_SrcBlend, 5);
        GraphicsFlush();
        device->ClearJournal();
        Quad(pageA);
        c.between(this);
        Quad(pageA);
        GraphicsFlush();
        EXPECT_EQ(DrawCalls(), c.calls) << c.name;
    }
}

TEST_F(BatchTest, FansAndStripsNeverJoinAndListsDrawTheirPrimitives) {
    for (int i = 0; i < 2; ++i) ASSERT_NE(GR_Batch_Alloc(GRPT_TRIANGLEFAN, pageA, kBatchKindTextured, 4), nullptr);
    GraphicsFlush();
    EXPECT_EQ(device->Lines("DrawPrimitive"), (std::vector<std::string>{"DrawPrimitive 6 0 2", "DrawPrimitive 6 0 2"}));
    device->ClearJournal();
    // Six points, two given back: four are drawn.
    ASSERT_NE(GR_Batch_Alloc(GRPT_POINTLIST, nullptr, kBatchKindColour, 6), nullptr);
    GR_Batch_Unreserve(2);
    GraphicsFlush();
    EXPECT_EQ(device->Lines("DrawPrimitive"), (std::vector<std::string>{"DrawPrimitive 1 0 4"}));
    EXPECT_EQ(device->Lines("SetStreamSource").back().substr(0, 16), "SetStreamSource ");
}

TEST_F(BatchTest, TheRingAppendsBehindQueuedDrawsDoublesForLargeRequestsAndDiscardsOnWrap) {
    Quad(pageA);
    Quad(pageB);  // a second batch appends behind the first
    GraphicsFlush();
    const auto streams = device->Lines("StreamVertexBuffer");
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_NE(streams[0].find(" 0 144 discard"), std::string::npos) << streams[0];
    EXPECT_NE(streams[1].find(" 144 144"), std::string::npos) << streams[1];
    EXPECT_EQ(streams[1].find("discard"), std::string::npos);
    EXPECT_EQ(GR_Batch_RingCapacity(), kBatchDefaultBytes);

    // More bytes than the ring holds: a ring of double size (doubled until it fits).
    const uint32_t vertices = kBatchDefaultBytes * 3 / 24;
    ASSERT_NE(GR_Batch_Alloc(GRPT_TRIANGLELIST, pageA, kBatchKindTextured, vertices), nullptr);
    EXPECT_EQ(GR_Batch_RingCapacity(), kBatchDefaultBytes * 4);
    GraphicsFlush();
    EXPECT_EQ(device->Lines("CreateVertexBuffer").back(), "CreateVertexBuffer " + std::to_string(kBatchDefaultBytes * 4));

    // After it a small batch appends; a request that does not fit behind
    // what the ring holds starts it over, discarding the old store.
    device->ClearJournal();
    Quad(pageB);
    ASSERT_NE(GR_Batch_Alloc(GRPT_TRIANGLELIST, pageA, kBatchKindTextured, vertices), nullptr);
    GraphicsFlush();
    const auto wrapped = device->Lines("StreamVertexBuffer");
    ASSERT_EQ(wrapped.size(), 2u);
    EXPECT_NE(wrapped[0].find(" " + std::to_string(vertices * 24) + " 144"), std::string::npos) << wrapped[0];
    EXPECT_EQ(wrapped[0].find("discard"), std::string::npos) << wrapped[0];
    EXPECT_NE(wrapped[1].find(" 0 " + std::to_string(vertices * 24) + " discard"), std::string::npos) << wrapped[1];
}

TEST_F(BatchTest, QuadsDrawFourVerticesEachThroughOneSharedIndexList) {
    // Two requests of quads share a draw; the device reads the corners a b c, c d a.
    for (int request = 0; request < 2; ++request) {
        auto* v = static_cast<BatchVertex24*>(GR_Batch_AllocQuads(pageA, kBatchKindTextured, 2));
        ASSERT_NE(v, nullptr);
        for (int i = 0; i < 8; ++i) v[i] = BatchVertex24{float(request * 8 + i), 0, 0, 0xFFFFFFFFu, 0, 0};
    }
    Quad(pageA);  // six vertices of a triangle list: another batch
    GraphicsFlush();
    EXPECT_EQ(device->Lines("DrawIndexedPrimitive"), (std::vector<std::string>{"DrawIndexedPrimitive 4 0 8"}));
    EXPECT_EQ(DrawCalls(), 2u);
    EXPECT_NE(device->Lines("StreamVertexBuffer")[0].find(" 0 384 discard"), std::string::npos);  // 16 vertices
    ASSERT_EQ(device->drawnVertices.size(), 2u);
    const auto& drawn = device->drawnVertices[0];
    ASSERT_EQ(drawn.size(), 24u * 24);
    std::vector<float> xs;
    for (size_t i = 0; i < 24; ++i) xs.push_back(reinterpret_cast<const BatchVertex24*>(drawn.data())[i].x);
    std::vector<float> expected;
    for (int q = 0; q < 4; ++q)
        for (int corner : {0, 1, 2, 2, 3, 0}) expected.push_back(float(q * 4 + corner));
    EXPECT_EQ(xs, expected);

    // The index list is made once and kept across frames.
    GR_Batch_EndFrame();
    ASSERT_NE(GR_Batch_AllocQuads(pageA, kBatchKindTextured, 1), nullptr);
    GraphicsFlush();
    EXPECT_EQ(device->Lines("CreateIndexBuffer"), (std::vector<std::string>{"CreateIndexBuffer " + std::to_string(kBatchMaxQuads * 6)}));
    EXPECT_EQ(GR_Batch_AllocQuads(pageA, kBatchKindTextured, kBatchMaxQuads + 1), nullptr);
    GR_VertexBuffer_FreeAll();
    EXPECT_EQ(device->Lines("ReleaseIndexBuffer").size(), 1u);
}

TEST_F(BatchTest, AQuadBatchEndsWhereItsIndicesStopReaching) {
    // kBatchMaxQuads - 1 quads, then two more: the second request starts a new draw.
    ASSERT_NE(GR_Batch_AllocQuads(pageA, kBatchKindColour, kBatchMaxQuads - 1), nullptr);
    ASSERT_NE(GR_Batch_AllocQuads(pageA, kBatchKindColour, 2), nullptr);
    GraphicsFlush();
    EXPECT_EQ(device->Lines("DrawIndexedPrimitive"),
              (std::vector<std::string>{"DrawIndexedPrimitive 4 0 " + std::to_string((kBatchMaxQuads - 1) * 2),
                                        "DrawIndexedPrimitive 4 0 4"}));
}

TEST_F(BatchTest, ARingThatWrapsTwiceInOneFrameDoubles) {
    const uint32_t third = kBatchDefaultBytes / 3 / 24 + 1;  // a little over a third of the ring
    auto fill = [&](int requests) {
        for (int i = 0; i < requests; ++i) {
            ASSERT_NE(GR_Batch_Alloc(GRPT_TRIANGLELIST, i % 2 ? pageA : pageB, kBatchKindTextured, third), nullptr);
        }
    };
    // Two fit: with two a frame it wraps once a frame and keeps its size.
    for (int frame = 0; frame < 3; ++frame) {
        fill(2);
        GR_Batch_EndFrame();
    }
    EXPECT_EQ(GR_Batch_RingCapacity(), kBatchDefaultBytes);
    // A second wrap in the same frame: it doubles.
    device->ClearJournal();
    fill(3);
    EXPECT_EQ(GR_Batch_RingCapacity(), kBatchDefaultBytes * 2);
    GR_Batch_EndFrame();
    EXPECT_EQ(device->Lines("CreateVertexBuffer"), (std::vector<std::string>{"CreateVertexBuffer " + std::to_string(kBatchDefaultBytes * 2)}));
    EXPECT_EQ(device->Lines("DrawPrimitive").size(), 3u);
}

TEST_F(BatchTest, FreeingTheBatchTextureDrawsTheBatchFirst) {
    GRTexture* page = GRTexture_Create(8, 8, false, kGRFormatARGB);
    Quad(page);
    GRTexture_Free(page);
    EXPECT_EQ(DrawCalls(), 1u);
    GraphicsFlush();
    EXPECT_EQ(DrawCalls(), 1u);  // nothing left open on the freed object
}

}  // namespace

namespace {

TEST_F(BatchTest, APoolBufferIsTakenAgainFiveFramesAfterItWasDrawn) {
    const int32_t method = g_VertexBufferMethod;
    GR_Batch_SetMethod(kBatchPool);
    std::vector<std::string> sources;
    for (int frame = 0; frame < 12; ++frame) {
        device->ClearJournal();
        Quad(pageA);
        Quad(pageA);  // appends in the same member
        GraphicsFlush();
        ASSERT_EQ(DrawCalls(), 1u) << frame;
        sources.push_back(device->Lines("SetStreamSource").at(0));
        GR_Batch_EndFrame();
    }
    EXPECT_EQ(GR_Batch_PoolSize(), 5);
    for (int frame = 0; frame < 12; ++frame) {
        EXPECT_EQ(sources[static_cast<size_t>(frame)], sources[static_cast<size_t>(frame % 5)]) << frame;
        if (frame > 0 && frame < 5) {
            EXPECT_NE(sources[static_cast<size_t>(frame)], sources[0]) << frame;
        }
    }
    GR_Batch_SetMethod(99);  // not a method: nothing changes
    EXPECT_EQ(GR_Batch_GetMethod(), kBatchPool);
    GR_Batch_SetMethod(method);
}

}  // namespace
