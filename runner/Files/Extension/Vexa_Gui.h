#pragma once
// GUI layer, device mouse and virtual key built-ins: the size and scaling of
// the layer drawn in the Draw GUI events, the screen's pixel density, the
// application surface's switches and position, each mouse device in room,
// window and GUI coordinates, and the on-screen virtual keys.

#include <cstdint>

#include "Files/Extension/Vexa_Common.h"

constexpr float kGuiNoOffset = 2147483648.0f;  // 2 to the 31st: no offset
constexpr double kDefaultDpi = 96.0;

// The GUI layer's settings, which the GUI transform of the drawing core reads.
struct GuiLayerSettings {
    int32_t width = -1;   // -1: the back buffer's size
    int32_t height = -1;
    bool maximise = false;
    float xScale = 1.0f, yScale = 1.0f;
    float xOffset = kGuiNoOffset, yOffset = kGuiNoOffset;
    bool drawing = false;  // set while the Draw GUI events run
};
extern GuiLayerSettings g_GuiLayerSettings;

// The application surface's switches, which the frame render reads.
struct AppSurfaceSwitches {
    bool enabled = true;
    bool autoDraw = true;
    int32_t width = -1, height = -1;
    int32_t previousWidth = -1, previousHeight = -1;
};
extern AppSurfaceSwitches g_AppSurfaceSwitches;

// What these built-ins need of the graphics layer; a null hook gives the default on its line.
struct GuiServices {
    void (*applyGuiTransform)();  // GR_GUI_ApplyTransform of the drawing core; null: nothing yet
    // The application surface's rectangle in the window. Null: 0, 0 and the back buffer's size.
    void (*appSurfaceRect)(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom);
    bool (*displayDpi)(double* x, double* y);  // null or false: 96
};
extern GuiServices g_GuiServices;
void GuiServices_Reset();
// Settings and switches back to the start.
void GuiLayer_Reset();

// A device's mouse position in GUI coordinates (false for a device outside 0 to 9).
bool Gui_DeviceMouseToGui(int32_t device, bool vertical, double* out);

VEXA_BUILTIN(F_DisplayGetDpiX);                 // display_get_dpi_x()
VEXA_BUILTIN(F_DisplayGetDpiY);                 // display_get_dpi_y()
VEXA_BUILTIN(F_DisplaySetGuiSize);              // display_set_gui_size(w, h)
VEXA_BUILTIN(F_DisplayGetGuiWidth);             // display_get_gui_width()
VEXA_BUILTIN(F_DisplayGetGuiHeight);            // display_get_gui_height()
VEXA_BUILTIN(F_DisplaySetGuiMaximise);          // display_set_gui_maximise(xscale, yscale[, xoff, yoff])
VEXA_BUILTIN(F_DeviceMouseXToGui);              // device_mouse_x_to_gui(device)
VEXA_BUILTIN(F_DeviceMouseYToGui);              // device_mouse_y_to_gui(device)
VEXA_BUILTIN(F_ApplicationSurfaceDrawEnable);   // application_surface_draw_enable(flag)
VEXA_BUILTIN(F_ApplicationSurfaceEnable);       // application_surface_enable(flag)
VEXA_BUILTIN(F_ApplicationSurfaceIsEnabled);    // application_surface_is_enabled()
VEXA_BUILTIN(F_ApplicationGetPosition);         // application_get_position()
VEXA_BUILTIN(F_DeviceMouseCheckButton);         // device_mouse_check_button(device, button)
VEXA_BUILTIN(F_DeviceMouseCheckButtonPressed);  // device_mouse_check_button_pressed(device, button)
VEXA_BUILTIN(F_DeviceMouseCheckButtonReleased); // device_mouse_check_button_released(device, button)
VEXA_BUILTIN(F_DeviceMouseX);                   // device_mouse_x(device)
VEXA_BUILTIN(F_DeviceMouseY);                   // device_mouse_y(device)
VEXA_BUILTIN(F_DeviceMouseRawX);                // device_mouse_raw_x(device)
VEXA_BUILTIN(F_DeviceMouseRawY);                // device_mouse_raw_y(device)
VEXA_BUILTIN(F_VirtualKeyAdd);                  // virtual_key_add(x, y, w, h, key)
VEXA_BUILTIN(F_VirtualKeyDelete);               // virtual_key_delete(handle)
VEXA_BUILTIN(F_VirtualKeyShow);                 // virtual_key_show(handle)
VEXA_BUILTIN(F_VirtualKeyHide);                 // virtual_key_hide(handle)
