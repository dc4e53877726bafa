/*
 * Sets up the camera under which the GUI is drawn and keeps its inverse. Beginning the layer
 * points the viewport and projection at the whole back buffer, builds the view from the layout the
 * hook supplies, and only then reports that drawing has begun. Each rebuild of the view also
 * renews the stored inverse and the visible edges in the shared transform state, so all three
 * describe the same layout.
 */
#include "Files/Graphics/Graphics_Gui.h"

#include <cmath>
#include <cstdint>

#include "Files/Graphics/Graphics_Views.h"
#include "Files/Graphics_API/Graphics_D3D.h"
#include "Files/Graphics_API/Graphics_Transform.h"

GRGuiHooks g_GRGuiHooks = {};

namespace {

GRMatrix s_inverse = GR_Matrix_Identity();

// A visible-rectangle edge; a scale of 0 gives infinite edges, held at the int range.
int32_t Edge(float value) {
    // The negated tests also catch NaN, which becomes INT32_MIN; casting NaN or an out-of-range
    // float to an integer is undefined.
    if (!(value > -2147483648.0f)) return INT32_MIN;
    if (!(value < 2147483647.0f)) return INT32_MAX;
    return static_cast<int32_t>(value);
}

GRMatrix ScaleThenTranslate(float sx, float sy, float tx, float ty, float tz) {
    GRMatrix m = GR_Matrix_Identity();
    m.m[0][0] = sx;
    m.m[1][1] = sy;
    m.m[3][0] = tx;
    m.m[3][1] = ty;
    m.m[3][2] = tz;
    return m;
}

}  // namespace

void GR_GUI_ComputeTransform(const GRGuiLayout& layout, int32_t backWidth, int32_t backHeight, int32_t drawnWidth,
                             int32_t drawnHeight, float* sx, float* sy, float* tx, float* ty) {
    // In size mode a 320x180 layout drawn at 1280x720 gives scales of 4, tx -640 and ty -360,
    // which puts GUI (0, 0) at the rectangle's top left.
    const float dw = static_cast<float>(drawnWidth), dh = static_cast<float>(drawnHeight);
    if (layout.maximise) {
        *sx = layout.xScale;
        *sy = layout.yScale;
        *tx = -std::floor(static_cast<float>(backWidth) * 0.5f) + (layout.hasXOffset ? layout.xOffset : 0.0f);
        *ty = -std::floor(static_cast<float>(backHeight) * 0.5f) + (layout.hasYOffset ? layout.yOffset : 0.0f);
        return;
    }
    // A GUI size of 0 scales by infinity, as the script asked; a negative one is the back buffer's.
    *sx = layout.width >= 0 ? dw / static_cast<float>(layout.width) : 1.0f;
    *sy = layout.height >= 0 ? dh / static_cast<float>(layout.height) : 1.0f;
    *tx = -std::floor(dw * 0.5f);
    *ty = -std::floor(dh * 0.5f);
}

void GR_GUI_ApplyTransform() {
    GRGuiLayout layout;
    if (g_GRGuiHooks.layout != nullptr) g_GRGuiHooks.layout(&layout);
    const int32_t W = g_GRDisplay.backBufferWidth, H = g_GRDisplay.backBufferHeight;
    int32_t x1, y1, x2, y2;
    GR_Window_GetAppSurfaceRect(&x1, &y1, &x2, &y2);
    float sx, sy, tx, ty;
    GR_GUI_ComputeTransform(layout, W, H, x2 - x1, y2 - y1, &sx, &sy, &tx, &ty);
    const float w = static_cast<float>(W), h = static_cast<float>(H);
    // Maps pixels counted from the top left, hence the half sizes. With a back buffer 800 high, sy
    // 4 and ty -360, pixel row 0 gives -(400 - 360) / 4 = -10.
    s_inverse = ScaleThenTranslate(1.0f / sx, 1.0f / sy, -(w * 0.5f + tx) / sx, -(h * 0.5f + ty) / sy, -1.0f);
    GR_Matrix_Set(kMatrixView, ScaleThenTranslate(sx, sy, tx, ty, 1.0f));
    GRTransformState& t = g_GRTransform;
    // Edges round outwards so that a partly covered unit counts as visible; the same figures give
    // a top of -10 and a bottom of (400 + 360) / 4 = 190.
    t.viewLeft = Edge(std::floor((-w / 2 - tx) / sx));
    t.viewRight = Edge(std::ceil((w / 2 - tx) / sx));
    t.viewTop = Edge(std::floor((-h / 2 - ty) / sy));
    t.viewBottom = Edge(std::ceil((h / 2 - ty) / sy));
    GR_InvalidateVisibleArea();
}

void GR_GUI_Begin() {
    const int32_t W = g_GRDisplay.backBufferWidth, H = g_GRDisplay.backBufferHeight;
    GR_SetViewport(0, 0, W, H);
    GR_Matrix_Set(kMatrixProjection, GR_Matrix_Ortho(static_cast<float>(W), -static_cast<float>(H), kDefaultNearPlane,
                                                     kDefaultFarPlane));
    GR_GUI_ApplyTransform();
    if (g_GRGuiHooks.drawing != nullptr) g_GRGuiHooks.drawing(true);
}

void GR_GUI_End() {
    if (g_GRGuiHooks.drawing != nullptr) g_GRGuiHooks.drawing(false);
}

const GRMatrix& GR_GUI_InverseView() { return s_inverse; }
