#pragma once
// The GUI layer's camera: a y-down orthographic projection over the back
// buffer and a view transform that scales the layer's own size onto the
// letterbox rectangle (size mode) or applies the script's scales and offsets
// (maximise mode). The GUI built-ins keep the layout; the layer reads it
// through a hook and tells them while the Draw GUI events run. Main thread only.

#include <cstdint>

#include "Files/Graphics_API/GR_Device.h"

// The layout as the GUI built-ins keep it.
struct GRGuiLayout {
    int32_t width = -1, height = -1;  // size mode; negative: the back buffer's
    bool maximise = false;
    float xScale = 1.0f, yScale = 1.0f;  // maximise mode
    bool hasXOffset = false, hasYOffset = false;
    float xOffset = 0.0f, yOffset = 0.0f;
};

// Installed by whoever keeps the layout (the GUI built-ins); null: the
// default layout, the back buffer 1:1.
struct GRGuiHooks {
    void (*layout)(GRGuiLayout* out);
    void (*drawing)(bool on);  // the Draw GUI events begin (true) and end (false)
};
extern GRGuiHooks g_GRGuiHooks;

// The view scale and translation of a layout over a back buffer of W x H
// whose letterbox rectangle is dw x dh.
void GR_GUI_ComputeTransform(const GRGuiLayout& layout, int32_t backWidth, int32_t backHeight, int32_t drawnWidth,
                             int32_t drawnHeight, float* sx, float* sy, float* tx, float* ty);
// Viewport and projection of the layer, then its transform; the Draw GUI events follow.
void GR_GUI_Begin();
// The transform alone, with the visible rectangle (also when the layout changes during a GUI event).
void GR_GUI_ApplyTransform();
// After the Draw GUI events.
void GR_GUI_End();
// The inverse of the last GUI view (window pixels back to GUI coordinates).
const GRMatrix& GR_GUI_InverseView();
