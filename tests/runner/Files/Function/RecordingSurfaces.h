#pragma once
// Test support: the graphics layer on a recording device (which keeps every
// texture's pixels) with textures and surfaces at their start, a 640 x 480
// viewport inside an open scene, and the Graphic family registered.

#include "BuiltinByName.h"
#include "Files/Function/Function_Graphics.h"
#include "Files/Graphics/Graphics_AppSurface.h"
#include "Files/Graphics/Graphics_Surface.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics_API/GR_Batch.h"
#include "Files/Graphics_API/GR_DeviceRecording.h"
#include "Files/Graphics_API/GR_Texture.h"
#include "Files/Graphics_API/Graphics_D3D.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/RenderStateCache.h"
#include "Files/Sprite/Sprite_Main.h"

struct RecordingSurfaces {
    GRDeviceRecording* device = nullptr;
    GRDeviceHooks hooks{};

    void Open() {
        RegisterOnce("surface_create", Function_Graphics_Register);
        hooks = g_GRDeviceHooks;
        GR_D3D_ResetState();
        GR_Transform_ResetState();
        device = new GRDeviceRecording();
        device->Create(GRPresentParams{});
        g_pGRDevice = device;
        RenderStateCache::Reset();
        GRTexture_ResetState();
        GR_Batch_ResetState();
        Surface_ResetState();
        AppSurface_ResetState();
        GR_Texture_InstallServices();
        Surface_InstallServices();
        g_GRDisplay.sceneDepth = 1;
        GR_SetViewport(0, 0, 640, 480);
    }
    void Close() {
        g_GRDisplay.sceneDepth = 0;
        Sprite_Reset();
        GR_Texture_FreeAll();
        Surface_ResetState();
        AppSurface_ResetState();
        g_GRDeviceHooks = hooks;
        delete g_pGRDevice;
        g_pGRDevice = nullptr;
        RenderStateCache::Reset();
        GR_Transform_ResetState();
    }
};
