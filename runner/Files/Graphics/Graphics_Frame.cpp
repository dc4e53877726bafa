#include "Files/Graphics/Graphics_Frame.h"

#include "Files/Graphics_API/Graphics_D3D.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Instance/Instance_Services.h"
#include "Files/Room/Room_Class.h"

void DrawRoom() {
    // The frame render (views, draw events, backgrounds, instances) fills in the rest of the frame.
    const GRDisplayState& d = g_GRDisplay;
    GR_SetViewport(0, 0, d.backBufferWidth, d.backBufferHeight);
    GR_SetViewProjection(0.0f, 0.0f, static_cast<float>(d.backBufferWidth), static_cast<float>(d.backBufferHeight),
                         0.0f);
    const CRoom* room = g_pRunRoom;
    if (room == nullptr) return;
    GR_InvalidateVisibleArea();
    uint32_t flags = 0;
    if (g_GRTransform.mode3D) flags |= kGRClearDepth;
    if (room->m_ShowColour != 0) flags |= kGRClearTarget;
    if (flags == 0) return;
    flags |= kGRClearDepth | kGRClearStencil;
    GR_D3D_Clear(static_cast<uint32_t>(room->m_BackgroundColour) | 0xFF000000u, 1.0f, 0, flags);
}
