#pragma once
// The sprite table and the SPRT chunk reader.
//
// A growable array of sprite pointers and a parallel array of owned UTF-8
// names with one count. A slot's index is the sprite's identity everywhere;
// a slot may be empty. Slots are appended at run time ("__newsprite%d") and
// never removed: deleting a sprite empties its slot. Main thread only.

#include <cstdint>

class CSprite;

// --- the chunk ---

// The SPRT reader: checks every record against the chunk (counts, offsets,
// frame lists, mask data, kind data) before it builds anything: a chunk that
// does not fit is refused with a "Bad game data: SPRT ..." line and builds
// nothing. A chunk that fits replaces whatever the table held.
bool Sprite_Load(uint8_t* body, uint32_t length, uint8_t* containerBase);

// Installs the SPRT reader, the table reset of the full pass, the asset-name
// lookup and the instance layer's sprite hooks (start-up).
void Sprite_Install();
// The instance layer's sprite hooks alone: sprite info and the mask tests.
void Sprite_InstallInstanceServices();

// --- the table ---

// Deletes every sprite and name, then both arrays; count 0 (before the chunk pass).
void Sprite_Reset();
// Every sprite: CreateTextures, then BuildTexturePageEntries (once the device exists).
void Sprite_InitTextures();
int32_t Sprite_Count();
bool Sprite_Exists(int32_t index);
// Null outside [0, count); the slot, possibly empty, otherwise.
CSprite* Sprite_Get(int32_t index);
// The sprite's name, "<undefined>" when there is no sprite.
const char* Sprite_GetName(int32_t index);
// The lowest non-empty slot whose name equals `name` byte for byte, or -1.
int32_t Sprite_Find(const char* name);
// Deletes the sprite and its name; the slot stays, empty. False for no sprite.
bool Sprite_Delete(int32_t index);
// A new slot holding a copy of the sprite; its index, or -1.
int32_t Sprite_Duplicate(int32_t index);
// Copies sprite `source` over slot `destination` (made when empty).
bool Sprite_Assign(int32_t destination, int32_t source);
// A new slot holding an empty sprite; its index.
int32_t Sprite_AppendEmpty();
// A new slot holding `sprite` (the table owns it from now on); its index.
int32_t Sprite_Append(CSprite* sprite);
// Slot `index` holds `sprite` from now on; the sprite it held is deleted.
// False (sprite not taken) for an index outside the table.
bool Sprite_SetSlot(int32_t index, CSprite* sprite);

// --- sprites from image files (Sprite_Import.cpp) ---
// A new sprite from an image file found in the save area or else the game's
// folder: its index, or -1 (the table unchanged) when the file is missing or
// does not decode. A ".vxs" file (any case) is read as vector data.
int32_t Sprite_Add(const char* path, int32_t frameCount, bool precise, bool removeBackground, bool smooth,
                   bool preload, int32_t originX, int32_t originY);
// The sprite in slot `index` replaced by one from an image file (an empty
// slot gets one); false, the slot as it was, for an index outside the table,
// a missing file or data that does not decode.
bool Sprite_Replace(int32_t index, const char* path, int32_t frameCount, bool precise, bool removeBackground,
                    bool smooth, bool preload, int32_t originX, int32_t originY);
// Shutdown: names, then every sprite's textures, then every sprite.
void Sprite_Free();
// Deletes every sprite and the table; count 0.
void Sprite_DeleteAll();
// The module's finaliser: nothing to do.
void Sprite_Finalise();
