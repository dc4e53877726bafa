// The display, window and screen-saving built-ins of the Graphic family:
// thin front ends over the display queries (Linux/Graphics_DisplayM), the
// main window (Graphics/Graphics_Window) and the device's read-back. Changes
// that need a new device are only marked here; the reset runs at the next
// frame, outside any draw event.

#include <vector>

#include "Files/Code/Code_Arguments.h"
#include "Files/Code/Code_Array.h"
#include "Files/Function/Function_Builtin.h"
#include "Files/Function/Function_Graphics.h"
#include "Files/Function/Function_Graphics_Internal.h"
#include "Files/Graphics/Graphics_Views.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/Graphics_API/GR_Batch.h"
#include "Files/Graphics_API/GR_Capture.h"
#include "Files/Graphics_API/Graphics_D3D.h"
#include "Files/IO/IO_Main.h"
#include "Files/Run/Run_Main.h"
#include "Linux/Graphics_DisplayM.h"
#include "Platform/MemoryManager.h"

namespace {

using GraphicsBuiltins::Add;

int32_t Int(const ScriptValue* args, int32_t n) { return Arg_GetInt32(args, n); }
void SetBool(ScriptValue* result, bool value) { ScriptValue_SetReal(result, value ? 1 : 0); }
void MarkDisplayReset() { g_PendingDisplayReset = kDisplayResetNow; }

// --- display ---

GAME_BUILTIN(F_DisplayGetWidth) { ScriptValue_SetReal(result, GR_Display_GetScreenWidth()); }
GAME_BUILTIN(F_DisplayGetHeight) { ScriptValue_SetReal(result, GR_Display_GetScreenHeight()); }
GAME_BUILTIN(F_DisplayGetColourDepth) { ScriptValue_SetReal(result, GR_Display_GetColourDepth()); }
GAME_BUILTIN(F_DisplayGetFrequency) { ScriptValue_SetReal(result, GR_Display_GetFrequency()); }
GAME_BUILTIN(F_DisplayGetOrientation) { ScriptValue_SetReal(result, 0); }

// A mode change of the values given (> 0), then a device reset whether or not it took.
void ChangeDisplay(ScriptValue* result, int32_t width, int32_t height, int32_t frequency, int32_t depth) {
    SetBool(result, GR_Display_ChangeSettings(GR_Window_Handle(), width, height, frequency, depth));
    MarkDisplayReset();
}

GAME_BUILTIN(F_DisplaySetSize) { GAME_NEED_ARGS(2); ChangeDisplay(result, Int(args, 0), Int(args, 1), 0, 0); }
GAME_BUILTIN(F_DisplaySetColourDepth) { GAME_NEED_ARGS(1); ChangeDisplay(result, 0, 0, 0, Int(args, 0)); }
GAME_BUILTIN(F_DisplaySetFrequency) { GAME_NEED_ARGS(1); ChangeDisplay(result, 0, 0, Int(args, 0), 0); }
GAME_BUILTIN(F_DisplaySetAll) {
    GAME_NEED_ARGS(4);
    ChangeDisplay(result, Int(args, 0), Int(args, 1), Int(args, 2), Int(args, 3));
}
GAME_BUILTIN(F_DisplayTestAll) {
    GAME_NEED_ARGS(4);
    SetBool(result, GR_Display_TestSettings(Int(args, 0), Int(args, 1), Int(args, 2), Int(args, 3)));
}

GAME_BUILTIN(F_DisplayReset) {
    GAME_NEED_ARGS(2);
    GR_Display_SetAntialias(Int(args, 0));  // 2, 4, 8 or 16 samples; anything else none
    GR_Display_SetVSync(Arg_GetBool(args, 1));
    MarkDisplayReset();
}

GAME_BUILTIN(F_DisplayMouseGetX) { ScriptValue_SetReal(result, GR_Display_GetMouseX()); }
GAME_BUILTIN(F_DisplayMouseGetY) { ScriptValue_SetReal(result, GR_Display_GetMouseY()); }
GAME_BUILTIN(F_DisplayMouseSet) { GAME_NEED_ARGS(2); GR_Display_SetMouse(Int(args, 0), Int(args, 1)); }

// The batcher's three ways of streaming vertices are the method numbers.
GAME_BUILTIN(F_DisplayGetVertexBufferMethod) { ScriptValue_SetReal(result, GR_Batch_GetMethod()); }
GAME_BUILTIN(F_DisplaySetVertexBufferMethod) {
    GAME_NEED_ARGS(1);
    GR_Batch_SetMethod(Int(args, 0));
    ScriptValue_SetReal(result, 0);
}

GAME_BUILTIN(F_DisplayGetAlternateSync) { SetBool(result, g_GRDisplay.alternateSync); }
GAME_BUILTIN(F_DisplaySetAlternateSync) {
    GAME_NEED_ARGS(1);
    g_GRDisplay.alternateSync = Arg_GetBool(args, 0);
    MarkDisplayReset();
    ScriptValue_SetReal(result, 0);
}

// --- window ---

GAME_BUILTIN(F_WindowSetCaption) { GAME_NEED_ARGS(1); Graphics_WindowSetCaption(Arg_GetString(args, 0)); }
GAME_BUILTIN(F_WindowGetCaption) { ScriptValue_SetString(result, GR_Window_GetCaption()); }
GAME_BUILTIN(F_WindowSetCursor) { GAME_NEED_ARGS(1); GR_Window_SetCursor(Int(args, 0)); }
GAME_BUILTIN(F_WindowGetCursor) { ScriptValue_SetReal(result, GR_Window_GetCursor()); }
GAME_BUILTIN(F_WindowSetColour) { GAME_NEED_ARGS(1); GR_Window_SetColour(static_cast<uint32_t>(Int(args, 0))); }
GAME_BUILTIN(F_WindowGetColour) { ScriptValue_SetReal(result, GR_Window_GetColour() & 0xFFFFFFu); }
GAME_BUILTIN(F_WindowSetFullscreen) { GAME_NEED_ARGS(1); GR_Window_SetFullscreen(Arg_GetBool(args, 0)); }
GAME_BUILTIN(F_WindowGetFullscreen) { SetBool(result, GR_Window_GetFullscreen()); }
GAME_BUILTIN(F_WindowGetVisible) { SetBool(result, GR_Window_IsVisible()); }
GAME_BUILTIN(F_WindowSetPosition) { GAME_NEED_ARGS(2); GR_Window_SetPosition(Int(args, 0), Int(args, 1)); }
GAME_BUILTIN(F_WindowSetSize) { GAME_NEED_ARGS(2); GR_Window_SetSize(Int(args, 0), Int(args, 1)); }
GAME_BUILTIN(F_WindowSetRectangle) {
    GAME_NEED_ARGS(4);
    GR_Window_SetRectangle(Int(args, 0), Int(args, 1), Int(args, 2), Int(args, 3));
}
GAME_BUILTIN(F_WindowCenter) { GR_Window_Centre(); }
GAME_BUILTIN(F_WindowGetX) { ScriptValue_SetReal(result, GR_Window_GetX()); }
GAME_BUILTIN(F_WindowGetY) { ScriptValue_SetReal(result, GR_Window_GetY()); }
GAME_BUILTIN(F_WindowGetWidth) { ScriptValue_SetReal(result, GR_Window_GetWidth()); }
GAME_BUILTIN(F_WindowGetHeight) { ScriptValue_SetReal(result, GR_Window_GetHeight()); }
GAME_BUILTIN(F_WindowSetMinWidth) { GAME_NEED_ARGS(1); GR_Window_SetMinWidth(Int(args, 0)); }
GAME_BUILTIN(F_WindowSetMaxWidth) { GAME_NEED_ARGS(1); GR_Window_SetMaxWidth(Int(args, 0)); }
GAME_BUILTIN(F_WindowSetMinHeight) { GAME_NEED_ARGS(1); GR_Window_SetMinHeight(Int(args, 0)); }
GAME_BUILTIN(F_WindowSetMaxHeight) { GAME_NEED_ARGS(1); GR_Window_SetMaxHeight(Int(args, 0)); }

// One row of eight reals per display; an empty array without displays.
GAME_BUILTIN(F_WindowGetVisibleRects) {
    GAME_NEED_ARGS(4);
    double* rects = nullptr;
    const int32_t displays =
        GR_Window_GetVisibleRects(Arg_GetReal(args, 0), Arg_GetReal(args, 1), Arg_GetReal(args, 2), Arg_GetReal(args, 3), &rects);
    ScriptValue_Free(result);
    result->flags = 0;
    result->kind = VALUE_ARRAY;
    result->arr = ScriptArray_Create(result);
    for (int32_t i = 0; i < displays * 8; ++i) {
        ScriptValue value = ScriptValue_Undefined();
        ScriptValue_SetReal(&value, rects[i]);
        ScriptArray_SetElement(result, &value, i);
    }
    MemoryManager_Free(rects);
}

GAME_BUILTIN(F_WindowMouseGetX) { ScriptValue_SetReal(result, IO_GetDeviceMouseX(0)); }
GAME_BUILTIN(F_WindowMouseGetY) { ScriptValue_SetReal(result, IO_GetDeviceMouseY(0)); }
GAME_BUILTIN(F_WindowMouseSet) { GAME_NEED_ARGS(2); GR_Window_SetMouse(Int(args, 0), Int(args, 1)); }

// The mouse through one view's record of the last frame; where that view
// was not drawn, the window position as it is.
void ViewMouse(int32_t view, int32_t* roomX, int32_t* roomY) {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    GR_Window_GetAppSurfaceRect(&x1, &y1, &x2, &y2);
    const int32_t x = IO_GetDeviceMouseX(0) - x1, y = IO_GetDeviceMouseY(0) - y1;
    *roomX = x;
    *roomY = y;
    if (view >= 0 && view < kViewMappingRecordCount)
        GR_ViewMap_WindowToRoom(view, static_cast<float>(x), static_cast<float>(y), roomX, roomY);
}

GAME_BUILTIN(F_WindowViewMouseGetX) {
    GAME_NEED_ARGS(1);
    int32_t x = 0, y = 0;
    ViewMouse(Int(args, 0), &x, &y);
    ScriptValue_SetReal(result, x);
}
GAME_BUILTIN(F_WindowViewMouseGetY) {
    GAME_NEED_ARGS(1);
    int32_t x = 0, y = 0;
    ViewMouse(Int(args, 0), &x, &y);
    ScriptValue_SetReal(result, y);
}
GAME_BUILTIN(F_WindowViewsMouseGetX) { ScriptValue_SetReal(result, IO_GetMouseRoomX(0)); }
GAME_BUILTIN(F_WindowViewsMouseGetY) { ScriptValue_SetReal(result, IO_GetMouseRoomY(0)); }

// Kept for old scripts: the window's border, icons, stacking and sizing are the runner's.
GAME_BUILTIN(F_WindowNoEffect) {}
GAME_BUILTIN(F_WindowAnswerZero) { ScriptValue_SetReal(result, 0); }

// --- screen saving ---

// The size of what is bound as target 0: a surface, else the back buffer.
void TargetSize(int32_t* width, int32_t* height) {
    *width = g_GRDisplay.backBufferWidth;
    *height = g_GRDisplay.backBufferHeight;
    int32_t boundWidth = 0, boundHeight = 0;
    if (g_GRCaptureBoundTargetSize != nullptr && g_GRCaptureBoundTargetSize(&boundWidth, &boundHeight)) {
        *width = boundWidth;
        *height = boundHeight;
    }
}

// The rectangle of the target as an opaque RGBA PNG. A negative x or y
// shortens the rectangle by as much; the target's edges cut it; nothing is
// written when nothing is left.
void SaveScreen(const char* name, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (name == nullptr) return;
    if (x < 0) width += x, x = 0;
    if (y < 0) height += y, y = 0;
    if (width < 1 || height < 1) return;
    int32_t targetWidth = 0, targetHeight = 0;
    TargetSize(&targetWidth, &targetHeight);
    std::vector<uint32_t> pixels;
    if (!GR_Screen_ReadPixels(targetWidth, targetHeight, x, y, &width, &height, &pixels)) return;
    std::vector<uint8_t> rgba = GR_Pixels_ToRGBA(pixels.data(), pixels.size());
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 0xFF;
    write_png_file(name, rgba.data(), width, height);
}

GAME_BUILTIN(F_ScreenSave) {
    GAME_NEED_ARGS(1);
    int32_t width = 0, height = 0;
    TargetSize(&width, &height);
    SaveScreen(Arg_GetString(args, 0), 0, 0, width, height);
}

GAME_BUILTIN(F_ScreenSavePart) {
    GAME_NEED_ARGS(5);
    SaveScreen(Arg_GetString(args, 0), Int(args, 1), Int(args, 2), Int(args, 3), Int(args, 4));
}

}  // namespace

void Graphics_WindowSetCaption(const char* caption) { GR_Window_SetCaption(caption != nullptr ? caption : ""); }

void Function_Graphics_RegisterDisplay() {
    // --- display ---
    Add("display_get_width", F_DisplayGetWidth, 0);                  // () -> pixels
    Add("display_get_height", F_DisplayGetHeight, 0);                // () -> pixels
    Add("display_get_colordepth", F_DisplayGetColourDepth, 0);       // () -> bits or -1
    Add("display_get_frequency", F_DisplayGetFrequency, 0);          // () -> hertz or -1
    Add("display_get_orientation", F_DisplayGetOrientation, 0);      // () -> 0
    Add("display_set_size", F_DisplaySetSize, 2);                    // (width, height) -> bool
    Add("display_set_colordepth", F_DisplaySetColourDepth, 1);       // (depth) -> bool
    Add("display_set_frequency", F_DisplaySetFrequency, 1);          // (frequency) -> bool
    Add("display_set_all", F_DisplaySetAll, 4);                      // (width, height, frequency, depth) -> bool
    Add("display_test_all", F_DisplayTestAll, 4);                    // (width, height, frequency, depth) -> bool
    Add("display_reset", F_DisplayReset, 2);                         // (antialias, vsync)
    Add("display_mouse_get_x", F_DisplayMouseGetX, 0);               // () -> x
    Add("display_mouse_get_y", F_DisplayMouseGetY, 0);               // () -> y
    Add("display_mouse_set", F_DisplayMouseSet, 2);                  // (x, y)
    Add("display_get_windows_vertex_buffer_method", F_DisplayGetVertexBufferMethod, 0);  // () -> 0..2
    Add("display_set_windows_vertex_buffer_method", F_DisplaySetVertexBufferMethod, 1);  // (method) -> 0
    Add("display_get_windows_alternate_sync", F_DisplayGetAlternateSync, 0);             // () -> bool
    Add("display_set_windows_alternate_sync", F_DisplaySetAlternateSync, 1);             // (enable) -> 0

    // --- window ---
    Add("window_set_caption", F_WindowSetCaption, 1);                // (caption)
    Add("window_get_caption", F_WindowGetCaption, 0);                // () -> string
    Add("window_set_cursor", F_WindowSetCursor, 1);                  // (cursor)
    Add("window_get_cursor", F_WindowGetCursor, 0);                  // () -> cursor
    Add("window_set_colour", F_WindowSetColour, 1);                  // (colour)
    Add("window_set_color", F_WindowSetColour, 1);                   // (colour)
    Add("window_get_colour", F_WindowGetColour, 0);                  // () -> colour
    Add("window_get_color", F_WindowGetColour, 0);                   // () -> colour
    Add("window_set_fullscreen", F_WindowSetFullscreen, 1);          // (full)
    Add("window_get_fullscreen", F_WindowGetFullscreen, 0);          // () -> bool
    Add("window_get_visible", F_WindowGetVisible, 0);                // () -> bool
    Add("window_set_position", F_WindowSetPosition, 2);              // (x, y)
    Add("window_set_size", F_WindowSetSize, 2);                      // (width, height)
    Add("window_set_rectangle", F_WindowSetRectangle, 4);            // (x, y, width, height)
    Add("window_center", F_WindowCenter, 0);                         // ()
    Add("window_get_x", F_WindowGetX, 0);                            // () -> x
    Add("window_get_y", F_WindowGetY, 0);                            // () -> y
    Add("window_get_width", F_WindowGetWidth, 0);                    // () -> width
    Add("window_get_height", F_WindowGetHeight, 0);                  // () -> height
    Add("window_set_min_width", F_WindowSetMinWidth, 1);             // (width)
    Add("window_set_max_width", F_WindowSetMaxWidth, 1);             // (width)
    Add("window_set_min_height", F_WindowSetMinHeight, 1);           // (height)
    Add("window_set_max_height", F_WindowSetMaxHeight, 1);           // (height)
    Add("window_get_visible_rects", F_WindowGetVisibleRects, 4);     // (x1, y1, x2, y2) -> array
    Add("window_mouse_get_x", F_WindowMouseGetX, 0);                 // () -> x
    Add("window_mouse_get_y", F_WindowMouseGetY, 0);                 // () -> y
    Add("window_mouse_set", F_WindowMouseSet, 2);                    // (x, y)
    Add("window_view_mouse_get_x", F_WindowViewMouseGetX, 1);        // (view) -> x
    Add("window_view_mouse_get_y", F_WindowViewMouseGetY, 1);        // (view) -> y
    Add("window_views_mouse_get_x", F_WindowViewsMouseGetX, 0);      // () -> x
    Add("window_views_mouse_get_y", F_WindowViewsMouseGetY, 0);      // () -> y
    Add("window_set_visible", F_WindowNoEffect, 1);                  // (value)
    Add("window_set_showborder", F_WindowNoEffect, 1);               // (value)
    Add("window_set_showicons", F_WindowNoEffect, 1);                // (value)
    Add("window_set_stayontop", F_WindowNoEffect, 1);                // (value)
    Add("window_set_sizeable", F_WindowNoEffect, 1);                 // (value)
    Add("window_get_showborder", F_WindowAnswerZero, 0);             // () -> 0
    Add("window_get_showicons", F_WindowAnswerZero, 0);              // () -> 0
    Add("window_get_stayontop", F_WindowAnswerZero, 0);              // () -> 0
    Add("window_get_sizeable", F_WindowAnswerZero, 0);               // () -> 0
    Add("window_default", F_WindowNoEffect, 0);                      // ()
    Add("window_view_mouse_set", F_WindowNoEffect, 3);               // (view, x, y)
    Add("window_views_mouse_set", F_WindowNoEffect, 2);              // (x, y)

    // --- screen saving ---
    Add("screen_save", F_ScreenSave, 1);                             // (file name)
    Add("screen_save_part", F_ScreenSavePart, 5);                    // (file name, x, y, width, height)
}
