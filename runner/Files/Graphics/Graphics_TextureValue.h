#pragma once
// A texture value as the 3-D and vertex-buffer built-ins take it: -1 for
// none, a used texture slot, or a texture-page entry handle. A number that is
// none of these names no texture: a script's number is never followed as an
// address (a handle counts only when it names a whole entry of the game data
// whose page is a live texture).

#include <cstdint>

struct GRTexture;
struct TexturePageEntry;

// Slot ids up to this value never read as page-entry handles.
constexpr int64_t kTextureValueLastSlot = 16384;

struct TextureValueTarget {
    int32_t slot = -1;                        // the texture slot drawn with, -1 for none
    const TexturePageEntry* entry = nullptr;  // set when the value was a page entry
    float pageWidth = 1.0f, pageHeight = 1.0f;  // the entry's page in texels
};

// False (and `out` names no texture) for anything but -1, a used slot or a live entry.
bool GR_TextureValue_Resolve(int64_t value, TextureValueTarget* out);
// The texture object of a resolved value; null for none.
GRTexture* GR_TextureValue_Object(const TextureValueTarget& target);
