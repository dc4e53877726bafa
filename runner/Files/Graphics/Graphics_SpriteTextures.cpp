/*
 * Turns run-time bitmaps into texture slots and gives the sprite layer texture creation,
 * prefetching and freeing through hooks in g_SpriteServices; those hooks lead here only after
 * GR_Texture_InstallSpriteServices has run.
 */
#include "Files/Graphics/Graphics_SpriteTextures.h"

#include "Files/Graphics/Graphics_Bitmap32.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics_API/GR_Texture.h"
#include "Files/Sprite/Sprite_Services.h"

int32_t GR_Texture_CreateFromBitmap(CBitmap32* bitmap) {
    // Null is tested first, since IsValid is called through the pointer.
    if (bitmap == nullptr || !bitmap->IsValid()) return -1;
    return GR_Texture_CreateFromPixels(bitmap->GetWidth(), bitmap->GetHeight(),
                                       reinterpret_cast<uint8_t*>(bitmap->GetPixels()), bitmap->GetByteSize());
}

void GR_Texture_Preload(int32_t slot) {
    if (GRTexture* texture = GR_Texture_GetObject(slot)) GRTexture_Prefetch(texture);
}

void GR_Texture_InstallSpriteServices() {
    g_SpriteServices.textureCreateFromBitmap = GR_Texture_CreateFromBitmap;
    g_SpriteServices.texturePreload = GR_Texture_Preload;
    g_SpriteServices.textureFree = GR_Texture_Free;
}
