/*
 * Keeps the view, projection and world matrices with their products, and builds them from camera,
 * rotation, scaling and translation calls. Vectors are rows, so a translation sits in the last row
 * and a product applies its left factor first. View, projection and world changes pass through
 * GR_Matrix_Set, which flushes, stores, rebuilds the products, informs the device and then calls
 * the shader hook. The world setters also mark the visible area stale, and GR_UpdateVisibleArea
 * recomputes it on demand from the view bounds and the inverse world matrix.
 */
#include "Files/Graphics_API/Graphics_Transform.h"

#include <cmath>
#include <cstring>

#include "Files/Graphics_API/Graphics_D3D.h"
#include "Files/Graphics_API/Graphics_Flush.h"
#include "Files/Graphics_API/Graphics_States.h"

// Graphics_States.cpp reads the 3-D mode, the planes and the orthographic flag from here, so depth
// testing and fog depend on these fields too.
GRTransformState g_GRTransform;

namespace {

constexpr float kDegreesToRadians = 0.017453292f;  // held as a float: the angle is rounded as the device layer always did
// The eye stands on the negative side and looks towards positive z, so the plane z = 0 lies at
// view depth 16000 and must fall between the near and far planes to be seen. In an orthographic
// projection the distance does not alter the size.
constexpr float kCameraDistance2D = -16000.0f;

struct Vec3 {
    float x, y, z;
};

// A zero vector comes back unchanged instead of being divided by zero.
Vec3 Normalise(Vec3 v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (length == 0.0f) return v;
    return {v.x / length, v.y / length, v.z / length};
}
Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

GRMatrix Zero() {
    GRMatrix m;
    std::memset(&m, 0, sizeof m);
    return m;
}

// Sine and cosine of an angle in degrees, as the builders take them.
void SinCos(float degrees, float* s, float* c) {
    // The product is rounded to float before the double-precision sine and cosine; computing it in
    // double would change the last bits of the results.
    const float radians = degrees * kDegreesToRadians;
    *s = static_cast<float>(std::sin(static_cast<double>(radians)));
    *c = static_cast<float>(std::cos(static_cast<double>(radians)));
}

// A new world matrix moves the visible area in drawing coordinates, so the two steps belong
// together.
void SetWorld(const GRMatrix& m) {
    GR_Matrix_Set(kMatrixWorld, m);
    GR_InvalidateVisibleArea();
}

// The new transform is applied after the existing one: a translation by 10 followed by a scaling
// by 2 takes x = 0 to 20, not 10. The product needs its own variable because GR_Matrix_Multiply
// must not write over its inputs.
void AddWorld(const GRMatrix& m) {
    GRMatrix product;
    GR_Matrix_Multiply(&product, g_GRTransform.matrices[kMatrixWorld], m);
    SetWorld(product);
}

GRMatrix Translation(float x, float y, float z) {
    GRMatrix m = GR_Matrix_Identity();
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

GRMatrix Scaling(float x, float y, float z) {
    GRMatrix m = Zero();
    m.m[0][0] = x;
    m.m[1][1] = y;
    m.m[2][2] = z;
    m.m[3][3] = 1.0f;
    return m;
}

// The view of a camera looking at the view's centre from distance `eyeZ`, turned by the angle.
void SetCameraView(float x, float y, float width, float height, float angle, float eyeZ) {
    // For a 640 by 480 view at the origin the camera aims at (320, 240).
    const float cx = x + width / 2.0f;
    const float cy = y + height / 2.0f;
    // The up vector turns against the given angle: 0 degrees gives (0, 1), 90 degrees about (-1,
    // 0).
    const float e = -angle * kDegreesToRadians;
    const float upX = static_cast<float>(std::sin(static_cast<double>(e)));
    const float upY = static_cast<float>(std::cos(static_cast<double>(e)));
    GR_Matrix_Set(kMatrixView, GR_Matrix_LookAt(cx, cy, eyeZ, cx, cy, 0.0f, upX, upY, 0.0f));
}

// Must run before the projection matrix is set: GR_Matrix_Set refreshes the fog range, which reads
// these three fields.
void SetProjectionState(float nearPlane, float farPlane, bool orthographic) {
    g_GRTransform.nearPlane = nearPlane;
    g_GRTransform.farPlane = farPlane;
    g_GRTransform.orthographic = orthographic;
}

}  // namespace

// Writes the state directly, without telling the device or the shader hook. A stack top of -1
// means empty, and the visible area starts stale so that its first use computes it.
void GR_Transform_ResetState() {
    GRTransformState& t = g_GRTransform;
    for (GRMatrix& m : t.matrices) m = GR_Matrix_Identity();
    t.deviceProjection = GR_Matrix_Identity();
    t.nearPlane = kDefaultNearPlane;
    t.farPlane = kDefaultFarPlane;
    t.orthographic = true;
    t.scriptOrthographic = false;
    t.halfPixel = true;
    t.mode3D = false;
    t.perspective = true;
    t.drawDepth = 0.0f;
    t.viewport = GRViewport{};
    t.screenWidth = t.screenHeight = 0;
    std::memset(t.lastView, 0, sizeof t.lastView);
    t.viewLeft = t.viewTop = t.viewRight = t.viewBottom = 0;
    t.visible = VisibleArea{0, 0, 0, 0, true};
    t.stackTop = -1;
}

namespace {
void (*s_shaderHook)(const GRMatrix* matrices) = nullptr;
}

// Replaces any earlier hook, and null turns notification off. The hook is not called here; it
// first hears of the matrices at the next notification.
void GR_Transform_SetShaderHook(void (*hook)(const GRMatrix* matrices)) { s_shaderHook = hook; }

// Gives the matrices as the device sees them: the projection without the half-pixel shift, and the
// full product rebuilt from it, since the stored product contains the shift.
void GR_Transform_DeviceMatrices(GRMatrix out[kMatrixCount]) {
    const GRTransformState& t = g_GRTransform;
    for (int32_t i = 0; i < kMatrixCount; ++i) out[i] = t.matrices[i];
    out[kMatrixProjection] = t.deviceProjection;
    GR_Matrix_Multiply(&out[kMatrixWorldViewProjection], t.matrices[kMatrixWorldView], t.deviceProjection);
}

void GR_Transform_NotifyShader() {
    if (s_shaderHook == nullptr) return;
    // This array lives only for the length of the call, so a hook that needs the matrices later
    // has to copy them.
    GRMatrix matrices[kMatrixCount];
    GR_Transform_DeviceMatrices(matrices);
    s_shaderHook(matrices);
}

// --- the matrix store ------------------------------------------------------------------

void GR_Matrix_Get(int32_t kind, GRMatrix* out) {
    // An unknown kind leaves the output untouched. The projection returned here is the stored one,
    // half-pixel shift included.
    if (kind >= 0 && kind < kMatrixCount) *out = g_GRTransform.matrices[kind];
}

// Accepts only the kinds from view to world; the combined matrices are derived here and cannot be
// set. Without a device nothing is stored at all.
void GR_Matrix_Set(int32_t kind, const GRMatrix& m) {
    if (g_pGRDevice == nullptr || kind < kMatrixView || kind > kMatrixWorld) return;
    // Has to precede the store, so that vertices batched under the old matrices are not drawn with
    // the new ones.
    GraphicsFlush();
    GRTransformState& t = g_GRTransform;
    t.matrices[kind] = m;
    if (kind == kMatrixProjection) t.deviceProjection = m;
    // Clip space is 2 units across, so 1 / width is half a pixel: at 640 pixels one pixel is
    // 0.003125 and the shift 0.0015625. The size test avoids dividing by zero. The viewport is
    // read at this moment; GR_SetViewport does not shift a projection that is already stored.
    if (kind == kMatrixProjection && t.halfPixel && t.viewport.width > 0 && t.viewport.height > 0) {
        GRMatrix& p = t.matrices[kMatrixProjection];
        p.m[3][0] = static_cast<float>(static_cast<double>(p.m[3][0]) - 1.0 / t.viewport.width);
        p.m[3][1] = static_cast<float>(static_cast<double>(p.m[3][1]) + 1.0 / t.viewport.height);
    }
    // World-view comes first because the full product on the next step is built from it.
    GR_Matrix_Multiply(&t.matrices[kMatrixWorldView], t.matrices[kMatrixWorld], t.matrices[kMatrixView]);
    GR_Matrix_Multiply(&t.matrices[kMatrixWorldViewProjection], t.matrices[kMatrixWorldView],
                       t.matrices[kMatrixProjection]);
    // The half-pixel shift is Direct3D's own rule for pixel centres: it stays in
    // the stored matrix that scripts read, and the device gets the matrix without it.
    g_pGRDevice->SetTransform(static_cast<GRTransform>(kind), m);
    // Orthographic fog distances are scaled by the planes, which usually change along with the
    // projection.
    if (kind == kMatrixProjection) GR_UpdateFogRange();
    GR_Transform_NotifyShader();
}

// The output must be neither input: cells are written while later ones still read both factors.
// Sums are kept in long double and rounded to float once per cell.
void GR_Matrix_Multiply(GRMatrix* out, const GRMatrix& a, const GRMatrix& b) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            long double sum = 0.0L;
            for (int k = 0; k < 4; ++k)
                sum += static_cast<long double>(a.m[r][k]) * static_cast<long double>(b.m[k][c]);
            out->m[r][c] = static_cast<float>(sum);
        }
}

// Inverts in place by cofactors divided by the determinant. The cells count row by row, so m[5] is
// row 1, column 1. Results gather in a separate array because each cofactor needs the original
// values. For a scaling of (2, 2, 1) the determinant is 4 and the first cofactor 2, which gives
// 0.5.
bool GR_Matrix_Inverse(GRMatrix* matrix) {
    const float* m = &matrix->m[0][0];
    double inv[16];
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
             m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
             m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
             m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
              m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
             m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
              m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
              m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
             m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
              m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    // Expands along the first row, reusing four cofactors already computed.
    const double det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    // Only an exact zero counts as singular; the matrix is then left as it was.
    if (det == 0.0) return false;
    float* out = &matrix->m[0][0];
    for (int i = 0; i < 16; ++i) out[i] = static_cast<float>(inv[i] / det);
    return true;
}

GRMatrix GR_Matrix_Identity() {
    GRMatrix m = Zero();
    for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
    return m;
}

// Builds a left-handed view whose z axis runs from the eye to the target. The up vector need not
// be perpendicular, since the y axis is recomputed from the other two. If up is parallel to the
// line of sight, the cross product is zero and so are the x and y axes.
GRMatrix GR_Matrix_LookAt(float ex, float ey, float ez, float tx, float ty, float tz, float ux, float uy, float uz) {
    const Vec3 eye{ex, ey, ez};
    const Vec3 zaxis = Normalise({tx - ex, ty - ey, tz - ez});
    const Vec3 up = Normalise({ux, uy, uz});
    const Vec3 xaxis = Normalise(Cross(up, zaxis));
    const Vec3 yaxis = Normalise(Cross(zaxis, xaxis));
    GRMatrix m = Zero();
    m.m[0][0] = xaxis.x, m.m[0][1] = yaxis.x, m.m[0][2] = zaxis.x;
    m.m[1][0] = xaxis.y, m.m[1][1] = yaxis.y, m.m[1][2] = zaxis.y;
    m.m[2][0] = xaxis.z, m.m[2][1] = yaxis.z, m.m[2][2] = zaxis.z;
    // The last row carries the eye itself to the origin of view space.
    m.m[3][0] = -Dot(xaxis, eye), m.m[3][1] = -Dot(yaxis, eye), m.m[3][2] = -Dot(zaxis, eye);
    m.m[3][3] = 1.0f;
    return m;
}

GRMatrix GR_Matrix_RotationX(float degrees) {
    float s, c;
    SinCos(degrees, &s, &c);
    GRMatrix m = Zero();
    m.m[0][0] = 1.0f;
    m.m[1][1] = c, m.m[1][2] = -s;
    m.m[2][1] = s, m.m[2][2] = c;
    m.m[3][3] = 1.0f;
    return m;
}

GRMatrix GR_Matrix_RotationY(float degrees) {
    float s, c;
    SinCos(degrees, &s, &c);
    GRMatrix m = Zero();
    m.m[0][0] = c, m.m[0][2] = s;
    m.m[1][1] = 1.0f;
    m.m[2][0] = -s, m.m[2][2] = c;
    m.m[3][3] = 1.0f;
    return m;
}

// With row vectors, +90 degrees takes (1, 0) to (0, -1), which is counter-clockwise on a screen
// whose y grows downward.
GRMatrix GR_Matrix_RotationZ(float degrees) {
    float s, c;
    SinCos(degrees, &s, &c);
    GRMatrix m = Zero();
    m.m[0][0] = c, m.m[0][1] = -s;
    m.m[1][0] = s, m.m[1][1] = c;
    m.m[2][2] = 1.0f, m.m[3][3] = 1.0f;
    return m;
}

// Turns the opposite way to the three single-axis builders: +90 degrees about z takes (1, 0) to
// (0, 1). Its callers below negate the angle to agree with them. The axis may have any length but
// zero; a zero axis leaves only the cosine on the diagonal.
GRMatrix GR_Matrix_RotationAxis(float ax, float ay, float az, float degrees) {
    const Vec3 a = Normalise({ax, ay, az});
    const float x = a.x, y = a.y, z = a.z;
    float s, c;
    SinCos(degrees, &s, &c);
    const float t = 1.0f - c;
    GRMatrix m = Zero();
    m.m[0][0] = c + x * x * t, m.m[0][1] = x * y * t + s * z, m.m[0][2] = x * z * t - s * y;
    m.m[1][0] = x * y * t - s * z, m.m[1][1] = c + y * y * t, m.m[1][2] = y * z * t + s * x;
    m.m[2][0] = x * z * t + s * y, m.m[2][1] = y * z * t - s * x, m.m[2][2] = c + z * z * t;
    m.m[3][3] = 1.0f;
    return m;
}

// The angle is vertical and in radians, unlike the rotation builders. At a right angle the y scale
// is about 1, and an aspect of 2 halves the x scale. View z goes into w, so after the divide the
// near plane has depth 0 and the far plane 1.
GRMatrix GR_Matrix_PerspectiveFov(float fov, float aspect, float n, float f) {
    const float ys = static_cast<float>(1.0 / std::tan(static_cast<double>(fov) / 2.0));
    GRMatrix m = Zero();
    m.m[0][0] = ys / aspect;
    m.m[1][1] = ys;
    m.m[2][2] = f / (f - n);
    m.m[2][3] = 1.0f;
    m.m[3][2] = -n * f / (f - n);
    return m;
}

// Width and height are measured at the near plane; at depth d the view spans d * w / n units.
GRMatrix GR_Matrix_Perspective(float w, float h, float n, float f) {
    GRMatrix m = Zero();
    m.m[0][0] = 2.0f * n / w;
    m.m[1][1] = 2.0f * n / h;
    m.m[2][2] = f / (f - n);
    m.m[2][3] = 1.0f;
    m.m[3][2] = -n * f / (f - n);
    return m;
}

// Maps near to depth 0 and far to 1 with no perspective divide. A negative height flips y, which
// the 2-D cameras use to make y grow downward.
GRMatrix GR_Matrix_Ortho(float w, float h, float n, float f) {
    GRMatrix m = Zero();
    m.m[0][0] = 2.0f / w;
    m.m[1][1] = 2.0f / h;
    m.m[2][2] = 1.0f / (f - n);
    m.m[3][2] = n / (n - f);
    m.m[3][3] = 1.0f;
    return m;
}

// --- cameras -------------------------------------------------------------------------------

void GR_SetProjection(float ex, float ey, float ez, float tx, float ty, float tz, float ux, float uy, float uz) {
    // Sets only the view; the projection in force stays.
    GR_Matrix_Set(kMatrixView, GR_Matrix_LookAt(ex, ey, ez, tx, ty, tz, ux, uy, uz));
    GR_InvalidateVisibleArea();
}

void GR_SetProjectionExt(float ex, float ey, float ez, float tx, float ty, float tz, float ux, float uy, float uz,
                         float angle, float aspect, float nearPlane, float farPlane) {
    GR_SetProjection(ex, ey, ez, tx, ty, tz, ux, uy, uz);
    SetProjectionState(nearPlane, farPlane, false);
    // The angle arrives in degrees and is converted here, as the builder wants radians.
    GR_Matrix_Set(kMatrixProjection,
                  GR_Matrix_PerspectiveFov(angle * static_cast<float>(M_PI / 180.0), aspect, nearPlane, farPlane));
    GR_InvalidateVisibleArea();
    g_GRTransform.scriptOrthographic = false;
}

// Flips y in 3-D mode as well, whereas GR_SetViewProjection flips it only in 2-D.
void GR_SetProjectionOrtho(float x, float y, float width, float height, float angle) {
    SetCameraView(x, y, width, height, angle, kCameraDistance2D);
    GR_InvalidateVisibleArea();
    SetProjectionState(kDefaultNearPlane, kDefaultFarPlane, true);
    GR_Matrix_Set(kMatrixProjection, GR_Matrix_Ortho(width, -height, kDefaultNearPlane, kDefaultFarPlane));
    GR_InvalidateVisibleArea();
    g_GRTransform.scriptOrthographic = true;
}

// The eye stands one view width away from z = 0. With a window 1 wide at the near plane, that
// plane shows width / near units, so a near plane of 1 fits the view exactly.
void GR_SetProjectionPerspective(float x, float y, float width, float height, float angle) {
    SetCameraView(x, y, width, height, angle, -width);
    GR_InvalidateVisibleArea();
    SetProjectionState(kDefaultNearPlane, kDefaultFarPlane, false);
    GR_Matrix_Set(kMatrixProjection, GR_Matrix_Perspective(1.0f, height / width, kDefaultNearPlane, kDefaultFarPlane));
    GR_InvalidateVisibleArea();
    g_GRTransform.scriptOrthographic = false;
}

// Remembers the view and its bounds, then picks the camera. Perspective needs both 3-D mode and
// the perspective flag; anything else is orthographic. The script's own orthographic flag is not
// touched.
void GR_SetViewProjection(float x, float y, float width, float height, float angle) {
    GRTransformState& t = g_GRTransform;
    t.lastView[0] = x, t.lastView[1] = y, t.lastView[2] = width, t.lastView[3] = height, t.lastView[4] = angle;
    GR_ComputeViewBounds(x, y, width, height, angle);
    if (t.mode3D && t.perspective) {
        SetCameraView(x, y, width, height, angle, -width);
        SetProjectionState(kDefaultNearPlane, kDefaultFarPlane, false);
        GR_Matrix_Set(kMatrixProjection,
                      GR_Matrix_Perspective(1.0f, height / width, kDefaultNearPlane, kDefaultFarPlane));
    } else {
        SetCameraView(x, y, width, height, angle, kCameraDistance2D);
        SetProjectionState(kDefaultNearPlane, kDefaultFarPlane, true);
        // Negated in 2-D so that y grows downward, kept positive in 3-D so that it grows upward.
        const float h = t.mode3D ? height : -height;
        GR_Matrix_Set(kMatrixProjection, GR_Matrix_Ortho(width, h, kDefaultNearPlane, kDefaultFarPlane));
    }
}

// --- the world transform ---------------------------------------------------------------------

void GR_Transform_SetIdentity() { SetWorld(GR_Matrix_Identity()); }
// The Set calls replace the world matrix, while the Add calls further down apply their transform
// after the one already there.
void GR_Transform_SetTranslation(float x, float y, float z) { SetWorld(Translation(x, y, z)); }
void GR_Transform_SetScaling(float x, float y, float z) { SetWorld(Scaling(x, y, z)); }
void GR_Transform_SetRotationX(float degrees) { SetWorld(GR_Matrix_RotationX(degrees)); }
void GR_Transform_SetRotationY(float degrees) { SetWorld(GR_Matrix_RotationY(degrees)); }
void GR_Transform_SetRotationZ(float degrees) { SetWorld(GR_Matrix_RotationZ(degrees)); }
// The sign is turned so that a rotation about z matches GR_Transform_SetRotationZ for the same
// angle.
void GR_Transform_SetRotationAxis(float x, float y, float z, float degrees) {
    SetWorld(GR_Matrix_RotationAxis(x, y, z, -degrees));
}
void GR_Transform_AddTranslation(float x, float y, float z) { AddWorld(Translation(x, y, z)); }
void GR_Transform_AddScaling(float x, float y, float z) { AddWorld(Scaling(x, y, z)); }
void GR_Transform_AddRotationX(float degrees) { AddWorld(GR_Matrix_RotationX(degrees)); }
void GR_Transform_AddRotationY(float degrees) { AddWorld(GR_Matrix_RotationY(degrees)); }
void GR_Transform_AddRotationZ(float degrees) { AddWorld(GR_Matrix_RotationZ(degrees)); }
void GR_Transform_AddRotationAxis(float x, float y, float z, float degrees) {
    AddWorld(GR_Matrix_RotationAxis(x, y, z, -degrees));
}

// Treats the point as having w = 1 and makes no divide. The inputs are copied first because each
// output needs all three: a translation by (10, 20, 0) takes (1, 2, 3) to (11, 22, 3).
void GR_TransformVertex(float* x, float* y, float* z) {
    const GRMatrix& w = g_GRTransform.matrices[kMatrixWorld];
    const float vx = *x, vy = *y, vz = *z;
    *x = vx * w.m[0][0] + vy * w.m[1][0] + vz * w.m[2][0] + w.m[3][0];
    *y = vx * w.m[0][1] + vy * w.m[1][1] + vz * w.m[2][1] + w.m[3][1];
    *z = vx * w.m[0][2] + vy * w.m[1][2] + vz * w.m[2][2] + w.m[3][2];
}

// --- the world-matrix stack ------------------------------------------------------------------

void GR_TransformStack_Clear() { g_GRTransform.stackTop = -1; }

bool GR_TransformStack_IsEmpty() { return g_GRTransform.stackTop < 0; }

// The top is the index of the last entry, so a full stack stands at its size minus 1; a push then
// fails and changes nothing. The current world matrix stays in force after a push.
bool GR_TransformStack_Push() {
    GRTransformState& t = g_GRTransform;
    if (t.stackTop >= kTransformStackSize - 1) return false;
    ++t.stackTop;
    t.stack[t.stackTop] = t.matrices[kMatrixWorld];
    return true;
}

// Restores the top matrix and removes it. GR_TransformStack_Top restores without removing, and
// GR_TransformStack_Discard removes without restoring.
bool GR_TransformStack_Pop() {
    GRTransformState& t = g_GRTransform;
    if (t.stackTop < 0) return false;
    SetWorld(t.stack[t.stackTop]);
    --t.stackTop;
    return true;
}

bool GR_TransformStack_Top() {
    GRTransformState& t = g_GRTransform;
    if (t.stackTop < 0) return false;
    // Like every other world setter: what culling sees must follow the new world matrix.
    SetWorld(t.stack[t.stackTop]);
    return true;
}

bool GR_TransformStack_Discard() {
    GRTransformState& t = g_GRTransform;
    if (t.stackTop < 0) return false;
    --t.stackTop;
    return true;
}

// --- 3-D mode and depth ----------------------------------------------------------------------

bool GR_Set3DMode(bool on) {
    // Asking for the current mode again changes nothing, so perspective and depth choices made
    // since the switch survive. The mode is stored before GR_SetHidden, which reads it. The
    // projection is not rebuilt here and follows at the next GR_SetViewProjection.
    if (on != g_GRTransform.mode3D) {
        GraphicsFlush();
        g_GRTransform.mode3D = on;
        GR_SetPerspective(on);
        GR_SetHidden(on);
    }
    return true;
}

void GR_SetPerspective(bool on) { g_GRTransform.perspective = on; }

// Depth is forced to 0 in 2-D and otherwise clamped to the limit on either side of zero.
void GR_SetDrawDepth(float z) {
    if (!g_GRTransform.mode3D) z = 0.0f;
    else if (z < -kMaxDrawDepth) z = -kMaxDrawDepth;
    else if (z > kMaxDrawDepth) z = kMaxDrawDepth;
    g_GRTransform.drawDepth = z;
}

// --- viewport and visible area -----------------------------------------------------------------

void GR_SetViewport(int32_t x, int32_t y, int32_t width, int32_t height) {
    if (g_pGRDevice == nullptr) return;
    GraphicsFlush();
    // Kept for the half-pixel shift of the next projection, with the full depth range of 0 to 1.
    g_GRTransform.viewport = GRViewport{x, y, width, height, 0.0f, 1.0f};
    GR_D3D_SetViewport(x, y, width, height);
}

void GR_GetScreenSize(int32_t* width, int32_t* height) {
    *width = g_GRTransform.screenWidth;
    *height = g_GRTransform.screenHeight;
}

void GR_ComputeViewBounds(float x, float y, float w, float h, float angle) {
    GRTransformState& t = g_GRTransform;
    if (std::fabs(angle) < 0.001f) {
        // The cast drops the fraction, so the 0.999 margin widens the box: x = 10.5 with a width
        // of 640 gives 9 to 651.
        t.viewLeft = static_cast<int32_t>(x - 0.999f);
        t.viewTop = static_cast<int32_t>(y - 0.999f);
        t.viewRight = static_cast<int32_t>(x + w + 0.999f);
        t.viewBottom = static_cast<int32_t>(y + h + 0.999f);
        return;
    }
    const float a = angle * kDegreesToRadians;
    const float s = static_cast<float>(std::fabs(std::sin(static_cast<double>(a))));
    const float c = static_cast<float>(std::fabs(std::cos(static_cast<double>(a))));
    // Size of the upright box around the turned view, centred on the same point. A 640 by 480 view
    // at the origin turned by 90 degrees spans about 80 to 560 across and -80 to 560 down. The
    // absolute sine and cosine make this hold in every quadrant.
    const float W = c * w + s * h;
    const float H = s * w + c * h;
    t.viewLeft = static_cast<int32_t>((w - W) / 2.0f + x);
    t.viewRight = static_cast<int32_t>((W + w) / 2.0f + x);
    t.viewTop = static_cast<int32_t>((h - H) / 2.0f + y);
    t.viewBottom = static_cast<int32_t>((H + h) / 2.0f + y);
}

// Only sets a flag, so a run of world changes costs one recomputation at the next update.
void GR_InvalidateVisibleArea() { g_GRTransform.visible.stale = true; }

void GR_UpdateVisibleArea() {
    GRTransformState& t = g_GRTransform;
    if (!t.visible.stale) return;
    // Works on a copy, since the inversion is done in place. The inverse takes view corners back
    // to the coordinates drawing calls use: under a translation by 100, a view from 0 to 640
    // becomes -100 to 540.
    GRMatrix m = t.matrices[kMatrixWorld];
    GR_Matrix_Inverse(&m);  // a singular world matrix is used as it is
    const float xs[4] = {static_cast<float>(t.viewLeft), static_cast<float>(t.viewRight),
                         static_cast<float>(t.viewRight), static_cast<float>(t.viewLeft)};
    const float ys[4] = {static_cast<float>(t.viewTop), static_cast<float>(t.viewTop),
                         static_cast<float>(t.viewBottom), static_cast<float>(t.viewBottom)};
    // A rotation can make any corner the extreme one, so all four are compared; the first replaces
    // the old box outright.
    for (int i = 0; i < 4; ++i) {
        const int32_t x = static_cast<int32_t>(xs[i] * m.m[0][0] + ys[i] * m.m[1][0] + m.m[3][0]);
        const int32_t y = static_cast<int32_t>(xs[i] * m.m[0][1] + ys[i] * m.m[1][1] + m.m[3][1]);
        if (i == 0 || x < t.visible.minX) t.visible.minX = x;
        if (i == 0 || x > t.visible.maxX) t.visible.maxX = x;
        if (i == 0 || y < t.visible.minY) t.visible.minY = y;
        if (i == 0 || y > t.visible.maxY) t.visible.maxY = y;
    }
    t.visible.stale = false;
}
