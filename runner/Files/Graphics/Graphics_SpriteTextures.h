#pragma once
// Texture slots for the frame bitmaps of sprites and backgrounds made at run time.

#include <cstdint>

class CBitmap32;

// A texture slot holding the bitmap's pixels; -1 for no bitmap or no pixels.
int32_t GR_Texture_CreateFromBitmap(CBitmap32* bitmap);
// Asks the device to make the slot's texture resident now; nothing for a free slot.
void GR_Texture_Preload(int32_t slot);
// The sprite services' texture hooks (start-up).
void GR_Texture_InstallSpriteServices();
