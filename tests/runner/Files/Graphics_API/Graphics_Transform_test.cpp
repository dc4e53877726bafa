// Matrices, cameras, the world-matrix stack, 3-D mode and the visible area.

#include <cmath>
#include <cstring>

#include "RecordingDeviceFixture.h"

namespace {

// Checks the matrix and camera state held in g_GRTransform against hand-computed results and
// against the transforms a recording device receives. The fixture gives each test a 640 x 480
// viewport. World setters mark the visible area stale and GR_UpdateVisibleArea recomputes it, so
// tests call the update before they read the bounds. Carry sends points through matrices, which
// checks where geometry lands rather than single matrix entries.
class TransformTest : public RecordingDeviceTest {
protected:
    void SetUp() override {
        RecordingDeviceTest::SetUp();
        GR_SetViewport(0, 0, 640, 480);
    }
    // A point carried through a matrix as a row vector, divided by w.
    static void Carry(const GRMatrix& m, float x, float y, float z, float* out) {
        float r[4];
        // The input's w is taken as 1, so row 3 is added whole as the translation. The matrix must
        // not give a w of 0, because the next step divides by it.
        for (int c = 0; c < 4; ++c) r[c] = x * m.m[0][c] + y * m.m[1][c] + z * m.m[2][c] + m.m[3][c];
        for (int c = 0; c < 3; ++c) out[c] = r[c] / r[3];
    }
};

TEST_F(TransformTest, DrawDepthIsClampedIn3DAndZeroIn2D) {
    struct Case {
        bool mode3D;
        float z, stored;
    };
    for (const Case& c : {Case{true, 20000.0f, 16000.0f}, Case{true, -20000.0f, -16000.0f}, Case{true, 500.0f, 500.0f},
                          Case{false, 500.0f, 0.0f}, Case{false, -20000.0f, 0.0f}}) {
        GR_Set3DMode(c.mode3D);
        GR_SetDrawDepth(c.z);
        EXPECT_EQ(g_GRTransform.drawDepth, c.stored) << c.mode3D << " " << c.z;
    }
}

TEST_F(TransformTest, TheStackHolds51Matrices) {
    EXPECT_FALSE(GR_TransformStack_Pop());
    EXPECT_FALSE(GR_TransformStack_Top());
    EXPECT_FALSE(GR_TransformStack_Discard());
    for (int i = 0; i < 51; ++i) EXPECT_TRUE(GR_TransformStack_Push()) << i;
    EXPECT_FALSE(GR_TransformStack_Push());
    // Pushes 1 to 51 fit and the 52nd is refused. Discarding one entry frees exactly the slot that
    // the next push takes.
    EXPECT_TRUE(GR_TransformStack_Discard());
    EXPECT_TRUE(GR_TransformStack_Push());
    GR_TransformStack_Clear();
    EXPECT_TRUE(GR_TransformStack_IsEmpty());
}

TEST_F(TransformTest, PopAndTopRestoreTheWorldMatrixAndTheVisibleArea) {
    GR_SetViewProjection(0.0f, 0.0f, 640.0f, 480.0f, 0.0f);
    GR_Transform_SetScaling(2.0f, 2.0f, 1.0f);
    ASSERT_TRUE(GR_TransformStack_Push());
    GR_Transform_SetIdentity();
    GR_UpdateVisibleArea();
    // This update gives the identity's 640 and clears the stale flag, so the flag seen after Top
    // can only come from Top itself.
    EXPECT_EQ(g_GRTransform.visible.maxX, 640);
    // Top keeps the entry and, like every world setter, makes culling follow the new matrix.
    ASSERT_TRUE(GR_TransformStack_Top());
    EXPECT_TRUE(g_GRTransform.visible.stale);
    GR_UpdateVisibleArea();
    // At scale 2 the 640 x 480 view covers 640 / 2 = 320 by 480 / 2 = 240 world units.
    EXPECT_EQ(g_GRTransform.visible.maxX, 320);
    EXPECT_EQ(g_GRTransform.visible.maxY, 240);
    GR_Transform_SetIdentity();
    // Clears the stale flag again, so that Pop has to set it by itself.
    GR_UpdateVisibleArea();
    ASSERT_TRUE(GR_TransformStack_Pop());
    EXPECT_TRUE(g_GRTransform.visible.stale);
    EXPECT_TRUE(GR_TransformStack_IsEmpty());
    EXPECT_EQ(g_GRTransform.matrices[kMatrixWorld].m[0][0], 2.0f);
}

TEST_F(TransformTest, ViewBoundsOfARotatedView) {
    GR_ComputeViewBounds(0.0f, 0.0f, 640.0f, 480.0f, 0.0f);
    EXPECT_EQ(g_GRTransform.viewLeft, 0);
    EXPECT_EQ(g_GRTransform.viewTop, 0);
    EXPECT_EQ(g_GRTransform.viewRight, 640);
    EXPECT_EQ(g_GRTransform.viewBottom, 480);
    GR_ComputeViewBounds(0.0f, 0.0f, 640.0f, 480.0f, 90.0f);
    // Turned by 90 degrees about its centre (320, 240), the view ideally spans 80..560 across and
    // -80..560 down. The 79 pins down how a value next to 80 becomes an integer, so a change of
    // rounding shows up here.
    EXPECT_EQ(g_GRTransform.viewLeft, 79);
    EXPECT_EQ(g_GRTransform.viewTop, -80);
    EXPECT_EQ(g_GRTransform.viewRight, 560);
    EXPECT_EQ(g_GRTransform.viewBottom, 560);
}

TEST_F(TransformTest, AScaledWorldShowsLessOfTheRoom) {
    GR_SetViewProjection(0.0f, 0.0f, 640.0f, 480.0f, 0.0f);
    GR_Transform_SetScaling(2.0f, 2.0f, 1.0f);
    GR_UpdateVisibleArea();
    const VisibleArea& v = g_GRTransform.visible;
    EXPECT_EQ(v.minX, 0);
    EXPECT_EQ(v.minY, 0);
    EXPECT_EQ(v.maxX, 320);
    EXPECT_EQ(v.maxY, 240);
    EXPECT_FALSE(v.stale);
}

TEST_F(TransformTest, TheHalfPixelShiftIsStoredButNotSentToTheDevice) {
    GR_SetViewProjection(0.0f, 0.0f, 640.0f, 480.0f, 0.0f);
    const GRMatrix ortho = GR_Matrix_Ortho(640.0f, -480.0f, 1.0f, 32000.0f);
    const GRMatrix& stored = g_GRTransform.matrices[kMatrixProjection];
    // Clip space is 2 units wide, so one pixel is 2 / 640 and the shift of 1 / 640 is half of one.
    // The sum is formed in double and narrowed once, which the exact comparison relies on.
    EXPECT_EQ(stored.m[3][0], static_cast<float>(ortho.m[3][0] - 1.0 / 640.0));
    EXPECT_EQ(stored.m[3][1], static_cast<float>(ortho.m[3][1] + 1.0 / 480.0));
    EXPECT_EQ(device->transforms[GRT_PROJECTION].m[3][0], ortho.m[3][0]);
    EXPECT_EQ(device->transforms[GRT_PROJECTION].m[3][1], ortho.m[3][1]);
}

TEST_F(TransformTest, The2DCameraMapsTheViewOntoClipSpaceWithYDownward) {
    GR_SetViewProjection(100.0f, 50.0f, 640.0f, 480.0f, 0.0f);
    GRMatrix wvp, view;
    GR_Matrix_Multiply(&view, GR_Matrix_Identity(), device->transforms[GRT_VIEW]);  // the world was never set
    // With row vectors the left matrix applies first, so the view must stand before the
    // projection.
    GR_Matrix_Multiply(&wvp, view, device->transforms[GRT_PROJECTION]);
    float p[3];
    Carry(wvp, 100.0f, 50.0f, 0.0f, p);  // the view's top-left corner
    EXPECT_NEAR(p[0], -1.0f, 1e-5f);
    EXPECT_NEAR(p[1], 1.0f, 1e-5f);
    EXPECT_GT(p[2], 0.0f);  // inside the 0..1 depth range
    EXPECT_LT(p[2], 1.0f);
    // The opposite corner is (100 + 640, 50 + 480). Its clip y is -1 where the top had 1, because
    // world y grows downward and clip y upward.
    Carry(wvp, 740.0f, 530.0f, 0.0f, p);
    EXPECT_NEAR(p[0], 1.0f, 1e-5f);
    EXPECT_NEAR(p[1], -1.0f, 1e-5f);
}

TEST_F(TransformTest, RotationTurnsCounterClockwiseOnAYDownScreen) {
    float p[3];
    Carry(GR_Matrix_RotationZ(90.0f), 1.0f, 0.0f, 0.0f, p);
    EXPECT_NEAR(p[0], 0.0f, 1e-6f);
    EXPECT_NEAR(p[1], -1.0f, 1e-6f);  // up the screen
    GR_Transform_SetTranslation(10.0f, 20.0f, 0.0f);
    GR_Transform_AddScaling(2.0f, 2.0f, 1.0f);  // applies after the translation
    float x = 1.0f, y = 1.0f, z = 0.0f;
    GR_TransformVertex(&x, &y, &z);
    // (1 + 10) * 2 = 22 and (1 + 20) * 2 = 42; scaling first would give 12 and 22.
    EXPECT_EQ(x, 22.0f);
    EXPECT_EQ(y, 42.0f);
}

TEST_F(TransformTest, InverseUndoesAMatrixAndRefusesASingularOne) {
    GRMatrix m, product;
    GR_Matrix_Multiply(&m, GR_Matrix_RotationAxis(1.0f, 2.0f, 3.0f, 33.0f), GR_Matrix_Ortho(640.0f, -480.0f, 1.0f, 32000.0f));
    // The inverse is computed in place, so it works on a copy and m stays available for the
    // product.
    GRMatrix inverse = m;
    ASSERT_TRUE(GR_Matrix_Inverse(&inverse));
    GR_Matrix_Multiply(&product, m, inverse);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(product.m[r][c], r == c ? 1.0f : 0.0f, 1e-4f);
    GRMatrix singular = GR_Matrix_Identity();
    // A zero on the diagonal leaves row 2 all zeros, which makes the determinant 0.
    singular.m[2][2] = 0.0f;
    const GRMatrix before = singular;
    EXPECT_FALSE(GR_Matrix_Inverse(&singular));
    // A refused inverse must leave its argument untouched, byte for byte.
    EXPECT_EQ(std::memcmp(&singular, &before, sizeof before), 0);
}

TEST_F(TransformTest, Entering3DModeTwiceFlushesOnce) {
    // Static storage lets the lambda count without a capture; the reset below keeps repeated runs
    // in one process independent.
    static int s_flushes = 0;
    s_flushes = 0;
    GraphicsFlush_SetBatchFlush([] { ++s_flushes; });
    GR_Set3DMode(true);
    const int once = s_flushes;
    EXPECT_GE(once, 1);
    GR_Set3DMode(true);
    EXPECT_EQ(s_flushes, once);
}

TEST_F(TransformTest, MatricesAreIgnoredWithoutADevice) {
    g_pGRDevice = nullptr;
    GR_Transform_SetTranslation(5.0f, 0.0f, 0.0f);
    EXPECT_EQ(g_GRTransform.matrices[kMatrixWorld].m[3][0], 0.0f);
    // Put back before teardown. The check above is non-fatal, so this line is reached even when it
    // fails.
    g_pGRDevice = device;
}

}  // namespace
