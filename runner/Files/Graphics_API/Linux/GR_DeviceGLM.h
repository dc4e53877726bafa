#pragma once
// The OpenGL 3.3 core back end of the graphics device, drawing into the main
// window's SDL GL context. The fixed-function pipeline is a GLSL program of
// our own. Direct3D's conventions end here: clip depth 0..1 becomes OpenGL's
// -1..1 in the vertex stage, row-vector matrices are handed to GLSL as they
// are (read column-major, they are the transposes GLSL's column-vector
// products want), colours and pixels stay BGRA bytes, and render-target
// textures are drawn upside down so that their rows lie top-down like an
// uploaded picture's.

#include <cstdint>

struct SDL_Window;
class IGraphicsDevice;

// The GL attributes the window's visual must offer; before the window is made.
void GR_DeviceGL_PrepareWindowAttributes();
// Whether the driver named by this GL_RENDERER string draws in the CPU's
// memory (Mesa's software rasterisers), where reading pixels back costs a
// copy and nothing waits for a GPU.
bool GR_DeviceGL_DrawsInMemory(const char* renderer);
// Whether this GL_RENDERER string names one of Mesa's own software
// rasterisers, whose swap is a copy of the back buffer into the window
// (zink on a software Vulkan draws in memory too, but presents through Vulkan).
bool GR_DeviceGL_SwapsByCopying(const char* renderer);
// A copying present for the window (X11 with GLX's MESA_copy_sub_buffer):
// the back buffer goes into the window and keeps the frame, as Direct3D's
// copying swap does. Whether the window has one (looked up again each call,
// and kept for presenting to that window);
// then presenting by it, false when it cannot (the caller swaps).
bool GR_DeviceGL_CanPresentByCopy(SDL_Window* window);
bool GR_DeviceGL_PresentByCopy(SDL_Window* window);
// The window the device draws into (null once it is gone).
void GR_DeviceGL_SetWindow(SDL_Window* window);
IGraphicsDevice* GR_DeviceGL_Make();
// The window's drawable size in pixels as the display server has it. SDL
// reports the size it asked for: after a full-screen request that no window
// manager carried out (a bare X server) it claims the screen's size while the
// window keeps its own, so on X11 the server's answer wins. The answer is
// kept: the server is asked again (a round trip) only after
// GR_DeviceGL_ForgetDrawableSize, which the window calls on every event or
// request that may change its size, so a frame without one asks nothing.
void GR_DeviceGL_DrawableSize(SDL_Window* window, int* width, int* height);
void GR_DeviceGL_ForgetDrawableSize();
// How many times the display server was asked (the frame-loop tests read it).
int64_t GR_DeviceGL_DrawableSizeQueries();
// Without a window manager nothing carries out a full-screen request: the
// window is then moved over its whole display here, and true says so (with
// one, nothing happens: false).
bool GR_DeviceGL_CoverDisplayWithoutWindowManager(SDL_Window* window);
