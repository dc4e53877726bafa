#pragma once
// The application surface: the render target a frame's views draw the room
// into, drawn afterwards into the back buffer, stretched or letterboxed. The
// frame render makes it (again after a device reset), resizes it on request,
// frees it when the game turns it off, binds it around the views and draws it.
// Its id is the `application_surface` variable (g_RunState.applicationSurface);
// scripts switch it with application_surface_enable and
// application_surface_draw_enable, whose switches the GUI built-ins keep.
// Main thread only.

#include <cstdint>

struct AppSurfaceSwitches;

// The switches the frame reads; the services installer points it at the
// built-ins' record. Null: on and drawn, at the game's size.
extern AppSurfaceSwitches* g_GRAppSurfaceSwitches;

// The frame's record back to the start: no surface, size unknown, no resize
// pending, enabled in the last frame.
void AppSurface_ResetState();
// surface_resize of the application surface: carried out by the next frame.
void AppSurface_RequestResize(int32_t width, int32_t height);

// --- the frame's steps ---
// Makes, resizes or frees the surface as the switches say, and sets the
// frame's in-use flag and surface size (the back buffer's when not in use).
void AppSurface_Prepare();
// Binds it as target 0 for the views; false (not in use this frame) when it cannot be bound.
bool AppSurface_BeginViews();
void AppSurface_EndViews();
// Draws it into the whole back buffer when it is in use and drawn automatically.
void AppSurface_DrawToWindow();

// A surface into the rectangle (x, y, width, height), letterboxed when
// keeping its aspect ratio; with ownStates culling, depth, lighting, fog,
// blending, alpha test and stencil are off on the device while it is drawn.
// The interpolation argument is not used: filtering is the sampler setting.
void GR_DrawAppSurface(int32_t surface, float x, float y, float width, float height, bool keepAspect,
                       bool interpolate, bool ownStates);
