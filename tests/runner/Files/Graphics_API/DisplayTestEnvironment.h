#pragma once
// Test support for the display tests: Mesa's software renderer without LLVM.
//
// The leak check of these tests unwinds every allocation the slow way (Mesa
// has no frame pointers, and its own leaks are only suppressible by a full
// stack, see lsan_display.supp). Unwinding inside llvmpipe's code generator
// deadlocks on the unwinder's lock, so the tests use softpipe, whose shaders
// are interpreted. Call before anything loads OpenGL.

#include <cstdlib>

inline void DisplayTest_UseSoftpipe() {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("GALLIUM_DRIVER", "softpipe", 1);
    setenv("DRAW_USE_LLVM", "0", 1);
}

#include <gtest/gtest.h>

#include <cstdint>

#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics/Graphics_TextureDraw.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/Graphics_API/GR_Batch.h"
#include "Files/Graphics_API/GR_Texture.h"
#include "Files/Graphics_API/Graphics_D3D.h"
#include "Files/Graphics_API/Graphics_Flush.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Runner/GameHeader.h"
#include "Platform/Switches.h"

// A window of w x h with the OpenGL device, texture slots and the batcher at
// their start, inside an open frame; the switches it changes are put back by Close.
struct DisplayTestTextures {
    bool headless = false;
    uint32_t flags = 0;

    bool Open(int32_t width, int32_t height) {
        DisplayTest_UseSoftpipe();
        headless = g_isHeadless;
        g_isHeadless = false;
        flags = g_HeaderFlags;
        g_HeaderFlags = 0;
        GR_D3D_ResetState();
        GR_Window_ResetState();
        GR_Transform_ResetState();
        GRTexture_ResetState();
        GR_Batch_ResetState();
        GR_Window_InstallDeviceHooks();
        GR_Texture_InstallServices();
        GR_TextureDraw_SetAlpha(1.0f);
        return GR_Window_Create(width, height) && GR_D3D_Init(width, height, 0) && Start_Frame();
    }
    void Close() {
        GraphicsFlush();
        End_Frame(false);
        GR_Texture_FreeAll();
        GR_D3D_Shutdown();
        GR_Window_Destroy();
        g_HeaderFlags = flags;
        g_isHeadless = headless;
    }
};

// The back buffer's pixel at (x, y) after the open batch is drawn, 0xAARRGGBB.
inline uint32_t DisplayTest_Pixel(int32_t x, int32_t y) {
    GraphicsFlush();
    uint32_t pixel = 0;
    if (!g_pGRDevice->ReadPixels(x, y, 1, 1, &pixel)) ADD_FAILURE() << "no pixel at " << x << ", " << y;
    return pixel;
}
