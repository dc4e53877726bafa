/*
 * Chooses and makes the graphics back end: an installed factory comes first, then the recording
 * device for a headless run, then OpenGL. Making a device does not store it in the global pointer;
 * the caller does that.
 */
#include "Files/Graphics_API/GR_Device.h"

#include "Files/Graphics_API/GR_DeviceRecording.h"
#include "Files/Graphics_API/Linux/GR_DeviceGLM.h"
#include "Platform/Console.h"
#include "Platform/Switches.h"

IGraphicsDevice* g_pGRDevice = nullptr;

namespace {
GRDeviceFactory s_factory = nullptr;
}

// Strips and fans share vertices: two triangles take 4 there and 6 in a list.
uint32_t GR_PrimitiveVertexCount(GRPrimitive kind, uint32_t primitives) {
    switch (kind) {
        case GRPT_POINTLIST: return primitives;
        case GRPT_LINELIST: return primitives * 2;
        case GRPT_LINESTRIP: return primitives + 1;
        case GRPT_TRIANGLELIST: return primitives * 3;
        case GRPT_TRIANGLESTRIP:
        case GRPT_TRIANGLEFAN: return primitives + 2;
        default: return 0;
    }
}

void GR_Device_SetFactory(GRDeviceFactory factory) { s_factory = factory; }

IGraphicsDevice* GR_Device_Make() {
    if (s_factory != nullptr) return s_factory();
    if (g_isHeadless) {
        auto* device = new GRDeviceRecording();
        device->recordStates = false;  // nobody reads the journal of a headless run
        TraceConsole->Output("Graphics device: recording back end active (headless: no window, nothing is drawn)\n");
        return device;
    }
    return GR_DeviceGL_Make();
}
