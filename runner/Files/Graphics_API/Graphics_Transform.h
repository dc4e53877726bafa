#pragma once
// Transforms, projections and the visible area: the view, projection and
// world matrices of the fixed-function pipeline with their two products, the
// matrix builders, the 2-D and 3-D cameras of a view, the world-matrix stack,
// 3-D mode, the draw depth, the viewport and the visible area (the room
// rectangle the current view shows, which culling uses).
//
// Matrices are GRMatrix: row-major, row-vector convention, left-handed; a
// point is transformed by world x view x projection. The stored projection
// carries Direct3D's half-pixel shift while the half-pixel flag is set; the
// device gets it without (its back ends sample pixel centres themselves).
// Main thread only.

#include <cstdint>

#include "Files/Graphics_API/GR_Device.h"

enum MatrixIndex : int32_t {
    kMatrixView = 0,
    kMatrixProjection = 1,
    kMatrixWorld = 2,
    kMatrixWorldView = 3,
    kMatrixWorldViewProjection = 4,
    kMatrixCount = 5,
};

constexpr float kDefaultNearPlane = 1.0f;
constexpr float kDefaultFarPlane = 32000.0f;
constexpr int32_t kTransformStackSize = 51;
constexpr float kMaxDrawDepth = 16000.0f;

struct VisibleArea {
    int32_t minX, minY, maxX, maxY;
    bool stale;
};

struct GRTransformState {
    GRMatrix matrices[kMatrixCount];
    GRMatrix deviceProjection;  // the projection as the device got it: without the half-pixel shift
    float nearPlane;
    float farPlane;
    bool orthographic;        // the projection last set here is orthographic
    bool scriptOrthographic;  // d3d_set_projection_ortho was the last script projection
    bool halfPixel;           // stored projections get the half-pixel shift
    bool mode3D;
    bool perspective;         // a 3-D view uses a perspective projection
    float drawDepth;
    GRViewport viewport;      // the last viewport sent to the device
    int32_t screenWidth, screenHeight;
    float lastView[5];        // x, y, width, height, angle of the last view projection
    int32_t viewLeft, viewTop, viewRight, viewBottom;
    VisibleArea visible;
    GRMatrix stack[kTransformStackSize];
    int32_t stackTop;         // -1: empty
};
extern GRTransformState g_GRTransform;

// Everything back to the start of a run.
void GR_Transform_ResetState();

// --- the matrix store ---
void GR_Matrix_Get(int32_t kind, GRMatrix* out);
// Stores view, projection or world (flushing first), recomputes the products
// and sends it to the device; nothing without a device.
void GR_Matrix_Set(int32_t kind, const GRMatrix& m);
// out = a x b; out may not alias a or b.
void GR_Matrix_Multiply(GRMatrix* out, const GRMatrix& a, const GRMatrix& b);
// In place by cofactors; false (and unchanged) when the determinant is 0.
bool GR_Matrix_Inverse(GRMatrix* m);
GRMatrix GR_Matrix_Identity();
GRMatrix GR_Matrix_LookAt(float ex, float ey, float ez, float tx, float ty, float tz, float ux, float uy, float uz);
GRMatrix GR_Matrix_RotationX(float degrees);
GRMatrix GR_Matrix_RotationY(float degrees);
GRMatrix GR_Matrix_RotationZ(float degrees);
GRMatrix GR_Matrix_RotationAxis(float x, float y, float z, float degrees);
GRMatrix GR_Matrix_PerspectiveFov(float fovRadians, float aspect, float nearPlane, float farPlane);
GRMatrix GR_Matrix_Perspective(float width, float height, float nearPlane, float farPlane);
GRMatrix GR_Matrix_Ortho(float width, float height, float nearPlane, float farPlane);

// The five matrices in store order, with the projection as the device got it
// (a shader's positions must land where the device's own drawing lands).
void GR_Transform_DeviceMatrices(GRMatrix out[kMatrixCount]);
// While a shader is current it receives those five matrices after every set;
// the shader layer installs the hook (null: no shader layer).
void GR_Transform_SetShaderHook(void (*hook)(const GRMatrix* matrices));
void GR_Transform_NotifyShader();

// --- cameras ---
void GR_SetProjection(float ex, float ey, float ez, float tx, float ty, float tz, float ux, float uy, float uz);
void GR_SetProjectionExt(float ex, float ey, float ez, float tx, float ty, float tz, float ux, float uy, float uz,
                         float angle, float aspect, float nearPlane, float farPlane);
void GR_SetProjectionOrtho(float x, float y, float width, float height, float angle);
void GR_SetProjectionPerspective(float x, float y, float width, float height, float angle);
// The camera of one view; leaves the visible area as it was (callers mark it).
void GR_SetViewProjection(float x, float y, float width, float height, float angle);

// --- the world transform ---
void GR_Transform_SetIdentity();
void GR_Transform_SetTranslation(float x, float y, float z);
void GR_Transform_SetScaling(float x, float y, float z);
void GR_Transform_SetRotationX(float degrees);
void GR_Transform_SetRotationY(float degrees);
void GR_Transform_SetRotationZ(float degrees);
void GR_Transform_SetRotationAxis(float x, float y, float z, float degrees);
void GR_Transform_AddTranslation(float x, float y, float z);
void GR_Transform_AddScaling(float x, float y, float z);
void GR_Transform_AddRotationX(float degrees);
void GR_Transform_AddRotationY(float degrees);
void GR_Transform_AddRotationZ(float degrees);
void GR_Transform_AddRotationAxis(float x, float y, float z, float degrees);
// (x, y, z, 1) x world, without the division by w.
void GR_TransformVertex(float* x, float* y, float* z);

// --- the world-matrix stack ---
void GR_TransformStack_Clear();
bool GR_TransformStack_IsEmpty();
bool GR_TransformStack_Push();
bool GR_TransformStack_Pop();
bool GR_TransformStack_Top();
bool GR_TransformStack_Discard();

// --- 3-D mode and depth ---
bool GR_Set3DMode(bool on);
void GR_SetPerspective(bool on);
void GR_SetDrawDepth(float z);

// --- viewport and visible area ---
void GR_SetViewport(int32_t x, int32_t y, int32_t width, int32_t height);
void GR_GetScreenSize(int32_t* width, int32_t* height);
void GR_ComputeViewBounds(float x, float y, float width, float height, float angle);
void GR_InvalidateVisibleArea();
void GR_UpdateVisibleArea();
