/*
 * Keeps the GUI layer's size and scaling, the application surface switches and a set of graphics
 * hooks as global state, and gives scripts access to them along with device mouse positions and
 * on-screen virtual keys. The setters store the new values first and then run the transform hook,
 * but only while GUI drawing is in progress. Mouse conversion combines a device's window position,
 * the surface rectangle and the GUI size, falling back to the back buffer when no rectangle hook
 * is installed. Virtual keys live in a shared table, and scripts hold one-based handles into it.
 */
#include "Files/Extension/Vexa_Gui.h"

#include <cmath>

#include "Files/Code/Code_Arguments.h"
#include "Files/Code/Code_Array.h"
#include "Files/Extension/Vexa_Input.h"
#include "Files/IO/IO_Main.h"
#include "Files/IO/IO_VirtualButtons.h"
#include "Files/Variable/Variable_RunState.h"

GuiLayerSettings g_GuiLayerSettings;
AppSurfaceSwitches g_AppSurfaceSwitches;
GuiServices g_GuiServices = {};

void GuiServices_Reset() { g_GuiServices = GuiServices{}; }

void GuiLayer_Reset() {
    g_GuiLayerSettings = GuiLayerSettings{};
    g_AppSurfaceSwitches = AppSurfaceSwitches{};
}

namespace {

// Without a hook the surface is taken to fill the back buffer, so both edges are 0 and the mouse
// conversion subtracts nothing.
void AppSurfaceRect(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) {
    if (g_GuiServices.appSurfaceRect != nullptr) return g_GuiServices.appSurfaceRect(left, top, right, bottom);
    *left = *top = 0;
    *right = g_RunState.backBufferWidth;
    *bottom = g_RunState.backBufferHeight;
}

// Outside GUI drawing a setter only stores its values; during it the hook must run at once, or the
// rest of that drawing would keep the former transform.
void ApplyWhileDrawing() {
    if (g_GuiLayerSettings.drawing && g_GuiServices.applyGuiTransform != nullptr) g_GuiServices.applyGuiTransform();
}

// With no argument, or with a device the conversion rejects, the result is left as the caller
// passed it.
void DeviceMouseGui(ScriptValue* result, int32_t argc, ScriptValue* args, bool vertical) {
    double value = 0.0;
    if (argc >= 1 && Gui_DeviceMouseToGui(Arg_GetInt32(args, 0), vertical, &value)) ScriptValue_SetReal(result, value);
}

// The device and button arguments of the device mouse tests: nearest integer, ties to even.
void DeviceMouseCheck(ScriptValue* result, int32_t argc, ScriptValue* args,
                      void (*check)(ScriptValue*, int32_t, int32_t)) {
    // Scripts pass the device first and the button second, while the check functions take the
    // button first, so the two arguments are swapped here.
    if (argc < 2) return ScriptValue_SetReal(result, 0.0);
    check(result, Vexa_PayloadRound(&args[1]), Vexa_PayloadRound(&args[0]));
}

// A virtual key handle's record index, or -1 after the checks' report.
int32_t VirtualKeyIndex(int32_t argc, ScriptValue* args) {
    if (argc != 1) {
        Error_Report(kIllegalArgumentCount, false);
        return -1;
    }
    if (!Vexa_IsReal(&args[0])) {
        Error_Report("Illegal argument", false);
        return -1;
    }
    // Handles are the table index plus one: handle 1 gives index 0, and handle 0, which a failed
    // add returns, gives -1 and is rejected below.
    const int32_t index = Vexa_PayloadTrunc(&args[0]) - 1;
    if (index < 0 || index >= g_VirtualButtonCount) {
        Error_Report("Illegal virtual key handle", false);
        return -1;
    }
    return index;
}

}  // namespace

// Scales the distance from the surface's edge to GUI units. With a back buffer 1280 wide, a left
// edge of 160 and a GUI width of 480, the span is 960 and the scale 0.5, so window x 400 becomes
// 200 - 80 = 120. When false is returned, the output is not written.
bool Gui_DeviceMouseToGui(int32_t device, bool vertical, double* out) {
    if (device < 0 || device >= kIOMouseDevices) return false;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    AppSurfaceRect(&left, &top, &right, &bottom);
    const int32_t window = vertical ? IO_GetDeviceMouseY(device) : IO_GetDeviceMouseX(device);
    const int32_t edge = vertical ? top : left;
    const int32_t gui = vertical ? g_GuiLayerSettings.height : g_GuiLayerSettings.width;
    // A negative size means the layer follows the back buffer, so the position is only shifted by
    // the edge and not scaled.
    if (gui < 0) {
        *out = window - edge;
        return true;
    }
    const int32_t backBuffer = vertical ? g_RunState.backBufferHeight : g_RunState.backBufferWidth;
    // The edge is subtracted twice because the margins on both sides are taken to be equal. A span
    // of 0 would divide by zero, so the scale becomes 0 then.
    const float span = static_cast<float>(backBuffer - 2 * edge);
    const float scale = span != 0.0f ? static_cast<float>(gui) / span : 0.0f;
    *out = std::floor(static_cast<float>(window) * scale - static_cast<float>(edge) * scale);
    return true;
}

// --- display and GUI size ----------------------------------------------------------------------

VEXA_BUILTIN(F_DisplayGetDpiX) {
    double x = kDefaultDpi, y = kDefaultDpi;
    // The hook may have written to x before returning false, so the default is assigned again on
    // failure.
    if (g_GuiServices.displayDpi == nullptr || !g_GuiServices.displayDpi(&x, &y)) x = kDefaultDpi;
    ScriptValue_SetReal(result, x);
}

VEXA_BUILTIN(F_DisplayGetDpiY) {
    double x = kDefaultDpi, y = kDefaultDpi;
    if (g_GuiServices.displayDpi == nullptr || !g_GuiServices.displayDpi(&x, &y)) y = kDefaultDpi;
    ScriptValue_SetReal(result, y);
}

VEXA_BUILTIN(F_DisplaySetGuiSize) {
    GuiLayerSettings& gui = g_GuiLayerSettings;
    // A missing argument keeps the current size, while the maximise flag, scales and offsets are
    // reset whatever the count, so nothing from an earlier maximise call survives.
    gui.width = argc >= 1 ? Arg_GetInt32(args, 0) : gui.width;
    gui.height = argc >= 2 ? Arg_GetInt32(args, 1) : gui.height;
    gui.maximise = false;
    gui.xScale = gui.yScale = 1.0f;
    gui.xOffset = gui.yOffset = kGuiNoOffset;
    // This comes after the last field is stored, so that the hook finds the complete new settings.
    ApplyWhileDrawing();
    ScriptValue_SetReal(result, 0.0);
}

VEXA_BUILTIN(F_DisplayGetGuiWidth) {
    const int32_t w = g_GuiLayerSettings.width;
    // Zero counts as a set size and is returned as it is; only negative values fall back to the
    // back buffer.
    ScriptValue_SetReal(result, w >= 0 ? w : g_RunState.backBufferWidth);
}

VEXA_BUILTIN(F_DisplayGetGuiHeight) {
    const int32_t h = g_GuiLayerSettings.height;
    ScriptValue_SetReal(result, h >= 0 ? h : g_RunState.backBufferHeight);
}

VEXA_BUILTIN(F_DisplaySetGuiMaximise) {
    GuiLayerSettings& gui = g_GuiLayerSettings;
    // The defaults are stored before the arguments are looked at, so an omitted scale becomes 1
    // and an omitted offset becomes none, instead of keeping a value from an earlier call.
    gui.xOffset = gui.yOffset = kGuiNoOffset;
    gui.maximise = true;
    gui.xScale = gui.yScale = 1.0f;
    gui.width = gui.height = -1;
    if (argc >= 1) gui.xScale = Arg_GetFloat(args, 0);
    if (argc >= 2) gui.yScale = Arg_GetFloat(args, 1);
    if (argc >= 3) gui.xOffset = Arg_GetFloat(args, 2);
    if (argc >= 4) gui.yOffset = Arg_GetFloat(args, 3);
    ApplyWhileDrawing();
}

VEXA_BUILTIN(F_DeviceMouseXToGui) { DeviceMouseGui(result, argc, args, false); }
VEXA_BUILTIN(F_DeviceMouseYToGui) { DeviceMouseGui(result, argc, args, true); }

// --- application surface -----------------------------------------------------------------------

VEXA_BUILTIN(F_ApplicationSurfaceDrawEnable) {
    // The comparison is strict, so exactly 0.5 turns drawing off. Without an argument the switch
    // stays as it was.
    if (argc >= 1) g_AppSurfaceSwitches.autoDraw = Arg_GetReal(args, 0) > 0.5;
}

VEXA_BUILTIN(F_ApplicationSurfaceEnable) {
    if (argc < 1) return;
    AppSurfaceSwitches& s = g_AppSurfaceSwitches;
    // The size is remembered only when the surface was enabled before this call, so disabling it
    // twice in a row does not overwrite the remembered size the second time.
    if (s.enabled) {
        s.previousWidth = s.width;
        s.previousHeight = s.height;
    }
    s.enabled = Arg_GetReal(args, 0) > 0.5;
}

VEXA_BUILTIN(F_ApplicationSurfaceIsEnabled) { ScriptValue_SetReal(result, g_AppSurfaceSwitches.enabled ? 1.0 : 0.0); }

VEXA_BUILTIN(F_ApplicationGetPosition) {
    int32_t rect[4] = {};
    AppSurfaceRect(&rect[0], &rect[1], &rect[2], &rect[3]);
    for (int32_t i = 0; i < 4; ++i) {
        // The elements are left, top, right and bottom, in that order. An element whose slot comes
        // back null is skipped and the others are still written.
        if (ScriptValue* slot = ScriptValue_ArrayElementForWrite(result, i)) *slot = ScriptValue_Real(rect[i]);
    }
}

// --- device mouse ------------------------------------------------------------------------------

VEXA_BUILTIN(F_DeviceMouseCheckButton) { DeviceMouseCheck(result, argc, args, Input_CheckMouseButton); }
VEXA_BUILTIN(F_DeviceMouseCheckButtonPressed) {
    DeviceMouseCheck(result, argc, args, Input_CheckMouseButtonPressed);
}
VEXA_BUILTIN(F_DeviceMouseCheckButtonReleased) {
    DeviceMouseCheck(result, argc, args, Input_CheckMouseButtonReleased);
}

VEXA_BUILTIN(F_DeviceMouseX) {
    // Without an argument device 0 is read.
    ScriptValue_SetReal(result, IO_GetMouseRoomX(argc >= 1 ? Vexa_PayloadRound(&args[0]) : 0));
}
VEXA_BUILTIN(F_DeviceMouseY) {
    ScriptValue_SetReal(result, IO_GetMouseRoomY(argc >= 1 ? Vexa_PayloadRound(&args[0]) : 0));
}
VEXA_BUILTIN(F_DeviceMouseRawX) { ScriptValue_SetReal(result, IO_GetDeviceMouseX(argc >= 1 ? Arg_GetInt32(args, 0) : 0)); }
VEXA_BUILTIN(F_DeviceMouseRawY) { ScriptValue_SetReal(result, IO_GetDeviceMouseY(argc >= 1 ? Arg_GetInt32(args, 0) : 0)); }

// --- virtual keys ------------------------------------------------------------------------------

VEXA_BUILTIN(F_VirtualKeyAdd) {
    // Zero is stored first so that each early return below reports failure; a real handle starts
    // at 1.
    ScriptValue_SetReal(result, 0.0);
    if (argc != 5) return Error_Report(kIllegalArgumentCount, false);
    for (int32_t i = 0; i < 5; ++i)
        if (!Vexa_IsReal(&args[i])) return Error_Report(kIllegalArgumentType, false);
    // This runs only after all five arguments have passed, and before the search for a free slot.
    IO_CreateVirtualButtons();
    VirtualButton* key = IO_FindFreeVirtualButton();
    if (key == nullptr) return;
    key->left = Vexa_PayloadTrunc(&args[0]);
    key->top = Vexa_PayloadTrunc(&args[1]);
    key->width = Vexa_PayloadTrunc(&args[2]);
    key->height = Vexa_PayloadTrunc(&args[3]);
    key->keyCode = Vexa_PayloadTrunc(&args[4]);
    // The far edges are stored beside the size, so code that moves or resizes a key must update
    // both: left 10 and width 32 give right 42.
    key->right = key->left + key->width;
    key->bottom = key->top + key->height;
    key->textureU = key->textureV = 0;
    key->mouseButton = 0;
    key->flags = kVirtualButtonInUse;  // hidden until shown
    ScriptValue_SetReal(result, key->index + 1);
}

VEXA_BUILTIN(F_VirtualKeyDelete) {
    ScriptValue_SetReal(result, 0.0);
    const int32_t index = VirtualKeyIndex(argc, args);
    // Clearing the whole word drops the in-use and visible bits together; the other fields stay
    // until an add fills the slot again.
    if (index >= 0) g_pVirtualButtons[index].flags = 0;
}

VEXA_BUILTIN(F_VirtualKeyShow) {
    ScriptValue_SetReal(result, 0.0);
    const int32_t index = VirtualKeyIndex(argc, args);
    if (index >= 0) g_pVirtualButtons[index].flags |= kVirtualButtonVisible;
}

VEXA_BUILTIN(F_VirtualKeyHide) {
    ScriptValue_SetReal(result, 0.0);
    const int32_t index = VirtualKeyIndex(argc, args);
    // The complement is computed as an int, hence the cast back to 16 bits. Only the visible bit
    // is cleared, so a hidden key keeps its slot and handle.
    if (index >= 0) g_pVirtualButtons[index].flags &= static_cast<uint16_t>(~kVirtualButtonVisible);
}
