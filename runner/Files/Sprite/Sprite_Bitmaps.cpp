// The frame-bitmap hooks of the sprite services over 32-bit bitmaps, and the
// copies through them that import and editing change.

#include "Files/Graphics/Graphics_Bitmap32.h"
#include "Files/Sprite/Sprite_Services.h"

namespace {

// On false the outputs stay untouched. On success the pixel pointer is the bitmap's own storage,
// valid only while that bitmap lives unchanged.
bool Pixels(const CBitmap32* bitmap, int32_t* width, int32_t* height, const uint32_t** pixels) {
    if (!bitmap->IsValid()) return false;
    *width = bitmap->GetWidth();
    *height = bitmap->GetHeight();
    *pixels = bitmap->GetPixels();
    return true;
}

CBitmap32* Create(int32_t width, int32_t height, const uint32_t* pixels) {
    // The factory's result can be an invalid object; it is deleted here and turned into null, so
    // callers of the hook have a single failure to test.
    CBitmap32* bitmap = CBitmap32::CreateFromPixels(width, height, pixels);
    if (bitmap->IsValid()) return bitmap;
    delete bitmap;
    return nullptr;
}

CBitmap32* Copy(const CBitmap32* bitmap) { return CBitmap32::CreateCopy(*bitmap); }
void Free(CBitmap32* bitmap) { delete bitmap; }
TBitmap* ToDevice(const CBitmap32* bitmap) { return bitmap->ToBitmap(); }

}  // namespace

// Has to run before the SpriteBitmap_ functions are of use to sprites, as it fills the hooks for
// frame bitmaps.
void Sprite_InstallBitmapServices() {
    g_SpriteServices.bitmapPixels = Pixels;
    g_SpriteServices.bitmapCreate = Create;
    g_SpriteServices.bitmapCopy = Copy;
    g_SpriteServices.bitmapFree = Free;
    g_SpriteServices.bitmapToDevice = ToDevice;
}

CBitmap32* SpriteBitmap_ReadCopy(const CBitmap32* frame) {
    int32_t w = 0, h = 0;
    const uint32_t* pixels = nullptr;
    // Failure gives a default-constructed bitmap, not null, unlike SpriteBitmap_FromBitmap; the
    // caller has an object to delete either way.
    if (!SpriteBitmap_Pixels(frame, &w, &h, &pixels)) return new CBitmap32();
    return CBitmap32::CreateFromPixels(w, h, pixels);
}

CBitmap32* SpriteBitmap_FromBitmap(const CBitmap32& bitmap) {
    if (!bitmap.IsValid()) return nullptr;
    return SpriteBitmap_Create(bitmap.GetWidth(), bitmap.GetHeight(), bitmap.GetPixels());
}
