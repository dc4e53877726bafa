#pragma once
// Texture page entries (TPAG) and texture pages (TXTR).
//
// An asset refers to an image through a TexturePageEntry inside the
// container: which rectangle of which page holds it and where that rectangle
// sits in the asset's full image. Reading TXTR turns every page into a
// texture slot and rewrites, in place, every entry's page number to that
// slot's id, so drawing goes from an entry straight to its texture.

#include <cstdint>

// 22 bytes in the container, eleven signed 16-bit fields, at even offsets.
struct TexturePageEntry {
    int16_t sourceX;       // rectangle on the page, page pixels
    int16_t sourceY;
    int16_t sourceWidth;
    int16_t sourceHeight;
    int16_t targetX;       // where it falls inside the full image
    int16_t targetY;
    int16_t targetWidth;   // 0 is drawn as 1 (the drawing code writes the 1 back)
    int16_t targetHeight;
    int16_t fullWidth;     // the full (untrimmed) image
    int16_t fullHeight;
    int16_t page;          // page index in TXTR; after loading, the texture slot id
};
static_assert(sizeof(TexturePageEntry) == 22);

constexpr uint32_t kTexturePageEntrySize = 22;

// The texture index: one texture slot id per page, for the run.
extern int32_t* g_pTextureIndex;
extern int32_t g_TextureIndexCount;

// The TPAG reader: checks the entry table (every entry inside the container,
// at an even offset) and keeps it for TXTR. False when malformed.
bool TPAG_Keep(uint8_t* body, uint32_t length);

// The TXTR reader: every page becomes a texture slot, then every kept entry's
// page field becomes its page's slot id ("what!!!!" for a page outside the
// list, the entry left as it is). Without a TPAG before it, the pages still
// become textures and no entry is rewritten. False when malformed.
bool TXTR_Load(uint8_t* body, uint32_t length);

// The entry at a container offset (as asset records name them), or null when
// the offset is 0 or no whole entry lies there.
TexturePageEntry* TexturePage_GetEntry(uint32_t containerOffset);

// Scripts hold a texture-page entry as a handle: the entry's address as a
// number. Handle_ gives it; EntryFromHandle gives the entry back only when the
// handle names a whole entry inside the game data (an address the script made
// up is refused with null, never followed).
int64_t TexturePage_Handle(const TexturePageEntry* entry);
TexturePageEntry* TexturePage_EntryFromHandle(int64_t handle);

// Frees the texture index and forgets the kept entry table.
void TexturePage_Reset();
