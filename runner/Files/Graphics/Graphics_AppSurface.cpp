/*
 * Keeps the application surface in step with its switches and stretches it onto the window.
 * AppSurface_Prepare settles whether the surface exists and at what size, and sets
 * appSurfaceInUse. AppSurface_BeginViews makes it the target or clears that flag on failure;
 * AppSurface_EndViews and AppSurface_DrawToWindow act only while it is set, so Prepare has to run
 * first.
 */
#include "Files/Graphics/Graphics_AppSurface.h"

#include "Files/Extension/Vexa_Gui.h"
#include "Files/Graphics/Graphics_Surface.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics/Graphics_Views.h"
#include "Files/Graphics_API/Graphics_D3D.h"
#include "Files/Graphics_API/Graphics_Flush.h"
#include "Files/Graphics_API/RenderStateCache.h"
#include "Files/Runner/GameHeader.h"
#include "Files/Variable/Variable_RunState.h"

AppSurfaceSwitches* g_GRAppSurfaceSwitches = nullptr;

namespace {

struct AppSurfaceFrame {
    bool enabledLastFrame = true;
    bool resizePending = false;
    int32_t pendingWidth = 0, pendingHeight = 0;
    int32_t width = -1, height = -1;  // when no switches record keeps them
};
AppSurfaceFrame s_app;

// Without a switches record, both enabling and automatic drawing count as on.
bool Enabled() { return g_GRAppSurfaceSwitches == nullptr || g_GRAppSurfaceSwitches->enabled; }
bool AutoDraw() { return g_GRAppSurfaceSwitches == nullptr || g_GRAppSurfaceSwitches->autoDraw; }

// The size the frame keeps: in the switches record, where the enable built-in
// remembers it for re-enabling.
int32_t& Width() { return g_GRAppSurfaceSwitches != nullptr ? g_GRAppSurfaceSwitches->width : s_app.width; }
int32_t& Height() { return g_GRAppSurfaceSwitches != nullptr ? g_GRAppSurfaceSwitches->height : s_app.height; }

// Writes the remembered size and the frame's size together; Width and Height return references, so
// the assignments land in whichever record is in use.
void Keep(int32_t width, int32_t height) {
    Width() = width;
    Height() = height;
    g_GRFrame.appSurfaceWidth = width;
    g_GRFrame.appSurfaceHeight = height;
}

}  // namespace

void AppSurface_ResetState() {
    s_app = AppSurfaceFrame{};
    Surface_SetApplicationSize(-1, -1);
    g_RunState.applicationSurface = kApplicationSurfaceNone;
}

// Only notes the size. A later request replaces an earlier one, and it waits until
// AppSurface_Prepare runs with the surface enabled and present.
void AppSurface_RequestResize(int32_t width, int32_t height) {
    s_app.resizePending = true;
    s_app.pendingWidth = width;
    s_app.pendingHeight = height;
}

void AppSurface_Prepare() {
    int32_t& id = g_RunState.applicationSurface;
    if (!Enabled()) {
        // While disabled, the remembered size is overwritten with the back buffer's, which is why
        // re-enabling below takes previousWidth and previousHeight instead.
        Keep(g_GRDisplay.backBufferWidth, g_GRDisplay.backBufferHeight);
        if (Surface_Exists(id)) Surface_Free(id, true);
        id = kApplicationSurfaceNone;
        s_app.enabledLastFrame = false;
        g_GRFrame.appSurfaceInUse = false;
        return;
    }
    if (!s_app.enabledLastFrame && g_GRAppSurfaceSwitches != nullptr && g_GRAppSurfaceSwitches->previousWidth > 0 &&
        g_GRAppSurfaceSwitches->previousHeight > 0)
        Keep(g_GRAppSurfaceSwitches->previousWidth, g_GRAppSurfaceSwitches->previousHeight);
    // A size not yet set, such as the initial -1, falls back to the default size.
    if (Width() <= 0 || Height() <= 0) Keep(g_ApplicationSurfaceWidth, g_ApplicationSurfaceHeight);
    if (id < 0 || !Surface_Exists(id)) {
        id = Surface_Create(Width(), Height(), -1);
        if (id < 0) id = kApplicationSurfaceNone;
        Surface_SetApplicationSize(Width(), Height());
        g_GRDisplay.windowedWidth = Width();
        g_GRDisplay.windowedHeight = Height();
    }
    // Runs after creation, so a surface made just above can be resized in the same call.
    if (s_app.resizePending && id >= 0) {
        s_app.resizePending = false;
        Surface_Resize(id, s_app.pendingWidth, s_app.pendingHeight);
        Keep(s_app.pendingWidth, s_app.pendingHeight);
        if (!Surface_Exists(id)) id = kApplicationSurfaceNone;  // the new size could not be made
    }
    // Copies the remembered size into the frame, needed when none of the branches above called
    // Keep.
    Keep(Width(), Height());
    s_app.enabledLastFrame = true;
    g_GRFrame.appSurfaceInUse = id >= 0;
    if (!g_GRFrame.appSurfaceInUse) Keep(g_GRDisplay.backBufferWidth, g_GRDisplay.backBufferHeight);
}

bool AppSurface_BeginViews() {
    if (g_GRFrame.appSurfaceInUse && !Surface_SetTarget(0, g_RunState.applicationSurface)) {
        g_GRFrame.appSurfaceInUse = false;
        // Sets the frame's fields directly instead of through Keep, so the remembered surface size
        // survives for the next AppSurface_Prepare.
        g_GRFrame.appSurfaceWidth = g_GRDisplay.backBufferWidth;
        g_GRFrame.appSurfaceHeight = g_GRDisplay.backBufferHeight;
    }
    return g_GRFrame.appSurfaceInUse;
}

void AppSurface_EndViews() {
    if (g_GRFrame.appSurfaceInUse) Surface_ResetTarget();
}

void AppSurface_DrawToWindow() {
    if (!AutoDraw() || !g_GRFrame.appSurfaceInUse) return;
    GR_DrawAppSurface(g_RunState.applicationSurface, 0.0f, 0.0f, static_cast<float>(g_GRDisplay.backBufferWidth),
                      static_cast<float>(g_GRDisplay.backBufferHeight), g_GRDisplay.keepAspect,
                      g_GRDisplay.interpolate, true);
}

void GR_DrawAppSurface(int32_t surface, float x, float y, float width, float height, bool keepAspect, bool,
                       bool ownStates) {
    // Draws already queued go out before the states below change.
    GraphicsFlush();
    const SurfaceEntry* entry = Surface_Find(surface);
    if (entry == nullptr || GR_Texture_GetObject(entry->texture) == nullptr) return;
    if (ownStates) {
        for (const int32_t state : {kRS_ZEnable, kRS_Lighting, kRS_FogEnable, kRS_AlphaBlendEnable,
                                    kRS_AlphaTestEnable, kRS_StencilEnable})
            GR_TranslateRenderState(state, 0);
        GR_TranslateRenderState(kRS_CullMode, 1);  // none
    }
    if (keepAspect && entry->width > 0 && entry->height > 0) {
        // Fits the surface inside the area and centres it. A 640 by 480 surface in 1920 by 1080 is
        // drawn 1440 wide with x moved by 240; in 800 by 800 it is drawn 600 high with y moved by
        // 100.
        const float aspect = static_cast<float>(entry->width) / static_cast<float>(entry->height);
        if (height > width / aspect) {
            const float drawn = static_cast<float>(entry->height) / static_cast<float>(entry->width) * width;
            y += (height - drawn) * 0.5f;
            height = drawn;
        } else if (height < width / aspect) {
            const float drawn = height * aspect;
            x += (width - drawn) * 0.5f;
            width = drawn;
        }
    }
    Surface_DrawStretched(surface, x, y, width, height, 0xFFFFFF, 1.0f);
    // Flushed before the cached states return, so the stretched surface is drawn under the states
    // set above.
    GraphicsFlush();
    if (ownStates) RenderStateCache::ApplyAll();
}
