#pragma once
// Texture slots: the small integers by which the rest of the runner names
// textures (texture pages, surfaces, glyph pages, sprites and backgrounds
// made at run time, script-visible texture ids). A slot holds a texture
// object with the size of the picture in it and the reciprocals of the
// texture's real size, which turn pixel rectangles into texture coordinates.
// A freed slot is reused by the next request, lowest index first. Main thread only.

#include <cstddef>
#include <cstdint>

struct GRTexture;

struct TextureSlot {
    GRTexture* texture;         // owned; null when its creation failed
    int16_t width, height;      // the picture, in pixels
    float texelWidth, texelHeight;  // 1 / the texture's width and height
    bool inUse;
};

// The first slot not in use; the table grows by one when all are.
int32_t GR_Texture_AllocSlot();
int32_t GR_Texture_CreateBlank(int32_t width, int32_t height, bool renderTarget);
// Raw 32-bit pixels when size is width x height x 4, otherwise PNG or "RAW " data.
int32_t GR_Texture_CreateFromPixels(int32_t width, int32_t height, uint8_t* data, size_t size);
// A texture page: PNG or "RAW " data; the slot gets the image's size. The flag is not used.
int32_t GR_Texture_CreateFromData(uint8_t* data, size_t size, bool flag);
// The same for an image its owner keeps unchanged (the splash, the built-in
// pictures): the texture is made from a copy.
int32_t GR_Texture_CreateFromImageCopy(const uint8_t* data, size_t size);
// A slot around an existing object; texel sizes 1 / width and 1 / height.
int32_t GR_Texture_AddExisting(GRTexture* texture, int32_t width, int32_t height);
// White pixels with the alpha of an 8-bit coverage map (rows of width bytes),
// for glyphs; -1 when the texture cannot be made or filled.
int32_t GR_Texture_CreateFromAlpha(int32_t width, int32_t height, const uint8_t* coverage);
void GR_Texture_Free(int32_t index);
bool GR_Texture_Exists(int32_t index);
// The slot in use at index, or null.
TextureSlot* GR_Texture_GetSlot(int32_t index);
GRTexture* GR_Texture_GetObject(int32_t index);
// The part of the texture the picture covers (1.0 for no slot).
float GR_Texture_GetWidth(int32_t index);
float GR_Texture_GetHeight(int32_t index);
int32_t GR_Texture_SlotCount();
// Forgets every slot without freeing objects (device creation: there are none).
void GR_Texture_ClearSlots();
// Frees every slot's object and the table (shutdown).
void GR_Texture_FreeAll();

// Installs the texture, batch and render-target hooks into the device layer,
// the game-data loader and the run loop.
void GR_Texture_InstallServices();
