/*
 * Keeps the table of texture slots and turns image data, raw pixels, coverage maps and ready
 * texture objects into entries of it. Creation ends in Fill, which takes a slot and records the
 * object, the picture's size and the texel sizes; the draw code reads these back through
 * GR_Texture_GetSlot. A texture that could not be made usually still gets a valid index with a
 * null object, so an index alone is no proof of success. GR_Texture_InstallServices ties the table
 * to the device layer, the loader and the run loop through function pointers, and has to run
 * before they call them.
 */
#include "Files/Graphics/Graphics_Texture.h"

#include "Files/Graphics/Graphics_3D_Model.h"
#include "Files/Graphics/VertexBuffer.h"

#include <cstring>
#include <vector>

#include "Files/Base/IniFile.h"
#include "Files/Graphics/Graphics_BuiltinPictures.h"
#include "Files/Graphics/Graphics_Surface.h"
#include "Files/Graphics/Graphics_TextureDraw.h"
#include "Files/Graphics_API/GR_Batch.h"
#include "Files/Graphics_API/GR_Texture.h"
#include "Files/Graphics_API/Graphics_D3D.h"
#include "Files/Run/Run_Services.h"
#include "Files/Runner/GameData_Services.h"

namespace {

// Freed entries stay in place, marked unused, so the other indices keep their meaning. Growing the
// vector may move it, so a TextureSlot pointer holds only until the next slot is allocated or the
// table is cleared.
std::vector<TextureSlot> s_slots;

TextureSlot* Slot(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= s_slots.size() || !s_slots[static_cast<size_t>(index)].inUse)
        return nullptr;
    return &s_slots[static_cast<size_t>(index)];
}

int32_t Fill(GRTexture* texture, int32_t width, int32_t height, int32_t textureWidth, int32_t textureHeight) {
    const int32_t index = GR_Texture_AllocSlot();
    // The reference is taken after the allocation, because that may grow and move the table.
    TextureSlot& slot = s_slots[static_cast<size_t>(index)];
    slot.texture = texture;
    slot.width = static_cast<int16_t>(width);
    slot.height = static_cast<int16_t>(height);
    // A texture 256 wide gives 1 / 256; a size of 0, as when there is no texture, gives 1.0
    // instead of a division by zero.
    slot.texelWidth = textureWidth > 0 ? 1.0f / static_cast<float>(textureWidth) : 1.0f;
    slot.texelHeight = textureHeight > 0 ? 1.0f / static_cast<float>(textureHeight) : 1.0f;
    return index;
}

// The picture's size is the image's; the texel sizes those of the texture it
// went into (its power-of-two size).
int32_t FromImage(uint8_t* data, size_t size, bool dataStays) {
    // A 100 x 60 image in a 128 x 64 texture gives a 100 x 60 slot with texel sizes 1 / 128 and 1
    // / 64. If no texture comes back the slot is still taken, with size 0 x 0.
    TextureImageInfo info{};
    GRTexture* texture = GRTexture_CreateFromData(data, size, &info, kGRFormatARGB, dataStays);
    return Fill(texture, texture != nullptr ? info.width : 0, texture != nullptr ? info.height : 0,
                texture != nullptr ? texture->width : 0, texture != nullptr ? texture->height : 0);
}

int32_t PageFromData(const uint8_t* data, uint64_t length, int32_t, bool flag) {
    // Pages are converted in place ("RAW " byte order), as the container stays writable.
    return GR_Texture_CreateFromData(const_cast<uint8_t*>(data), static_cast<size_t>(length), flag);
}


bool SlotSize(int32_t index, int32_t* width, int32_t* height) {
    const TextureSlot* slot = Slot(index);
    if (slot == nullptr) return false;
    *width = slot->width;
    *height = slot->height;
    return true;
}

void PopTarget() { GR_RenderTarget_Pop(); }

// The device layer's [Windows] keys, then the one that belongs to textures.
void ReadIniOptions(IniFile* ini) {
    GR_ReadIniOptions(ini);
    if (ini != nullptr) GRTexture_SetOnDemand(ini->ReadInt("Windows", "CreateTexturesOnDemand", 0) != 0);
}

}  // namespace

// The slot comes back already marked in use, so a second request made before it is filled cannot
// get the same index.
int32_t GR_Texture_AllocSlot() {
    for (size_t i = 0; i < s_slots.size(); ++i)
        if (!s_slots[i].inUse) {
            s_slots[i] = TextureSlot{nullptr, 0, 0, 1.0f, 1.0f, true};
            return static_cast<int32_t>(i);
        }
    s_slots.push_back(TextureSlot{nullptr, 0, 0, 1.0f, 1.0f, true});
    return static_cast<int32_t>(s_slots.size() - 1);
}

int32_t GR_Texture_CreateBlank(int32_t width, int32_t height, bool renderTarget) {
    GRTexture* texture = GRTexture_Create(width, height, renderTarget, kGRFormatARGB);
    return Fill(texture, width, height, texture != nullptr ? texture->width : 0,
                texture != nullptr ? texture->height : 0);
}

int32_t GR_Texture_CreateFromPixels(int32_t width, int32_t height, uint8_t* data, size_t size) {
    TextureImageInfo info{};
    GRTexture* texture = nullptr;
    // Only an exact byte count is taken as raw pixels: 16 x 16 needs 1024 bytes. Copying them into
    // 32-bit words first gives them the alignment of uint32_t, which the byte buffer need not
    // have.
    if (width > 0 && height > 0 && size == static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        std::vector<uint32_t> pixels(size / 4);
        std::memcpy(pixels.data(), data, size);
        texture = GRTexture_FromPixels(pixels.data(), width, height, &info);
    } else {
        texture = GRTexture_CreateFromData(data, size, &info, kGRFormatARGB, false);
    }
    return Fill(texture, width, height, texture != nullptr ? texture->width : 0,
                texture != nullptr ? texture->height : 0);
}

int32_t GR_Texture_CreateFromData(uint8_t* data, size_t size, bool) { return FromImage(data, size, true); }

int32_t GR_Texture_CreateFromImageCopy(const uint8_t* data, size_t size) {
    if (data == nullptr) return FromImage(nullptr, 0, false);
    std::vector<uint8_t> copy(data, data + size);
    // The copy dies when this returns, so the texture must not count on the data staying.
    return FromImage(copy.data(), copy.size(), false);
}

// The slot takes over the object: freeing the slot frees it, so the caller must not free it as
// well.
int32_t GR_Texture_AddExisting(GRTexture* texture, int32_t width, int32_t height) {
    return Fill(texture, width, height, width, height);
}

int32_t GR_Texture_CreateFromAlpha(int32_t width, int32_t height, const uint8_t* coverage) {
    if (coverage == nullptr || width <= 0 || height <= 0) return -1;
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    // A coverage of 0x80 becomes 0x80FFFFFF, white at about half alpha.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint32_t>(coverage[i]) << 24 | 0xFFFFFFu;
    const int32_t index = GR_Texture_CreateBlank(width, height, false);
    // GR_Texture_CreateBlank returns an index even without a texture, so the upload's result is
    // what decides; on failure the slot is given back rather than left taken.
    if (!GRTexture_Upload(GR_Texture_GetObject(index), width, height, pixels.data())) {
        GR_Texture_Free(index);
        return -1;
    }
    return index;
}

// An index not in use is ignored. After the call the index may be handed out again, so a holder
// must drop its copy or it will name someone else's texture.
void GR_Texture_Free(int32_t index) {
    TextureSlot* slot = Slot(index);
    if (slot == nullptr) return;
    GRTexture_Free(slot->texture);
    *slot = TextureSlot{nullptr, 0, 0, 1.0f, 1.0f, false};
}

bool GR_Texture_Exists(int32_t index) { return Slot(index) != nullptr; }

TextureSlot* GR_Texture_GetSlot(int32_t index) { return Slot(index); }

GRTexture* GR_Texture_GetObject(int32_t index) {
    const TextureSlot* slot = Slot(index);
    return slot != nullptr ? slot->texture : nullptr;
}

// A picture 100 wide in a texture 128 wide gives 0.78125, the right-hand texture coordinate of the
// picture.
float GR_Texture_GetWidth(int32_t index) {
    const TextureSlot* slot = Slot(index);
    return slot != nullptr ? static_cast<float>(slot->width) * slot->texelWidth : 1.0f;
}

float GR_Texture_GetHeight(int32_t index) {
    const TextureSlot* slot = Slot(index);
    return slot != nullptr ? static_cast<float>(slot->height) * slot->texelHeight : 1.0f;
}

// Counts freed slots too, so it is the bound for walking the indices and not the number of
// textures.
int32_t GR_Texture_SlotCount() { return static_cast<int32_t>(s_slots.size()); }

void GR_Texture_ClearSlots() {
    s_slots.clear();
    // Indices start again at 0 after this, so ids remembered elsewhere would soon name unrelated
    // textures.
    GR_BuiltinPictures_ForgetParticleTextures();
    Surface_ForgetAll();  // their slots are gone
}

void GR_Texture_FreeAll() {
    // The objects have to be freed before the table is cleared, as the slots hold the pointers to
    // them.
    for (TextureSlot& slot : s_slots)
        if (slot.inUse) GRTexture_Free(slot.texture);
    s_slots.clear();
    GR_BuiltinPictures_ForgetParticleTextures();
    Surface_ForgetAll();  // their slots are gone
}

void GR_Texture_InstallServices() {
    g_GRDeviceHooks.renderTargetsPopAll = GR_RenderTarget_PopAll;
    g_GRDeviceHooks.renderTargetDepth = GR_RenderTarget_Depth;
    g_GRDeviceHooks.renderTargetPop = PopTarget;
    g_GRDeviceHooks.textureSlotsClear = GR_Texture_ClearSlots;
    // Device shutdown: the script vertex buffers' and the model recordings'
    // device buffers (made again when needed), then the batcher's own.
    g_GRDeviceHooks.vertexBuffersReleaseAll = [] {
        VertexBuffer_ReleaseAllDevice();
        Model_ReleaseAllDevice();
        GR_VertexBuffer_FreeAll();
    };
    g_GRDeviceHooks.batchEndFrame = GR_Batch_EndFrame;
    g_GameDataServices.textureCreateFromData = PageFromData;
    g_RunServices.textureCreateFromData = GR_Texture_CreateFromImageCopy;
    g_RunServices.textureSize = SlotSize;
    g_RunServices.drawSplashQuad = GR_Texture_DrawSplash;
    g_RunServices.textureSlotsFree = GR_Texture_FreeAll;
    g_GameDataServices.readGraphicsIni = ReadIniOptions;
    // The particle module draws with these slots; it may install a maker of its own.
    if (g_RunServices.particleCreateTextures == nullptr)
        g_RunServices.particleCreateTextures = GR_BuiltinPictures_CreateParticleTextures;
}
