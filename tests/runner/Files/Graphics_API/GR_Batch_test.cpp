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
