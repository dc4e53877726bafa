#pragma once
// Surfaces: off-screen render-target textures that scripts draw into and draw
// with, named by integer ids. The table of surfaces (each one a texture slot
// made as a render target), the binding of surfaces as render targets on a
// stack that also saves and restores the view state, the drawing of whole and
// partial surfaces, and the dropping of every surface when the device is
// reset or shut down.
//
// The application surface is an ordinary surface of the table whose id the
// frame render keeps (g_RunState.applicationSurface): this module only keeps
// it from being freed by scripts and answers its cached size.
//
// Sections: the table; render targets; drawing; pixels and snapshots; services.
// Main thread only.

#include <cstddef>
#include <cstdint>
#include <vector>

class TBitmap;

struct SurfaceEntry {
    int32_t id;
    int32_t texture;  // texture slot; -1 while it has none
    int32_t width, height;
};

constexpr int32_t kSurfaceTargetSlots = 4;
// View-state records the stack holds at most (the device's own target stack,
// of 8 levels, fills first).
constexpr int32_t kSurfaceViewStackSize = 36;

// Everything back to the start of the process without touching the device (tests).
void Surface_ResetState();
// The table emptied without freeing textures: the texture slots went first
// (texture shutdown, a new device). Ids already given out stay used.
void Surface_ForgetAll();

// --- the table ---
SurfaceEntry* Surface_Find(int32_t id);
bool Surface_Exists(int32_t id);
// Every surface's id, in the table's order.
std::vector<int32_t> Surface_Ids();
// id < 0: a new surface with the lowest unused id from the counter on; id >= 0:
// the existing entry gets a new texture. The id, or -1 (and the entry is gone)
// when the texture cannot be made.
int32_t Surface_Create(int32_t width, int32_t height, int32_t id);
// The application surface only when forced.
void Surface_Free(int32_t id, bool force);
// A new texture of the new size; false (and the surface is gone) when it cannot be made.
bool Surface_Resize(int32_t id, int32_t width, int32_t height);
// -1 for an unknown id; the application surface answers its cached size.
int32_t Surface_GetWidth(int32_t id);
int32_t Surface_GetHeight(int32_t id);
int32_t Surface_GetTexture(int32_t id);
// Unbinds (one reset) and frees the texture; the entry stays. Null for an unknown id.
SurfaceEntry* Surface_ReleaseTexture(int32_t id);
// Every surface released and the table emptied; the application surface is none.
void Surface_FreeAll();

// --- the application surface's cached size (the frame render keeps it) ---
void Surface_SetApplicationSize(int32_t width, int32_t height);

// --- render targets ---
// Slot 0 saves the view state and the device's targets, binds the surface and
// gives it the whole viewport and view; slots 1 to 3 bind without saving.
bool Surface_SetTarget(int32_t slot, int32_t id);
// Back to the targets and view state before the last slot-0 set.
bool Surface_ResetTarget();
// The surface id bound to a slot, -1 for none.
int32_t Surface_CurrentTarget(int32_t slot);
// Records on the view-state stack (sets not yet reset).
int32_t Surface_StackDepth();
// The compiled game's direct form of surface_set_target.
bool Graphics_SurfaceSetTarget(int32_t id);

// --- drawing (angles in degrees; colours 0x00BBGGRR; an unknown id draws nothing) ---
void Surface_Draw(int32_t id, float x, float y);
void Surface_DrawExt(int32_t id, float x, float y, float xscale, float yscale, float angle, uint32_t colour,
                     float alpha);
void Surface_DrawStretched(int32_t id, float x, float y, float width, float height, uint32_t colour, float alpha);
// Reports "Trying to use non-existing surface." for an unknown id.
bool Surface_DrawPartExt(int32_t id, float left, float top, float width, float height, float x, float y,
                         float xscale, float yscale, uint32_t colour, float alpha);
void Surface_DrawGeneral(int32_t id, float left, float top, float width, float height, float x, float y,
                         float xscale, float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                         float alpha);
void Surface_DrawTiled(int32_t id, float x, float y, float xscale, float yscale, bool across, bool down, float left,
                       float top, float width, float height, uint32_t colour, float alpha);

// --- pixels and snapshots ---
// The surface's w x h pixels from (x, y) (0xAARRGGBB, zero outside the
// surface): what a bitmap copy of the surface holds. False for an unknown id.
bool Surface_CopyPixels(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                        std::vector<uint32_t>* pixels);
// The same as a new 32-bit platform bitmap (sprites and backgrounds made from
// a surface); null for an unknown id, a size below 1 or nothing to read. The
// caller deletes it.
TBitmap* Surface_CopyToBitmap(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
// The snapshot action: the back buffer (or the surface bound as target 0) as a
// PNG file, alpha as read.
void Screen_SaveToPng(const char* name);

// --- services ---
// Device reset and shutdown drop every surface; the device's target-stack
// hooks keep the view-state stack in step; the screen read learns the bound
// surface's size; the sprite layer reads texture pixels.
void Surface_InstallServices();
