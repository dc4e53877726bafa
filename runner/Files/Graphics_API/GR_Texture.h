#pragma once
// Texture objects: the runner's handle on one device texture, knowing its
// picture size and the (power-of-two) size the device holds, plus the
// render-target stack that switches drawing between the back buffer and
// render-target textures. Texture slots (Graphics/Graphics_Texture) wrap
// these objects for the rest of the runner. Main thread only.
//
// Render targets are framebuffer objects with their own depth-stencil buffer
// on the OpenGL back end: drawing lands in the texture itself, so nothing has
// to be copied before a target is sampled.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Files/Graphics_API/GR_Device.h"
#include "Files/Graphics_API/Graphics_Image.h"  // the "RAW " header

// Format codes: 6 is 32-bit A8R8G8B8, 11 the 16-bit A4R4G4B4 of "RAW " kind 1
// (widened to 32 bits on upload: the device holds A8R8G8B8 only).
constexpr int32_t kGRFormatARGB = 6;
constexpr int32_t kGRFormatARGB4444 = 11;
constexpr int32_t kGRMaxTextureSize = 8192;
constexpr int32_t kRenderTargetStackSize = 8;
constexpr int32_t kRenderTargetCount = 4;

struct GRTexture {
    int32_t format = kGRFormatARGB;
    int32_t width = 0, height = 0;        // the object's size (the device texture's)
    bool renderTarget = false;
    GRHandle device = 0;                  // 0: none (creation failed, or not made yet on demand)
    // Where the device texture is made from when textures are made on
    // demand: PNG or converted "RAW " data (not owned; container pages and
    // built-in pictures stay valid for the run), else the kept pixels.
    const uint8_t* source = nullptr;
    size_t sourceSize = 0;
    std::vector<uint8_t> ownedSource;     // a copy, when the caller's data do not stay
    std::vector<uint32_t> kept;
    GRTexture* next = nullptr;            // list of all objects, newest first
};

// What creation tells the slot maker.
struct TextureImageInfo {
    int32_t width, height;  // of the texture
    int32_t bitsPerPixel;   // 32 or 16
    int32_t format;
};

// Everything forgotten (the objects' device textures belong to the device being replaced).
void GRTexture_ResetState();

// The smallest power of two at least `size`, capped at kGRMaxTextureSize.
int32_t GRTexture_RoundUp(int32_t size);

// A render target keeps width x height; any other texture is rounded up to
// powers of two. None when the device cannot make it ("CreateTexture failed - %08x").
// Pixels (width x height, made at once only) that fill the texture are its
// contents from the start; otherwise they are ignored and the caller uploads.
GRTexture* GRTexture_Create(int32_t width, int32_t height, bool renderTarget, int32_t format,
                            const uint32_t* pixels = nullptr);
// Pixels (0xAARRGGBB, rows top-down) into a new rounded-up texture.
GRTexture* GRTexture_FromPixels(const uint32_t* pixels, int32_t width, int32_t height, TextureImageInfo* info);
// "RAW " or PNG data; none for data that is neither or cannot be read.
// "RAW " pixels are converted in place to the device's byte order, as the
// game container's pages are kept converted for the whole run. dataStays:
// the data outlive the texture (container pages), so a texture made on
// demand points at them; otherwise it keeps a copy.
GRTexture* GRTexture_CreateFromData(uint8_t* data, size_t size, TextureImageInfo* info, int32_t format,
                                    bool dataStays);
// width x height pixels (rows `width` apart) into the top-left of level 0; clipped to the texture.
bool GRTexture_Upload(GRTexture* texture, int32_t width, int32_t height, const uint32_t* pixels);
void GRTexture_Free(GRTexture* texture);
void GRTexture_FreeAll();
// CreateTexturesOnDemand of [Windows] in "options.ini": device textures are
// made at their first use (exact sizes, no rounding) and can be released again.
void GRTexture_SetOnDemand(bool on);
bool GRTexture_OnDemand();
// Makes the device texture when there is none; false when it cannot be made.
bool GRTexture_EnsureDevice(GRTexture* texture);
// Only on demand: EnsureDevice (sprite_prefetch and background_prefetch).
void GRTexture_Prefetch(GRTexture* texture);
// Only on demand: the device texture is released and made again on next use.
void GRTexture_Unload(GRTexture* texture);
// Unload on every object (draw_texture_flush).
void GR_TextureFlushAll();
// Stage 0 to 8 (above: ignored); null sets no texture. Makes the device texture on demand.
void GRTexture_Bind(int32_t stage, GRTexture* texture);
// Texture changes seen by GRTexture_Bind (the frame-rate overlay shows them).
int64_t GRTexture_ChangeCount();

// --- the render-target stack ---
bool GR_RenderTarget_Push();
bool GR_RenderTarget_Pop();
void GR_RenderTarget_PopAll();
// Target `index` becomes the object (null: the back buffer for 0, none for others).
bool GR_RenderTarget_Set(int32_t index, GRTexture* texture);
int32_t GR_RenderTarget_Depth();
GRTexture* GR_RenderTarget_Current(int32_t index);
